#pragma once
// The pool behind every Tween handle, and the once-a-frame tick (after tasks, before LateUpdate).
//
// Slots are allocated once and reused: a handle names a slot and the generation it was made in, and a
// slot's generation moves on when its tween ends, so old handles go quiet. An ended slot returns to the
// free list only at the next tick, never while a callback of it may still be running. Values are kept as
// glm::vec4 whatever their kind (a float in x, a position in xy, a colour in xyzw).
#include "engine/tweens/Tween.h"

#include <glm/vec4.hpp>
#include <limits>
#include <vector>

namespace engine {

class TweenManager {
public:
    static TweenManager& Main();

    enum class Kind : std::uint8_t { Value, Punch, Shake, Jump, Sequence };
    /// What a tween reads and writes; the target's type follows from it.
    enum class Property : std::uint8_t {
        None, // sequences, and number tweens without a getter
        Position,
        PositionX,
        PositionY,
        LocalPosition,
        LocalX,
        LocalY,
        Rotation,
        LocalRotation,
        Scale,
        ScaleX,
        ScaleY,
        AnchorPos,
        AnchorX,
        AnchorY,
        SizeDelta,
        Color,
        Alpha,
        Float,
        Int,
    };
    static constexpr std::uint32_t None = std::numeric_limits<std::uint32_t>::max();

    struct Item {
        std::uint32_t child = None; // None for a callback
        float start = 0;
        std::function<void()> callback;
    };

    struct Data {
        std::uint32_t slot = 0;
        std::uint32_t generation = 1;
        bool alive = false;
        bool playing = true;
        bool started = false;
        bool completed = false;
        bool autoKill = true;
        bool unscaled = false;
        bool relative = false;
        bool speedBased = false;
        bool endsFixed = false; // start and end were set before the start (From, or a number tween's ends)
        bool orphaned = false;  // in a sequence, its target died: never touched again
        bool shortestRotation = true;
        bool hasLife = false;
        bool hasLink = false;
        bool fadeOut = true; // of a shake
        Kind kind = Kind::Value;
        Property property = Property::None;

        void* target = nullptr;
        WeakLife life;
        const void* key = nullptr; // what Kill and Complete by target look for
        const void* linkKey = nullptr;
        WeakLife link;

        std::function<float()> getFloat;
        std::function<void(float)> setFloat;
        std::function<int()> getInt;
        std::function<void(int)> setInt;

        glm::vec4 param{0}; // the value given: the end, the punch, the shake strength
        glm::vec4 start{0}, end{0};
        int vibrato = 10;
        float elasticity = 1;
        float randomness = 90;
        float jumpPower = 0;
        std::uint64_t seed = 0;
        int jumpCount = 1;

        Ease ease = DefaultEase;
        std::shared_ptr<const Curve> curve;
        std::uint64_t createdFrame = 0;
        float duration = 0; // of one loop; a speed until the start when speedBased
        float delay = 0;
        float waited = 0; // of the delay
        float time = 0;   // played since the delay, for a tween that is not in a sequence
        float position = 0;
        int loops = 1;
        LoopType loopType = LoopType::Restart;
        std::uint32_t parent = None;

        std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;

        std::vector<Item> items;
        float lastStart = 0;
        int pass = -1;          // the loop the sequence is in; -1 before its start
        float passPosition = 0; // where in that loop; -1 before the loop's own start
    };

    /// A fresh tween, or a null handle with an error line when the target is missing.
    Tween Create(Kind kind, Property property, void* target, const void* key, const LifeToken& life);
    Sequence CreateSequence();

    /// The live slot of a handle, or null.
    Data* Find(const TweenRef& ref);
    /// Like Find, and reports a call on a tween that belongs to a sequence.
    Data* FindRoot(const TweenRef& ref, const char* operation);

    void Tick();
    /// Ends every tween silently (a test's set-up, or a scene torn down wholesale).
    void Clear();
    /// Tweens running on their own (not counting those inside sequences).
    std::size_t Count() const;

    /// Applies From: the target jumps to the given value and the current one becomes the end.
    void ApplyFrom(Data& tween, bool relative);
    void Restart(Data& tween, bool includeDelay);
    void Complete(Data& tween, bool withCallbacks);
    void Kill(Data& tween, bool withCallbacks);
    bool Add(Data& sequence, const TweenRef& child, float at);
    bool Expired(const Data& tween) const;

    void KillTarget(const void* key, bool complete);
    void CompleteTarget(const void* key, bool withCallbacks);
    bool IsTweening(const void* key) const;

    float FullDuration(const Data& tween) const;

private:
    TweenManager();
    std::uint32_t Allocate();
    bool Alive(const Data& tween, std::uint32_t generation) const {
        return tween.alive && tween.generation == generation;
    }
    Data& At(std::uint32_t slot) { return *slots[slot]; }

    void Advance(Data& tween, float dt);
    /// Plays `tween` to `t` seconds after its delay. Answers false when it ended on the way.
    bool Goto(Data& tween, float t, bool callbacks);
    bool Startup(Data& tween, bool callbacks);
    void Apply(Data& tween, int loop, float progress);
    bool GotoSequence(Data& sequence, int loop, float at, bool callbacks);
    bool Sweep(Data& sequence, float from, float to, bool callbacks);
    float SpeedDuration(Data& tween);
    bool Fire(Data& tween, std::function<void()>& callback);
    /// Ends a tween and the tweens inside it: its handles go quiet at once, its slot is reused later.
    void End(Data& tween);
    void FlushEnded();
    void ReadEnds(const Data& tween, glm::vec4& start, glm::vec4& end) const;

    glm::vec4 Read(const Data& tween) const;
    void Write(Data& tween, glm::vec4 value);

    std::vector<std::unique_ptr<Data>> slots;
    std::vector<std::uint32_t> running; // tweens that are not in a sequence, in creation order
    std::vector<std::uint32_t> freeSlots;
    std::vector<std::uint32_t> ended; // freed at the next tick
};

} // namespace engine
