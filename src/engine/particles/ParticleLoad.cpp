// A particle system's fields from JSON:
//
//     { "type": "ParticleSystem", "looping": false, "duration": 1, "stopAction": "destroy",
//       "startLifetime": [0.4, 0.9], "startSpeed": [2, 6], "startSize": 0.3, "startColor": ["#ffc233", "#ff4d4d"],
//       "rate": 0, "bursts": [{ "time": 0, "count": [20, 30] }], "shape": { "type": "circle", "radius": 0.2 },
//       "gravity": [0, -4], "drag": 1.5, "sizeOverLifetime": [[0, 1], [1, 0]],
//       "colorOverLifetime": [[0, "#ffffff"], [1, "#ffffff00"]], "sprite": "fx/spark" }
//
// Absent fields keep their defaults; a bad one is reported with its path and keeps its default too.
#include "engine/assets/Choice.h"
#include "engine/assets/LoadContext.h"
#include "engine/particles/ParticleSystem.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace engine {

namespace {

// Accepts 3 as the constant range 3..3 and [2, 6] as 2..6, and returns false for [6, 2] or a list
// of any other length. It reports nothing itself, so each caller can name the field by its own
// path.
bool ReadRange(const nlohmann::json& j, Range& out) {
    if (j.is_number()) {
        out = Range(j.get<float>());
        return true;
    }
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
    out = Range(j[0].get<float>(), j[1].get<float>());
    return out.min <= out.max;
}

// An absent field is no error and leaves `out` as it was; only a value that is present and
// malformed is reported.
void GetRange(LoadContext& ctx, const nlohmann::json& data, const char* field, Range& out) {
    auto* it = ctx.Find(data, field);
    if (it && !ReadRange(*it, out)) ctx.Error(field, "must be a number or [min, max] with min <= max");
}

void GetColors(LoadContext& ctx, const nlohmann::json& data, const char* field, ColorRange& out) {
    auto* it = ctx.Find(data, field);
    if (!it) return;
    // The single colour is tried first and the pair only when that fails. Both forms read into
    // locals, so a pair with one bad half leaves `out` untouched.
    Color one, two;
    if (LoadContext::Read(*it, one)) {
        out = ColorRange(one);
    } else if (it->is_array() && it->size() == 2 && LoadContext::Read((*it)[0], one) &&
               LoadContext::Read((*it)[1], two)) {
        out = ColorRange(one, two);
    } else {
        ctx.Error(field, "must be a colour or [colour, colour]");
    }
}

/// A field of a nested object, reported under `prefix.field`.
template <typename T>
void GetInner(LoadContext& ctx, const nlohmann::json& data, const std::string& prefix, const char* field, T& out) {
    // Searches the nested object directly, because the path to report has to be built from the
    // prefix, as in "bursts[2].time".
    auto it = data.find(field);
    if (it == data.end()) return;
    // Reading goes into a copy, so a failed read cannot leave a half-written value in `out`.
    T value = out;
    if (LoadContext::Read(*it, value))
        out = value;
    else
        ctx.Error(prefix + "." + field, "has the wrong type");
}

// These tables map the JSON names to enum values. The second template argument equals the number
// of entries, so it has to change along with them.
constexpr Choices<StopAction, 3> StopActions{
    {{"none", StopAction::None}, {"disable", StopAction::Disable}, {"destroy", StopAction::Destroy}}};
constexpr Choices<SimulationSpace, 2> Spaces{{{"world", SimulationSpace::World}, {"local", SimulationSpace::Local}}};
constexpr Choices<ParticleShape, 5> Shapes{{{"point", ParticleShape::Point},
                                            {"circle", ParticleShape::Circle},
                                            {"cone", ParticleShape::Cone},
                                            {"box", ParticleShape::Box},
                                            {"edge", ParticleShape::Edge}}};

// A present list replaces the bursts already held instead of adding to them, and an empty list
// removes them all.
void LoadBursts(LoadContext& ctx, const nlohmann::json& data, std::vector<ParticleBurst>& out) {
    auto* it = ctx.Find(data, "bursts");
    if (!it) return;
    if (!it->is_array()) return ctx.Error("bursts", "must be a list");
    // Cleared only once the value is known to be a list, so a value of the wrong kind leaves the
    // existing bursts alone.
    out.clear();
    for (std::size_t i = 0; i < it->size(); ++i) {
        const auto& b = (*it)[i];
        // The index is the position in the JSON list. It stays right for later entries even when
        // an earlier one was skipped and `out` is shorter.
        const std::string at = "bursts[" + std::to_string(i) + "]";
        if (!b.is_object()) {
            ctx.Error(at, "must be an object");
            continue;
        }
        // Each burst starts from the struct's defaults. A field of the wrong type is reported, but
        // the burst is still added; only an entry that is not an object is dropped.
        ParticleBurst burst;
        GetInner(ctx, b, at, "time", burst.time);
        GetInner(ctx, b, at, "cycles", burst.cycles);
        GetInner(ctx, b, at, "interval", burst.interval);
        if (auto count = b.find("count"); count != b.end() && !ReadRange(*count, burst.count))
            ctx.Error(at + ".count", "must be a number or [min, max] with min <= max");
        out.push_back(burst);
    }
}

// Fields are read one by one over the current settings, so {"radius": 2} changes the radius and
// leaves type, angle and the others as they were.
void LoadShape(LoadContext& ctx, const nlohmann::json& data, ParticleShapeSettings& out) {
    auto* it = ctx.Find(data, "shape");
    if (!it) return;
    if (!it->is_object()) return ctx.Error("shape", "must be an object");
    const auto& s = *it;
    const std::string at = "shape";
    // The full path is passed separately because the key alone, "type", would read like the
    // component's own "type" at the top level.
    out.type = GetChoice(ctx, s, "type", Shapes, out.type, "shape.type");
    GetInner(ctx, s, at, "radius", out.radius);
    GetInner(ctx, s, at, "angle", out.angle);
    GetInner(ctx, s, at, "direction", out.direction);
    GetInner(ctx, s, at, "box", out.box);
    GetInner(ctx, s, at, "arc", out.arc);
    GetInner(ctx, s, at, "edge", out.edge);
}

// Unlike the bursts, a gradient is taken whole or not at all: the first bad key ends the loop and
// the existing gradient stays.
void LoadGradient(LoadContext& ctx, const nlohmann::json& data, std::optional<Gradient>& out) {
    auto* it = ctx.Find(data, "colorOverLifetime");
    if (!it) return;
    Gradient g;
    // An empty list is refused, so a gradient loaded here has at least one key.
    bool good = it->is_array() && !it->empty();
    for (std::size_t i = 0; good && i < it->size(); ++i) {
        const auto& key = (*it)[i];
        Color c;
        good = key.is_array() && key.size() == 2 && key[0].is_number() && LoadContext::Read(key[1], c);
        if (good) g.keys.emplace_back(key[0].get<float>(), c);
        // Gradient::Evaluate scans the keys forwards and relies on this order. Equal times pass,
        // which gives a hard step between two colours. The test of `good` comes first because
        // keys[i] exists only if this entry was added.
        good = good && (i == 0 || g.keys[i].first >= g.keys[i - 1].first);
    }
    if (!good) return ctx.Error("colorOverLifetime", "must be a list of [time, colour] in time order");
    out = std::move(g);
}

} // namespace

