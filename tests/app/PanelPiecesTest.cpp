// The panel base's outside-touch closing and the three small pieces beside it (the shadowed text, the
// size fitter and the destroyer), built from a scene file and touched through the headless app.
#include "app/Registry.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ObjectFiles.h"
#include "engine/scene/Object.h"
#include "engine/scene/Runtime.h"
#include "engine/testing/Harness.h"
#include "engine/text/Text.h"
#include "engine/widgets/RectTransform.h"
#include "foundation/Panel.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// Concrete panel for the tests: the scene names it by type, and a test flips closable to decide
// how the base's outside-touch check is answered. The open and close hooks are empty, so nothing
// here but that answer affects whether the panel stays open.
class ClosablePanel : public engine::Named<"ClosablePanel", PanelSystem::Panel> {
public:
    bool closable = true;
    bool CanBeClosedByOutsideTouching() const override { return closable; }
    void OnOpen() override {}
    void OnClose() override {}
};

// A full-screen border with the content in the middle; a second panel's content stands over the left edge.
const char* kScene = R"({
  "name": "Root",
  "components": [{"type": "RectTransform", "sizeDelta": [1280, 720]}, {"type": "Canvas"}, {"type": "Raycaster"}],
  "children": [
    {"name": "Panel", "components": [
       {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
       {"type": "Image", "color": "#00000080"},
       {"type": "ClosablePanel"}],
     "children": [
       {"name": "Content", "components": [{"type": "RectTransform", "sizeDelta": [400, 300]}, {"type": "Image"}]}]},
    {"name": "Other", "components": [
       {"type": "RectTransform", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "anchoredPosition": [100, 0],
        "sizeDelta": [150, 150]},
       {"type": "Image"}]},
    {"name": "Title", "components": [
       {"type": "RectTransform", "sizeDelta": [300, 60]},
       {"type": "MainTextController", "mainText": "Title/Main", "shadowText": "Title/Shadow"}],
     "children": [
       {"name": "Shadow", "components": [{"type": "RectTransform", "sizeDelta": [300, 60]}, {"type": "Text"}]},
       {"name": "Main", "components": [{"type": "RectTransform", "sizeDelta": [300, 60]}, {"type": "Text"}]}]},
    {"name": "Group", "components": [{"type": "RectTransform", "anchoredPosition": [0, -200], "sizeDelta": [10, 10]}],
     "children": [
       {"name": "A", "components": [{"type": "RectTransform", "anchoredPosition": [-100, 20], "sizeDelta": [40, 20]}]},
       {"name": "B", "components": [{"type": "RectTransform", "anchoredPosition": [150, -30], "sizeDelta": [60, 40]}]}]},
    {"name": "Frame", "components": [
       {"type": "RectTransform"},
       {"type": "SizeFitter", "target": "Group", "offset": [10, 8]}]},
    {"name": "Soon", "components": [{"type": "Destroyer", "delay": 0.5}]},
    {"name": "Kept", "components": [{"type": "Destroyer"}]}
  ]
})";

struct PanelPieces : ::testing::Test {
    engine::Harness h;
    // Borrowed from the scene built in SetUp; the runtime reset in TearDown ends its use.
    ClosablePanel* panel = nullptr;

    void SetUp() override {
        // A failed ASSERT here leaves SetUp at once, and gtest then skips the test body, so no
        // test runs with a null panel.
        ASSERT_TRUE(h.Ready());
        // Both registrations must precede Instantiate, because the scene refers to components by
        // their type strings. They run again for each test.
        app::RegisterComponents();
        engine::ComponentRegistry::Register<ClosablePanel>();
        ASSERT_NE(engine::ObjectFiles::Instantiate("test-panel.json", nlohmann::json::parse(kScene), nullptr), nullptr);
        h.Step();
        panel = h.Find("Panel")->GetComponent<ClosablePanel>();
        ASSERT_NE(panel, nullptr);
    }
    // The main runtime is shared between tests, so it is reset to keep one test's objects out of
    // the next one's lookups.
    void TearDown() override { engine::Runtime::Main().Reset(); }
};

} // namespace

