#pragma once
// What every lesson does with the screen: the tutor's bubble, the finger, waiting for a press, and letting
// one object alone take touches while the rest of a canvas is blocked.
//
// The bubble and the finger live on the persistent canvas, above every scene, registered as "tutor" and
// "finger"; removing one that isn't there is no error.
#include "engine/scene/Object.h"
#include "engine/widgets/Canvas.h"
#include "tutorial/runner/TutorObject.h"

#include <glm/vec2.hpp>
#include <string>

namespace tutorial_routes {

/// A bubble saying `key` in `style`, at `offset` reference pixels from the canvas centre, registered as
/// "tutor".
TutorObject& Bubble(const std::string& key, TutorObject::TutorStyles style, glm::vec2 offset = {0, 0});
void RemoveBubble();
/// A finger pressing on the object, in place, every half second.
void TapHint(const engine::Object& target);
/// A finger pressing on the middle of a control's rectangle, wherever its pivot is, in place, every half second;
/// `mirrored` turns the hand the other way, for a control at the right edge of the screen.
void TapHintOnRect(const engine::Object& control, bool mirrored = false);
void RemoveFinger();
/// The primary pointer or a touch went down in this frame.
bool Pressed();

/// Takes away, at once, the raycaster that lets the tagged canvas take touches.
void BlockCanvas(const std::string& tag);
/// Gives the tagged canvas a raycaster again (the one it has, when it has one) and returns it.
engine::Raycaster* UnblockCanvas(const std::string& tag);

/// How far a point of the persistent canvas's world lies from the canvas's centre, in reference pixels:
/// the offset that puts a bubble there.
glm::vec2 OffsetOnCanvas(glm::vec2 canvasWorld);

} // namespace tutorial_routes

// ---- Menu lessons: one target at a time, and set-ups that go on after a wait ----
#include "engine/tasks/Task.h"
#include "engine/widgets/Button.h"

#include <functional>
#include <memory>

namespace tutorial_routes {

/// Gives the object touches of its own, with the rest of its screen blocked; an object that already has
/// live ones keeps them (a raycaster taken away in this frame still stands until its end, and counts as gone).
void LetTouch(engine::Object& object);

/// Gives the main menu's canvas its touches back and points the menu's own lock at them.
void GiveMenuTouchesBack();

/// The one target a menu lesson highlights, the finger on it, and the press it waits for. It puts the
/// screen back when the step ends or the lesson is cut short.
struct Spotlight {
    engine::Handle<engine::Object> highlighted;
    engine::Handle<engine::Button> watched;
    engine::SubscriptionId click = 0;
    /// Set by a set-up that went on after a wait and found nothing to point at.
    std::string failure;
    /// Counts the lesson's runs, so a wait left over from a run that ended does nothing.
    int run = 0;

    Spotlight() = default;
    Spotlight(const Spotlight&) = delete;
    Spotlight& operator=(const Spotlight&) = delete;
    ~Spotlight() { Unwatch(); }

    void Highlight(engine::Object& object);
    void Unhighlight();
    /// Highlights the button and taps the finger on it. At its next press (after the button's own handlers)
    /// the highlight and the finger go, "bool" is set, and the watch ends.
    void PointAndWatch(engine::Button& button);
    void Unwatch();
    /// Unwatches, unhighlights and forgets any failure.
    void Clear();
    /// Throws what a delayed set-up kept in `failure`, so that the step's condition ends the lesson.
    void ThrowIfFailed() const;
};

/// Runs `then` after `seconds` of game time on the main thread, unless the lesson's run has changed by then.
/// An error it throws is kept in the spotlight's `failure`.
void After(const std::shared_ptr<Spotlight>& spot, float seconds, std::function<void()> then);

/// The enabled button of a tagged object; throws when the object is hidden or has no button.
engine::Button& ShownButton(const std::string& tag);

} // namespace tutorial_routes
