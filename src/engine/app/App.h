#pragma once
// The window and the main loop. One frame:
//
//   before-events hooks → poll events → event handlers → Runtime::Main().Frame(dt) → draw if changed → present
//
// Interactive, dt is the real time since the last frame and the loop sleeps out the rest of each frame
// at the target rate, so a menu at rest costs little. Headless (tests, tools), the same frame runs on the
// offscreen video driver with a fixed dt given by the caller, one Step at a time, and never sleeps.
#include <SDL_events.h>
#include <SDL_video.h>
#include <functional>
#include <glm/vec2.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Renderer;

namespace engine {

class Renderer;

struct AppOptions {
    std::string title = "Zelkora";
    glm::ivec2 windowSize{1280, 720}; // window coordinates
    bool headless = false;
    float fixedDeltaTime = 1.0f / 60.0f; // seconds a headless Step advances
    int targetFrameRate = 60;
};

class App {
public:
    explicit App(AppOptions options);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    /// "1280x720" → {1280, 720}; nullopt for anything else or a side outside 1..16384.
    static std::optional<glm::ivec2> ParseWindowSize(std::string_view text);
    /// The open App, or null.
    static App* Current();

    /// Starts SDL, opens the window and the renderer. False, after one line on stderr saying why, when there
    /// is no display or no renderer.
    bool Open();
    /// Runs frames until Quit() or the window is closed. Returns the process exit code.
    int Run();
    /// Runs `frames` frames of the fixed dt, drawing those in which something changed.
    void Step(int frames = 1);
    /// Ends Run() after the current frame.
    void Quit() { quitting = true; }
    bool Quitting() const { return quitting; }

    /// Called with every SDL event, in registration order, before the frame's update.
    void AddEventHandler(std::function<void(const SDL_Event&)> handler);
    /// Called at the start of every frame, before events are polled (input state rolls over here).
    void AddBeforeEventsHook(std::function<void()> hook);

    Renderer& GetRenderer() { return *renderer; }
    SDL_Window* Window() const { return window; }
    /// The window's size in window coordinates (what pointer events use).
    glm::ivec2 WindowSize() const;
    /// Frames a second that the open App's Run() aims for (0: as fast as it can). Does nothing when no App is
    /// open; before Open, set AppOptions::targetFrameRate.
    static void SetTargetFrameRate(int fps);
    /// The open App's target, or 0 when none is open.
    static int TargetFrameRate();
    /// Start-up timed from outside: with ZELKORA_FRAME_MARKS naming a file, the next frame presented appends
    /// "<CLOCK_MONOTONIC nanoseconds> <label>" to it; the first frame is marked "first-frame" by itself.
    /// Without the variable it does nothing.
    static void MarkNextFrame(std::string_view label);
    /// The refresh rate, in Hz, of the mode of the display that shows the open App's window (the first
    /// display when none is open); 60 when it is unknown.
    static int DisplayRefreshRate();

private:
    void Frame(float dt);
    void Handle(const SDL_Event& event);
    void Close();

    AppOptions options;
    SDL_Window* window = nullptr;
    SDL_Renderer* sdlRenderer = nullptr;
    std::unique_ptr<Renderer> renderer;
    std::vector<std::function<void(const SDL_Event&)>> eventHandlers;
    std::vector<std::function<void()>> beforeEvents;
    bool quitting = false;
};

} // namespace engine
