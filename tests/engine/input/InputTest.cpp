// Touches from the mouse and from fingers, their phases frame by frame, and keys and text.
#include "engine/input/Input.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct InputTest : ::testing::Test {
    void SetUp() override {
        Input::Reset();
        Input::SetScreenSize({1000, 500});
    }
    void TearDown() override { Input::Reset(); }
};

} // namespace

TEST_F(InputTest, TheMouseIsTouchZeroThroughEveryPhase) {
    Input::BeginFrame();
    Input::InjectPress({100, 50});
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));

    Input::BeginFrame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));

    Input::BeginFrame();
    Input::InjectMove({110, 40});
    Input::InjectMove({130, 45});
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(30, -5));
    EXPECT_EQ(Input::GetTouch(0).startPosition, glm::vec2(100, 50));
    EXPECT_EQ(Input::MousePosition(), glm::vec2(130, 45));

    Input::BeginFrame();
    Input::InjectRelease({130, 45});
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));

    Input::BeginFrame();
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    // Moving the mouse with no button held is no touch.
    Input::InjectMove({300, 300});
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputTest, ATapWithinOneFrameIsSeenBeganThenEnded) {
    Input::BeginFrame();
    Input::InjectPress({10, 10});
    Input::InjectRelease({12, 10});
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    Input::BeginFrame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(12, 10));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    Input::BeginFrame();
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputTest, FingersAreFurtherTouchesAndTheirMouseCopyMakesNoTouchZero) {
    Input::BeginFrame();
    Input::InjectPress({500, 250}, 7); // SDL's finger id 7, normalised to the screen
    Input::InjectPress({100, 100}, 9);
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 2);
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(500, 250));

    SDL_Event copy{};
    copy.type = SDL_MOUSEBUTTONDOWN;
    copy.button.which = SDL_TOUCH_MOUSEID;
    copy.button.button = SDL_BUTTON_LEFT;
    copy.button.x = 500;
    copy.button.y = 250;
    Input::HandleEvent(copy);
    EXPECT_EQ(Input::TouchCount(), 2);
    EXPECT_TRUE(Input::GetMouseButtonDown(0)); // the pointer still follows the first finger
    EXPECT_EQ(Input::MousePosition(), glm::vec2(500, 250));

    Input::BeginFrame();
    Input::InjectRelease({100, 100}, 9);
    EXPECT_EQ(Input::FindTouch(2)->phase, TouchPhase::Ended);
    Input::BeginFrame();
    Input::InjectPress({0, 0}, 11); // the freed id is given again
    EXPECT_EQ(Input::GetTouch(1).fingerId, 2);
}

TEST_F(InputTest, LosingFocusCancelsWhatIsHeld) {
    Input::BeginFrame();
    Input::InjectPress({10, 10});
    Input::InjectKey(SDLK_a);
    Input::BeginFrame();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Input::HandleEvent(e);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
}

TEST_F(InputTest, KeysAndTextLastOneFrame) {
    Input::BeginFrame();
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.keysym.sym = SDLK_F1;
    Input::HandleEvent(down);
    down.key.repeat = 1;
    Input::HandleEvent(down);
    EXPECT_TRUE(Input::GetKeyDown(SDLK_F1));
    EXPECT_TRUE(Input::GetKey(SDLK_F1));
    EXPECT_EQ(Input::KeyPresses().size(), 2u); // the repeat counts for editing, not as a new press
    Input::InjectText("سلام ");
    Input::InjectText("world");
    EXPECT_EQ(Input::TypedText(), "سلام world");

    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKeyDown(SDLK_F1));
    EXPECT_TRUE(Input::GetKey(SDLK_F1));
    EXPECT_EQ(Input::TypedText(), "");

    // A long text arrives in SDL-sized chunks, never cut inside a character.
    const std::string longText = "یک متن بلند فارسی برای آزمودن تکه‌ها";
    Input::InjectText(longText);
    EXPECT_EQ(Input::TypedText(), longText);
}
