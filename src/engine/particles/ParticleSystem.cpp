/*
 * Simulates and draws pooled sprite particles. Awake puts a system on a shared list, and a
 * callback run once a frame calls Simulate on the active ones. Simulate first ages and compacts
 * the pool, then Run turns the elapsed time into births through Emit and EmitOne. The first `live`
 * slots are the state these steps share with Draw, which builds one quad for each. The pool is
 * sized by Play or Emit, so one of them has to come before any birth. The stop action is taken in
 * Simulate, not in Stop.
 */
#include "engine/particles/ParticleSystem.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/rendering/Sprite.h"
#include "engine/scene/Object.h"
#include "engine/scene/Runtime.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <numbers>

namespace engine {

namespace {

constexpr float Radians = std::numbers::pi_v<float> / 180;

glm::vec2 Direction(float degrees) { return {std::cos(degrees * Radians), std::sin(degrees * Radians)}; }

/// Every system that has woken, ticked together once a frame.
std::vector<ParticleSystem*>& Systems() {
    static std::vector<ParticleSystem*> systems;
    // Registers the frame callback once, on the first call. The callback calls Systems() again,
    // which works because it runs later; doing so during this initialisation would re-enter an
    // unfinished static.
    static const bool ticking = [] {
        Runtime::Main().AddSystem(Runtime::Phase::AfterUpdate, [] {
            auto& all = Systems();
            // Goes by index because a system waking during the loop may grow the vector, which
            // would invalidate iterators.
            for (std::size_t i = 0; i < all.size(); ++i)
                if (ParticleSystem* ps = all[i]; ps->IsActiveAndEnabled())
                    ps->Simulate(ps->unscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime());
        });
        return true;
    }();
    (void)ticking;
    return systems;
}

// Called from both OnDestroy and the destructor; erasing a pointer that is no longer listed does
// nothing.
void Forget(ParticleSystem* ps) { std::erase(Systems(), ps); }

} // namespace

float Range::Pick() const { return min < max ? Random::Range(min, max) : min; }

// One random fraction serves all the channels, so the result lies on the line between the two
// colours.
Color ColorRange::Pick() const { return min == max ? min : Color::Lerp(min, max, Random::Value()); }

Color Gradient::Evaluate(float t) const {
    if (keys.empty()) return Color::White();
    // Written as a negation so that a NaN time also takes the first colour.
    if (!(t > keys.front().first)) return keys.front().second;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const auto& [bt, bc] = keys[i];
        // Stops at the first key not before t. With keys at 0 and 1, t = 0.25 blends a quarter of
        // the way. Where two keys share a time, that exact time gives the first one's colour and
        // anything later blends from the second.
        if (t > bt) continue;
        const auto& [at, ac] = keys[i - 1];
        return bt > at ? Color::Lerp(ac, bc, (t - at) / (bt - at)) : bc;
    }
    return keys.back().second;
}

ParticleSystem::~ParticleSystem() { Forget(this); }

void ParticleSystem::Awake() {
    auto& all = Systems();
    // The check keeps a system from being listed twice, which would advance it twice a frame.
    if (std::find(all.begin(), all.end(), this) == all.end()) all.push_back(this);
}

void ParticleSystem::OnDestroy() { Forget(this); }

void ParticleSystem::Start() {
    // A Play made before Start is left running instead of being restarted.
    if (playOnAwake && !played) Play();
}

void ParticleSystem::Reserve() {
    const auto size = static_cast<std::size_t>(std::max(maxParticles, 0));
    if (particles.size() == size) return;
    particles.resize(size);
    // A smaller pool cuts off the youngest particles, since the live ones are stored in birth
    // order.
    live = std::min(live, size);
}

void ParticleSystem::Play() {
    Reserve();
    playing = played = fresh = true;
    finished = false;
    runTime = emitDebt = 0;
    delayLeft = std::max(startDelay, 0.0f);
}

void ParticleSystem::Stop(bool clear) {
    playing = false;
    if (clear) Clear();
}

void ParticleSystem::Clear() { live = 0; }

void ParticleSystem::Emit(int count) {
    Reserve();
    // Makes the stop action due again, so a stopped system given a burst by hand takes it once
    // those particles die.
    finished = false;
    for (int i = 0; i < count; ++i)
        EmitOne();
}

