/*
 * Runs the app for a test and plays the user's part. Construction clears the engine's shared
 * state, then opens the app; destruction clears that state again. A call that names an object
 * finds it, turns it into a screen point and goes on to the point-based call, which queues SDL
 * events and steps a frame so that the app takes them in. Time moves only through Step, which does
 * nothing unless the app opened.
 */
#include "engine/testing/Harness.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/rendering/Renderer.h"
#include "engine/scene/Object.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/EventSystem.h"
#include "engine/widgets/RectTransform.h"

#include <SDL_events.h>
#include <cmath>

namespace engine {

namespace {
AppOptions Headless(glm::ivec2 window, float frameSeconds) {
    AppOptions o;
    o.windowSize = window;
    o.headless = true;
    o.fixedDeltaTime = frameSeconds;
    return o;
}

void Push(const std::vector<SDL_Event>& events) {
    for (SDL_Event e : events)
        SDL_PushEvent(&e);
}

// Searches depth first, so a parent wins over its children and an earlier sibling's subtree over a
// later one. An inactive object ends the search of its whole subtree, even where a descendant has
// the name.
Object* FindActive(Object& o, std::string_view name) {
    if (!o.ActiveSelf()) return nullptr;
    if (o.Name() == name) return &o;
    for (auto& child : o.Children())
        if (Object* found = FindActive(*child, name)) return found;
    return nullptr;
}

Object* FindIn(const Scene& scene, std::string_view name) {
    if (name.find('/') != std::string_view::npos) return scene.Find(name);
    for (auto& root : scene.Roots())
        if (Object* o = FindActive(*root, name)) return o;
    return nullptr;
}
} // namespace

Harness::Harness(glm::ivec2 window, std::uint64_t seed, float frameSeconds)
    : app(Headless(window, frameSeconds)), frameSeconds(frameSeconds) {
    // The resets and the seed come before Open, so that whatever opening starts already sees a
    // clean state and the seeded sequence.
    Runtime::Main().Reset();
    Time::Reset();
    Random::Seed(seed);
    Input::Reset();
    EventSystem::Reset();
    ready = app.Open();
}

Harness::~Harness() {
    // This body runs before the app member is destroyed, so the runtime is reset while the app
    // still exists.
    Runtime::Main().Reset();
    Input::Reset();
    EventSystem::Reset();
}

void Harness::Step(int frames) {
    if (ready) app.Step(frames);
}

// Rounds up to whole frames: at 1/60 s a frame, 0.51 s is 30.6 and steps 31. The small slack keeps
// a quotient that float error left just above 30 from costing a frame more.
void Harness::StepSeconds(float seconds) { Step(static_cast<int>(std::ceil(seconds / frameSeconds - 1e-4f))); }

bool Harness::StepUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames && ready; ++i) {
        if (done()) return true;
        Step();
    }
    // Checked once more because the last step may have met the condition; with no frames allowed
    // this is the only check.
    return done();
}

Object* Harness::Find(std::string_view name) const {
    if (Object* o = FindIn(Runtime::Main().ActiveScene(), name)) return o;
    return FindIn(Runtime::Main().PersistentScene(), name);
}

glm::vec2 Harness::ScreenPoint(const Object& o) const {
    glm::vec2 world = o.transform.Position();
    if (auto* rect = o.GetComponent<RectTransform>()) {
        glm::vec2 c[4];
        rect->WorldCorners(c);
        // The midpoint of two opposite corners is the centre even when the rectangle is turned.
        world = (c[0] + c[2]) / 2.0f;
    }
    return Canvas::WorldToScreen(world);
}

namespace {
Object* Wanted(const Harness& h, std::string_view name) {
    Object* o = h.Find(name);
    if (!o) log::Error("the test looked for '{}', which is not in any scene", name);
    return o;
}
} // namespace

bool Harness::Press(std::string_view name) {
    Object* o = Wanted(*this, name);
    if (o) PressAt(ScreenPoint(*o));
    return o;
}

bool Harness::Release(std::string_view name) {
    Object* o = Wanted(*this, name);
    if (o) ReleaseAt(ScreenPoint(*o));
    return o;
}

bool Harness::Tap(std::string_view name) {
    Object* o = Wanted(*this, name);
    if (o) TapAt(ScreenPoint(*o));
    return o;
}

bool Harness::Drag(std::string_view from, std::string_view to, int frames) {
    Object* a = Wanted(*this, from);
    Object* b = Wanted(*this, to);
    // Both objects are looked up before the press, so a missing target leaves nothing held down.
    if (a && b) DragAt(ScreenPoint(*a), ScreenPoint(*b), frames);
    return a && b;
}

void Harness::PressAt(glm::vec2 screen, int finger) {
    Push(Input::TouchEvents(Input::Gesture::Press, screen, finger));
    Step();
}

void Harness::MoveTo(glm::vec2 screen, int finger) {
    Push(Input::TouchEvents(Input::Gesture::Move, screen, finger));
    Step();
}

void Harness::ReleaseAt(glm::vec2 screen, int finger) {
    Push(Input::TouchEvents(Input::Gesture::Release, screen, finger));
    Step();
}

void Harness::TapAt(glm::vec2 screen) {
    PressAt(screen);
    ReleaseAt(screen);
}

void Harness::DragAt(glm::vec2 from, glm::vec2 to, int frames, int finger) {
    PressAt(from, finger);
    frames = std::max(frames, 1);
    // Starts at 1 so that the last move lands on the target: from 0 to 100 in 4 frames gives 25,
    // 50, 75, 100.
    for (int i = 1; i <= frames; ++i)
        MoveTo(from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames)), finger);
    ReleaseAt(to, finger);
}

void Harness::Type(std::string_view utf8) {
    Push(Input::TextEvents(utf8));
    Step();
}

void Harness::Key(SDL_Keycode key, SDL_Keymod mods) {
    Push(Input::KeyEvents(key, mods));
    Step();
}

bool Harness::Screenshot(const std::string& path) { return ready && app.GetRenderer().Screenshot(path); }

} // namespace engine
