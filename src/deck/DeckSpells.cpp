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

namespace {
bool MostlyVertical(const engine::PointerEvent& e) { return std::abs(e.delta.x) < std::abs(e.delta.y); }
} // namespace

// ---- SpellDataContainer ----

void SpellDataContainer::Setup() {
    inDeckManager = InDeckSpellsManager::Instance.Get();
    tacticsManager = TacticsManager::Instance.Get();
}

bool SpellDataContainer::Repaint(const SpellData* value) {
    if (value)
        data.emplace(*value);
    else
        data.reset();
    if (isSelected) DeSelected();
    ChangeHudProperties(value);
    return true;
}

void SpellDataContainer::RefreshHudProperties() {
    if (isSelected) DeSelected();
    ChangeHudProperties(data ? &*data : nullptr);
}

void SpellDataContainer::ChangeHudProperties(const SpellData* value) {
    if (!value) return EmptyHudProperties();
    auto* balance = SpellBalanceManager::Instance().GetBalance(ArmyId(value->army));
    if (icon) {
        engine::Color c = icon->GetColor();
        c.a = 1;
        icon->SetColor(c);
        icon->SetSprite(balance && !balance->icon.empty() ? engine::Sprites::Find(balance->icon) : nullptr);
        icon->SetEnabled(true);
    }
    if (levelText) {
        levelText->SetText("LVL " + std::to_string(value->army.Level));
        levelText->SetEnabled(true);
    }
}

void SpellDataContainer::EmptyHudProperties() {
    if (icon) {
        icon->SetSprite(nullptr);
        icon->SetEnabled(false);
    }
    if (levelText) levelText->SetEnabled(false);
}

void SpellDataContainer::GetSelected() {
    if (!data) return;
    if (SelectedContainer && SelectedContainer.Get() != this) {
        GetDeSelected();
        return;
    }
    GameDebug::Log("Selecting SpellContainer here ", GameDebug::Custom);
    SelectedContainer = GetHandle<SpellDataContainer>();
    if (!isSelected) Selected();
}

void SpellDataContainer::GetDeSelected() {
    GameDebug::Log("Dropping the Selected SpellContainer here", GameDebug::Custom);
    if (SelectedContainer.Get() == this) SelectedContainer.Reset();
    if (isSelected) DeSelected();
}

void SpellDataContainer::ChangingSelection(bool value) {
    if (value == isSelected) return;
    if (value)
        Selected();
    else
        DeSelected();
}

void SpellDataContainer::OnDrag(const engine::PointerEvent& e) {
    TacticsManager* manager = TacticsManager::Instance.Get();
    if (!manager) return;
    if (isSelected) {
        const glm::vec2 pointer = engine::Canvas::ScreenToWorld(e.position);
        const glm::vec2 here = GetTransform().Position();
        if (std::abs(pointer.x - here.x) > manager->SpellDragThreshold ||
            std::abs(pointer.y - here.y) > manager->SpellDragThreshold) {
            GetDeSelected();
            engine::log::Info("draging spell");
            manager->MakeClone(*this);
        }
    } else if (MostlyVertical(e) && manager->SpellScrollView) {
        manager->SpellScrollView->OnDrag(e);
    }
}

void SpellDataContainer::Load(const nlohmann::json& json, engine::LoadContext& ctx) {
    ctx.Ref(json, "bg", bg);
    ctx.Ref(json, "icon", icon);
    ctx.Ref(json, "levelText", levelText);
}

// ---- InDeckSpell, StoredSpell ----

bool InDeckSpell::Repaint(const SpellData* value) { return SpellDataContainer::Repaint(value); }

void InDeckSpell::OnBeginDrag(const engine::PointerEvent&) { TacticsInputManager::DragObjectBeginDrag = true; }

void StoredSpell::SetDraggable(bool value) {
    if (bg) {
        engine::Color c = bg->GetColor();
        c.a = value ? 1.0f : 0.0f;
        bg->SetColor(c);
    }
    GetObject().SetActive(value);
    isDraggable = value;
}

