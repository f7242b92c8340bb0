#pragma once
// Touches to UI elements. Once a frame, before Update, each touch is hit-tested against every canvas and
// the components on the element under it (or its nearest ancestor that listens) get small calls: down,
// up, click (up on the element it went down on, without a drag taken elsewhere), and begin drag, drag and
// end drag once the touch has moved farther than the drag threshold. Positions and deltas are in screen
// pixels (y down); PointerEvent::World converts.
//
// The hit test returns every hit-testable Image under a point, topmost first: canvases by sorting layer,
// then later in the hierarchy above earlier. Inactive objects, disabled images, images without
// raycastTarget, points outside an ancestor's RectMask, and elements without a live Raycaster above them
// are skipped.
#include "engine/scene/Object.h"

#include <glm/vec2.hpp>
#include <vector>

namespace engine {

class Image;

struct UIHit {
    Object* object; // the Image's object
    Image* image;
};

struct PointerEvent {
    int pointerId = 0;
    glm::vec2 position{0, 0};      // screen pixels
    glm::vec2 delta{0, 0};         // since the last drag call
    glm::vec2 pressPosition{0, 0}; // where the touch went down
    /// Screen to world through the canvas's view.
    static glm::vec2 World(glm::vec2 screen);
};

struct PointerDownHandler {
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEvent& e) = 0;
};
struct PointerUpHandler {
    virtual ~PointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEvent& e) = 0;
};
struct PointerClickHandler {
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEvent& e) = 0;
};
struct BeginDragHandler {
    virtual ~BeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEvent& e) = 0;
};
struct DragHandler {
    virtual ~DragHandler() = default;
    virtual void OnDrag(const PointerEvent& e) = 0;
};
struct EndDragHandler {
    virtual ~EndDragHandler() = default;
    virtual void OnEndDrag(const PointerEvent& e) = 0;
};

class EventSystem {
public:
    /// Reference pixels a touch must travel before a drag begins.
    static inline float dragThreshold = 10;

    /// Fills `out` with every hit at a screen point, topmost first.
    static void RaycastAll(glm::vec2 screen, std::vector<UIHit>& out);
    /// Whether that touch (or, with no such touch, the mouse pointer) is over a hit-testable element.
    static bool IsPointerOverUI(int pointerId = 0);

    /// Delivers this frame's touches. Registered before Update; tests may call it directly.
    static void Process();
    /// Registers Process (once); widgets do it when they wake.
    static void Install();
    /// Drops every press and drag in progress (a test's set-up).
    static void Reset();

    /// The nearest of `o` and its ancestors with an active, enabled component of type T.
    template <typename T>
    static Object* FindHandler(Object* o) {
        for (; o; o = o->Parent())
            for (auto& c : o->Components())
                if (dynamic_cast<T*>(c.get()) && c->IsActiveAndEnabled()) return o;
        return nullptr;
    }
};

} // namespace engine
