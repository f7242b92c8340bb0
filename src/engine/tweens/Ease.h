#pragma once
// Easing: how a tween's progress (0..1 of its time) maps to its value's progress.
//
// Every named ease maps 0 to exactly 0 and 1 to exactly 1, so a tween lands on its end value. Back and
// Elastic overshoot in between. A Curve is an authored ease (or any function of 0..1): keyframes joined by
// cubic Hermite segments, held flat before the first key and after the last.
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

/// What a tween uses when none is set.
inline constexpr Ease DefaultEase = Ease::OutQuad;

/// The eased progress at `t`; `t` is clamped to 0..1.
float Evaluate(Ease ease, float t);

/// "OutQuad", "InOutBack", ...: the enumerator's own name. Nullopt for an unknown name.
std::optional<Ease> ParseEase(std::string_view name);

class Curve {
public:
    struct Key {
        float time = 0;
        float value = 0;
        float inTangent = 0;  // slope arriving at the key, value per unit of time
        float outTangent = 0; // slope leaving it
    };

    Curve() = default;
    /// Keys sorted by time (they are sorted here if not).
    explicit Curve(std::vector<Key> keys);
    /// Keys with slopes taken from their neighbours, so that the curve passes through every point smoothly;
    /// two points give a straight line.
    static Curve Smooth(std::vector<std::pair<float, float>> points);
    static Curve Linear() { return Smooth({{0, 0}, {1, 1}}); }

    float Evaluate(float t) const;
    const std::vector<Key>& Keys() const { return keys; }
    bool Empty() const { return keys.empty(); }

    /// Reads `[[time, value], ...]` (smooth) or `[{"time", "value", "in", "out"}, ...]`. On a bad value
    /// answers nullopt and says why in `error`.
    static std::optional<Curve> FromJson(const nlohmann::json& data, std::string& error);

private:
    std::vector<Key> keys;
};

} // namespace engine
