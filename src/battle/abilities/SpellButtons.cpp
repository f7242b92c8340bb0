/*
 * Turns touches on a spell's button into calls on the bound spell, and slides the drawer that
 * holds a side's buttons. MakeSpellButton finds the drawer, instantiates the button in it, gives
 * it a spell to own, sets that spell up and only then binds it; until then the touch methods
 * return early because spell is null. An accepted press runs through Select, Drag and Deselect,
 * with pressed carrying the acceptance from the first to the other two. The spell answers through
 * its events, which show or hide the button's look and stop its pulse.
 */
#include "battle/abilities/SpellButtons.h"

#include "battle/logic/MatchData.h"
#include "battle/match/GamePlayManager.h"
#include "battle/match/GamePlayScene.h"
#include "engine/assets/LoadContext.h"
#include "engine/assets/ObjectFiles.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/Sprite.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "engine/text/Text.h"
#include "engine/tweens/Tweens.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/EventSystem.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"
#include "foundation/Notifications.h"
#include "server/ArmyBalance.h"

#include <vector>

namespace SpellSystem {

namespace {
GamePlayManager* Match() { return GamePlayManager::Instance; }
} // namespace

void SpellButton::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    ctx.Ref(data, "icon", icon);
    ctx.Ref(data, "levelText", levelText);
    notifCD = ctx.Get(data, "notifCD", notifCD);
}

void SpellButton::Setup(SpellBase& bound) {
    spell = &bound;
    auto* entry = SpellBalanceManager::Instance().GetBalance(static_cast<std::uint32_t>(bound.ID));
    if (auto* image = icon.Get(); image && entry) image->SetSprite(engine::Sprites::Find(entry->icon));
    if (auto* text = levelText.Get()) text->SetText("LVL " + std::to_string(bound.Level));
    bound.IsUsedChanged.Subscribe(subscriptions, [this](bool used) { ChangeUsability(used); });
    bound.IsUnSelected.Subscribe(subscriptions, [this] { OnSpellDeselected(); });
    // Assigned after both subscriptions, so a change it raises already reaches ChangeUsability.
    bound.IsUsed(false);
    canSelect = true;
    notifCDRemaining = 0;
}

glm::vec2 SpellButton::Position() const { return GetTransform().Position(); }

void SpellButton::Notify(const char* text) {
    if (notifCDRemaining > 0) return;
    // With the default notifCD of 2, a refusal 1.5 seconds after a toast is swallowed and one
    // after 2.5 seconds is shown. Update counts the time down.
    notifCDRemaining = notifCD;
    if (auto* toast = ToastNotificationManager::Instance().MakeToast()) toast->SetText(text).Show();
}

// A used spell is reported as used even when the fury is short as well, because the message
// depends on IsUsed alone.
bool SpellButton::CheckUsability() {
    if (!spell) return false;
    auto* match = Match();
    if (!spell->IsUsed() && match && match->GetPlayerData(spell->Team).IsFuryFull()) return true;
    Notify(spell->IsUsed() ? "You Can't Use This Spell Anymore" : "You Need Max Fury");
    return false;
}

void SpellButton::Select(const InputManager::StartTouchData& start) {
    auto* match = Match();
    if (!spell || !match || match->TurnManager.CurrentTeam != spell->Team) return; // not its turn: silence
    if (!CheckUsability()) return;
    if (spellTween.IsActive()) spellTween.Complete();
    spell->Select(start);
    pressed = true;
}

void SpellButton::Drag(const InputManager::DragData& drag) {
    if (pressed && spell) spell->Drag(drag);
}

void SpellButton::Deselect(const InputManager::EndTouchData& end) {
    if (!pressed || !spell) return;
    // The pulse starts before the spell hears of the release. If the spell raises IsUnSelected or
    // IsUsedChanged from inside Deselect, the handler then finds a running pulse to stop; in the
    // other order the pulse would start after the event and keep looping.
    OnSpellSelected();
    pressed = false;
    spell->Deselect(end);
}

void SpellButton::OnArmedTap(glm::vec2 worldPoint, bool onThisButton) {
    // The cast gives null for a spell that is not selectable, and for no spell at all, so such
    // taps are dropped.
    if (auto* selectable = dynamic_cast<SelectableSpell*>(spell)) selectable->OnTap(worldPoint, onThisButton);
}

void SpellButton::Update() {
    notifCDRemaining -= engine::Time::DeltaTime();
    if (!spell) return;
    spell->Update();
    auto* selectable = dynamic_cast<SelectableSpell*>(spell);
    if (!selectable || !selectable->IsSelected() || !engine::Input::GetMouseButtonDown(0)) return;
    const glm::vec2 screen = engine::Input::MousePosition();
    // A tap on this very button disarms; on any other element it is a tap on the battlefield there.
    static std::vector<engine::UIHit> hits;
    engine::EventSystem::RaycastAll(screen, hits);
    bool own = false;
    // Only the front hit counts: if another element covers this button, the tap goes to the
    // battlefield instead of disarming.
    if (!hits.empty())
        for (const auto& component : hits.front().object->Components())
            own = own || component.get() == this;
    const auto* camera = engine::Camera::Main();
    OnArmedTap(camera ? camera->ScreenToWorld(screen) : glm::vec2(0, 0), own);
}

