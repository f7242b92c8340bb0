// The harness finds what a player sees by name and drags between objects as a finger would.
#include "engine/testing/Harness.h"

#include "engine/widgets/Canvas.h"
#include "engine/widgets/EventSystem.h"
#include "engine/widgets/Image.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {
// Records what the drag events carry: the press position when the drag begins, the last position
// when it ends, and how many moves came between.
struct DragRecorder : Named<"DragRecorder">, BeginDragHandler, DragHandler, EndDragHandler {
    glm::vec2 start{0, 0}, end{0, 0};
    int drags = 0;
    void OnBeginDrag(const PointerEvent& e) override { start = e.pressPosition; }
    void OnDrag(const PointerEvent&) override { ++drags; }
    void OnEndDrag(const PointerEvent& e) override { end = e.position; }
};

// Adds an Image to each object and places it by its offset from the canvas centre, returning the
// object so that callers can hide it or add handlers.
Object& Slot(Object& canvas, const char* name, glm::vec2 at) {
    Object& o = Object::Create(name, &canvas);
    o.AddComponent<RectTransform>().anchoredPosition = at;
    o.AddComponent<Image>();
    return o;
}
} // namespace

TEST(HarnessTest, FindsActiveObjectsByNameAndDragsBetweenThem) {
    Harness h;
    ASSERT_TRUE(h.Ready());
    Object& canvas = Object::Create("canvas");
    canvas.AddComponent<Canvas>();
    canvas.AddComponent<Raycaster>();
    Slot(canvas, "slot", {-300, 0}).SetActive(false); // a hidden namesake comes first
    Object& from = Slot(canvas, "slot", {-200, 0});
    Slot(canvas, "target", {200, 100});
    auto& recorder = from.AddComponent<DragRecorder>();
    h.Step();

    EXPECT_EQ(h.Find("slot"), &from);
    EXPECT_EQ(h.Find("missing"), nullptr);
    EXPECT_FALSE(h.Tap("missing"));
    ASSERT_TRUE(h.Drag("slot", "target", 8));
    // Pointer positions count pixels from the top left with y downwards, while anchored positions
    // have y upwards. The centre here is (640, 360), so (-200, 0) becomes (440, 360) and (200,
    // 100) becomes (840, 260).
    EXPECT_EQ(recorder.start, glm::vec2(440, 360));
    EXPECT_EQ(recorder.end, glm::vec2(840, 260));
    EXPECT_EQ(recorder.drags, 8);
}
