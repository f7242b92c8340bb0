#pragma once
// What every lesson's test asks of the tutor's bubble wherever the finger presses: the bubble's text blob, as
// it stands on screen, leaves the pressed point clear.
#include "engine/widgets/Canvas.h"
#include "engine/widgets/RectTransform.h"
#include "foundation/Localization.h"
#include "foundation/Tag.h"
#include "tutorial/runner/TutorObject.h"

#include <glm/common.hpp>
#include <gtest/gtest.h>
#include <string>

namespace tutor_bubble {

/// The text key of the bubble shown now, or "" when there is none.
inline std::string Said() {
    if (!Tag::HasTag("tutor")) return {};
    auto* tutor = Tag::GetObject<TutorObject>("tutor");
    return tutor && tutor->text ? tutor->text->Key() : std::string();
}

/// The bubble shown now (if any) leaves the screen point `point` clear.
inline void ExpectClearOf(glm::vec2 point) {
    if (!Tag::HasTag("tutor")) return;
    auto* tutor = Tag::GetObject<TutorObject>("tutor");
    auto* blob = tutor && tutor->textBlobImage ? tutor->textBlobImage->GetObject().GetComponent<engine::RectTransform>()
                                               : nullptr;
    ASSERT_NE(blob, nullptr) << "the bubble has no text blob";
    glm::vec2 corners[4];
    blob->WorldCorners(corners);
    glm::vec2 lo = engine::Canvas::WorldToScreen(corners[0]), hi = lo;
    for (const auto& c : corners) {
        lo = glm::min(lo, engine::Canvas::WorldToScreen(c));
        hi = glm::max(hi, engine::Canvas::WorldToScreen(c));
    }
    EXPECT_FALSE(point.x > lo.x && point.x < hi.x && point.y > lo.y && point.y < hi.y)
        << Said() << " covers the finger at " << point.x << "," << point.y;
}

} // namespace tutor_bubble
