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

} // namespace tutorial_routes
