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
void RemoveFinger();
/// The primary pointer or a touch went down in this frame.
bool Pressed();

/// Takes away, at once, the raycaster that lets the tagged canvas take touches.
void BlockCanvas(const std::string& tag);
/// Gives the tagged canvas a raycaster again (the one it has, when it has one) and returns it.
engine::Raycaster* UnblockCanvas(const std::string& tag);

// ---- Pointing into a match: the battlefield's points are in the match camera's world units ----

/// A finger pressing on the middle of a control's rectangle, in place, every half second; `mirrored` turns the
/// hand the other way, for a control at the right edge of the screen.
void TapHintOnRect(const engine::Object& control, bool mirrored = false);
/// A finger pressing on a point of the battlefield, in place, every half second.
void TapHintAt(glm::vec2 battlefield);
/// A finger pulling from one point of the battlefield to another and back, a second each way.
void DragHint(glm::vec2 from, glm::vec2 to);
/// How far a point of the persistent canvas's world lies from the canvas's centre, in reference pixels:
/// the offset that puts a bubble there.
glm::vec2 OffsetOnCanvas(glm::vec2 canvasWorld);

} // namespace tutorial_routes
