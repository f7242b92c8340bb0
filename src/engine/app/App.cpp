#include "engine/app/App.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/Renderable.h"
#include "engine/rendering/Renderer.h"
#include "engine/rendering/Texture.h"
#include "engine/scene/Object.h"
#include "engine/scene/Runtime.h"

#include <SDL.h>
#include <SDL_image.h>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <unistd.h>

namespace engine {

namespace {
App* current = nullptr;

std::optional<int> ParseSide(std::string_view s) {
    int value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size() || value < 1 || value > 16384) return std::nullopt;
    return value;
}

// While SDL looks for a display, a Wayland probe without a usable XDG_RUNTIME_DIR prints a complaint of its
// own before ours. For the probe only, the variable names an empty private directory, where the probe finds
// nothing and says nothing; then the environment is put back as it was and the directory removed.
class QuietDisplayProbe {
public:
    QuietDisplayProbe() {
        const char* dir = std::getenv("XDG_RUNTIME_DIR");
        std::error_code ec;
        if (dir && dir[0] == '/' && std::filesystem::is_directory(dir, ec)) return;
        if (dir) saved = dir;
        const auto tmp = std::filesystem::temp_directory_path(ec);
        if (ec) return;
        std::string path = (tmp / "zelkora-XXXXXX").string();
        if (!mkdtemp(path.data())) return;
        made = std::move(path);
        setenv("XDG_RUNTIME_DIR", made.c_str(), 1);
    }
    ~QuietDisplayProbe() {
        if (made.empty()) return;
        if (saved)
            setenv("XDG_RUNTIME_DIR", saved->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        rmdir(made.c_str());
    }
    QuietDisplayProbe(const QuietDisplayProbe&) = delete;
    QuietDisplayProbe& operator=(const QuietDisplayProbe&) = delete;

private:
    std::optional<std::string> saved;
    std::string made;
};

// Where frame marks go, or null when nobody asked for them.
std::FILE* MarksFile() {
    static std::FILE* file = [] {
        const char* path = std::getenv("ZELKORA_FRAME_MARKS");
        return path && *path ? std::fopen(path, "a") : nullptr;
    }();
    return file;
}
std::string pendingMarks = "first-frame\n";

void WriteMarks() {
    std::FILE* file = MarksFile();
    if (!file || pendingMarks.empty()) return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long ns = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    for (std::size_t at = 0; at < pendingMarks.size();) {
        const std::size_t end = pendingMarks.find('\n', at);
        std::fprintf(file, "%lld %.*s\n", ns, static_cast<int>(end - at), pendingMarks.data() + at);
        at = end + 1;
    }
    std::fflush(file);
    pendingMarks.clear();
}

bool InitSdl(bool probesDisplays) {
    constexpr Uint32 systems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER;
    if (!probesDisplays || SDL_WasInit(SDL_INIT_VIDEO)) return SDL_Init(systems) == 0;
    QuietDisplayProbe quiet;
    return SDL_Init(systems) == 0;
}
} // namespace

App::App(AppOptions opts) : options(std::move(opts)) {
    AddBeforeEventsHook(Input::BeginFrame);
    AddEventHandler(Input::HandleEvent);
}

App::~App() { Close(); }

App* App::Current() { return current; }

std::optional<glm::ivec2> App::ParseWindowSize(std::string_view text) {
    const auto x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    const auto w = ParseSide(text.substr(0, x)), h = ParseSide(text.substr(x + 1));
    if (!w || !h) return std::nullopt;
    return glm::ivec2(*w, *h);
}

bool App::Open() {
    if (window) return true;
    if (options.headless)
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    else
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (!InitSdl(!options.headless)) {
        std::fprintf(stderr, "%s: can't open a window, no display is available (%s)\n", options.title.c_str(),
                     SDL_GetError());
        return false;
    }
    // Without a display SDL falls back to drawing nowhere; only tests and tools ask for that.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (!options.headless && driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
        !(asked && SDL_strstr(asked, driver))) {
        std::fprintf(stderr, "%s: can't open a window, no display is available\n", options.title.c_str());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    // SDL stays initialised and the GL driver loaded until the process ends: a driver unloaded loses
    // what it still holds, and the next window (tests open many) would load it all again.
    static const bool driverPinned = SDL_GL_LoadLibrary(nullptr) == 0;
    (void)driverPinned;
    IMG_Init(IMG_INIT_PNG);
    const Uint32 flags = SDL_WINDOW_RESIZABLE | (options.headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              options.windowSize.x, options.windowSize.y, flags);
    if (!window) {
        std::fprintf(stderr, "%s: can't open a window (%s)\n", options.title.c_str(), SDL_GetError());
        Close();
        return false;
    }
    sdlRenderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!sdlRenderer) {
        log::Warn("no accelerated renderer ({}); drawing in software, slowly", SDL_GetError());
        sdlRenderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!sdlRenderer) {
        std::fprintf(stderr, "%s: can't draw in the window (%s)\n", options.title.c_str(), SDL_GetError());
        Close();
        return false;
    }
    renderer = std::make_unique<Renderer>(sdlRenderer, options.headless);
    Camera::SetScreenSize(glm::vec2(WindowSize()));
    Input::SetScreenSize(WindowSize());
    current = this;
    return true;
}