void ParticleSystem::Simulate(float dt) {
    if (dt < 0) dt = 0;
    glm::vec2 pull = gravity;
    if (space == SimulationSpace::Local && gravity != glm::vec2(0, 0)) {
        // The zero third component leaves out the translation, so gravity keeps its world
        // direction however the object is turned.
        const glm::vec3 local = GetTransform().WorldToLocal() * glm::vec3(gravity, 0);
        pull = {local.x, local.y};
    }
    // Drag 1.5 over 0.02 s keeps 0.97 of the speed. The floor at 0 stops a long step from
    // reversing the velocity.
    const float keep = std::max(0.0f, 1 - drag * dt);
    const bool had = live > 0;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < live; ++i) {
        Particle p = particles[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity = (p.velocity + pull * dt) * keep;
        p.position += p.velocity * dt;
        p.rotation += p.spin * dt;
        // Survivors slide down over the dead in order. `kept` never passes i, so no unread
        // particle is overwritten.
        particles[kept++] = p;
    }
    live = kept;

    if (playing) {
        // Only the time beyond the delay is run: with 0.1 s left and a step of 0.25, Run gets
        // 0.15. Births come after the movement above, so new particles start at age 0 and first
        // move next step.
        const float waited = std::min(delayLeft, dt);
        delayLeft -= waited;
        if (delayLeft <= 0) Run(dt - waited);
    }
    if (had || live > 0) MarkDirty(); // they moved, were born or vanished
    // `finished` starts out true, so a system that never played takes no stop action; setting it
    // first makes the action happen once per run.
    if (!playing && live == 0 && !finished) {
        finished = true;
        if (stopAction == StopAction::Destroy)
            Object::Destroy(&GetObject());
        else if (stopAction == StopAction::Disable)
            GetObject().SetActive(false);
    }
}

void ParticleSystem::Run(float seconds) {
    const bool loops = looping && duration > 0;
    // Each pass covers time up to the end of the run. At 0.9 of a looping 1 s run, a 0.3 s step
    // goes to 1.0, wraps, and spends the other 0.2 in the next run.
    while (playing) {
        const float from = runTime;
        const float to = std::min(runTime + seconds, std::max(duration, 0.0f));
        for (const ParticleBurst& b : bursts)
            for (int c = 0; c < std::max(b.cycles, 1); ++c) {
                const float at = b.time + static_cast<float>(c) * b.interval;
                // The window excludes its start and includes its end, so a burst on a step
                // boundary fires once. A fresh run includes the start too, or bursts at 0 would be
                // missed.
                if ((fresh ? from <= at : from < at) && at <= to) Emit(static_cast<int>(std::lround(b.count.Pick())));
            }
        emitDebt += std::max(rate, 0.0f) * (to - from);
        // Whole particles are born and the fraction carries over: rate 10 over 0.25 s owes 2.5,
        // giving 2 now and 3 after the next such step.
        const int due = static_cast<int>(emitDebt);
        emitDebt -= static_cast<float>(due);
        for (int i = 0; i < due; ++i)
            EmitOne();
        seconds -= to - from;
        runTime = to;
        fresh = false;
        if (runTime < duration) return;
        if (!loops) {
            playing = false;
            return;
        }
        runTime = 0;
        fresh = true;
        if (seconds <= 0) return;
    }
}

