/*
 * Turns SDL events into state that holds still for a frame. BeginFrame ages what the last frame
 * left, then HandleEvent applies each event to static lists and flags that the getters read.
 * Touches go through Begin, Move and End, and mouse buttons through SetButton; both put off a
 * release that comes in the same frame as its press, using pendingEnds and pendingUp, and the next
 * BeginFrame delivers it. The event builders at the end feed the same HandleEvent, so injected
 * input follows the path of real input.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

namespace {
// The result indexes the three-element button arrays. Other buttons give -1, which SetButton
// ignores.
int ButtonIndex(Uint8 sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        return -1;
    }
}
} // namespace

// The screen size is kept, so finger positions go on scaling as before.
void Input::Reset() {
    touches.clear();
    pendingEnds.clear();
    fingers.clear();
    mouse = {0, 0};
    std::fill(std::begin(buttons), std::end(buttons), false);
    std::fill(std::begin(buttonsDown), std::end(buttonsDown), false);
    std::fill(std::begin(buttonsUp), std::end(buttonsUp), false);
    std::fill(std::begin(pendingUp), std::end(pendingUp), false);
    held.clear();
    keyDowns.clear();
    keyUps.clear();
    keyPresses.clear();
    modifiers = KMOD_NONE;
    typed.clear();
    composition.clear();
}

void Input::BeginFrame() {
    // The order matters: finished touches are dropped first, then the rest become Stationary, and
    // only then do pending ends become Ended. A tap within frame 1 is thus Began in frame 1, Ended
    // in frame 2 and gone in frame 3.
    std::erase_if(touches,
                  [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (Touch& t : touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {0, 0};
    }
    for (int id : pendingEnds)
        if (Touch* t = Find(id)) t->phase = TouchPhase::Ended;
    pendingEnds.clear();

    for (int b = 0; b < 3; ++b) {
        buttonsDown[b] = false;
        // Delivers a release put off by SetButton: the button counted as held for the whole frame
        // of its press and goes up now.
        buttonsUp[b] = std::exchange(pendingUp[b], false);
        if (buttonsUp[b]) buttons[b] = false;
    }
    keyDowns.clear();
    keyUps.clear();
    keyPresses.clear();
    // The composition isn't cleared with the typed text: SDL reports it only when it changes, so
    // it has to last across frames.
    typed.clear();
}

Touch Input::GetTouch(int index) {
    // The default Touch reads as finger 0, Began at (0, 0), so callers should keep the index below
    // TouchCount().
    if (index < 0 || index >= TouchCount()) return {};
    return touches[static_cast<std::size_t>(index)];
}

// The pointer goes into the touches vector, so it doesn't stay valid past the next BeginFrame or a
// new touch.
const Touch* Input::FindTouch(int fingerId) { return Find(fingerId); }

Touch* Input::Find(int fingerId) {
    for (Touch& t : touches)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

void Input::Begin(int fingerId, glm::vec2 at) {
    // A touch that ended this frame and goes down again at once: the new one replaces it.
    std::erase_if(touches, [fingerId](const Touch& t) { return t.fingerId == fingerId; });
    std::erase(pendingEnds, fingerId);
    touches.push_back({fingerId, at, {0, 0}, at, TouchPhase::Began});
}

void Input::Move(int fingerId, glm::vec2 at) {
    Touch* t = Find(fingerId);
    if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled || at == t->position) return;
    // Adds up because several motions can arrive in one frame: x going 10, 14, 13 gives a delta of
    // 3.
    t->deltaPosition += at - t->position;
    t->position = at;
    // A new touch stays Began however far it moves, so its first frame isn't missed.
    if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
}

void Input::End(int fingerId, glm::vec2 at, bool canceled) {
    Touch* t = Find(fingerId);
    if (!t) return;
    // Moves first, because Move ignores a touch that has already ended and the last step would be
    // lost.
    Move(fingerId, at);
    if (t->phase == TouchPhase::Began) {
        // Seen as Began this frame; it ends in the next, so a quick tap still shows both phases.
        if (std::find(pendingEnds.begin(), pendingEnds.end(), fingerId) == pendingEnds.end())
            pendingEnds.push_back(fingerId);
        return;
    }
    t->phase = canceled ? TouchPhase::Canceled : TouchPhase::Ended;
}

// Maps SDL's finger id to a small one, the lowest free from 1 up: with 1 and 3 in use, a new
// finger gets 2. 0 is left to the mouse, and -1 means unknown, which the callers filter with id >
// 0.
int Input::FingerIdFor(SDL_FingerID sdl, bool create) {
    for (auto& f : fingers)
        if (f.sdl == sdl) return f.id;
    if (!create) return -1;
    int id = 1;
    while (std::any_of(fingers.begin(), fingers.end(), [id](const Finger& f) { return f.id == id; }))
        ++id;
    fingers.push_back({sdl, id});
    return id;
}

glm::vec2 Input::FingerPixels(float x, float y) {
    return {x * static_cast<float>(screen.x), y * static_cast<float>(screen.y)};
}

void Input::SetButton(int button, bool down) {
    if (button < 0) return;
    if (down) {
        buttons[button] = true;
        buttonsDown[button] = true;
        // A press after a release in the same frame cancels the pending release, or the button
        // would go up in the next frame while still held.
        pendingUp[button] = false;
    } else if (buttonsDown[button]) {
        pendingUp[button] = true; // pressed this frame: held for it, released in the next
    } else if (buttons[button]) {
        buttons[button] = false;
        buttonsUp[button] = true;
    }
}

void Input::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_MOUSEMOTION: {
        mouse = {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
        // SDL also sends mouse events for a finger; skipping those keeps touch 0 for the real
        // mouse. If only a finger set buttons[0], there is no touch 0 and Move does nothing.
        if (e.motion.which != SDL_TOUCH_MOUSEID && buttons[0]) Move(0, mouse);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        mouse = {static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
        const int b = ButtonIndex(e.button.button);
        // A finger already arrives as its own touch; SDL's mouse copy of it only moves the pointer.
        if (b == 0 && e.button.which != SDL_TOUCH_MOUSEID) {
            if (down)
                Begin(0, mouse);
            else
                End(0, mouse, false);
        }
        SetButton(b, down);
        break;
    }
    case SDL_FINGERDOWN:
        Begin(FingerIdFor(e.tfinger.fingerId, true), FingerPixels(e.tfinger.x, e.tfinger.y));
        break;
    case SDL_FINGERMOTION:
        if (int id = FingerIdFor(e.tfinger.fingerId, false); id > 0) Move(id, FingerPixels(e.tfinger.x, e.tfinger.y));
        break;
    case SDL_FINGERUP:
        if (int id = FingerIdFor(e.tfinger.fingerId, false); id > 0) {
            End(id, FingerPixels(e.tfinger.x, e.tfinger.y), false);
            // Frees the id while its touch may still be listed. A finger that takes the id in the
            // same frame is handled by Begin, which removes the old entry and its pending end.
            std::erase_if(fingers, [&](const Finger& f) { return f.sdl == e.tfinger.fingerId; });
        }
        break;
    case SDL_KEYDOWN: {
        const SDL_Keycode key = e.key.keysym.sym;
        modifiers = static_cast<SDL_Keymod>(e.key.keysym.mod);
        keyPresses.push_back(key);
        // Repeats reach keyPresses only. The GetKey test also keeps a second key-down without a
        // key-up from entering held twice.
        if (!e.key.repeat && !GetKey(key)) {
            held.push_back(key);
            keyDowns.push_back(key);
        }
        break;
    }
    case SDL_KEYUP:
        modifiers = static_cast<SDL_Keymod>(e.key.keysym.mod);
        // Tested before the erase, since GetKey looks in held. Keys have no pending release: one
        // tapped within a frame shows in both keyDowns and keyUps, while GetKey is already false.
        if (GetKey(e.key.keysym.sym)) keyUps.push_back(e.key.keysym.sym);
        std::erase(held, e.key.keysym.sym);
        break;
    case SDL_TEXTINPUT:
        typed += e.text.text;
        composition.clear();
        break;
    case SDL_TEXTEDITING:
        composition = e.edit.text;
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) screen = {e.window.data1, e.window.data2};
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            // Nothing more will arrive for what is held: end it rather than leave it stuck down.
            for (Touch& t : touches)
                if (t.phase != TouchPhase::Ended) End(t.fingerId, t.position, true);
            // With the mapping gone, later motion or release of these fingers is ignored until
            // they go down again.
            fingers.clear();
            for (int b = 0; b < 3; ++b)
                SetButton(b, false);
            held.clear();
        }
        break;
    default:
        break;
    }
}

bool Input::GetMouseButton(int button) { return button >= 0 && button < 3 && buttons[button]; }
bool Input::GetMouseButtonDown(int button) { return button >= 0 && button < 3 && buttonsDown[button]; }
bool Input::GetMouseButtonUp(int button) { return button >= 0 && button < 3 && buttonsUp[button]; }

bool Input::GetKey(SDL_Keycode key) { return std::find(held.begin(), held.end(), key) != held.end(); }
bool Input::GetKeyDown(SDL_Keycode key) { return std::find(keyDowns.begin(), keyDowns.end(), key) != keyDowns.end(); }
bool Input::GetKeyUp(SDL_Keycode key) { return std::find(keyUps.begin(), keyUps.end(), key) != keyUps.end(); }

namespace {
int Pixel(float v) { return static_cast<int>(std::lround(v)); }
} // namespace

std::vector<SDL_Event> Input::TouchEvents(Gesture gesture, glm::vec2 at, int fingerId) {
    std::vector<SDL_Event> out;
    SDL_Event e{};
    if (fingerId != 0) {
        e.type = gesture == Gesture::Press  ? SDL_FINGERDOWN
                 : gesture == Gesture::Move ? SDL_FINGERMOTION
                                            : SDL_FINGERUP;
        e.tfinger.fingerId = fingerId;
        // The inverse of FingerPixels, so neither side of the screen size may be zero. The id
        // given is SDL's: finger 7 injected with no other finger down appears as touch 1.
        e.tfinger.x = at.x / static_cast<float>(screen.x);
        e.tfinger.y = at.y / static_cast<float>(screen.y);
        out.push_back(e);
        return out;
    }
    // The mouse moves there first, then its button changes.
    e.type = SDL_MOUSEMOTION;
    e.motion.x = Pixel(at.x);
    e.motion.y = Pixel(at.y);
    e.motion.state = gesture == Gesture::Move && buttons[0] ? SDL_BUTTON_LMASK : 0;
    out.push_back(e);
    if (gesture == Gesture::Move) return out;
    // SDL_Event is a union, so the motion fields have to be cleared before the button fields are
    // filled. The zero in which also marks the events as coming from a real mouse.
    e = {};
    e.type = gesture == Gesture::Press ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = gesture == Gesture::Press ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = Pixel(at.x);
    e.button.y = Pixel(at.y);
    out.push_back(e);
    return out;
}

std::vector<SDL_Event> Input::TextEvents(std::string_view utf8) {
    std::vector<SDL_Event> out;
    while (!utf8.empty()) {
        // One byte is left for the terminating NUL, which the zeroed event already holds.
        std::size_t n = std::min<std::size_t>(utf8.size(), SDL_TEXTINPUTEVENT_TEXT_SIZE - 1);
        // Steps back while the next chunk would start with a continuation byte (10xxxxxx). With 30
        // ASCII letters and then "é", n starts at 31, in the middle of the "é", and drops to 30,
        // giving chunks of 30 and 2 bytes.
        while (n < utf8.size() && n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80)
            --n;
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        utf8.copy(e.text.text, n);
        out.push_back(e);
        utf8.remove_prefix(n);
    }
    return out;
}

std::vector<SDL_Event> Input::KeyEvents(SDL_Keycode key, SDL_Keymod mods) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    e.key.keysym.mod = static_cast<Uint16>(mods);
    // Copied from the key-down so that both carry the same key and modifiers.
    SDL_Event up = e;
    up.type = SDL_KEYUP;
    up.key.state = SDL_RELEASED;
    return {e, up};
}

} // namespace engine
