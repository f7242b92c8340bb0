#pragma once
// A viewport that shows a part of a larger content rectangle and moves it with drags. Released, the
// content keeps its speed and slows down (inertia: the speed is multiplied by decelerationRate each
// second); pulled past an end it stretches less than the finger moves and springs back within about
// `elasticity` seconds. Positions are the content's anchoredPosition, in reference pixels.
//
// Drags reach it from the event system, or forwarded by an element inside it that takes some drags
// itself (call OnBeginDrag, OnDrag and OnEndDrag with the event). Clipping is the viewport's RectMask.
#include "engine/tasks/Event.h"
#include "engine/widgets/EventSystem.h"
#include "engine/widgets/RectTransform.h"

namespace engine {

class ScrollView : public Named<"ScrollView">, public BeginDragHandler, public DragHandler, public EndDragHandler {
public:
    Handle<RectTransform> content;
    /// The visible area; by default the scroll view's own rectangle.
    Handle<RectTransform> viewport;
    bool horizontal = true, vertical = true;
    /// Past the ends: spring back (elastic) or stop at them.
    bool elastic = true;
    float elasticity = 0.1f; // seconds
    bool inertia = true;
    float decelerationRate = 0.135f; // of the speed left after one second

    /// Raised with NormalizedPosition() whenever the content moves.
    Event<glm::vec2> onValueChanged;

    glm::vec2 Velocity() const { return velocity; }
    void StopMovement() { velocity = {0, 0}; }
    bool Dragging() const { return dragging; }
    /// 0..1 per axis: 0 shows the left or bottom end, 1 the right or top end.
    glm::vec2 NormalizedPosition();
    void SetNormalizedPosition(glm::vec2 n);

    void OnBeginDrag(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnEndDrag(const PointerEvent& e) override;
    void Start() override;
    void OnDisable() override;
    void LateUpdate() override;
    void Load(const nlohmann::json& data, LoadContext& ctx) override;

private:
    RectTransform* View() const;
    glm::vec2 ViewPoint(glm::vec2 screen) const;
    /// The content's and the viewport's bounds in the viewport's local units.
    void Bounds(glm::vec2& contentMin, glm::vec2& contentMax, glm::vec2& viewMin, glm::vec2& viewMax);
    /// How far the content must move to be back within its ends.
    glm::vec2 Overshoot();
    void SetContentPosition(glm::vec2 p);

    bool dragging = false;
    glm::vec2 pointerStart{0, 0}, contentStart{0, 0};
    glm::vec2 velocity{0, 0}; // reference pixels per second
    glm::vec2 previous{0, 0};
    glm::vec2 lastNotified{0, 0};
};

} // namespace engine