// Each read passes the field's present value as the fallback, so loading changes just the fields
// the JSON names. Derived state such as the pool and the sprite pointer is left to Reserve and
// Draw.
void ParticleSystem::Load(const nlohmann::json& data, LoadContext& ctx) {
    Renderable::Load(data, ctx);
    layer = ctx.Get(data, "layer", layer);
    order = ctx.Get(data, "order", order);
    color = ctx.Get(data, "color", color);

    duration = ctx.Get(data, "duration", duration);
    // Zero is a valid duration: Run then fires the bursts due at 0 and stops in the same step,
    // even when looping is set.
    if (duration < 0) {
        ctx.Error("duration", "must not be negative");
        duration = 0;
    }
    looping = ctx.Get(data, "looping", looping);
    startDelay = ctx.Get(data, "startDelay", startDelay);
    playOnAwake = ctx.Get(data, "playOnAwake", playOnAwake);
    unscaledTime = ctx.Get(data, "unscaledTime", unscaledTime);
    stopAction = GetChoice(ctx, data, "stopAction", StopActions, stopAction);
    space = GetChoice(ctx, data, "space", Spaces, space);
    maxParticles = ctx.Get(data, "maxParticles", maxParticles);
    // A value out of range goes to the nearest limit, not back to the default: -5 becomes 0 and
    // 250000 becomes 100000. Reserve sizes the whole pool from this number.
    if (maxParticles < 0 || maxParticles > 100000) {
        ctx.Error("maxParticles", "must be between 0 and 100000");
        maxParticles = std::clamp(maxParticles, 0, 100000);
    }

    GetRange(ctx, data, "startLifetime", startLifetime);
    GetRange(ctx, data, "startSpeed", startSpeed);
    GetRange(ctx, data, "startSize", startSize);
    GetRange(ctx, data, "startRotation", startRotation);
    GetRange(ctx, data, "rotationSpeed", rotationSpeed);
    GetColors(ctx, data, "startColor", startColor);
    // A negative rate is not reported here; Run counts it as 0, as Play does with a negative start
    // delay.
    rate = ctx.Get(data, "rate", rate);
    LoadBursts(ctx, data, bursts);
    LoadShape(ctx, data, shape);

    gravity = ctx.Get(data, "gravity", gravity);
    drag = ctx.Get(data, "drag", drag);
    if (auto* it = ctx.Find(data, "sizeOverLifetime")) {
        // The curve's parser supplies the error text, and the old curve is replaced only when
        // parsing succeeds.
        std::string error;
        if (auto curve = Curve::FromJson(*it, error))
            sizeOverLifetime = std::move(*curve);
        else
            ctx.Error("sizeOverLifetime", error);
    }
    LoadGradient(ctx, data, colorOverLifetime);
    // Only the name is stored; Draw looks the sprite up when it first has particles to show.
    sprite = ctx.Get(data, "sprite", sprite);
}

} // namespace engine
