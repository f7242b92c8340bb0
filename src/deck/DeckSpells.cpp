/*
 * Shows the player's spells in two places, a row of deck slots and a drawer of owned spells, and
 * keeps both in step with one working list. Repaint rebuilds the whole row from Deck; if every
 * spell fits, it also refreshes the drawer, commits the list and flags the deck as changed, and if
 * not, Fallback restores a list and rebuilds from that. Slots and drawer entries share painting
 * and dragging through SpellDataContainer, and take limits, parents and templates from
 * TacticsManager. The row manager's Setup has to run before its Repaint, because it makes the
 * slots.
 */
#include "deck/DeckSpells.h"

#include "deck/TacticsManager.h"
#include "engine/assets/ObjectFiles.h"
#include "engine/rendering/Sprite.h"
#include "engine/tweens/Tweens.h"
#include "engine/widgets/Canvas.h"
#include "foundation/GameDebug.h"
#include "foundation/Notifications.h"
#include "server/ArmyBalance.h"
#include "server/UserManager.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace TacticsSystem {

// ---- SpellDataContainer ----

void SpellDataContainer::Setup() {
    inDeckManager = InDeckSpellsManager::Instance.Get();
    tacticsManager = TacticsManager::Instance.Get();
}

// Paints icon and level for a spell; null takes the empty look instead. A spell with no balance
// entry or no icon name still gets an enabled image, only without a sprite, and its level is shown
// all the same.
void SpellDataContainer::ChangeHudProperties(const SpellData* value) {
    if (!value) return EmptyHudProperties();
    auto* balance = SpellBalanceManager::Instance().GetBalance(ArmyId(value->army));
    if (icon) {
        // Only alpha changes: the image becomes opaque but keeps its tint.
        engine::Color c = icon->GetColor();
        c.a = 1;
        icon->SetColor(c);
        icon->SetSprite(balance && !balance->icon.empty() ? engine::Sprites::Find(balance->icon) : nullptr);
        icon->SetEnabled(true);
    }
    ShowLevel(value->army.Level);
}

void SpellDataContainer::EmptyHudProperties() {
    if (icon) {
        icon->SetSprite(nullptr);
        icon->SetEnabled(false);
    }
    if (levelText) levelText->SetEnabled(false);
}

float SpellDataContainer::DragThreshold() const {
    TacticsManager* manager = TacticsManager::Instance.Get();
    return manager ? manager->SpellDragThreshold : 0;
}

engine::ScrollView* SpellDataContainer::ScrollView() const {
    TacticsManager* manager = TacticsManager::Instance.Get();
    return manager ? manager->SpellScrollView.Get() : nullptr;
}

void SpellDataContainer::StartCarrying() {
    engine::log::Info("draging spell");
    if (TacticsManager* manager = TacticsManager::Instance.Get()) manager->MakeClone(*this);
}

// ---- InDeckSpell, StoredSpell ----

void InDeckSpell::OnBeginDrag(const engine::PointerEvent&) { TacticsInputManager::DragObjectBeginDrag = true; }

// The drag state is set before painting, and the base call does the rest. The name needs a balance
// entry; without one the text stays as it was.
bool StoredSpell::Repaint(const SpellData* value, bool draggable) {
    SetDraggable(draggable);
    if (value)
        if (auto* balance = SpellBalanceManager::Instance().GetBalance(ArmyId(value->army)))
            ShowName(SpellName.Get(), balance->GetName());
    return SpellDataContainer::Repaint(value);
}

void StoredSpell::OnScrollStarted() { TacticsInputManager::Scrolling = true; }

void StoredSpell::OnPickedUp() { TacticsInputManager::DragObjectBeginDrag = true; }

void StoredSpell::Load(const nlohmann::json& json, engine::LoadContext& ctx) {
    SpellDataContainer::Load(json, ctx);
    ctx.Ref(json, "SpellName", SpellName);
}

// ---- InDeckSpellsManager ----

void InDeckSpellsManager::Awake() { Instance = GetHandle<InDeckSpellsManager>(); }

