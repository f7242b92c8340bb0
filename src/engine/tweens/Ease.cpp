/*
 * Maps progress to eased progress in two ways: closed formulas picked by an Ease value, and
 * keyframed curves joined by cubic Hermite segments. The free Evaluate answers both ends itself
 * and passes just the open interval to Eased, whose formulas rely on that. Curves are built from
 * explicit keys or from points whose slopes Smooth works out, and both routes end in the
 * constructor's sort, which the binary search in Curve::Evaluate depends on. FromJson picks the
 * route by the shape of the first element.
 */
#include "engine/tweens/Ease.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>

namespace engine {

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

float Power(float t, int n) {
    float r = 1;
    for (int i = 0; i < n; ++i)
        r *= t;
    return r;
}

// The factor 2^(n-1) makes the halves meet at 0.5: for n = 3, 4 * 0.125 = 0.5 from the left and 1
// - 1/2 = 0.5 from the right.
float InOutPower(float t, int n) { return t < 0.5f ? Power(2, n - 1) * Power(t, n) : 1 - Power(-2 * t + 2, n) / 2; }

// Four parabolas of equal steepness, each shifted to its own lowest point and raised so that
// neighbours meet at 1. The second spans 1/d to 2/d around 1.5/d: at its edges n * (0.5/d)^2 is
// 0.25, and 0.25 + 0.75 = 1.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Sets how far the Back eases leave 0..1: with this value InBack dips to about -0.1 near t = 0.42.
constexpr float BackOvershoot = 1.70158f;

// Expects t strictly between 0 and 1. The circular eases take roots that would turn negative
// outside that range, and some formulas miss the exact ends.
float Eased(Ease ease, float t) {
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InSine:
        return 1 - std::cos(t * Pi / 2);
    case Ease::OutSine:
        return std::sin(t * Pi / 2);
    case Ease::InOutSine:
        return -(std::cos(Pi * t) - 1) / 2;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad:
        return InOutPower(t, 2);
    case Ease::InCubic:
        return Power(t, 3);
    case Ease::OutCubic:
        return 1 - Power(1 - t, 3);
    case Ease::InOutCubic:
        return InOutPower(t, 3);
    case Ease::InQuart:
        return Power(t, 4);
    case Ease::OutQuart:
        return 1 - Power(1 - t, 4);
    case Ease::InOutQuart:
        return InOutPower(t, 4);
    case Ease::InQuint:
        return Power(t, 5);
    case Ease::OutQuint:
        return 1 - Power(1 - t, 5);
    case Ease::InOutQuint:
        return InOutPower(t, 5);
    case Ease::InExpo:
        // At t = 0 this would give 2^-10, about 0.001, which is why Evaluate answers 0 before
        // getting here.
        return std::exp2(10 * t - 10);
    case Ease::OutExpo:
        return 1 - std::exp2(-10 * t);
    case Ease::InOutExpo:
        return t < 0.5f ? std::exp2(20 * t - 10) / 2 : (2 - std::exp2(-20 * t + 10)) / 2;
    case Ease::InCirc:
        return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc:
        return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
        return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - (-2 * t + 2) * (-2 * t + 2)) + 1) / 2;
    case Ease::InBack:
        return (BackOvershoot + 1) * t * t * t - BackOvershoot * t * t;
    case Ease::OutBack: {
        // u runs from -1 to 0, which makes this InBack turned about the centre: 1 - InBack(1 - t).
        const float u = t - 1;
        return 1 + (BackOvershoot + 1) * u * u * u + BackOvershoot * u * u;
    }
    case Ease::InOutBack: {
        // Each half is drawn at half height, so a larger constant is needed to keep the overshoot
        // near 0.1.
        constexpr float c = BackOvershoot * 1.525f;
        return t < 0.5f ? (4 * t * t * ((c + 1) * 2 * t - c)) / 2
                        : ((2 * t - 2) * (2 * t - 2) * ((c + 1) * (t * 2 - 2) + c) + 2) / 2;
    }
    case Ease::InElastic:
        // A sine inside an exponential envelope. At t = 1 the angle is -0.75 * 2 * Pi / 3 = -Pi /
        // 2, so the result arrives at 1.
        return -std::exp2(10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * Pi / 3));
    case Ease::OutElastic:
        return std::exp2(-10 * t) * std::sin((t * 10 - 0.75f) * (2 * Pi / 3)) + 1;
    case Ease::InOutElastic: {
        constexpr float c = 2 * Pi / 4.5f;
        return t < 0.5f ? -(std::exp2(20 * t - 10) * std::sin((20 * t - 11.125f) * c)) / 2
                        : (std::exp2(-20 * t + 10) * std::sin((20 * t - 11.125f) * c)) / 2 + 1;
    }
    case Ease::InBounce:
        return 1 - OutBounce(1 - t);
    case Ease::OutBounce:
        return OutBounce(t);
    case Ease::InOutBounce:
        return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    }
    // Reached by a value that is no enumerator, such as one cast from an integer; it then eases
    // linearly.
    return t;
}