void App::Close() {
    if (current == this) current = nullptr;
    renderer.reset(); // releases every texture while the SDL renderer still exists
    if (sdlRenderer) SDL_DestroyRenderer(sdlRenderer);
    sdlRenderer = nullptr;
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
}

void App::SetTargetFrameRate(int fps) {
    if (current) current->options.targetFrameRate = fps;
}

void App::MarkNextFrame(std::string_view label) {
    if (!MarksFile()) return;
    pendingMarks.append(label);
    pendingMarks.push_back('\n');
}

int App::TargetFrameRate() { return current ? current->options.targetFrameRate : 0; }

int App::DisplayRefreshRate() {
    constexpr int kUnknown = 60;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return kUnknown;
    SDL_DisplayMode mode{};
    const int found = current && current->window ? SDL_GetWindowDisplayMode(current->window, &mode)
                                                 : SDL_GetCurrentDisplayMode(0, &mode);
    return found == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : kUnknown;
}

glm::ivec2 App::WindowSize() const {
    int w = 0, h = 0;
    if (window) SDL_GetWindowSize(window, &w, &h);
    return {w, h};
}

void App::AddEventHandler(std::function<void(const SDL_Event&)> handler) {
    eventHandlers.push_back(std::move(handler));
}

void App::AddBeforeEventsHook(std::function<void()> hook) { beforeEvents.push_back(std::move(hook)); }

void App::Handle(const SDL_Event& event) {
    if (event.type == SDL_QUIT) quitting = true;
    if (event.type == SDL_WINDOWEVENT) {
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) Camera::SetScreenSize(glm::vec2(WindowSize()));
        // The window system may have lost what was shown; the next frame draws it again.
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
            Renderable::MarkDirty();
            renderer->Invalidate();
        }
    }
    for (std::size_t i = 0; i < eventHandlers.size(); ++i) {
        try {
            eventHandlers[i](event);
        } catch (const std::exception& ex) {
            log::Error("an event handler failed: {}", ex.what());
        }
    }
}

void App::Frame(float dt) {
    for (std::size_t i = 0; i < beforeEvents.size(); ++i)
        beforeEvents[i]();
    SDL_Event event;
    while (SDL_PollEvent(&event))
        Handle(event);
    Runtime& runtime = Runtime::Main();
    runtime.Frame(dt);
    // A scene loaded at the end of this frame is drawn once its objects have started: before, every panel
    // they hide when they start would show for a frame, and its pictures would be read for nothing.
    if (runtime.SceneJustLoaded()) return;
    if (renderer->Render()) {
        renderer->Present();
        WriteMarks();
    }
    // Once the frame is out, and after its release of undrawn pages, so that a page read ahead for what
    // comes next is kept.
    Texture::UploadFinishedReads();
}

void App::Step(int frames) {
    if (!window) return;
    for (int i = 0; i < frames; ++i)
        Frame(options.fixedDeltaTime);
}

int App::Run() {
    if (!window) return 1;
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    while (!quitting) {
        const Uint64 start = SDL_GetPerformanceCounter();
        Frame(static_cast<float>(static_cast<double>(start - last) / frequency));
        last = start;
        if (options.targetFrameRate <= 0) continue;
        // Wait out the rest of the frame (SDL_Delay counts whole milliseconds).
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - start) / frequency;
        const double rest = 1.0 / options.targetFrameRate - spent;
        if (rest <= 0.001) continue;
        if (const auto& wait = Runtime::Main().IdleWait())
            wait(rest);
        else
            SDL_Delay(static_cast<Uint32>(rest * 1000));
    }
    return 0;
}

} // namespace engine
