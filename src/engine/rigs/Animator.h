#pragma once
// Plays a rig's animations as a state machine, read from assets/rigs/<name>.controller.json.
//
// A state plays one animation of the rig, looping or once, at its speed. Transitions are tried once a frame,
// after every Update and task, in the file's order: first those from "any" state, then those of the state
// playing. A transition is taken when all of its conditions hold: its trigger is set (and is then used up),
// every flag it names has the value it asks, and, with an exit time, the state has played that many times
// its length (1 = to its end). An any-state transition into the state already playing re-enters it only
// when it says "reenter"; otherwise it just uses up its trigger, so a trigger repeated while its state
// plays is not left waiting to fire later. A trigger nothing uses stays set until used or reset, except that
// a transition taken from any state (a death, a hit) clears every trigger: an interruption cancels what was
// queued, so a soldier revived later does not fire a shot that was asked for as he fell. Entering a state
// crossfades from the last over the transition's fade time.
#include "engine/rigs/RigData.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Object.h"
#include "engine/tasks/Event.h"
#include "engine/tasks/Task.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Rig;

struct AnimatorState {
    std::string name;
    std::string animation;
    bool loop = false;
    float speed = 1;
};

struct AnimatorTransition {
    int from = -1; // -1: any state
    int to = 0;
    int trigger = -1;
    std::vector<std::pair<int, bool>> flags; // (flag, wanted value)
    float exitTime = -1;                     // in lengths of the state; below 0 for none
    float fade = 0;                          // seconds
    bool reenter = false;
};

struct AnimatorController {
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::vector<std::string> triggers;
    std::vector<std::string> flags;
    int entry = 0;

    static std::shared_ptr<AnimatorController> Parse(const nlohmann::json& json, const std::string& file,
                                                     std::vector<std::string>& errors);
    /// assets/rigs/<name>.controller.json, parsed once; null (errors logged) when it can't be read.
    static std::shared_ptr<const AnimatorController> Get(std::string_view name);
    int FindState(std::string_view name) const;
    int FindTrigger(std::string_view name) const;
    int FindFlag(std::string_view name) const;
};

class Animator : public Named<"Animator"> {
public:
    ~Animator() override;

    /// A multiplier on every state's speed.
    float speed = 1;

    /// Uses the controller in assets/rigs/<name>.controller.json; false when it can't be read.
    bool SetController(std::string_view name);
    void SetController(std::shared_ptr<const AnimatorController> controller);

    /// Names the controller doesn't know are ignored: a unit may fire a trigger its rig has no use for.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;

    /// The state playing, or "" without a controller.
    const std::string& CurrentState() const;
    /// Seconds the current state has played (times its speed).
    float StateTime() const { return time; }

    /// Raised with a state's name when a state that does not loop reaches the end of its animation.
    Event<const std::string&> Finished;
    /// Completes when `state` next reaches its end or is left; at once when it is playing and already at its
    /// end, or is not a state of the controller. Ends with the animator.
    Task<> WhenFinished(std::string_view state);

    /// One step of `seconds`: transitions, then the pose. The engine calls it once a frame for every enabled
    /// animator; tests may call it directly.
    void Tick(float seconds);

    void OnEnable() override;
    void OnDisable() override;
    void Load(const nlohmann::json& data, LoadContext& ctx) override;

private:
    static Task<> WaitForEnd(Handle<Animator> self, int state, std::uint32_t ends);
    static void TickAll();
    void Bind();
    void Enter(int state, float fade);
    bool Holds(const AnimatorTransition& t) const;
    void Pose();
    float SampleTime(int state, float t) const;
    void Unlist();

    std::shared_ptr<const AnimatorController> controller;
    Handle<Rig> rig;
    const RigData* boundRig = nullptr;
    std::vector<int> stateAnimation; // the rig's animation index of each state, -1 where it has none
    std::vector<float> stateLength;  // seconds
    std::vector<std::uint32_t> ends; // times each state has finished or been left
    std::vector<bool> triggers;
    std::vector<bool> flags;
    int current = -1;
    float time = 0;
    bool finished = false;
    int previous = -1;
    float previousTime = 0;
    float fade = 0, faded = 0;
    int listed = -1; // index in the list of ticking animators
};

} // namespace engine
