#pragma once
// Touches, mouse and keyboard as the game reads them, once a frame.
//
// Positions are screen pixels, origin at the top-left, y down (SDL's window coordinates). The mouse acts
// as touch 0 while its left button is held, so every gesture works with a mouse and with fingers; real
// fingers are further touches with ids from 1 up. A touch is Began in the frame it went down, then Moved
// or Stationary, and Ended (or Canceled) in the frame it went up; a touch that goes down and up within one
// frame is still seen Began, and Ended in the next frame, so no tap is lost.
//
// The App calls BeginFrame() before it polls events and HandleEvent() for each event. A test feeds the
// same calls, or uses the Inject* helpers, which build the SDL events a real device would send.
#include <SDL_events.h>
#include <SDL_keycode.h>
#include <glm/vec2.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0, 0};      // screen pixels
    glm::vec2 deltaPosition{0, 0}; // since the last frame
    glm::vec2 startPosition{0, 0}; // where it went down
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    /// Starts a new frame: ended touches go, the others become Stationary, the per-frame flags clear.
    static void BeginFrame();
    static void HandleEvent(const SDL_Event& event);
    /// The window's size in pixels; finger events arrive normalised to it.
    static void SetScreenSize(glm::ivec2 pixels) { screen = pixels; }
    static glm::ivec2 ScreenSize() { return screen; }
    /// Forgets every touch, key and flag (a test's set-up).
    static void Reset();

    static int TouchCount() { return static_cast<int>(touches.size()); }
    /// The i-th touch, in the order they went down; a default Touch for an index out of range.
    static Touch GetTouch(int index);
    /// The touch with this finger id, or null.
    static const Touch* FindTouch(int fingerId);

    /// Mouse buttons: 0 left, 1 right, 2 middle. A first finger counts as the left button (SDL's emulation).
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button); // went down this frame
    static bool GetMouseButtonUp(int button);   // went up this frame
    /// Where the pointer is: the mouse, or the first finger on a touch screen.
    static glm::vec2 MousePosition() { return mouse; }

    static bool GetKey(SDL_Keycode key);
    static bool GetKeyDown(SDL_Keycode key); // first press this frame, repeats excluded
    static bool GetKeyUp(SDL_Keycode key);   // released this frame
    /// Every key press this frame in order, key repeats included (for editing text).
    static const std::vector<SDL_Keycode>& KeyPresses() { return keyPresses; }
    /// The modifiers held at the last key event.
    static SDL_Keymod Modifiers() { return modifiers; }
    /// Text typed this frame, UTF-8, as the input method committed it.
    static const std::string& TypedText() { return typed; }
    /// The input method's uncommitted composition, shown at the caret while it lasts.
    static const std::string& CompositionText() { return composition; }

    // The SDL events a device sends, for tests: handle them at once (Inject*) or queue them for the App.
    enum class Gesture { Press, Move, Release };
    /// One step of a touch; finger 0 is the mouse's left button, others are fingers of SDL id `fingerId`.
    static std::vector<SDL_Event> TouchEvents(Gesture gesture, glm::vec2 at, int fingerId = 0);
    /// Committed text, in chunks of SDL's size cut between characters.
    static std::vector<SDL_Event> TextEvents(std::string_view utf8);
    /// A key going down and up.
    static std::vector<SDL_Event> KeyEvents(SDL_Keycode key, SDL_Keymod mods = KMOD_NONE);

    static void InjectPress(glm::vec2 at, int fingerId = 0) { Inject(TouchEvents(Gesture::Press, at, fingerId)); }
    static void InjectMove(glm::vec2 at, int fingerId = 0) { Inject(TouchEvents(Gesture::Move, at, fingerId)); }
    static void InjectRelease(glm::vec2 at, int fingerId = 0) { Inject(TouchEvents(Gesture::Release, at, fingerId)); }
    static void InjectText(std::string_view utf8) { Inject(TextEvents(utf8)); }
    static void InjectKey(SDL_Keycode key, SDL_Keymod mods = KMOD_NONE) { Inject(KeyEvents(key, mods)); }

private:
    static void Inject(const std::vector<SDL_Event>& events) {
        for (const SDL_Event& e : events)
            HandleEvent(e);
    }
    struct Finger {
        SDL_FingerID sdl;
        int id;
    };
    static Touch* Find(int fingerId);
    static void Begin(int fingerId, glm::vec2 at);
    static void Move(int fingerId, glm::vec2 at);
    static void End(int fingerId, glm::vec2 at, bool canceled);
    static int FingerIdFor(SDL_FingerID sdl, bool create);
    static glm::vec2 FingerPixels(float x, float y);
    static void SetButton(int button, bool down);

    static inline std::vector<Touch> touches;
    static inline std::vector<int> pendingEnds; // finger ids that went up in the frame they went down
    static inline std::vector<Finger> fingers;
    static inline glm::vec2 mouse{0, 0};
    static inline bool buttons[3] = {};
    static inline bool buttonsDown[3] = {};
    static inline bool buttonsUp[3] = {};
    static inline bool pendingUp[3] = {};
    static inline std::vector<SDL_Keycode> held;
    static inline std::vector<SDL_Keycode> keyDowns;
    static inline std::vector<SDL_Keycode> keyUps;
    static inline std::vector<SDL_Keycode> keyPresses;
    static inline SDL_Keymod modifiers = KMOD_NONE;
    static inline std::string typed;
    static inline std::string composition;
    static inline glm::ivec2 screen{1280, 720};
};

} // namespace engine
