#pragma once
// Making tweens, and controlling them by target.
//
//     Tweens::LocalMoveY(toast, -10, 0.5f);
//     Tweens::PunchScale(button, {-0.05f, -0.05f}, 0.3f, 1);
//     co_await Tweens::Fill(image, 0.6f, duration);
//
// Units are the target's: world units for positions (y up), degrees counter-clockwise for rotations, the
// canvas's reference pixels for a RectTransform, 0..1 for colours and fills. A transform's and a
// RectTransform's tweens have the Object as their target, every other one the component it drives (or
// the owner given to To). A tween lives until it completes or is killed, or until its target dies.
#include "engine/tweens/Tween.h"

#include <concepts>
#include <glm/vec2.hpp>

namespace engine {

class Object;
class Transform;
class Component;
class Renderable;
class RectTransform;
struct Color;

/// Shortest turns the least way to the end angle (350° to 10° is +20°); Beyond360 turns the whole difference.
enum class RotateMode { Shortest, Beyond360 };

/// Anything with a 0..1 fill, such as a filled image: a Component with SetFillAmount(float), and FillAmount() or a
/// `fillAmount` field to read it.
template <typename T>
concept Fillable = std::derived_from<T, Component> && requires(T& t, float v) { t.SetFillAmount(v); } &&
                   (requires(const T& t) {
                       { t.FillAmount() } -> std::convertible_to<float>;
                   } || requires(const T& t) {
                       { t.fillAmount } -> std::convertible_to<float>;
                   });

class Tweens {
public:
    // ---- Transforms (the target is the Object) ----
    static Tween Move(Object& target, glm::vec2 world, float duration);
    static Tween MoveX(Object& target, float x, float duration);
    static Tween MoveY(Object& target, float y, float duration);
    static Tween LocalMove(Object& target, glm::vec2 local, float duration);
    static Tween LocalMoveX(Object& target, float x, float duration);
    static Tween LocalMoveY(Object& target, float y, float duration);
    /// Moves in `jumps` arcs that each rise `power` world units above the straight line to `world`.
    static Tween Jump(Object& target, glm::vec2 world, float power, int jumps, float duration);
    static Tween LocalJump(Object& target, glm::vec2 local, float power, int jumps, float duration);
    static Tween Rotate(Object& target, float degrees, float duration, RotateMode mode = RotateMode::Shortest);
    static Tween LocalRotate(Object& target, float degrees, float duration, RotateMode mode = RotateMode::Shortest);
    /// Local scale.
    static Tween Scale(Object& target, glm::vec2 scale, float duration);
    static Tween Scale(Object& target, float scale, float duration) { return Scale(target, {scale, scale}, duration); }
    static Tween ScaleX(Object& target, float x, float duration);
    static Tween ScaleY(Object& target, float y, float duration);

    /// A kick by `punch` that swings back and forth about the start, `vibrato` swings a second, and settles
    /// exactly where it began. Elasticity 0..1: how far the swings go past the start.
    static Tween PunchPosition(Object& target, glm::vec2 punch, float duration, int vibrato = 10, float elasticity = 1);
    static Tween PunchScale(Object& target, glm::vec2 punch, float duration, int vibrato = 10, float elasticity = 1);
    static Tween PunchRotation(Object& target, float degrees, float duration, int vibrato = 10, float elasticity = 1);
    /// Random offsets within `strength`, `vibrato` a second, each direction turned about half a circle from
    /// the last ± `randomness` degrees; back at the start at the end. Drawn from engine::Random.
    static Tween ShakePosition(Object& target, glm::vec2 strength, float duration, int vibrato = 10,
                               float randomness = 90, bool fadeOut = true);
    static Tween ShakeRotation(Object& target, float degrees, float duration, int vibrato = 10, float randomness = 90,
                               bool fadeOut = true);

    // ---- Canvas rectangles (the target is the Object) ----
    static Tween AnchorPos(RectTransform& target, glm::vec2 position, float duration);
    static Tween AnchorPosX(RectTransform& target, float x, float duration);
    static Tween AnchorPosY(RectTransform& target, float y, float duration);
    static Tween SizeDelta(RectTransform& target, glm::vec2 size, float duration);

    // ---- Drawing (the target is the Renderable) ----
    static Tween ToColor(Renderable& target, const Color& color, float duration);
    /// The alpha alone; the colour may change meanwhile.
    static Tween Fade(Renderable& target, float alpha, float duration);
    template <Fillable T>
    static Tween Fill(T& target, float amount, float duration) {
        T* t = &target;
        const auto get = [t]() -> float {
            if constexpr (requires { t->FillAmount(); })
                return static_cast<float>(t->FillAmount());
            else
                return static_cast<float>(t->fillAmount);
        };
        return To(target, get, [t](float v) { t->SetFillAmount(v); }, amount, duration);
    }

    // ---- Numbers, through callbacks; the owner is the target, and the tween dies with it ----
    static Tween To(const Object& owner, std::function<float()> get, std::function<void(float)> set, float end,
                    float duration);
    static Tween To(const Component& owner, std::function<float()> get, std::function<void(float)> set, float end,
                    float duration);
    /// Whole numbers, rounded to the nearest.
    static Tween To(const Component& owner, std::function<int()> get, std::function<void(int)> set, int end,
                    float duration);
    /// From `from` to `to`, handing each value to `set` (a counting label).
    static Tween Value(const Component& owner, float from, float to, float duration, std::function<void(float)> set);
    static Tween Value(const Object& owner, float from, float to, float duration, std::function<void(float)> set);

    static Sequence NewSequence();
    /// A sequence that dies with `owner`.
    static Sequence NewSequence(const Component& owner) { return NewSequence().SetLink(owner); }

    // ---- By target: every tween of the target, or linked to it as its owner ----
    static void Kill(const Object& target, bool complete = false);
    static void Kill(const Component& target, bool complete = false);
    static void Complete(const Object& target, bool withCallbacks = true);
    static void Complete(const Component& target, bool withCallbacks = true);
    static bool IsTweening(const Object& target);
    static bool IsTweening(const Component& target);

    /// Ends every tween silently: a test's set-up.
    static void Clear();
    /// Tweens running on their own (a sequence counts once).
    static std::size_t Count();
};

} // namespace engine
