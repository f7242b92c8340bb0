// Hit lists, raycasters switched at run time, and presses, clicks and drags delivered to widgets.
#include "UiFixture.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Slider.h"

using namespace engine;
using namespace engine::test;

using Names = std::vector<std::string>;

TEST_F(UiTest, HitListIsTopmostFirstAndSkipsClippedHiddenAndUntargetedElements) {
    Object& canvas = MakeCanvas();
    Object& back = MakeRect(canvas, "back", {-100, 0}, {400, 300});
    Object& viewport = MakeRect(back, "viewport", {0, 0}, {200, 100});
    viewport.AddComponent<RectMask>();
    MakeRect(viewport, "item", {0, 60}, {100, 100}); // half of it sticks out above the viewport
    Object& front = MakeRect(canvas, "front", {100, 0}, {400, 300});
    MakeRect(front, "label", {-150, 30}, {60, 60}).GetComponent<Image>()->raycastTarget = false;
    MakeRect(front, "icon", {-150, 30}, {40, 40});
    Object& hidden = MakeRect(front, "hidden", {-150, 30}, {40, 40});
    hidden.SetActive(false);
    Object& overlay = MakeCanvas("overlay");
    overlay.GetComponent<Canvas>()->sortingLayer = 200;
    MakeRect(overlay, "toast", {-60, 30}, {20, 20});
    Frames(1);

    // On screen: back 340..740 wide, its viewport 440..640 x 310..410, the item 490..590 x 250..350 (clipped
    // below y 310), front 540..940, the icon 570..610 x 310..350. All of them overlap at (580, 330).
    EXPECT_EQ(HitNames({580, 330}), (Names{"toast", "icon", "front", "item", "viewport", "back"}));
    EXPECT_EQ(HitNames({530, 330}), (Names{"item", "viewport", "back"}));
    EXPECT_EQ(HitNames({530, 295}), (Names{"back"})); // the item's part outside the viewport
    EXPECT_EQ(HitNames({10, 10}), Names{});

    overlay.SetActive(false);
    front.GetComponent<Image>()->SetEnabled(false);
    EXPECT_EQ(HitNames({580, 330}), (Names{"icon", "item", "viewport", "back"}));
}

TEST_F(UiTest, ARaycasterAddedToOneObjectLetsItAloneTakeTouches) {
    Object& canvas = MakeCanvas();
    Object& panel = MakeRect(canvas, "panel", {0, 0}, {600, 400});
    Object& button = MakeRect(panel, "button", {0, 0}, {100, 50});
    MakeRect(button, "glow", {0, 0}, {40, 40});
    Frames(1);
    const glm::vec2 centre = ScreenCentre(button);
    EXPECT_EQ(HitNames(centre), (Names{"glow", "button", "panel"}));

    // Block the canvas, then open only the button (and what is under it).
    canvas.GetComponent<Raycaster>()->SetEnabled(false);
    EXPECT_EQ(HitNames(centre), Names{});
    auto& own = button.AddComponent<Raycaster>();
    EXPECT_EQ(HitNames(centre), (Names{"glow", "button"}));
    Input::InjectMove(centre);
    EXPECT_TRUE(EventSystem::IsPointerOverUI());
    Input::InjectMove(centre + glm::vec2(100, 0));
    EXPECT_FALSE(EventSystem::IsPointerOverUI()); // over the panel, which takes no touches now

    own.SetEnabled(false);
    Object::Destroy(&own);
    EXPECT_EQ(HitNames(centre), Names{}); // gone at once, before the end of the frame
    Frames(1);
    EXPECT_EQ(button.GetComponent<Raycaster>(), nullptr);
    canvas.GetComponent<Raycaster>()->SetEnabled(true);
    EXPECT_EQ(HitNames(centre), (Names{"glow", "button", "panel"}));
}

struct ClickCase {
    const char* how;
    int finger;
};

class ButtonClick : public UiTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ButtonClick, ClicksOnReleaseOverTheButtonOnly) {
    const int finger = GetParam().finger;
    Object& canvas = MakeCanvas();
    Object& o = MakeRect(canvas, "play", {0, 0}, {200, 80});
    auto& button = o.AddComponent<Button>();
    int clicks = 0;
    button.onClick.Subscribe([&] { ++clicks; });
    Frames(1);
    const glm::vec2 at = ScreenCentre(o);

    Input::InjectPress(at, finger);
    Frames(1);
    EXPECT_TRUE(button.Pressed());
    EXPECT_EQ(o.GetComponent<Image>()->Tint(), button.pressedColor);
    Input::InjectRelease(at + glm::vec2(5, 0), finger);
    Frames(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(o.GetComponent<Image>()->Tint(), button.normalColor);

    // Pressed, then released away from it: no click.
    Input::InjectPress(at, finger);
    Frames(1);
    Input::InjectRelease({10, 10}, finger);
    Frames(1);
    EXPECT_EQ(clicks, 1);

    // A tap within one frame still clicks; a button that is not interactable does not.
    Input::InjectPress(at, finger);
    Input::InjectRelease(at, finger);
    Frames(2);
    EXPECT_EQ(clicks, 2);
    button.SetInteractable(false);
    Input::InjectPress(at, finger);
    Input::InjectRelease(at, finger);
    Frames(2);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(o.GetComponent<Image>()->Tint(), button.disabledColor);
}

INSTANTIATE_TEST_SUITE_P(MouseAndTouch, ButtonClick, ::testing::Values(ClickCase{"mouse", 0}, ClickCase{"finger", 5}),
                         [](const auto& info) { return std::string(info.param.how); });

TEST_F(UiTest, SliderFollowsAPressAndADragInWholeNumbers) {
    Object& canvas = MakeCanvas();
    Object& o = MakeRect(canvas, "volume", {0, 0}, {400, 40});
    auto& slider = o.AddComponent<Slider>();
    slider.minValue = 0;
    slider.maxValue = 10;
    slider.wholeNumbers = true;
    Object& fill = MakeRect(o, "fill", {0, 0}, {0, 0});
    slider.fillRect = fill.GetComponent<RectTransform>()->GetHandle<RectTransform>();
    std::vector<float> seen;
    slider.onValueChanged.Subscribe([&](float v) { seen.push_back(v); });
    Frames(1);

    Input::InjectPress({440 + 100, 360}); // a quarter of the way along
    Frames(1);
    EXPECT_EQ(slider.Value(), 3); // 2.5 rounds up
    Input::InjectMove({440 + 300, 360});
    Frames(1);
    Input::InjectMove({2000, 360}); // past the end it stays at the end
    Frames(1);
    Input::InjectRelease({2000, 360});
    Frames(1);
    EXPECT_EQ(seen, (std::vector<float>{3, 8, 10}));
    EXPECT_EQ(fill.GetComponent<RectTransform>()->GetRect().width, 400);

    slider.SetValue(-4);
    EXPECT_EQ(slider.Value(), 0);
    EXPECT_EQ(seen.back(), 0);

    // From the right, the fill grows from the right end and a press a quarter of the way in from it means 3.
    slider.SetValue(4);
    slider.SetDirection(Slider::Direction::RightToLeft);
    Frames(1);
    EXPECT_FLOAT_EQ(ScreenCentre(fill).x, 840 - 160.0f / 2); // 160 px wide, ending at the right end
    EXPECT_FLOAT_EQ(fill.GetComponent<RectTransform>()->GetRect().width, 160);
    Input::InjectPress({840 - 100, 360});
    Input::InjectRelease({840 - 100, 360});
    Frames(1);
    EXPECT_EQ(slider.Value(), 3);
}
