/*
 * Small helpers for touch hits, button feedback, level arithmetic and counting text. Both
 * `GetTouchedUI` overloads fill and return the same vector, so a result holds only until the next
 * call; copy it to keep it.
 */
#include "foundation/Utility.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/Object.h"
#include "engine/text/Text.h"
#include "engine/tweens/Tweens.h"

#include <cmath>

namespace Utility {

namespace {
std::vector<engine::UIHit> raycastResults;
} // namespace

std::vector<engine::UIHit>& GetTouchedUI() {
    glm::vec2 at = engine::Input::MousePosition();
    // The first touch takes precedence over the mouse position.
    if (engine::Input::TouchCount() > 0) at = engine::Input::GetTouch(0).position;
    raycastResults.clear();
    engine::EventSystem::RaycastAll(at, raycastResults);
    return raycastResults;
}

std::vector<engine::UIHit>& GetTouchedUI(glm::vec2 screen) {
    engine::log::Info("({}, {})", screen.x, screen.y);
    raycastResults.clear();
    engine::EventSystem::RaycastAll(screen, raycastResults);
    return raycastResults;
}

void DoActionButton(std::function<void()> action, engine::Object& button, float time, float sizeFactor) {
    engine::Tweens::Complete(button, false);
    // `action` runs when the punch ends, not at the press.
    engine::Tweens::PunchScale(button, {-sizeFactor, -sizeFactor}, time, 1, 1).OnComplete(std::move(action));
}

// Equals 10 * level * (level + 1): level 2 gives 6.25 * 10 - 2.5 = 60.
std::uint32_t ConvertLevelToXp(std::uint32_t level) {
    const float l = static_cast<float>(level) + 0.5f;
    return static_cast<std::uint32_t>(l * l * 10.0f - 2.5f);
}

std::uint32_t ConvertXpToLevel(std::uint32_t xp) {
    // Level n begins at 10 * n * (n + 1) points, a whole number of tens: the tens alone decide the level.
    const std::uint32_t tens = xp / 10;
    const float q = static_cast<float>(tens);
    // Inverts that formula: 59 points make 5 tens, about 1.79, so level 1; 60 points make 6 tens,
    // exactly 2.
    return static_cast<std::uint32_t>(std::floor(std::sqrt(q + 0.25f) - 0.5f));
}

void TextTween(int previous, int current, engine::Text& text) {
    // Equal values leave the text untouched, so it must already show the number.
    if (previous == current) return;
    engine::Text* target = &text;
    engine::Tweens::Value(text, static_cast<float>(previous), static_cast<float>(current), 1,
                          [target](float v) { target->SetText(std::to_string(static_cast<int>(v))); });
}

} // namespace Utility
