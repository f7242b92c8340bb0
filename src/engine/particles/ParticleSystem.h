#pragma once
// Sprite particles: explosions, smoke, fire, sparks, electricity, heals.
//
// A system runs for `duration` seconds (again and again when looping), after `startDelay`. While it runs
// it emits `rate` particles a second and its bursts, each from a point of its shape, with a start
// lifetime, speed, size, rotation and colour drawn from their ranges. Every frame each particle ages,
// falls by `gravity`, slows by `drag`, turns by its spin, and takes its size and colour from the curves
// over its life (0 at birth, 1 at death); it dies when its age reaches its lifetime.
//
// Units: world units and seconds; angles in degrees counter-clockwise, 0 along the object's +x; `size` is
// a particle's width (its height follows the sprite's proportions). In World space a particle stays where
// it was born when the object moves; in Local space it moves with the object.
//
// The pool holds `maxParticles` and is allocated when the system plays; after that, frames allocate
// nothing. Randomness comes from engine::Random, so a seeded run repeats exactly. Systems advance once a
// frame after tasks (Runtime::Phase::AfterUpdate).
#include "engine/rendering/Renderable.h"
#include "engine/tweens/Ease.h"

#include <glm/vec2.hpp>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct Sprite;

/// A constant, or a value drawn uniformly between two. JSON: a number, or [min, max].
struct Range {
    float min = 0, max = 0;
    Range() = default;
    Range(float v) : min(v), max(v) {}
    Range(float lo, float hi) : min(lo), max(hi) {}
    float Pick() const;
};

/// A colour, or one drawn between two. JSON: a colour, or [colour, colour].
struct ColorRange {
    Color min = Color::White(), max = Color::White();
    ColorRange() = default;
    ColorRange(Color c) : min(c), max(c) {}
    ColorRange(Color lo, Color hi) : min(lo), max(hi) {}
    Color Pick() const;
};

/// Colours at times 0..1, blended linearly between them. JSON: [[time, colour], ...].
struct Gradient {
    std::vector<std::pair<float, Color>> keys;
    Color Evaluate(float t) const;
};

struct ParticleBurst {
    float time = 0; // seconds into each run of the system
    Range count = 10;
    int cycles = 1;     // how many times it fires
    float interval = 0; // seconds between its cycles
};

enum class ParticleShape {
    Point,  // from the centre, in every direction
    Circle, // from inside the circle (or on its rim with `edge`), outwards
    Cone,   // from a base line `radius` wide, along `direction` spread by `angle` on either side
    Box,    // from inside `box`, along `direction` spread by `angle`
    Edge,   // from a line `radius` each side of the centre, across it along `direction`, spread by `angle`
};

struct ParticleShapeSettings {
    ParticleShape type = ParticleShape::Cone;
    float radius = 0;
    float angle = 25;     // half the spread, degrees
    float direction = 90; // the axis, degrees (up)
    glm::vec2 box{1, 1};  // full size
    float arc = 360;      // of the circle, degrees from +x
    bool edge = false;    // the circle's rim only
};

enum class SimulationSpace { World, Local };
/// What happens once the system has stopped and its last particle has died.
enum class StopAction { None, Disable, Destroy };

class ParticleSystem : public Named<"ParticleSystem", Renderable> {
public:
    // ---- Run ----
    float duration = 5;
    bool looping = true;
    float startDelay = 0;
    bool playOnAwake = true;
    bool unscaledTime = false;
    StopAction stopAction = StopAction::None;
    SimulationSpace space = SimulationSpace::World;
    int maxParticles = 1000;

    // ---- Birth ----
    Range startLifetime = 1;
    Range startSpeed = 1;
    Range startSize = 0.25f;
    Range startRotation = 0;
    Range rotationSpeed = 0; // degrees a second
    ColorRange startColor;
    float rate = 10; // particles a second
    std::vector<ParticleBurst> bursts;
    ParticleShapeSettings shape;

    // ---- Life ----
    glm::vec2 gravity{0, 0};                   // world units a second, per second
    float drag = 0;                            // share of the speed lost per second
    std::optional<Curve> sizeOverLifetime;     // a multiplier of the start size
    std::optional<Gradient> colorOverLifetime; // multiplies the start colour

    /// The sprite drawn for each particle ("fx/spark"), looked up when first drawn; none draws plain squares.
    std::string sprite;
    /// Draws this sprite instead (one made in code); its name becomes `sprite`.
    void SetSprite(const Sprite* s);

    /// Starts a run from its beginning (after the start delay), keeping particles alive already.
    void Play();
    /// Stops emitting; the particles alive live out their lives, unless `clear`.
    void Stop(bool clear = false);
    void Clear();
    /// Emits `count` particles now, whether playing or not.
    void Emit(int count);

    bool IsPlaying() const { return playing; }
    /// Playing, or particles still alive.
    bool IsAlive() const { return playing || live > 0; }
    std::size_t ParticleCount() const { return live; }
    /// Seconds into the current run, after the start delay.
    float RunTime() const { return runTime; }

    /// Advances by `dt` seconds; the per-frame system calls it.
    void Simulate(float dt);

    struct Particle {
        glm::vec2 position{0, 0}; // in the simulation space
        glm::vec2 velocity{0, 0};
        float rotation = 0, spin = 0;
        float size = 0;
        float age = 0, lifetime = 1;
        Color color;
    };
    const Particle& At(std::size_t i) const { return particles[i]; }

    ParticleSystem() = default;
    ~ParticleSystem() override;

    void Load(const nlohmann::json& data, LoadContext& ctx) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Draw(DrawContext& ctx) override;

private:
    void Reserve();
    void Run(float seconds);
    void EmitOne();

    std::vector<Particle> particles; // the pool; [0, live) are alive, in birth order
    std::size_t live = 0;
    bool playing = false;
    bool played = false;  // Play has run at least once
    bool finished = true; // the stop action has run for the last run
    bool fresh = false;   // at the very start of a run: bursts at 0 are still due
    float runTime = 0;    // seconds since Play, less the delay
    float delayLeft = 0;
    float emitDebt = 0; // fractional particles owed by the rate
    const Sprite* drawn = nullptr;
    bool spriteLooked = false;
    std::string spriteLookedFor;
};

} // namespace engine