TEST_F(PanelPieces, OnlyATouchThatBeginsOnTheTopmostBorderClosesAPanelThatAllowsIt) {
    // Content covers x 440..840 and y 210..510 of the 1280x720 screen, so (640, 360) hits its
    // centre and (1100, 600) only the border. Other is anchored to the left edge, hence its point
    // is asked of the harness.
    const glm::vec2 border{1100, 600}, content{640, 360}, other = h.ScreenPoint(*h.Find("Other"));
    struct Case {
        const char* what;
        // The lambdas capture the fixture and the local points by reference, which holds because
        // they run before the test body returns.
        std::function<void()> touch;
        bool closable;
        // The last two rows make the same tap and differ only in closable, so they show that the
        // panel's answer decides the outcome.
        bool staysOpen;
    } cases[] = {
        {"a tap on the content", [&] { h.TapAt(content); }, true, true},
        {"a tap on another panel over the border", [&] { h.TapAt(other); }, true, true},
        {"a drag from the content onto the border", [&] { h.DragAt(content, border, 4); }, true, true},
        {"a tap on the border of a panel that stays", [&] { h.TapAt(border); }, false, true},
        {"a tap on the border", [&] { h.TapAt(border); }, true, false},
    };
    for (auto& c : cases) {
        panel->closable = c.closable;
        panel->Open();
        ASSERT_TRUE(panel->IsOpen());
        c.touch();
        h.Step();
        EXPECT_EQ(panel->IsOpen(), c.staysOpen) << c.what;
        // Returns to the closed state so the next row's Open starts fresh; after the last row the
        // panel is already closed and this is a repeat.
        panel->Close();
    }
}

TEST_F(PanelPieces, TheShadowedTextTheFitterAndTheDestroyer) {
    auto* title = h.Find("Title")->GetComponent<MainTextController>();
    title->SetText("Victory");
    EXPECT_EQ(h.Find("Shadow")->GetComponent<engine::Text>()->GetText(), "Victory");
    EXPECT_EQ(title->text(), "Victory");

    // A spans x −120..−80 and y 10..30 around the group, B x 120..180 and y −50..−10.
    auto& frame = *h.Find("Frame")->GetComponent<engine::RectTransform>();
    h.Step();
    // The union of A and B runs from x −120 to 180, 300 wide, and from y −50 to 30, 80 high; the
    // fitter's offset is added once per axis, giving 310 by 88.
    EXPECT_NEAR(frame.sizeDelta.x, 300 + 10, 0.01f);
    EXPECT_NEAR(frame.sizeDelta.y, 80 + 8, 0.01f);
    // The frame takes the group's own position, not the centre of the children's bounds, which
    // lies at (30, −10) from it.
    EXPECT_EQ(frame.anchoredPosition, (glm::vec2{0, -200}));

    // A handle is kept instead of a pointer because it can still be tested after the object is
    // gone, when it turns false.
    auto soon = h.Find("Soon")->GetHandle();
    // With a delay of 0.5, the object must survive 0.4 seconds and be gone after 0.6. The single
    // steps taken earlier also pass time, so the first wait needs its margin.
    h.StepSeconds(0.4f);
    EXPECT_TRUE(soon);
    h.StepSeconds(0.2f);
    EXPECT_FALSE(soon);
    auto* kept = h.Find("Kept");
    ASSERT_NE(kept, nullptr); // a delay of zero waits for DestroyTarget
    auto keptHandle = kept->GetHandle();
    kept->GetComponent<Destroyer>()->DestroyTarget();
    // The handle is checked only after a step, so the test doesn't demand that the object vanish
    // inside the DestroyTarget call.
    h.Step();
    EXPECT_FALSE(keptHandle);
}