bool StoredSpell::Repaint(const SpellData* value, bool draggable) {
    SetDraggable(draggable);
    if (value)
        if (auto* balance = SpellBalanceManager::Instance().GetBalance(ArmyId(value->army)); balance && SpellName) {
            std::string key = balance->GetName();
            std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
            nameLocalizationObject = std::make_unique<Localization::LocalizationObject>(SpellName.Get(), key);
            nameLocalizationObject->SetKey(key);
            SpellName->SetText(Localization::LocalizationManager::Instance().GetText(key));
        }
    return SpellDataContainer::Repaint(value);
}

void StoredSpell::OnBeginDrag(const engine::PointerEvent& e) {
    TacticsManager* manager = TacticsManager::Instance.Get();
    if (MostlyVertical(e) && manager && manager->SpellScrollView) {
        manager->SpellScrollView->OnBeginDrag(e);
        _isScrolling = true;
        TacticsInputManager::Scrolling = true;
    } else {
        TacticsInputManager::DragObjectBeginDrag = true;
    }
}

void StoredSpell::OnEndDrag(const engine::PointerEvent& e) {
    if (!_isScrolling) return;
    _isScrolling = false;
    if (TacticsManager* manager = TacticsManager::Instance.Get(); manager && manager->SpellScrollView)
        manager->SpellScrollView->OnEndDrag(e);
}

void StoredSpell::Load(const nlohmann::json& json, engine::LoadContext& ctx) {
    SpellDataContainer::Load(json, ctx);
    ctx.Ref(json, "SpellName", SpellName);
}

// ---- InDeckSpellsManager ----

void InDeckSpellsManager::Awake() { Instance = GetHandle<InDeckSpellsManager>(); }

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
    prevDeck = tacticsManager && tacticsManager->ActiveDeck ? TacticDeckSpellData(*tacticsManager->ActiveDeck)
                                                            : TacticDeckSpellData();
    Deck = prevDeck;
}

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

void InDeckSpellsManager::MakeEmpty() {
    if (tacticsManager) tacticsManager->DeckSpellUsedCapacity = 0;
    for (const auto& handle : Spells)
        if (InDeckSpell* slot = handle.Get()) slot->RepaintNull();
}

bool InDeckSpellsManager::Repaint(bool isFromBase) {
    TacticsManager* manager = tacticsManager ? tacticsManager : TacticsManager::Instance.Get();
    if (!manager) return false;
    MakeEmpty();
    std::set<std::string> uuids;
    for (std::size_t i = 0; i < Deck.data.size(); ++i) {
        const UserArmy* owned = FindOwned(Deck.data[i].spell.UUID);
        // A spell the account doesn't own, or one listed twice, can't stand in the deck.
        if (!owned || !uuids.insert(owned->UUID).second) return Fallback(isFromBase, i);
        const SpellData shown(*owned);
        const auto slot = std::find_if(Spells.begin(), Spells.end(),
                                       [](const engine::Handle<InDeckSpell>& s) { return s && !s->data; });
        manager->DeckSpellUsedCapacity += shown.space;
        // A spell of no room can still meet a full row: that is as much too many as a spell too large.
        if (manager->DeckSpellUsedCapacity > manager->SpellMaxCapacity || slot == Spells.end())
            return Fallback(isFromBase, i);
        (*slot)->Repaint(&shown);
    }
    if (auto* stored = StoredSpellsManager::Instance.Get()) stored->Repaint(Deck);
    prevDeck = Deck;
    manager->DeckChanged = true;
    manager->ShowCounts();
    return true;
}

bool InDeckSpellsManager::Fallback(bool isFromBase, std::size_t failed) {
    if (isFromBase) {
        // The last good list is itself too large (a stored deck can be): the spell at fault leaves it.
        GameDebug::LogError("ITS A LOOP", GameDebug::Custom);
        if (failed < Deck.data.size()) Deck.data.erase(Deck.data.begin() + static_cast<std::ptrdiff_t>(failed));
    } else {
        if (auto* toast = ToastNotificationManager::Instance().MakeToast())
            toast
                ->SetText(
                    Localization::LocalizationManager::Instance().GetText("You need at most 3 spells in your deck!"))
                .Show();
        Deck = prevDeck;
    }
    GameDebug::Log("cannot repaint the spell deck", GameDebug::Custom);
    Repaint(true);
    return false;
}

