// The window and the main loop: options, the order of one frame, quitting, and running without a display.
#include "RenderFixture.h"

#include <SDL.h>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>

using namespace engine;

TEST(App, ParsesWindowSizes) {
    EXPECT_EQ(App::ParseWindowSize("1280x720"), glm::ivec2(1280, 720));
    EXPECT_EQ(App::ParseWindowSize("1x1"), glm::ivec2(1, 1));
    for (const char* bad : {"", "1280", "1280x", "x720", "0x720", "-5x720", "12a0x720", "1280X720", "1280x720x2",
                            "99999x720", " 1280x720"})
        EXPECT_FALSE(App::ParseWindowSize(bad)) << bad;
}

TEST(App, WithoutADisplayOpenFailsWithOneLine) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) GTEST_SKIP() << "video already started in this process";
    // A driver that doesn't exist, and no driver asked for and no display (SDL would draw nowhere). With no
    // XDG_RUNTIME_DIR either, the line is still the only one, and the environment is left as it was.
    for (const char* driver : {"no-such-display", ""}) {
        std::map<std::string, std::optional<std::string>> saved;
        for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"}) {
            const char* value = std::getenv(name);
            saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
            unsetenv(name);
        }
        if (*driver) setenv("SDL_VIDEODRIVER", driver, 1);
        App app({.title = "zelkora"});
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(app.Open()) << driver;
        const std::string err = ::testing::internal::GetCapturedStderr();
        const std::string line = "zelkora: can't open a window, no display is available";
        EXPECT_NE(err.find(line), std::string::npos) << err;
        EXPECT_EQ(err.find(line), err.rfind(line)) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(std::getenv("XDG_RUNTIME_DIR"), nullptr);
        EXPECT_EQ(app.Run(), 1);
        app.Step(3); // harmless
        for (const auto& [name, value] : saved)
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
    }
}

namespace {
std::vector<std::string> journal;
struct Updater : Named<"TestUpdater"> {
    void Update() override { journal.push_back("update"); }
};
} // namespace

TEST(App, AFrameRunsHooksThenEventsThenTheUpdate) {
    Runtime::Main().Reset();
    journal.clear();
    App app({.windowSize = {64, 64}, .headless = true});
    ASSERT_TRUE(app.Open());
    app.Step(); // the window's own start-up events
    app.AddBeforeEventsHook([] { journal.push_back("before"); });
    app.AddEventHandler([](const SDL_Event& e) {
        if (e.type == SDL_USEREVENT) journal.push_back("user");
        if (e.type == SDL_QUIT) journal.push_back("quit");
    });
    Object::Create("o").AddComponent<Updater>();
    SDL_Event user{};
    user.type = SDL_USEREVENT;
    SDL_PushEvent(&user);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(app.Quitting());
    app.Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"before", "user", "quit", "update"}));
    EXPECT_TRUE(app.Quitting());
    EXPECT_EQ(app.Run(), 0); // returns at once once quitting
    Runtime::Main().Reset();
}

TEST(App, TheFrameRateIsSetOnTheOpenAppAndFollowsTheDisplay) {
    {
        App app({.windowSize = {64, 64}, .headless = true, .targetFrameRate = 30});
        ASSERT_TRUE(app.Open());
        EXPECT_EQ(App::TargetFrameRate(), 30);
        SDL_DisplayMode mode{};
        const int rate = App::DisplayRefreshRate();
        if (SDL_GetWindowDisplayMode(app.Window(), &mode) == 0 && mode.refresh_rate > 0)
            EXPECT_EQ(rate, mode.refresh_rate);
        else
            EXPECT_EQ(rate, 60) << "unknown reads as 60";
        App::SetTargetFrameRate(rate);
        EXPECT_EQ(App::TargetFrameRate(), rate);
    }
    App::SetTargetFrameRate(25); // with no App open: nothing to set, and no crash
    EXPECT_EQ(App::TargetFrameRate(), 0);
    EXPECT_GT(App::DisplayRefreshRate(), 0);
}