// Instance is set here as well as in Awake because each slot's Setup, called from MakeEmptySpells,
// reads it. tacticsManager comes next, since both RefreshDeck and MakeEmptySpells work from it.
void InDeckSpellsManager::Setup() {
    Instance = GetHandle<InDeckSpellsManager>();
    tacticsManager = TacticsManager::Instance.Get();
    RefreshDeck();
    Spells.clear();
    MakeEmptySpells();
}

void InDeckSpellsManager::RefreshDeck() {
    engine::log::Info("spell deck: {} spells before, deck {}", prevDeck.data.size(),
                      tacticsManager && tacticsManager->ActiveDeck ? tacticsManager->ActiveDeck->Order : 0);
    Reload(tacticsManager && tacticsManager->ActiveDeck ? TacticDeckSpellData(*tacticsManager->ActiveDeck)
                                                        : TacticDeckSpellData());
}

// Makes one slot per unit of capacity, enough for a row of spells that take one room each. With
// SpellMaxCapacity 3 there are three slots; a spell of room 2 and one of room 1 use up the room
// but fill only two of them.
void InDeckSpellsManager::MakeEmptySpells() {
    if (!tacticsManager || !tacticsManager->InDeckSpellsParent) return;
    for (int i = 0; i < tacticsManager->SpellMaxCapacity; ++i) {
        engine::Object* made = engine::ObjectFiles::Instantiate(tacticsManager->InDeckSpellPrefab,
                                                                tacticsManager->InDeckSpellsParent.Get());
        auto* slot = made ? made->GetComponent<InDeckSpell>() : nullptr;
        if (!slot) {
            engine::log::Error("{}: the slot template has no InDeckSpell", tacticsManager->InDeckSpellPrefab);
            continue;
        }
        made->SetName("Spell slot " + std::to_string(i));
        slot->Setup();
        slot->RepaintNull();
        Spells.push_back(slot->GetHandle<InDeckSpell>());
    }
}

// The used room is reset together with the slots, because Repaint adds up the room of the whole
// list again from zero.
void InDeckSpellsManager::MakeEmpty() {
    if (tacticsManager) tacticsManager->DeckSpellUsedCapacity = 0;
    for (const auto& handle : Spells)
        if (InDeckSpell* slot = handle.Get()) slot->RepaintNull();
}

// Returns whether the list in Deck could be shown as it stands. With a capacity of 3 and spells of
// room 2, 1 and 1, the running total goes 2, 3, 4, so the third spell (index 2) goes to Fallback
// without being painted.
bool InDeckSpellsManager::Repaint(bool isFromBase) {
    TacticsManager* manager = tacticsManager ? tacticsManager : TacticsManager::Instance.Get();
    if (!manager) return false;
    MakeEmpty();
    // A spell the account doesn't own, or one listed twice, can't stand in the deck: it leaves the list
    // (a stored deck can hold one), so its entry shows in the drawer and the save never sends it.
    std::set<std::string> uuids;
    std::erase_if(Deck.data, [&](const SpellCoords& entry) {
        const UserArmy* owned = FindOwned(entry.spell.UUID);
        // insert reports false for a UUID already seen, so the first of two equal entries stays
        // and the later one goes.
        if (owned && uuids.insert(owned->UUID).second) return false;
        GameDebug::Log("The spell deck names a spell that is not owned or is there twice: " + entry.spell.UUID,
                       GameDebug::Custom);
        return true;
    });
    for (std::size_t i = 0; i < Deck.data.size(); ++i) {
        // FindOwned can be dereferenced here because the pass above removed each entry for which
        // it returned null.
        const SpellData shown(*FindOwned(Deck.data[i].spell.UUID));
        const auto slot = std::find_if(Spells.begin(), Spells.end(),
                                       [](const engine::Handle<InDeckSpell>& s) { return s && !s->data; });
        manager->DeckSpellUsedCapacity += shown.space;
        // A spell of no room can still meet a full row: that is as much too many as a spell too large.
        if (manager->DeckSpellUsedCapacity > manager->SpellMaxCapacity || slot == Spells.end())
            return Fallback(isFromBase, i);
        (*slot)->Repaint(&shown);
    }
    // Reached only when every spell has found a slot, so a list that does not fit is not
    // committed.
    if (auto* stored = StoredSpellsManager::Instance.Get()) stored->Repaint(Deck);
    Commit();
    manager->DeckChanged = true;
    manager->ShowCounts();
    return true;
}