// The position of a name is its enumerator's value, since ParseEase casts the index back. The
// assert below compares counts but not order, so a new ease must go at the same place in both
// lists.
constexpr std::array<std::string_view, 31> EaseNames{
    "Linear",    "InSine",     "OutSine",    "InOutSine",    "InQuad",     "OutQuad",   "InOutQuad",   "InCubic",
    "OutCubic",  "InOutCubic", "InQuart",    "OutQuart",     "InOutQuart", "InQuint",   "OutQuint",    "InOutQuint",
    "InExpo",    "OutExpo",    "InOutExpo",  "InCirc",       "OutCirc",    "InOutCirc", "InBack",      "OutBack",
    "InOutBack", "InElastic",  "OutElastic", "InOutElastic", "InBounce",   "OutBounce", "InOutBounce",
};
static_assert(static_cast<std::size_t>(Ease::InOutBounce) + 1 == EaseNames.size());

} // namespace

float Evaluate(Ease ease, float t) {
    if (!(t > 0)) return 0; // NaN counts as the start
    if (t >= 1) return 1;
    return Eased(ease, t);
}

// The match is exact, including case.
std::optional<Ease> ParseEase(std::string_view name) {
    for (std::size_t i = 0; i < EaseNames.size(); ++i)
        if (EaseNames[i] == name) return static_cast<Ease>(i);
    return std::nullopt;
}

// Keys with equal times may end up in either order, because std::sort is not stable.
Curve::Curve(std::vector<Key> k) : keys(std::move(k)) {
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

Curve Curve::Smooth(std::vector<std::pair<float, float>> points) {
    // The neighbours used for the slopes must be neighbours in time, so sorting can't wait for the
    // constructor.
    std::sort(points.begin(), points.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<Key> keys;
    keys.reserve(points.size());
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Slope through the neighbours (one-sided at the ends), the same on both sides of the key.
        const auto& a = points[i == 0 ? 0 : i - 1];
        const auto& b = points[i + 1 == n ? i : i + 1];
        const float dt = b.first - a.first;
        // For (0,0), (0.5,0.8), (1,1) the slopes are 1.6, 1 and 0.4. A single point, or neighbours
        // sharing one time, gets slope 0 instead of a division by zero.
        const float slope = dt > 0 ? (b.second - a.second) / dt : 0;
        keys.push_back({points[i].first, points[i].second, slope, slope});
    }
    return Curve(std::move(keys));
}

float Curve::Evaluate(float t) const {
    // A curve without keys acts as linear; one with a single key is constant through the two
    // checks that follow.
    if (keys.empty()) return t;
    if (!(t > keys.front().time)) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // The checks above put t between the first and last key times, so `next` is neither the first
    // key nor the end, and `next - 1` exists. Where keys share a time, t at that time starts from
    // the last of them, which makes a step.
    const auto next = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; });
    const Key& b = *next;
    const Key& a = *(next - 1);
    const float span = b.time - a.time;
    if (span <= 0) return b.value;
    // Tangents are per unit of time while s runs 0..1 over the segment, hence the factor span
    // below. From (0,0) to (0.5,1) with slopes of 2, t = 0.25 gives 0.125 + 0.5 - 0.125 = 0.5, on
    // the straight line.
    const float s = (t - a.time) / span;
    const float s2 = s * s, s3 = s2 * s;
    return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * span * a.outTangent + (-2 * s3 + 3 * s2) * b.value +
           (s3 - s2) * span * b.inTangent;
}

std::optional<Curve> Curve::FromJson(const nlohmann::json& data, std::string& error) {
    if (!data.is_array() || data.empty()) {
        error = "must be a non-empty list of keys";
        return std::nullopt;
    }
    // Testing the type first turns a string or a boolean into the caller's error message instead
    // of a thrown exception or a silent conversion.
    const auto number = [](const nlohmann::json& j, float& out) {
        if (!j.is_number()) return false;
        out = j.get<float>();
        return true;
    };
    // The first element decides the form for the whole list, so a list mixing both forms fails at
    // the first element of the other kind.
    if (data.front().is_array()) {
        std::vector<std::pair<float, float>> points;
        for (auto& p : data) {
            std::pair<float, float> point;
            if (!p.is_array() || p.size() != 2 || !number(p[0], point.first) || !number(p[1], point.second)) {
                error = "a key must be [time, value]";
                return std::nullopt;
            }
            points.push_back(point);
        }
        return Smooth(std::move(points));
    }
    std::vector<Key> keys;
    for (auto& k : data) {
        Key key;
        // The contains tests must come first: indexing a const json object with a missing key is
        // undefined.
        if (!k.is_object() || !k.contains("time") || !k.contains("value") || !number(k["time"], key.time) ||
            !number(k["value"], key.value)) {
            error = "a key needs a numeric time and value";
            return std::nullopt;
        }
        // An omitted tangent stays 0, so the curve is level on that side of the key.
        if (k.contains("in") && !number(k["in"], key.inTangent)) {
            error = "a key's in-tangent must be a number";
            return std::nullopt;
        }
        if (k.contains("out") && !number(k["out"], key.outTangent)) {
            error = "a key's out-tangent must be a number";
            return std::nullopt;
        }
        keys.push_back(key);
    }
    return Curve(std::move(keys));
}

} // namespace engine
