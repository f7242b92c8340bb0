// Dragging a list: it follows the finger, keeps going after release and stops, springs back from its
// ends, and takes drags forwarded by the elements inside it.
#include "engine/widgets/ScrollView.h"

#include "UiFixture.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/LayoutGroup.h"

using namespace engine;
using namespace engine::test;

namespace {

struct ScrollTest : UiTest {
    ScrollView* scroll = nullptr;
    RectTransform* content = nullptr;
    Object* first = nullptr;

    /// A 300x200 viewport at the screen's centre over a column of 20 rows of 50 (1000 px of content).
    void SetUp() override {
        UiTest::SetUp();
        Object& canvas = MakeCanvas();
        Object& view = MakeRect(canvas, "view", {0, 0}, {300, 200});
        view.AddComponent<RectMask>();
        scroll = &view.AddComponent<ScrollView>();
        scroll->horizontal = false;
        Object& list = MakeRect(view, "content", {0, 0}, {300, 0}, false, {0.5f, 1});
        content = list.GetComponent<RectTransform>();
        content->pivot = {0.5f, 1};
        auto& column = list.AddComponent<ColumnLayout>();
        column.fitHeight = true;
        for (int i = 0; i < 20; ++i)
            MakeRect(list, "row", {0, 0}, {300, 50});
        first = list.Child(0);
        scroll->content = content->GetHandle<RectTransform>();
        Frames(1);
    }
    /// Drags by `dy` screen pixels over `steps` frames, then releases.
    void Fling(glm::vec2 from, float dy, int steps) {
        Input::InjectPress(from);
        Frames(1);
        for (int i = 1; i <= steps; ++i) {
            Input::InjectMove(from + glm::vec2(0, dy * static_cast<float>(i) / static_cast<float>(steps)));
            Frames(1);
        }
        Input::InjectRelease(from + glm::vec2(0, dy));
        Frames(1);
    }
    float Offset() const { return content->anchoredPosition.y; }
};

} // namespace

TEST_F(ScrollTest, AFlingKeepsGoingThenComesToRestWithinTheEnds) {
    EXPECT_EQ(content->GetRect().height, 1000);
    Fling({640, 400}, -120, 6); // finger up the screen: the list moves up, showing later rows
    const float released = Offset();
    EXPECT_GT(released, 100); // it follows the finger from where the drag began
    EXPECT_GT(scroll->Velocity().y, 100);

    Frames(10);
    EXPECT_GT(Offset(), released + 20); // inertia carried it on
    int frames = 0;
    while (scroll->Velocity().y != 0 && frames < 600) {
        Frames(1);
        ++frames;
    }
    EXPECT_LT(frames, 600) << "it never stopped";
    const float rest = Offset();
    Frames(30);
    EXPECT_EQ(Offset(), rest);
    EXPECT_LE(rest, 800); // 1000 of content in a 200 viewport
}

TEST_F(ScrollTest, PulledPastTheEndItStretchesLessAndSpringsBack) {
    Fling({640, 400}, 100, 4); // down, at the top already
    EXPECT_GT(Offset(), -100);
    EXPECT_LT(Offset(), -10);
    Frames(60);
    EXPECT_NEAR(Offset(), 0, 1e-3f);
    EXPECT_EQ(scroll->Velocity().y, 0);
}

TEST_F(ScrollTest, ADragThatStartsOnAButtonScrollsAndDoesNotClick) {
    auto& button = first->AddComponent<Button>();
    int clicks = 0;
    button.onClick.Subscribe([&] { ++clicks; });
    Fling(ScreenCentre(*first), -60, 3);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button.Pressed());
    EXPECT_GT(Offset(), 50);
}

namespace {
/// Like an owned-unit entry: mostly vertical drags go to the list, the others it keeps for itself.
struct Entry : Named<"Entry">, BeginDragHandler, DragHandler, EndDragHandler {
    ScrollView* list = nullptr;
    bool forwarding = false;
    int ownDrags = 0;
    void OnBeginDrag(const PointerEvent& e) override {
        forwarding = std::abs(e.delta.x) < std::abs(e.delta.y);
        if (forwarding) list->OnBeginDrag(e);
    }
    void OnDrag(const PointerEvent& e) override {
        if (forwarding)
            list->OnDrag(e);
        else
            ++ownDrags;
    }
    void OnEndDrag(const PointerEvent& e) override {
        if (forwarding) list->OnEndDrag(e);
    }
};
} // namespace

TEST_F(ScrollTest, ForwardedDragsMoveTheListAndADisabledListIgnoresThem) {
    Object& third = *first->Parent()->Child(2);
    auto& entry = third.AddComponent<Entry>();
    entry.list = scroll;
    Fling(ScreenCentre(third), -40, 2);
    EXPECT_GT(Offset(), 15);
    EXPECT_EQ(entry.ownDrags, 0);

    scroll->SetEnabled(false);
    Frames(1);
    const float before = Offset();
    Fling(ScreenCentre(third), -40, 2);
    EXPECT_EQ(Offset(), before);

    scroll->SetEnabled(true);
    const glm::vec2 at = ScreenCentre(third);
    Input::InjectPress(at);
    Frames(1);
    Input::InjectMove(at + glm::vec2(40, 0)); // sideways: the entry keeps it
    Frames(1);
    Input::InjectRelease(at + glm::vec2(40, 0));
    Frames(1);
    EXPECT_GT(entry.ownDrags, 0);
    EXPECT_EQ(Offset(), before);
}