// Returns false even when the second rebuild works, so the caller learns that its own list was
// refused. `failed` is an index into Deck, and it still points at the right spell because entries
// are erased only before the placing loop.
bool InDeckSpellsManager::Fallback(bool isFromBase, std::size_t failed) {
    // Only for the rebuild of the player's own edit: a failing rebuild of the last good list (isFromBase)
    // belongs to the same edit, whose toast has shown already.
    if (!isFromBase)
        if (auto* toast = ToastNotificationManager::Instance().MakeToast())
            toast
                ->SetText(
                    Localization::LocalizationManager::Instance().GetText("You need at most 3 spells in your deck!"))
                .Show();
    // Restore has to come before Repaint, which reads Deck. The nested call begins with MakeEmpty
    // and so wipes the spells placed before the failure.
    Restore(isFromBase, failed);
    GameDebug::Log("cannot repaint the spell deck", GameDebug::Custom);
    Repaint(true);
    return false;
}

// ---- StoredSpellsManager ----

void StoredSpellsManager::Awake() { Instance = GetHandle<StoredSpellsManager>(); }

engine::Object* StoredSpellsManager::EntryParent() const {
    TacticsManager* manager = TacticsManager::Instance.Get();
    return manager ? manager->StoredSpellsParent.Get() : nullptr;
}

std::string StoredSpellsManager::EntryTemplate() const {
    TacticsManager* manager = TacticsManager::Instance.Get();
    return manager ? manager->StoredSpellPrefab : std::string();
}

void StoredSpellsManager::Setup() {
    Instance = GetHandle<StoredSpellsManager>();
    OwnedList::Setup();
}

// The predicate tells OwnedList whether a UUID stands in the given deck.
void StoredSpellsManager::Repaint(const TacticDeckSpellData& deck) {
    OwnedList::Repaint([&deck](const std::string& uuid) {
        return std::any_of(deck.data.begin(), deck.data.end(),
                           [&](const SpellCoords& c) { return c.spell.UUID == uuid; });
    });
}

// ---- ShowSpellButtonBehaviour ----

void ShowSpellButtonBehaviour::Start() {
    // A carried spell can open the drawer before the engine starts it: the positions are read and the
    // button bound once, or a second binding would undo every press.
    if (started) return;
    if (auto* rect = GetObject().GetComponent<engine::RectTransform>()) defaultPos = rect->anchoredPosition;
    const engine::RectTransform* open = openPos.Get();
    // Without an openPos both ends of the slide are the same place, so the drawer stays where it
    // was put.
    goToPos = open ? open->anchoredPosition : defaultPos;
    started = true;
    if (spellsButton) spellsButton->onClick.Subscribe(Life(), [this] { ChangeStatus(); });
}

// Toggles the drawer; it calls Start itself if needed, since the slide depends on the two
// positions read there.
void ShowSpellButtonBehaviour::ChangeStatus() {
    if (!started) Start();
    // A press in the middle of a slide finishes that slide first, so two tweens never pull at the
    // same position.
    if (currentSequence) currentSequence->Complete();
    auto* rect = GetObject().GetComponent<engine::RectTransform>();
    if (!rect) return;
    isOpen = !isOpen;
    currentSequence = engine::Tweens::AnchorPos(*rect, isOpen ? goToPos : defaultPos, duration);
    if (HoverImage) HoverImage->transform.SetLocalScale({isOpen ? -1.0f : 1.0f, 1});
    if (HoverText) HoverText->transform.SetLocalScale({1, isOpen ? -1.0f : 1.0f});
}

// Does nothing when the drawer is already in the wanted state, so repeated calls do not restart
// the slide.
void ShowSpellButtonBehaviour::ForceIsOpen(bool value) {
    if (value != isOpen) ChangeStatus();
}

void ShowSpellButtonBehaviour::Load(const nlohmann::json& json, engine::LoadContext& ctx) {
    ctx.Ref(json, "spellsButton", spellsButton);
    ctx.Ref(json, "openPos", openPos);
    ctx.Ref(json, "HoverImage", HoverImage);
    ctx.Ref(json, "HoverText", HoverText);
    duration = ctx.Get(json, "duration", duration);
}

} // namespace TacticsSystem