// ---- StoredSpellsManager ----

void StoredSpellsManager::Awake() { Instance = GetHandle<StoredSpellsManager>(); }

StoredSpell* StoredSpellsManager::MakeEntry(const UserArmy& owned) {
    if (!tacticsManager || !tacticsManager->StoredSpellsParent) return nullptr;
    engine::Object* made =
        engine::ObjectFiles::Instantiate(tacticsManager->StoredSpellPrefab, tacticsManager->StoredSpellsParent.Get());
    auto* entry = made ? made->GetComponent<TacticsSystem::StoredSpell>() : nullptr;
    if (!entry) {
        engine::log::Error("{}: the entry template has no StoredSpell", tacticsManager->StoredSpellPrefab);
        return nullptr;
    }
    made->SetName("Owned " + owned.UUID);
    StoredSpell.push_back(entry->GetHandle<TacticsSystem::StoredSpell>());
    const SpellData shown(owned);
    entry->Setup();
    entry->Repaint(&shown, false);
    return entry;
}

void StoredSpellsManager::Setup() {
    Instance = GetHandle<StoredSpellsManager>();
    tacticsManager = TacticsManager::Instance.Get();
    StoredSpell.clear();
    auto& user = UserManager::Instance().UserData;
    if (user && user->Armies)
        for (const UserArmy& owned : *user->Armies)
            if (IsSpell(owned)) MakeEntry(owned);
    MakeEmpty();
}

TacticsSystem::StoredSpell* StoredSpellsManager::FindEntry(const std::string& uuid) const {
    for (const auto& handle : StoredSpell)
        if (auto* entry = handle.Get(); entry && entry->data && entry->data->army.UUID == uuid) return entry;
    return nullptr;
}

void StoredSpellsManager::MakeEmpty() {
    auto& user = UserManager::Instance().UserData;
    if (user && user->Armies)
        for (const UserArmy& owned : *user->Armies)
            if (IsSpell(owned) && !FindEntry(owned.UUID)) MakeEntry(owned);
    for (const auto& handle : StoredSpell)
        if (auto* entry = handle.Get()) entry->SetDraggable(false);
}

void StoredSpellsManager::Repaint(const TacticDeckSpellData& deck) {
    MakeEmpty();
    for (const auto& handle : StoredSpell) {
        auto* entry = handle.Get();
        if (!entry || !entry->data || !IsSpell(entry->data->army)) continue;
        const std::string& uuid = entry->data->army.UUID;
        const bool inDeck =
            std::any_of(deck.data.begin(), deck.data.end(), [&](const SpellCoords& c) { return c.spell.UUID == uuid; });
        entry->SetDraggable(!inDeck);
        const SpellData shown = entry->data.value();
        entry->SpellDataContainer::Repaint(&shown);
    }
}

// ---- ShowSpellButtonBehaviour ----

void ShowSpellButtonBehaviour::Start() {
    if (auto* rect = GetObject().GetComponent<engine::RectTransform>()) defaultPos = rect->anchoredPosition;
    goToPos = openPos ? openPos->anchoredPosition : defaultPos;
    started = true;
    if (spellsButton) spellsButton->onClick.Subscribe(Life(), [this] { ChangeStatus(); });
}

void ShowSpellButtonBehaviour::ChangeStatus() {
    if (!started) Start();
    if (currentSequence) currentSequence->Complete();
    auto* rect = GetObject().GetComponent<engine::RectTransform>();
    if (!rect) return;
    isOpen = !isOpen;
    currentSequence = engine::Tweens::AnchorPos(*rect, isOpen ? goToPos : defaultPos, duration);
    if (HoverImage) HoverImage->transform.SetLocalScale({isOpen ? -1.0f : 1.0f, 1});
    if (HoverText) HoverText->transform.SetLocalScale({1, isOpen ? -1.0f : 1.0f});
}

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
