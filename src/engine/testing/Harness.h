#pragma once
// Runs the real App headless for a test: the offscreen window, a stepped clock of fixed frames, seeded
// randomness, and a player's hands. Presses, drags and typing go through SDL's event queue, so they reach
// the game exactly as a device's would; an object named in a call is found in the active scene, then in
// the one that survives scene changes, and touched at the centre of its rectangle on screen.
//
//     Harness h;                 // 1280x720, seed 1
//     h.Tap("play-button");
//     h.StepSeconds(0.5f);
//     h.Screenshot("lobby.png");
#include "engine/app/App.h"

#include <SDL_keycode.h>
#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <string>
#include <string_view>

namespace engine {

class Object;

class Harness {
public:
    explicit Harness(glm::ivec2 window = {1280, 720}, std::uint64_t seed = 1, float frameSeconds = 1.0f / 60);
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    App& GetApp() { return app; }
    /// False when no window could be opened; every other call then does nothing.
    bool Ready() const { return ready; }

    void Step(int frames = 1);
    void StepSeconds(float seconds);
    /// Steps until `done` holds, at most `maxFrames` frames; whether it held.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 600);

    /// An active object by name, or by "a/b/c" path from a root; null when there is none.
    Object* Find(std::string_view name) const;
    /// The centre of the object's rectangle (or its position) on screen, in pixels.
    glm::vec2 ScreenPoint(const Object& o) const;

    // By name: false, with an error line, when no such object is found.
    bool Press(std::string_view name);
    bool Release(std::string_view name);
    /// Press, a frame, release, a frame.
    bool Tap(std::string_view name);
    /// Press on `from`, move to `to` over `frames` frames, release there.
    bool Drag(std::string_view from, std::string_view to, int frames = 10);

    // At screen points; finger 0 is the mouse.
    void PressAt(glm::vec2 screen, int finger = 0);
    void MoveTo(glm::vec2 screen, int finger = 0);
    void ReleaseAt(glm::vec2 screen, int finger = 0);
    void TapAt(glm::vec2 screen);
    void DragAt(glm::vec2 from, glm::vec2 to, int frames = 10, int finger = 0);

    void Type(std::string_view utf8);
    void Key(SDL_Keycode key, SDL_Keymod mods = KMOD_NONE);

    /// Draws the current frame and saves it as a PNG.
    bool Screenshot(const std::string& path);

private:
    App app;
    float frameSeconds;
    bool ready = false;
};

} // namespace engine
