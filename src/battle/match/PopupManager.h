#pragma once
// Floating texts over units: damage, heal, revive and shield numbers, and the "perfect" of a perfect shot.
// A popup is set up fluently and started with Show; it rises for a third of its life, rests a third,
// shrinks away in the last third and then destroys itself.
#include "engine/rendering/Color.h"
#include "engine/scene/Component.h"
#include "engine/tweens/Ease.h"
#include "engine/tweens/Tween.h"
#include "foundation/Singletons.h"

#include <glm/vec2.hpp>
#include <optional>
#include <string>

namespace engine {
class Font;
class Text;
} // namespace engine

namespace PopupSystem {

class PopupObject : public engine::Named<"PopupObject"> {
public:
    engine::Handle<engine::Text> text;
    engine::Ease _ease = engine::Ease::InOutQuad;
    float destroyTime = 2; // seconds: rise, rest and shrink take a third each

    PopupObject& SetText(const std::string& value);
    PopupObject& SetPosition(glm::vec2 world);
    /// The text's local scale.
    PopupObject& SetScale(glm::vec2 scale);
    /// Multiplies the text's local scale.
    PopupObject& SetScale(float factor);
    PopupObject& SetTextColor(const engine::Color& color);
    PopupObject& SetTextFont(const engine::Font* font);
    PopupObject& SetTextFontSize(float size);
    PopupObject& SetDestroyTime(float seconds);
    /// Replaces the rise.
    PopupObject& SetTween(engine::Tween tween);
    PopupObject& SetEase(engine::Ease ease);
    /// The rise: by default one world unit up over a third of the life.
    engine::Tween MoveTween();
    engine::Tween CreateDefaultTween();

    /// Lifts the popup by one unit and plays it.
    void Show() { Play(1); }
    /// The same with a lift of a quarter unit.
    void ShowPerfectShot() { Play(0.25f); }

    void Load(const nlohmann::json& json, engine::LoadContext& ctx) override;

private:
    std::optional<engine::Tween> _tween;
    void Play(float lift);
};

} // namespace PopupSystem

class PopupManager : public SingletonScriptableObject<PopupManager, ICreationMethodLocated> {
public:
    static constexpr const char* FullName = "PopupManager";
    enum class PopupType : int { Damage = 0, Heal = 1, Revive = 2, Shield = 3 };

    std::string popup = "templates/battle/popup.json"; // the popup's template

    PopupSystem::PopupObject* MakeDamagePopup() { return Make(PopupType::Damage); }
    /// Also the perfect-shot text.
    PopupSystem::PopupObject* MakeHealPopup() { return Make(PopupType::Heal); }
    PopupSystem::PopupObject* MakeResPopup() { return Make(PopupType::Revive); }
    PopupSystem::PopupObject* MakeShieldPopup() { return Make(PopupType::Shield); }
    /// A popup of that kind at the world origin, in the kind's colour, not yet shown; null (logged) when
    /// the template can't be made.
    PopupSystem::PopupObject* Make(PopupType type);

    void Load(const nlohmann::json& json, engine::LoadContext& ctx) override;
};
