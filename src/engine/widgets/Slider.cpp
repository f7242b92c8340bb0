/*
 * Keeps a number within its limits and mirrors it into the anchors of the fill and the handle.
 * Pointer input is turned into a fraction of the track, then into a value, and goes through
 * SetValue like a call from code, so both notify alike.
 */
#include "engine/widgets/Slider.h"

#include "engine/assets/Choice.h"
#include "engine/assets/LoadContext.h"
#include "engine/scene/Object.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr Choices<Slider::Direction, 2> kDirections{
    {{"LeftToRight", Slider::Direction::LeftToRight}, {"RightToLeft", Slider::Direction::RightToLeft}}};
} // namespace

float Slider::Clean(float v) const {
    // The limits may be given in reverse; std::clamp needs them in order.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

float Slider::NormalizedValue() const {
    // Equal limits would divide by zero. Reversed ones work: from 10 to 0, a value of 2.5 gives
    // 0.75.
    return maxValue == minValue ? 0 : std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetValueWithoutNotify(float v) {
    value = Clean(v);
    ShowValue();
}

void Slider::SetValue(float v) {
    v = Clean(v);
    // Compared after cleaning, so a drag within the same whole number raises nothing.
    if (v == value) return;
    value = v;
    ShowValue();
    onValueChanged.Invoke(value);
}

void Slider::SetDirection(Direction d) {
    direction = d;
    ShowValue();
}

void Slider::ShowValue() {
    const float n = NormalizedValue();
    const bool fromRight = direction == Direction::RightToLeft;
    // A quarter-full slider from the right has its tip at 0.75, and the fill spans 0.75 to 1.
    const float tip = fromRight ? 1 - n : n;
    if (RectTransform* fill = fillRect.Get()) {
        fill->anchorMin = {fromRight ? tip : 0, 0};
        fill->anchorMax = {fromRight ? 1 : tip, 1};
    }
    if (RectTransform* handle = handleRect.Get()) handle->anchorMin = handle->anchorMax = {tip, handle->anchorMin.y};
}

void Slider::Start() {
    // The limits are public and may have changed since the value was set.
    value = Clean(value);
    ShowValue();
}

void Slider::SetFromPointer(glm::vec2 screen) {
    if (!interactable) return;
    // The track is the handle's parent (the slide area), else the slider itself.
    const RectTransform* track = nullptr;
    if (RectTransform* handle = handleRect.Get()) track = handle->ParentRect();
    if (!track) track = GetObject().GetComponent<RectTransform>();
    if (!track) return;
    const Rect r = track->GetRect();
    if (r.width <= 0) return;
    const float x = track->GetTransform().InverseTransformPoint(PointerEvent::World(screen)).x;
    // r.x is the left edge relative to the pivot: on a centred track 200 wide, x = 50 gives 150 /
    // 200 = 0.75. Points beyond the ends count as the ends.
    float along = std::clamp((x - r.x) / r.width, 0.0f, 1.0f);
    if (direction == Direction::RightToLeft) along = 1 - along;
    SetValue(minValue + (maxValue - minValue) * along);
}

void Slider::OnPointerDown(const PointerEvent& e) { SetFromPointer(e.position); }

void Slider::OnDrag(const PointerEvent& e) { SetFromPointer(e.position); }

void Slider::Load(const nlohmann::json& data, LoadContext& ctx) {
    minValue = ctx.Get(data, "minValue", minValue);
    maxValue = ctx.Get(data, "maxValue", maxValue);
    wholeNumbers = ctx.Get(data, "wholeNumbers", wholeNumbers);
    interactable = ctx.Get(data, "interactable", interactable);
    // Read after the limits and wholeNumbers, which Clean depends on.
    value = Clean(ctx.Get(data, "value", value));
    direction = GetChoice(ctx, data, "direction", kDirections, direction);
    ctx.Ref(data, "fillRect", fillRect);
    ctx.Ref(data, "handleRect", handleRect);
}

} // namespace engine
