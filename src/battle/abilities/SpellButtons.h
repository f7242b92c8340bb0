#pragma once
// The in-match spell button and the sliding drawer that holds a side's buttons. The button is what the
// touch dispatcher selects: a press on the owner's turn with a full fury and an unused spell is accepted,
// and the release casts a clickable spell or arms a selectable one, which then takes the next tap on the
// battlefield. A refused press says why in a toast, at most once every notifCD seconds; a press on the
// other side's turn is ignored silently.
#include "battle/abilities/Spells.h"
#include "battle/logic/MatchData.h"
#include "battle/match/InputManager.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/tweens/Tween.h"

namespace engine {
class Image;
class Text;
class RectTransform;
class Button;
} // namespace engine

namespace SpellSystem {

class SpellButton : public engine::Named<"SpellUI">, public SpellUI, public InputSystem::ITouchable {
public:
    engine::Handle<engine::Image> icon;
    engine::Handle<engine::Text> levelText;
    float notifCD = 2;
    float notifCDRemaining = 0;

    /// The button owns its spell.
    std::unique_ptr<SpellBase> ownedSpell;

    Spell* GetSpell() const override { return spell; }
    /// Binds the spell: its icon and level, the usable look, the pulse on its own events.
    void Setup(SpellBase& bound);

    bool CanSelect() const override { return canSelect; }
    /// False makes the touch dispatcher pass the button by; a lesson then presses it for the player.
    void CanSelect(bool value) { canSelect = value; }
    glm::vec2 Position() const override;
    void Select(const InputManager::StartTouchData& start) override;
    void Drag(const InputManager::DragData& drag) override;
    /// The release reaches the pressed button wherever the finger is lifted.
    void Deselect(const InputManager::EndTouchData& end) override;

    bool IsPressed() const { return pressed; }
    bool IsPulsing() const { return spellTween.IsActive(); }
    /// Whether a press may cast now; says why not in a toast.
    bool CheckUsability();
    /// A tap while its spell is armed, at a world point; on the button itself it disarms.
    void OnArmedTap(glm::vec2 worldPoint, bool onThisButton);

    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;
    void Update() override;
    void OnDestroy() override;

private:
    void ChangeUsability(bool isUsed);
    void OnSpellSelected();
    void OnSpellDeselected();
    void Notify(const char* text);

    SpellBase* spell = nullptr;
    bool canSelect = false;
    bool pressed = false;
    engine::Tween spellTween;
    engine::LifeToken subscriptions = engine::MakeLifeToken();
};

/// One side's drawer: it slides open and closed on its handle and holds the side's buttons at half scale.
class SpellContainer : public engine::Named<"SpellContainer"> {
public:
    float openX = 0;
    float openDuration = 0.25f;
    engine::Handle<engine::Button> button;
    engine::Handle<engine::Object> spellParent;
    engine::Handle<engine::Object> sliderButtonTransform;
    engine::Handle<engine::Object> percentText;
    std::vector<SpellButton*> spells;
    bool isOpen = false;

    void Setup();
    void OnClick();
    void Open();
    void Close();
    void FlipText();
    void AddSpell(SpellButton& spell);

    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;
    void Start() override { Setup(); }

private:
    void SlideTo(float x);
};

/// The match's maker of a deck spell: the spell, bound to its balance and level, in a button made from
/// the button template in the drawer on its side's screen edge. Null when the spell, its level or a drawer is missing.
SpellUI* MakeSpellButton(const GameplaySystem::Data::DeckData::SpellData& entry, ::Team team);

} // namespace SpellSystem