void SpellButton::ChangeUsability(bool isUsed) {
    if (auto* image = icon.Get()) image->GetObject().SetActive(!isUsed);
    if (auto* text = levelText.Get()) text->GetObject().SetActive(!isUsed);
    if (isUsed && spellTween.IsActive()) {
        spellTween.Complete();
        spellTween.Kill();
    }
}

void SpellButton::OnSpellSelected() {
    // Starting again in mid-punch would take the distorted scale as the new base.
    if (spellTween.IsActive()) return;
    const glm::vec2 scale = GetTransform().LocalScale();
    // The punch is a tenth of the current scale, 0.05 for a button at 0.5, and loops until it is
    // killed.
    spellTween = engine::Tweens::PunchScale(GetObject(), scale * 0.1f, 0.5f, 10, 1).SetLoops(-1);
}

void SpellButton::OnSpellDeselected() {
    if (!spellTween.IsActive()) return;
    spellTween.Complete();
    spellTween.Kill();
}

void SpellButton::OnDestroy() {
    // The pulse has no end of its own and acts on this object, so it must not outlive it.
    if (spellTween.IsActive()) spellTween.Kill();
}

void SpellContainer::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    openX = ctx.Get(data, "openX", openX);
    openDuration = ctx.Get(data, "openDuration", openDuration);
    ctx.Ref(data, "button", button);
    ctx.Ref(data, "spellParent", spellParent);
    ctx.Ref(data, "sliderButtonTransform", sliderButtonTransform);
    ctx.Ref(data, "percentText", percentText);
}

void SpellContainer::Setup() {
    if (auto* toggle = button.Get()) {
        toggle->onClick.Subscribe(Life(), [this] { OnClick(); });
        toggle->SetInteractable(true);
    }
}

void SpellContainer::SlideTo(float x) {
    auto* rect = GetObject().GetComponent<engine::RectTransform>();
    if (!rect) return;
    // Ends a slide still under way, so that two quick clicks do not leave two tweens pulling the
    // same x.
    engine::Tweens::Complete(*rect);
    engine::Tweens::AnchorPosX(*rect, x, openDuration);
}

void SpellContainer::OnClick() {
    isOpen = !isOpen;
    SlideTo(isOpen ? openX : 0);
    FlipText();
}

void SpellContainer::Open() {
    isOpen = true;
    SlideTo(openX);
}

void SpellContainer::Close() {
    isOpen = false;
    SlideTo(0);
}

void SpellContainer::FlipText() {
    for (auto* object : {sliderButtonTransform.Get(), percentText.Get()}) {
        if (!object) continue;
        auto& t = object->transform;
        // Negating x keeps the object's own size: 0.5 becomes -0.5, and the next flip brings 0.5
        // back.
        t.SetLocalScale({-t.LocalScale().x, t.LocalScale().y});
    }
}

void SpellContainer::AddSpell(SpellButton& spell) {
    if (auto* parent = spellParent.Get()) spell.GetObject().SetParent(parent);
    // Set after the reparenting, so the half scale is what remains whatever SetParent does to the
    // local scale.
    spell.GetTransform().SetLocalScale({0.5f, 0.5f});
    spells.push_back(&spell);
}

SpellUI* MakeSpellButton(const GameplaySystem::Data::DeckData::SpellData& entry, ::Team team) {
    auto* balance = SpellBalanceManager::Instance().GetBalance(static_cast<std::uint32_t>(entry.ID));
    const auto* kind = balance ? dynamic_cast<const SpellKindBalance*>(balance->Kind.get()) : nullptr;
    const auto* level = balance ? balance->GetBalance(entry.Level) : nullptr;
    // Balance, level and drawer are settled before anything is instantiated, so these early
    // returns leave nothing to undo.
    if (!kind || !level) return nullptr;
    auto* scene = GamePlayScene::Instance();
    auto* place = scene ? scene->SpellDrawerOf(team) : nullptr;
    auto* drawer = place ? place->GetComponent<SpellContainer>() : nullptr;
    if (!drawer || !drawer->spellParent.Get()) return nullptr;
    auto* object = engine::ObjectFiles::Instantiate("templates/abilities/spell-button.json", drawer->spellParent.Get());
    auto* button = object ? object->GetComponent<SpellButton>() : nullptr;
    if (!button) return nullptr;
    button->ownedSpell = MakeSpell(kind->Key());
    if (!button->ownedSpell) {
        engine::Object::Destroy(object);
        return nullptr;
    }
    // Must precede the button's Setup, which reads the spell's ID and Level. A fractional Damage
    // is cut toward zero, 12.7 to 12.
    button->ownedSpell->Setup(*kind, entry.ID, entry.UUID, entry.Index, team, entry.Level,
                              static_cast<int>(level->Damage));
    drawer->AddSpell(*button);
    button->Setup(*button->ownedSpell);
    return button;
}

} // namespace SpellSystem