void ParticleSystem::EmitOne() {
    // A full pool drops the birth; no living particle is replaced. Slots are reused, so every
    // field has to be set below.
    if (live >= particles.size()) return;
    Particle& p = particles[live++];
    glm::vec2 at{0, 0}, heading{1, 0};
    const float axis = shape.direction;
    const glm::vec2 across = Direction(axis + 90);
    switch (shape.type) {
    case ParticleShape::Point:
        heading = Direction(Random::Range(0.0f, 360.0f));
        break;
    case ParticleShape::Circle: {
        heading = Direction(Random::Range(0.0f, shape.arc));
        // The square root spreads particles evenly by area: a random 0.25 lands at half the
        // radius, and the inner half holds a quarter of the disc.
        at = heading * (shape.edge ? shape.radius : shape.radius * std::sqrt(Random::Value()));
        break;
    }
    case ParticleShape::Cone: { // the farther out along the base, the more the particle leans outwards
        const float u = Random::Range(-1.0f, 1.0f);
        at = across * (u * shape.radius);
        heading = Direction(axis + u * shape.angle);
        break;
    }
    case ParticleShape::Box:
        at = {Random::Range(-0.5f, 0.5f) * shape.box.x, Random::Range(-0.5f, 0.5f) * shape.box.y};
        heading = Direction(axis + Random::Range(-shape.angle, shape.angle));
        break;
    case ParticleShape::Edge:
        at = across * Random::Range(-shape.radius, shape.radius);
        heading = Direction(axis + Random::Range(-shape.angle, shape.angle));
        break;
    }
    p.age = 0;
    // Kept above zero because Draw divides the age by it.
    p.lifetime = std::max(startLifetime.Pick(), 1e-4f);
    const float speed = startSpeed.Pick();
    p.size = startSize.Pick();
    p.rotation = startRotation.Pick();
    p.spin = rotationSpeed.Pick();
    p.color = startColor.Pick();
    // World particles take the object's transform once, at birth. The heading is normalised again
    // so that scale does not alter the speed, and the absolute value keeps a mirrored object from
    // giving negative sizes.
    if (space == SimulationSpace::World) {
        const Transform& t = GetTransform();
        at = t.TransformPoint(at);
        const glm::vec2 turned = t.TransformVector(heading);
        const float length = glm::length(turned);
        heading = length > 0 ? turned / length : heading;
        p.size *= std::abs(t.LossyScale().x);
        p.rotation += t.Rotation();
    }
    p.position = at;
    p.velocity = heading * speed;
}

void ParticleSystem::SetSprite(const Sprite* s) {
    drawn = s;
    sprite = s ? s->name : std::string();
    // Recorded as already looked up under this name, so Draw keeps the pointer until `sprite`
    // changes. The sprite is not owned and has to outlive its use here.
    spriteLooked = true;
    spriteLookedFor = sprite;
    MarkDirty();
}

void ParticleSystem::Draw(DrawContext& ctx) {
    if (live == 0) return;
    if (!spriteLooked || spriteLookedFor != sprite) {
        drawn = sprite.empty() ? nullptr : Sprites::Get(sprite);
        spriteLooked = true;
        spriteLookedFor = sprite;
    }
    const glm::vec4 uv = drawn ? drawn->uv : glm::vec4(0, 0, 1, 1);
    const float aspect = drawn && drawn->size.x > 0 ? drawn->size.y / drawn->size.x : 1;
    const bool local = space == SimulationSpace::Local;
    // Local particles get the object's present transform here, including its scale and rotation;
    // world ones had it applied at birth.
    const glm::mat3 toWorld = local ? GetTransform().LocalToWorld() : glm::mat3(1);
    DrawVertex* v = ctx.list.AddQuads(drawn ? drawn->texture : nullptr, layer, order, ctx.sequence, ctx.clip, live);
    for (std::size_t i = 0; i < live; ++i, v += 4) {
        const Particle& p = particles[i];
        const float life = p.age / p.lifetime;
        const float size = p.size * (sizeOverLifetime ? sizeOverLifetime->Evaluate(life) : 1);
        // The system's own `color` is applied while drawing, so changing it tints particles
        // already alive.
        const Color c = p.color * (colorOverLifetime ? colorOverLifetime->Evaluate(life) : Color::White()) * color;
        const glm::vec2 x = Direction(p.rotation) * (size / 2);
        // Half extents: size 0.3 with a 32 by 16 sprite draws 0.3 wide and 0.15 high.
        const glm::vec2 y = Direction(p.rotation + 90) * (size * aspect / 2);
        const glm::vec2 corners[4] = {p.position - x - y, p.position + x - y, p.position + x + y, p.position - x + y};
        const glm::vec2 uvs[4] = {{uv.x, uv.w}, {uv.z, uv.w}, {uv.z, uv.y}, {uv.x, uv.y}};
        for (int k = 0; k < 4; ++k) {
            const glm::vec3 w = toWorld * glm::vec3(corners[k], 1);
            v[k] = {{w.x, w.y}, uvs[k], c};
        }
    }
}

} // namespace engine
