#pragma once
// A value between minValue and maxValue shown by a fill that grows from one end (the left, or the right
// for a right-to-left slider) and a handle at its tip; a touch or a drag on it sets the value at the pointer. The fill
// and the handle are placed by their anchors, so they follow the slider's size.
#include "engine/tasks/Event.h"
#include "engine/widgets/EventSystem.h"
#include "engine/widgets/RectTransform.h"

namespace engine {

class Slider : public Named<"Slider">, public PointerDownHandler, public DragHandler {
public:
    /// The end the fill grows from: the left, or the right.
    enum class Direction { LeftToRight, RightToLeft };
    float minValue = 0, maxValue = 1;
    bool wholeNumbers = false;
    bool interactable = true;
    Handle<RectTransform> fillRect;
    Handle<RectTransform> handleRect;

    /// Raised with the new value whenever it changes, whether by a touch or by SetValue.
    Event<float> onValueChanged;

    float Value() const { return value; }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    /// The value as 0..1 between the ends.
    float NormalizedValue() const;
    Direction GetDirection() const { return direction; }
    /// Shows the same value growing from the other end when the direction changes.
    void SetDirection(Direction d);

    void Start() override;
    void OnPointerDown(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void Load(const nlohmann::json& data, LoadContext& ctx) override;

private:
    float Clean(float v) const;
    void SetFromPointer(glm::vec2 screen);
    void ShowValue();
    float value = 0;
    Direction direction = Direction::LeftToRight;
};

} // namespace engine
