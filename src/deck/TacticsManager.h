#pragma once
// The deck-building ("tactics") panel of the main menu. Opening it builds, for the account's active deck
// (the first deck when none is marked), the numbered deck buttons, the owned lists, the spell row and
// the unit grid; the deck buttons switch decks and the back button leaves. The deck shown is sent to the
// account server when the player switches away from an edited deck and every time the player leaves; the
// panel closes once the server accepted it. A badge marks the panel until it has been opened once.
#include "deck/DeckSpells.h"
#include "deck/DeckUnits.h"
#include "deck/TacticsInput.h"
#include "engine/tasks/Event.h"
#include "engine/tasks/Task.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/LayoutGroup.h"
#include "engine/widgets/ScrollView.h"
#include "foundation/Panel.h"
#include "foundation/SaveObject.h"

#include <functional>
#include <optional>
#include <string>

namespace TacticsSystem {

class ActiveDeckManager;

class TacticsManager : public engine::Named<"TacticsSystem.TacticsManager", PanelSystem::Panel> {
public:
    struct SaveData {
        bool hasOpened = false;
        void Write(nlohmann::ordered_json& j) const { j["hasOpened"] = hasOpened; }
        void Read(const nlohmann::json& j);
    };

    static inline engine::Handle<TacticsManager> Instance;
    /// Asked half a second after every opening with "tactics-basics" in place of the tutorial manager,
    /// when set (a test's stand-in).
    static inline std::function<bool(const std::string&)> HasTutorial;

    int Rows = 0, Cols = 0, UnitSlots = 0, SpellMaxCapacity = 0;
    bool DeckChanged = false;
    float DragThreshold = 0.3f;
    float SpellDragThreshold = 0.3f;

    engine::Handle<engine::Object> DeckButtonsParent, InDeckUnitsParent, StoredUnitsParent, InDeckSpellsParent,
        StoredSpellsParent;
    std::string InDeckUnitPrefab, StoredUnitPrefab, InDeckSpellPrefab, StoredSpellPrefab, ChangeDeckButtonPrefab;
    int DeckUnitUsedCapacity = 0;
    int DeckSpellUsedCapacity = 0;

    engine::Handle<ShowSpellButtonBehaviour> showSpellButton;
    engine::Handle<engine::ScrollView> SpellScrollView, UnitScrollView;
    engine::Handle<InDeckUnitsManager> inDeckUnitsManager;
    engine::Handle<InDeckSpellsManager> inDeckSpellsManager;
    engine::Handle<StoredSpellsManager> storedSpellsManager;
    engine::Handle<StoredUnitsManager> storedUnitsManager;
    engine::Handle<CloneObject> cloneObj;
    engine::Handle<SpellCloneObject> spellCloneObj;
    engine::Handle<TacticsInputManager> tacticsInputManager;
    engine::Handle<ActiveDeckManager> activeDeckmanager;
    /// Lays the cells out as the player's board; switched off once it has placed them, so they stay put.
    engine::Handle<engine::GridLayout> grid;
    /// The count of units and spell room used, shown beside the grid and the row.
    engine::Handle<engine::Text> unitCountText, spellCountText;

    /// The account deck shown; none before the panel's first repaint or without decks.
    std::optional<ServerConnection::UserDeck> ActiveDeck;

    engine::Event<DataContainer*, DataContainer*, std::uint32_t, std::uint32_t> SwapedUnits;
    engine::Event<DataContainer*, std::uint32_t> SwapedOut;

    engine::Handle<engine::Object> TacticsPanel;
    engine::Handle<engine::Object> notifyObject;
    SaveObject<SaveData> _saveObject{"tactics_panel", "data"};

    void Setup();
    void CheckNotifyObject();
    void Repaint();
    void TacticSetup();
    void ResetPanel();
    /// Writes the used counts into their labels.
    void ShowCounts();
    /// A unit or a spell is being carried.
    bool IsCarrying() const;

    // Unit edits on InDeckUnitsManager::Deck.
    void AddToActiveDeck(const std::string& uuid, Coord coord);
    void RemoveFromActiveDeck(Coord coord);
    void SwapUnitsInActiveDeck(Coord from, Coord to);
    bool SwapTwoUnits(DataContainer* from, DataContainer* to);
    bool SwapOut(DataContainer* clonedFrom);

    // Spell edits on InDeckSpellsManager::Deck.
    void AddToSpells(const SpellDataContainer& container);
    void RemoveFromSpells(const SpellData& value);
    bool SwapTwoUnits(SpellDataContainer* from, SpellDataContainer* to);
    bool SwapOut(SpellDataContainer* clonedFrom);

    void MakeClone(DataContainer& container);
    void MakeClone(SpellDataContainer& container);
    void DropOffClone(DataContainer* container);
    void DropOffClone(SpellDataContainer* container);

    void Awake() override;
    void Load(const nlohmann::json& json, engine::LoadContext& ctx) override;

protected:
    void OnOpen() override;
    void OnClose() override;

private:
    engine::Task<> AskTutorial();
    /// Switches the grid off 100 ms after the cells were laid out, and after at least one layout pass.
    engine::Task<> DisableGrid();
    engine::Task<> ShowListsFromTheTop();
};

/// Chooses the deck shown, builds the deck buttons and sends the deck to the server.
class ActiveDeckManager : public engine::Named<"TacticsSystem.ActiveDeckManager"> {
public:
    engine::Handle<engine::Button> BackBtn;
    engine::Event<> OnActiveDeckChanged;
    std::vector<ServerConnection::UserDeck>* allDecks = nullptr;
    std::uint32_t currentDeckID = 0;
    /// No save request is in flight. A process-wide state: it outlives the panel.
    static inline bool isDone = true;

    void Setup();
    void ChangeActive(std::uint32_t id);
    const ServerConnection::UserDeck* FindActiveDeck() const;
    const ServerConnection::UserDeck* FindCurrentDeck() const;
    void BackButton();
    void SaveDeck(bool close);

    void Load(const nlohmann::json& json, engine::LoadContext& ctx) override;

private:
    TacticsManager* tacticManager = nullptr;
};

} // namespace TacticsSystem

/// A radio-style button: choosing one deselects the others that listen to the same event.
class DeckToggleButton : public engine::Named<"DeckToggleButton"> {
public:
    static inline engine::Event<DeckToggleButton*> OnButtonSelected;
    engine::Color selectedColor = engine::Color::White();
    engine::Color normalColor = engine::Color::White();
    engine::Handle<engine::Image> mainImage;
    engine::Handle<PanelSystem::Panel> panel;
    engine::Handle<engine::Button> Button;
    bool isSelected = false;

    void Setup();
    void OnClick();
    void ButtonSelected(DeckToggleButton* button);
    void OnSelect();
    void OnDeselect();

    void OnDestroy() override;
    void Load(const nlohmann::json& json, engine::LoadContext& ctx) override;

private:
    engine::SubscriptionId subscription = 0;
};

/// One numbered deck button.
class ChangeDeckButton : public engine::Named<"ChangeDeckButton"> {
public:
    engine::Handle<engine::Text> DeckNumber;
    engine::Handle<DeckToggleButton> DeckChangeButton;
    std::uint32_t id = 0;

    void Setup(std::uint32_t deckId, std::uint32_t btnId);
    void Load(const nlohmann::json& json, engine::LoadContext& ctx) override;
};
