/*
 * Runs the deck panel from opening to save. Repaint reads the limits and sets up the lists, and
 * TacticSetup rebuilds the grid and the spell row from the account's copy of the current deck,
 * both on opening and on a switch. Each edit changes the working list first and then asks the grid
 * or row to repaint, whose result tells whether the edit stood. SaveDeck sends what the grid and
 * row show, one request at a time. The deck buttons form a radio group through one static event.
 */
#include "deck/TacticsManager.h"

#include "engine/assets/AssetRef.h"
#include "engine/assets/ObjectFiles.h"
#include "foundation/GameDebug.h"
#include "foundation/GamePlayBalance.h"
#include "foundation/Notifications.h"
#include "server/ChestBalanceManager.h"
#include "server/RestfulManager.h"
#include "server/UserManager.h"
#include "tutorial/runner/TutorialManager.h"

#include <algorithm>

namespace TacticsSystem {

namespace {

void ShowToast(const char* key) {
    if (auto* toast = ToastNotificationManager::Instance().MakeToast())
        toast->SetText(Localization::LocalizationManager::Instance().GetText(key)).Show();
}

const std::string& UuidOf(const DataContainer& c) {
    static const std::string none;
    return c.data ? c.data->army.UUID : none;
}

} // namespace

void TacticsManager::SaveData::Read(const nlohmann::json& j) {
    // A missing value or one of another type leaves the default instead of failing the load.
    if (auto it = j.find("hasOpened"); it != j.end() && it->is_boolean()) hasOpened = it->get<bool>();
}

void TacticsManager::Awake() {
    Panel::Awake();
    Instance = GetHandle<TacticsManager>();
}

void TacticsManager::Setup() {
    _saveObject.Load();
    CheckNotifyObject();
}

void TacticsManager::CheckNotifyObject() {
    if (notifyObject) notifyObject->SetActive(!_saveObject.Data().hasOpened);
}

void TacticsManager::OnOpen() {
    if (!_saveObject.Data().hasOpened) {
        _saveObject.Data().hasOpened = true;
        CheckNotifyObject();
        _saveObject.Save();
    }
    Repaint();
    if (TacticsPanel) TacticsPanel->SetActive(true);
    StartTask(ShowListsFromTheTop());
    StartTask(AskTutorial());
}

engine::Task<> TacticsManager::AskTutorial() {
    co_await engine::WaitForSeconds(0.5f);
    if (HasTutorial)
        HasTutorial("tactics-basics");
    else
        TutorialManager::Instance().HasTutorial("tactics-basics"); // starts the route while it is unfinished
}

engine::Task<> TacticsManager::ShowListsFromTheTop() {
    // The lists know their length once the layout pass has fitted them.
    co_await engine::NextFrame();
    for (auto* list : {UnitScrollView.Get(), SpellScrollView.Get()})
        if (list && list->content) {
            // Leftover scroll speed would carry the list away from the top again.
            list->StopMovement();
            list->content->anchoredPosition = {0, 0};
        }
}

void TacticsManager::Repaint() {
    // Set again ahead of the Setup calls below, because ActiveDeckManager::Setup reads the panel
    // through Instance.
    Instance = GetHandle<TacticsManager>();
    if (!activeDeckmanager) return;
    // Goes first: it chooses currentDeckID, by which FindCurrentDeck finds the deck a few lines
    // down.
    activeDeckmanager->Setup();
    // Repaint runs at each opening. Without the Clear the handlers would pile up, and one switch
    // would rebuild the deck several times.
    activeDeckmanager->OnActiveDeckChanged.Clear();
    activeDeckmanager->OnActiveDeckChanged.Subscribe(Life(), [this] { TacticSetup(); });
    if (const ServerConnection::UserDeck* current = activeDeckmanager->FindCurrentDeck())
        ActiveDeck = *current;
    else
        ActiveDeck.reset();
    const GamePlayBalance& balance = GamePlayBalance::Instance();
    Rows = balance.GridSize.x;
    Cols = balance.GridSize.y;
    UnitSlots = balance.UnitSlots;
    SpellMaxCapacity = balance.SpellSlots;
    if (tacticsInputManager) tacticsInputManager->Setup(cloneObj.Get(), spellCloneObj.Get());
    DataContainer::SelectedContainer.Reset();
    SpellDataContainer::SelectedContainer.Reset();
    if (storedSpellsManager) storedSpellsManager->Setup();
    if (inDeckSpellsManager) inDeckSpellsManager->Setup();
    if (storedUnitsManager) storedUnitsManager->Setup();
    if (inDeckUnitsManager) inDeckUnitsManager->Setup();
    TacticSetup();
}

// Throws away the working edits and shows the stored deck again. It runs at the end of Repaint and
// at each OnActiveDeckChanged, so ChangeActive has to save before it.
void TacticsManager::TacticSetup() {
    if (grid) grid->SetEnabled(true);
    const ServerConnection::UserDeck* current = activeDeckmanager ? activeDeckmanager->FindCurrentDeck() : nullptr;
    if (current)
        ActiveDeck = *current;
    else
        ActiveDeck.reset();
    if (inDeckSpellsManager) {
        inDeckSpellsManager->RefreshDeck();
        inDeckSpellsManager->Repaint(false);
    }
    if (inDeckUnitsManager) {
        inDeckUnitsManager->RefreshDeck();
        inDeckUnitsManager->Repaint(false);
    }
    // Cleared after the rebuilds, so that showing a stored deck does not count as an edit and the
    // next switch does not send it.
    DeckChanged = false;
    StartTask(DisableGrid());
}

engine::Task<> TacticsManager::DisableGrid() {
    co_await engine::WaitForSeconds(0.1f);
    // A slow first frame can use up the wait before the layout pass has run once.
    co_await engine::NextFrame();
    if (grid) grid->SetEnabled(false);
}

bool TacticsManager::IsCarrying() const {
    return (cloneObj && cloneObj->IsCloning()) || (spellCloneObj && spellCloneObj->IsCloning());
}

void TacticsManager::OnClose() {
    // Carried items are dropped while their containers still exist. DropOff can then restore them,
    // and Park turns the spell list's scrolling back on before ResetPanel destroys the children.
    if (cloneObj && cloneObj->IsCloning()) cloneObj->DropOff(nullptr);
    if (spellCloneObj && spellCloneObj->IsCloning()) spellCloneObj->DropOff(nullptr);
    if (TacticsPanel) TacticsPanel->SetActive(false);
    ResetPanel();
}

void TacticsManager::ResetPanel() {
    for (auto* parent : {DeckButtonsParent.Get(), InDeckUnitsParent.Get(), StoredUnitsParent.Get(),
                         InDeckSpellsParent.Get(), StoredSpellsParent.Get()})
        DestroyChildren(parent);
    // These handles are static; they are cleared here so no selection or lit cell lasts into the
    // next opening.
    DataContainer::SelectedContainer.Reset();
    SpellDataContainer::SelectedContainer.Reset();
    InDeckUnit::HighlightedUnit.Reset();
}

void TacticsManager::ShowCounts() {
    if (unitCountText) unitCountText->SetText(std::to_string(DeckUnitUsedCapacity) + "/" + std::to_string(UnitSlots));
    if (spellCountText)
        spellCountText->SetText(std::to_string(DeckSpellUsedCapacity) + "/" + std::to_string(SpellMaxCapacity));
}

// ---- Unit edits ----

void TacticsManager::AddToActiveDeck(const std::string& uuid, Coord coord) {
    if (!inDeckUnitsManager) return;
    // Nothing is checked here, neither the edge of the board nor overlap. The Repaint that must
    // follow applies the rules and puts the last good list back when one is broken.
    inDeckUnitsManager->Deck.data.emplace_back(static_cast<std::uint32_t>(coord.x), static_cast<std::uint32_t>(coord.y),
                                               uuid);
}

void TacticsManager::RemoveFromActiveDeck(Coord coord) {
    if (!inDeckUnitsManager) return;
    auto& list = inDeckUnitsManager->Deck.data;
    // Matches the root cell only. For a unit rooted at (2, 1) that also covers (3, 1), asking for
    // (3, 1) finds nothing, logs an error and leaves the list alone.
    const auto it = std::find_if(list.begin(), list.end(), [&](const UnitCoords& c) {
        return c.X == static_cast<std::uint32_t>(coord.x) && c.Y == static_cast<std::uint32_t>(coord.y);
    });
    if (it == list.end()) {
        GameDebug::LogError("This Should NOT happend", GameDebug::Custom);
        return;
    }
    list.erase(it);
}

void TacticsManager::SwapUnitsInActiveDeck(Coord from, Coord to) {
    if (!inDeckUnitsManager) return;
    const auto& list = inDeckUnitsManager->Deck.data;
    // Returns copies, because the removals below shift the list and a reference into it would no
    // longer hold.
    auto at = [&](Coord c) -> std::optional<UnitCoords> {
        for (const UnitCoords& e : list)
            if (e.X == static_cast<std::uint32_t>(c.x) && e.Y == static_cast<std::uint32_t>(c.y)) return e;
        return std::nullopt;
    };
    const std::optional<UnitCoords> a = at(from), b = at(to);
    if (!a) {
        GameDebug::LogError("This Should NOT happend", GameDebug::Custom);
        return;
    }
    RemoveFromActiveDeck(from);
    // No unit is rooted at the target, so this is a plain move. A unit on (0, 0) and (1, 0)
    // dropped on its own (1, 0) comes here too and shifts by one cell.
    if (!b) return AddToActiveDeck(a->UUID, to);
    // Dropped on its own root, the unit was taken out once already; a second removal would find
    // nothing and log an error. Otherwise A at (0, 0) and B at (2, 1) are both removed, then A is
    // added at (2, 1) and B at (0, 0).
    if (b->UUID != a->UUID) RemoveFromActiveDeck(to);
    AddToActiveDeck(a->UUID, to);
    if (b->UUID == a->UUID) return;
    AddToActiveDeck(b->UUID, from);
}

// Moves the unit of the first container onto the second and returns whether the rebuild accepted
// it. The kind of each container picks the case: entry to cell places, cell to cell swaps, cell to
// entry exchanges or takes out. A refused pair leaves the deck list untouched.
bool TacticsManager::SwapTwoUnits(DataContainer* from, DataContainer* to) {
    auto refuse = [](const char* why) {
        GameDebug::Log(why, GameDebug::Custom);
        return false;
    };
    if (!from || !from->data || !inDeckUnitsManager) return refuse("Nothing to clone from");
    auto* fromEntry = dynamic_cast<StoredUnit*>(from);
    auto* fromCell = dynamic_cast<InDeckUnit*>(from);
    auto* toEntry = dynamic_cast<StoredUnit*>(to);
    auto* toCell = dynamic_cast<InDeckUnit*>(to);
    if (fromEntry) {
        if (toCell) {
            // A unit shown at the target leaves the deck for the new one. The new one is rooted at
            // this cell, so its footprint may still run off the board or into a neighbour, and
            // then the rebuild refuses it.
            if (toCell->data) RemoveFromActiveDeck(toCell->coord);
            AddToActiveDeck(UuidOf(*from), toCell->coord);
            return inDeckUnitsManager->Repaint(false);
        }
        if (toEntry) return refuse("why would you want to do that? you cant do that");
        return refuse("Nothing to clone from");
    }
    if (fromCell) {
        if (toCell) {
            SwapUnitsInActiveDeck(fromCell->coord, toCell->coord);
            return inDeckUnitsManager->Repaint(false);
        }
        if (toEntry && toEntry->data) {
            // A draggable entry is not in the deck: its unit takes the root cell of the one
            // dropped on it.
            if (toEntry->IsDraggable()) {
                RemoveFromActiveDeck(fromCell->coord);
                AddToActiveDeck(UuidOf(*toEntry), fromCell->coord);
                return inDeckUnitsManager->Repaint(false);
            }
            // The entry's unit is in the deck. If it is the very unit being dropped, it goes out;
            // another one is refused, as it would stand in the deck twice.
            if (UuidOf(*toEntry) == UuidOf(*from)) {
                SwapOut(from);
                return inDeckUnitsManager->Repaint(false);
            }
            return refuse("you cant do that");
        }
    }
    return refuse("Nothing to clone from");
}

bool TacticsManager::SwapOut(DataContainer* clonedFrom) {
    if (!clonedFrom || !inDeckUnitsManager) return false;
    if (storedUnitsManager)
        if (StoredUnit* entry = storedUnitsManager->FindEntry(UuidOf(*clonedFrom))) entry->SetDraggable(true);
    if (auto* cell = dynamic_cast<InDeckUnit*>(clonedFrom)) RemoveFromActiveDeck(cell->coord);
    return inDeckUnitsManager->Repaint(false);
}

// ---- Spell edits ----

void TacticsManager::AddToSpells(const SpellDataContainer& container) {
    if (inDeckSpellsManager && container.data) inDeckSpellsManager->Deck.data.push_back({container.data->army});
}

void TacticsManager::RemoveFromSpells(const SpellData& value) {
    if (!inDeckSpellsManager) return;
    auto& list = inDeckSpellsManager->Deck.data;
    const auto it =
        std::find_if(list.begin(), list.end(), [&](const SpellCoords& c) { return c.spell.UUID == value.army.UUID; });
    if (it == list.end()) {
        GameDebug::LogError("This Should NOT happend", GameDebug::Custom);
        return;
    }
    list.erase(it);
}

// Spells have no places, so dropping one slot on another just repaints the row. An owned spell
// dropped on a slot joins the end of the list and does not push out the one shown there.
bool TacticsManager::SwapTwoUnits(SpellDataContainer* from, SpellDataContainer* to) {
    if (!from || !from->data || !inDeckSpellsManager) return false;
    auto* fromOwned = dynamic_cast<StoredSpell*>(from);
    auto* fromSlot = dynamic_cast<InDeckSpell*>(from);
    auto* toOwned = dynamic_cast<StoredSpell*>(to);
    auto* toSlot = dynamic_cast<InDeckSpell*>(to);
    if (fromOwned) {
        if (!toSlot) return false;
        fromOwned->SetDraggable(false);
        AddToSpells(*fromOwned);
        return inDeckSpellsManager->Repaint(false);
    }
    if (!fromSlot) return false;
    if (toSlot) return inDeckSpellsManager->Repaint(false);
    if (!toOwned || !toOwned->data) return false;
    const bool same = toOwned->data->army.UUID == from->data->army.UUID;
    if (toOwned->IsDraggable()) {
        if (same) return false;
        // The new spell is appended, not put in the old one's position: with A and B in the deck,
        // dropping A on the owned C gives A, B, C and then B, C. The rebuild sees only the final
        // list.
        AddToSpells(*toOwned);
        RemoveFromSpells(*from->data);
        return inDeckSpellsManager->Repaint(false);
    }
    // Dropped on its own entry the spell leaves the deck; on the entry of another one already in
    // use nothing happens.
    if (!same) return false;
    RemoveFromSpells(*from->data);
    toOwned->SetDraggable(true);
    return inDeckSpellsManager->Repaint(false);
}

bool TacticsManager::SwapOut(SpellDataContainer* clonedFrom) {
    if (!clonedFrom || !clonedFrom->data || !inDeckSpellsManager) return false;
    if (storedSpellsManager)
        if (auto* entry = storedSpellsManager->FindEntry(clonedFrom->data->army.UUID)) entry->SetDraggable(true);
    if (dynamic_cast<InDeckSpell*>(clonedFrom)) RemoveFromSpells(*clonedFrom->data);
    return inDeckSpellsManager->Repaint(false);
}

void TacticsManager::MakeClone(DataContainer& container) {
    if (cloneObj) cloneObj->Clone(container);
}
void TacticsManager::MakeClone(SpellDataContainer& container) {
    if (spellCloneObj) spellCloneObj->Clone(container);
}
void TacticsManager::DropOffClone(DataContainer* container) {
    if (cloneObj) cloneObj->DropOff(container);
}
void TacticsManager::DropOffClone(SpellDataContainer* container) {
    if (spellCloneObj) spellCloneObj->DropOff(container);
}

void TacticsManager::Load(const nlohmann::json& json, engine::LoadContext& ctx) {
    Panel::Load(json, ctx);
    DragThreshold = ctx.Get(json, "DragThreshold", DragThreshold);
    SpellDragThreshold = ctx.Get(json, "SpellDragThreshold", SpellDragThreshold);
    ctx.Ref(json, "DeckButtonsParent", DeckButtonsParent);
    ctx.Ref(json, "InDeckUnitsParent", InDeckUnitsParent);
    ctx.Ref(json, "StoredUnitsParent", StoredUnitsParent);
    ctx.Ref(json, "InDeckSpellsParent", InDeckSpellsParent);
    ctx.Ref(json, "StoredSpellsParent", StoredSpellsParent);
    auto asset = [&](const char* field, std::string& out) { out = ctx.Require(json, field, engine::AssetRef{}).path; };
    asset("InDeckUnitPrefab", InDeckUnitPrefab);
    asset("StoredUnitPrefab", StoredUnitPrefab);
    asset("InDeckSpellPrefab", InDeckSpellPrefab);
    asset("StoredSpellPrefab", StoredSpellPrefab);
    asset("ChangeDeckButtonPrefab", ChangeDeckButtonPrefab);
    ctx.Ref(json, "showSpellButton", showSpellButton);
    ctx.Ref(json, "SpellScrollView", SpellScrollView);
    ctx.Ref(json, "UnitScrollView", UnitScrollView);
    ctx.Ref(json, "inDeckUnitsManager", inDeckUnitsManager);
    ctx.Ref(json, "inDeckSpellsManager", inDeckSpellsManager);
    ctx.Ref(json, "storedSpellsManager", storedSpellsManager);
    ctx.Ref(json, "storedUnitsManager", storedUnitsManager);
    ctx.Ref(json, "cloneObj", cloneObj);
    ctx.Ref(json, "spellCloneObj", spellCloneObj);
    ctx.Ref(json, "tacticsInputManager", tacticsInputManager);
    ctx.Ref(json, "activeDeckmanager", activeDeckmanager);
    ctx.Ref(json, "grid", grid);
    ctx.Ref(json, "unitCountText", unitCountText);
    ctx.Ref(json, "spellCountText", spellCountText);
    ctx.Ref(json, "TacticsPanel", TacticsPanel);
    ctx.Ref(json, "notifyObject", notifyObject);
}

// ---- ActiveDeckManager ----

void ActiveDeckManager::Setup() {
    if (BackBtn) {
        // Setup runs at each opening, so the old handler goes first; otherwise one press would
        // call BackButton several times.
        BackBtn->onClick.Clear();
        BackBtn->onClick.Subscribe(Life(), [this] { BackButton(); });
    }
    tacticManager = TacticsManager::Instance.Get();
    auto& user = UserManager::Instance().UserData;
    allDecks = user && user->Decks ? &*user->Decks : nullptr;
    if (!allDecks || !tacticManager) return;
    // An insertion sort by Order: orders 2, 1, 1 become 1, 2, 1 and then 1, 1, 2, with the two
    // equal decks as they stood.
    auto& decks = *allDecks;
    // Stable, so decks of one order keep their places.
    for (std::size_t i = 1; i < decks.size(); ++i)
        for (std::size_t j = i; j > 0 && decks[j].Order < decks[j - 1].Order; --j)
            std::swap(decks[j], decks[j - 1]);
    // Looked up after the sort, since the swaps move decks about and an earlier pointer would name
    // another deck.
    const ServerConnection::UserDeck* active = FindActiveDeck();
    // With no deck marked active, the first one is shown.
    if (!active && !decks.empty()) active = &decks.front();
    currentDeckID = active ? active->ID : 0;
    if (!tacticManager->DeckButtonsParent) return;
    for (std::size_t n = 1; n <= decks.size(); ++n) {
        engine::Object* made = engine::ObjectFiles::Instantiate(tacticManager->ChangeDeckButtonPrefab,
                                                                tacticManager->DeckButtonsParent.Get());
        auto* button = made ? made->GetComponent<ChangeDeckButton>() : nullptr;
        if (!button || !button->DeckChangeButton) {
            engine::log::Error("{}: the deck button template has no ChangeDeckButton",
                               tacticManager->ChangeDeckButtonPrefab);
            continue;
        }
        made->SetName("Deck " + std::to_string(n));
        // Copied for the click handler, which outlives this loop and cannot rely on the list
        // staying in place.
        const std::uint32_t id = decks[n - 1].ID;
        // Subscribes the toggle to OnButtonSelected, so it must come before the Invoke that marks
        // the active deck's button.
        button->Setup(id, static_cast<std::uint32_t>(n));
        DeckToggleButton* toggle = button->DeckChangeButton.Get();
        if (&decks[n - 1] == active) {
            engine::log::Info("changing active deck");
            DeckToggleButton::OnButtonSelected.Invoke(toggle);
        }
        if (!toggle->Button) continue;
        // Replaces the handler that DeckToggleButton::Setup has just put there: a press here must
        // also switch the deck, not just light the button.
        toggle->Button->onClick.Clear();
        auto toggleHandle = toggle->GetHandle<DeckToggleButton>();
        toggle->Button->onClick.Subscribe(toggle->Life(), [this, toggleHandle, id] {
            TacticsManager* manager = tacticManager;
            // A switch in the middle of a carry would rebuild the grid under the item in hand.
            if (!manager || manager->IsCarrying()) return;
            engine::log::Info("changing deck");
            if (toggleHandle) DeckToggleButton::OnButtonSelected.Invoke(toggleHandle.Get());
            // The deck on screen pressed again: a save and reload now would put back the stored layout over
            // the edits, and the next save would send that; the edits stay until back or another deck.
            if (id == currentDeckID) return;
            ChangeActive(id);
        });
    }
}

void ActiveDeckManager::ChangeActive(std::uint32_t id) {
    GameDebug::Log(Format("changed deck to {0}", id), GameDebug::Custom);
    // SaveDeck sends the deck named by currentDeckID with the units now on the grid, so it comes
    // before the id changes and before the rebuild. The switch does not wait for the answer.
    if (tacticManager && tacticManager->DeckChanged) SaveDeck(false);
    currentDeckID = id;
    OnActiveDeckChanged.Invoke();
}

const ServerConnection::UserDeck* ActiveDeckManager::FindActiveDeck() const {
    if (!allDecks) return nullptr;
    for (const auto& deck : *allDecks)
        if (deck.IsActive) return &deck;
    return nullptr;
}

const ServerConnection::UserDeck* ActiveDeckManager::FindCurrentDeck() const {
    // Looked up again each time: a saved deck's reply replaces the account's copy.
    auto& user = UserManager::Instance().UserData;
    if (!user || !user->Decks) return nullptr;
    for (const auto& deck : *user->Decks)
        if (deck.ID == currentDeckID) return &deck;
    return nullptr;
}

void ActiveDeckManager::BackButton() {
    engine::log::Info("backing deck");
    SaveDeck(true);
}

void ActiveDeckManager::SaveDeck(bool close) {
    // One request at a time: while an answer is awaited, a further save or back press does
    // nothing.
    if (!isDone) return;
    TacticsManager* manager = tacticManager ? tacticManager : TacticsManager::Instance.Get();
    if (!manager) return;
    // A carried item has left its place in the grid or the row, not the deck: a save pressed with another
    // finger meanwhile would send the deck without it. It waits for the drop, as a deck switch does.
    if (manager->IsCarrying()) return;
    const ServerConnection::UserDeck* current = FindCurrentDeck();
    // An account without decks has nothing to save or mend here: back just leaves.
    if (!current) {
        if (close) manager->Close();
        return;
    }
    // A deck with any other number of units is not sent, and the panel stays open even on back.
    if (manager->UnitSlots != manager->DeckUnitUsedCapacity) {
        ShowToast("You need exactly 7 units in your deck!");
        return;
    }
    GameDebug::Log(Format("saved deck with id :{0}", currentDeckID), GameDebug::Custom);
    ServerConnection::Messages::Command::ChangeDeck body;
    body.Order = current->Order;
    GameDebug::Log(Format("data.order{0}", body.Order), GameDebug::Custom);
    body.Armies.emplace();
    // The grid's root cells are sent, not the Deck list, so a unit covering three cells goes out
    // once, at its root.
    if (auto* grid = InDeckUnitsManager::Instance.Get())
        for (const auto& handle : grid->Units) {
            InDeckUnit* cell = handle.Get();
            if (!cell || !cell->data) continue;
            GameDebug::Log(
                Format("Saving unit with : {0} {1} {2}", cell->coord.x, cell->coord.y, cell->data->army.UUID),
                GameDebug::Custom);
            body.Armies->push_back({static_cast<std::uint32_t>(cell->coord.x),
                                    static_cast<std::uint32_t>(cell->coord.y), ArmyId(cell->data->army),
                                    cell->data->army.UUID});
        }
    if (auto* row = InDeckSpellsManager::Instance.Get())
        for (const auto& handle : row->Spells) {
            InDeckSpell* slot = handle.Get();
            if (!slot || !slot->data) continue;
            GameDebug::Log(Format("Saving spell with : 8 8 {0}", slot->data->army.UUID), GameDebug::Custom);
            // A spell has no cell. Each is sent with the same fixed pair, which
            // TacticDeckSpellData does not read back.
            body.Armies->push_back({8, 8, ArmyId(slot->data->army), slot->data->army.UUID});
        }
    GameDebug::Log(Format("Sending Deck to Server {0}", body.Order), GameDebug::Custom);
    // Both flags change before the request. An edit made while it is under way can set DeckChanged
    // again, and the success handler does not clear it.
    manager->DeckChanged = false;
    isDone = false;
    // The panel may be gone when the answer comes: reach it through a handle.
    auto panel = manager->GetHandle<TacticsManager>();
    auto self = GetHandle<ActiveDeckManager>();
    // The deck id at sending time; the failure handler compares it with the deck then on screen.
    const std::uint32_t sent = currentDeckID;
    ServerConnection::Restful::RestfulManager::Instance().ChangeDeck(
        body,
        [panel, close](const auto&) {
            // Set even when the panel is gone, or no later save would get past the check at the
            // top.
            isDone = true;
            if (close && panel) panel->Close();
        },
        [panel, self, sent](const ServerConnection::Restful::RestfulManager::ErrorCode& error) {
            isDone = true;
            // A switch has shown the other deck already: the player must learn that these edits were not kept.
            const std::string text =
                Localization::LocalizationManager::Instance().GetText("Failed to Save Deck status {0}");
            if (auto* toast = ToastNotificationManager::Instance().MakeErrorNotif(
                    Format(text, ResponseCodeName(error.ResponseCode))))
                toast->Show();
            // Still on screen, the deck is still unsaved: a switch sends it again.
            if (panel && panel->IsOpen() && self && self->currentDeckID == sent) panel->DeckChanged = true;
        },
        true);
}

void ActiveDeckManager::Load(const nlohmann::json& json, engine::LoadContext& ctx) {
    ctx.Ref(json, "BackBtn", BackBtn);
}

} // namespace TacticsSystem

