#pragma once
// The upgrade screen: a tab for units and one for spells, a card for each kind of the balance (locked
// while none is owned), a row for each owned copy of the selected kind, and a box describing it. The
// three upgrade requests live here; the rows call them once their own checks have passed.
#include "engine/assets/AssetRef.h"
#include "engine/rendering/Color.h"
#include "engine/scene/Component.h"
#include "engine/tasks/Event.h"
#include "engine/tasks/Task.h"
#include "engine/text/Text.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "foundation/Localization.h"
#include "foundation/Panel.h"
#include "foundation/SaveObject.h"
#include "menu/MenuParts.h"
#include "server/Records.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class DescriptionManager;
class SelectionsManager;
class UpgradeToggleButton;

class UpgradePanel : public engine::Named<"UpgradePanel", PanelSystem::Panel>, public Menu::MenuSetup {
public:
    struct SaveData {
        bool hasOpened = false;
        void Read(const nlohmann::json& j);
        void Write(nlohmann::ordered_json& j) const;
    };

    /// The screen set up last.
    static inline engine::Handle<UpgradePanel> Instance;
    /// Asks the tutorial to start a route if it is pending; set by the tutorial.
    static inline std::function<bool(const std::string& route)> HasTutorial;

    engine::Handle<SelectionsManager> unitSelectionsManager, spellSelectionsManager;
    engine::Handle<DescriptionManager> descriptionManager;
    std::vector<engine::Handle<UpgradeToggleButton>> tabButtons; // the first is the default tab
    engine::Handle<engine::Button> BackButton;
    engine::Handle<engine::Object> notifyObject; // shown until the screen is first opened
    std::unique_ptr<SaveObject<SaveData>> _saveObject;

    void Setup();
    engine::Task<> MenuStart(MainMenuManager& menu) override;
    void BackButtonClick() { Close(); }
    void CheckNotifyObject();
    /// Whether a unit or spell of that army id is on the screen.
    bool CanShow(std::uint32_t armyID) const;
    /// Opens the screen with that unit's or spell's tab and card selected.
    void OpenOn(std::uint32_t armyID);

    /// Each sends one upgrade of the owned copy with the game locked and waits for the answer; on success
    /// the account has taken the reply (by the route) and the stars are paid. True when accepted.
    static engine::Task<bool> UpgradeUnit(ServerConnection::UserArmy unit, std::uint32_t price);
    static engine::Task<bool> UpgradeSpell(ServerConnection::UserArmy spell, std::uint32_t price);
    static engine::Task<bool> UpgradeUltimate(ServerConnection::UserArmy unit, std::uint32_t price);

    void OnDestroy() override;
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

protected:
    void OnOpen() override;
    void OnClose() override;

private:
    void SelectFirstTab();
};

class UpgradeToggleButton : public engine::Named<"UpgradeToggleButton"> {
public:
    static inline engine::Event<UpgradeToggleButton*> OnButtonSelected;

    engine::Color selectedColor, normalColor;
    engine::Handle<engine::Image> mainImage;
    engine::Handle<PanelSystem::Panel> panel; // may be empty
    engine::Handle<engine::Button> Button;
    bool isSelected = false;

    void Setup();
    void OnClick();
    void ButtonSelected(UpgradeToggleButton* chosen);
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;
};

class SelectionCard;

/// One section: the cards of every kind of one balance, and the rows of the selected kind.
class SelectionsManager : public PanelSystem::Panel {
public:
    engine::AssetRef selectionPrefab, detailPrefab;
    engine::Handle<engine::Object> cardParent, detailParent;
    std::vector<engine::Handle<SelectionCard>> unitSelection;
    std::vector<engine::Handle<engine::Component>> detailList;
    /// The army id selected, or nothing to clear the selection.
    engine::Event<std::optional<std::uint32_t>> OnSelected;

    virtual bool Spells() const = 0;
    /// Every army id of this section's balance, in balance order.
    std::vector<std::uint32_t> Kinds() const;
    /// The account's copies of that army id: units from high to low level (ties in account order),
    /// spells in account order.
    std::vector<ServerConnection::UserArmy> Owned(std::uint32_t armyID) const;

    void Setup();
    void MoveToDefault();
    void MakeList(std::uint32_t armyID);
    void Select(std::uint32_t armyID);

    bool CanBeOpenedOnTopOfOtherPanels() const override { return true; }
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

protected:
    void OnOpen() override;
    void OnClose() override;
};

class UnitSelectionsManager : public engine::Named<"UnitSelectionsManager", SelectionsManager> {
public:
    bool Spells() const override { return false; }
};
class SpellSelectionsManager : public engine::Named<"SpellSelectionsManager", SelectionsManager> {
public:
    bool Spells() const override { return true; }
};

/// The card of one kind.
class SelectionCard : public engine::Component {
public:
    engine::Handle<engine::Object> mainObject, lockPanel, spineIconParent;
    engine::Color selectedColor, normalColor;
    engine::Handle<engine::Image> backgroundImage, icon;
    engine::Handle<Localization::LocalizationText> nameText;
    engine::Handle<engine::Text> countText;
    engine::Handle<engine::Button> clickButton;
    std::uint32_t armyID = 0;
    engine::Handle<SelectionsManager> manager;

    bool IsSelected() const { return isSelected; }
    void SetSelected(bool value);
    bool IsLock() const { return isLock; }
    void SetLock(bool value);

    void Setup(SelectionsManager& owner, std::uint32_t id);
    void OnClick();
    void OnUnitSelected(std::optional<std::uint32_t> id);
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

private:
    bool isSelected = false, isLock = false;
};

class UnitSelection : public engine::Named<"UnitSelection", SelectionCard> {};
class SpellSelection : public engine::Named<"SpellSelection", SelectionCard> {};

class DescriptionManager : public engine::Named<"DescriptionManager"> {
public:
    engine::Handle<Localization::LocalizationText> descriptionTitle, descriptionText, ultimateDescriptionText;

    void Setup(SelectionsManager& units, SelectionsManager& spells);
    void OnUnitSelected(std::optional<std::uint32_t> id);
    void OnSpellSelected(std::optional<std::uint32_t> id);
    void Clean();
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;
};

/// The army id an owned copy is of.
std::uint32_t ArmyIdOf(const ServerConnection::UserArmy& copy);