// ---- Deck buttons ----

void DeckToggleButton::Setup() {
    if (Button) {
        Button->onClick.Clear();
        Button->onClick.Subscribe(Life(), [this] { OnClick(); });
    }
    // OnButtonSelected is static and shared, so a second Setup must not subscribe twice; zero
    // means not subscribed.
    if (!subscription)
        subscription = OnButtonSelected.Subscribe(Life(), [this](DeckToggleButton* b) { ButtonSelected(b); });
}

void DeckToggleButton::OnClick() {
    if (!isSelected) OnButtonSelected.Invoke(this);
}

// Each button hears each selection, its own and the others', which keeps one button lit without a
// list of them. An Invoke with null would deselect them all.
void DeckToggleButton::ButtonSelected(DeckToggleButton* button) {
    if (button == this)
        OnSelect();
    else
        OnDeselect();
}

void DeckToggleButton::OnSelect() {
    if (panel) panel->Open();
    if (mainImage) mainImage->SetColor(selectedColor);
    isSelected = true;
}

void DeckToggleButton::OnDeselect() {
    if (panel) panel->Close();
    if (mainImage) mainImage->SetColor(normalColor);
    isSelected = false;
}

void DeckToggleButton::OnDestroy() {
    // The event outlives the button and would go on calling it.
    if (subscription) OnButtonSelected.Unsubscribe(subscription);
    subscription = 0;
}

void DeckToggleButton::Load(const nlohmann::json& json, engine::LoadContext& ctx) {
    selectedColor = ctx.Get(json, "selectedColor", selectedColor);
    normalColor = ctx.Get(json, "normalColor", normalColor);
    ctx.Ref(json, "mainImage", mainImage);
    ctx.Ref(json, "panel", panel);
    ctx.Ref(json, "Button", Button);
}

void ChangeDeckButton::Setup(std::uint32_t deckId, std::uint32_t btnId) {
    if (DeckChangeButton) DeckChangeButton->Setup();
    // The id finds the deck in the account; the number is what the player reads, counted from 1 in
    // the sorted order.
    if (DeckNumber) DeckNumber->SetText(std::to_string(btnId));
    id = deckId;
}

void ChangeDeckButton::Load(const nlohmann::json& json, engine::LoadContext& ctx) {
    ctx.Ref(json, "DeckNumber", DeckNumber);
    ctx.Ref(json, "DeckChangeButton", DeckChangeButton);
}
