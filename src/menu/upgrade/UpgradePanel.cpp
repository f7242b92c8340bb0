/*
 * Builds the upgrade screen from the balance tables and the account, passes the player's choice to
 * everything that shows it, and sends upgrade requests. Choosing a tab fires one event shared by
 * all tab buttons, and each button opens or closes its own section. A section that opens falls
 * back to its first card; selecting a kind rebuilds the rows of owned copies, then fires the
 * section's event, which the cards and the shared description box listen to. Listeners therefore
 * have to be set up before the first selection. Requests run as tasks that wait for the server's
 * answer and charge stars after acceptance.
 */
#include "menu/upgrade/UpgradePanel.h"

#include "deck/DeckUnits.h"
#include "engine/assets/LoadContext.h"
#include "engine/assets/ObjectFiles.h"
#include "engine/rendering/Sprite.h"
#include "engine/scene/Object.h"
#include "engine/tweens/Tweens.h"
#include "foundation/GameDebug.h"
#include "menu/shop/Widgets.h"
#include "menu/upgrade/UpgradeRows.h"
#include "server/ArmyBalance.h"
#include "server/RestfulManager.h"
#include "server/UserManager.h"

#include <algorithm>
#include <nlohmann/json.hpp>

using ServerConnection::UserArmy;
using ServerConnection::Restful::RestfulManager;

// A copy without an Army record yields 0, so a search for any other id passes over it.
std::uint32_t ArmyIdOf(const UserArmy& copy) { return copy.Army ? copy.Army->ID : 0; }

// ---- the screen ----

void UpgradePanel::SaveData::Read(const nlohmann::json& j) {
    // The checks run in this order because indexing a const json by a missing key is undefined and
    // get<bool> throws on another type. A missing key, or a value such as 1 instead of true, reads
    // as not opened.
    hasOpened = j.contains("hasOpened") && j["hasOpened"].is_boolean() && j["hasOpened"].get<bool>();
}
void UpgradePanel::SaveData::Write(nlohmann::ordered_json& j) const { j["hasOpened"] = hasOpened; }

// The order matters. The save is loaded before the notify mark is decided, and the description box
// subscribes before the sections are set up, since a section's Setup already makes a first
// selection that the box has to hear.
void UpgradePanel::Setup() {
    Instance = GetHandle<UpgradePanel>();
    _saveObject = std::make_unique<SaveObject<SaveData>>("upgrade_panel", "data");
    _saveObject->Load();
    CheckNotifyObject();
    GetObject().SetActive(true);
    for (auto& tab : tabButtons)
        if (tab) tab->Setup();
    if (descriptionManager && unitSelectionsManager && spellSelectionsManager)
        descriptionManager->Setup(*unitSelectionsManager, *spellSelectionsManager);
    // Spells go before units because both write to the same description box and the last one
    // stays. OnOpen keeps the same order, so the unit text is what remains.
    if (spellSelectionsManager) spellSelectionsManager->Setup();
    if (unitSelectionsManager) unitSelectionsManager->Setup();
    if (BackButton) BackButton->onClick.Subscribe(Life(), [this] { BackButtonClick(); });
    SelectFirstTab();
    GetObject().SetActive(false);
}

engine::Task<> UpgradePanel::MenuStart(MainMenuManager&) {
    Setup();
    co_return;
}

// Does nothing when the first tab is already lit, so its section isn't reopened by this call.
// OnOpen therefore resets both sections itself instead of relying on the tab.
void UpgradePanel::SelectFirstTab() {
    if (!tabButtons.empty() && tabButtons.front() && !tabButtons.front()->isSelected)
        UpgradeToggleButton::OnButtonSelected.Invoke(tabButtons.front().Get());
}

// Without a save object the mark is shown, as if the screen had not been opened yet.
void UpgradePanel::CheckNotifyObject() {
    if (notifyObject) notifyObject->SetActive(!(_saveObject && _saveObject->Data().hasOpened));
}

// The first opening sets the flag, refreshes the mark from it and then saves; later openings skip
// all three. The scroll views are put to rest after the object is active, because they need the
// layout of a visible screen.
void UpgradePanel::OnOpen() {
    if (_saveObject && !_saveObject->Data().hasOpened) {
        _saveObject->Data().hasOpened = true;
        CheckNotifyObject();
        _saveObject->Save();
    }
    if (descriptionManager) descriptionManager->Clean();
    SelectFirstTab();
    if (spellSelectionsManager) spellSelectionsManager->MoveToDefault();
    if (unitSelectionsManager) unitSelectionsManager->MoveToDefault();
    GetObject().SetActive(true);
    StartTask(RestScrollViews(GetObject().GetHandle()));
    // The tutorial may not have set this function, and calling an empty std::function throws.
    if (HasTutorial) HasTutorial("upgrade-basics");
}

void UpgradePanel::OnClose() { GetObject().SetActive(false); }

// Looks at the balance, not the account, so a kind the player owns no copy of still counts.
bool UpgradePanel::CanShow(std::uint32_t armyID) const {
    for (auto* section : {unitSelectionsManager.Get(), spellSelectionsManager.Get()})
        if (section) {
            const auto kinds = section->Kinds();
            if (std::find(kinds.begin(), kinds.end(), armyID) != kinds.end()) return true;
        }
    return false;
}

// Open can leave the panel closed, hence the check. The tab is chosen before the card because an
// opening section resets itself to its default card and would undo the selection. An id found in
// neither balance goes to the unit section, where it matches no card, gives no rows and clears the
// description. Select doesn't look at the lock, so a locked kind can be selected here, with an
// empty list.
void UpgradePanel::OpenOn(std::uint32_t armyID) {
    Open();
    if (!IsOpen()) return;
    const bool spell = spellSelectionsManager && [&] {
        const auto kinds = spellSelectionsManager->Kinds();
        return std::find(kinds.begin(), kinds.end(), armyID) != kinds.end();
    }();
    for (auto& tab : tabButtons)
        if (tab && tab->panel.Get() == (spell ? static_cast<PanelSystem::Panel*>(spellSelectionsManager.Get())
                                              : static_cast<PanelSystem::Panel*>(unitSelectionsManager.Get())))
            UpgradeToggleButton::OnButtonSelected.Invoke(tab.Get());
    if (auto& section = spell ? spellSelectionsManager : unitSelectionsManager) section->Select(armyID);
}

void UpgradePanel::OnDestroy() {
    PanelSystem::Panel::OnDestroy();
    // A panel set up later may already have taken Instance; only the panel it still points to
    // clears it.
    if (Instance.Get() == this) Instance = {};
}

void UpgradePanel::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    PanelSystem::Panel::Load(data, ctx);
    ctx.Ref(data, "unitSelectionsManager", unitSelectionsManager);
    ctx.Ref(data, "spellSelectionsManager", spellSelectionsManager);
    ctx.Ref(data, "descriptionManager", descriptionManager);
    ctx.RefList(data, "tabButtons", tabButtons);
    ctx.Ref(data, "BackButton", BackButton);
    ctx.Ref(data, "notifyObject", notifyObject);
}

// ---- requests ----

namespace {

enum class What { Unit, Spell, Ultimate };

// The copy is taken by value so that it lives in the coroutine across the wait; a reference could
// dangle by the time the UUID is logged.
engine::Task<bool> Upgrade(What what, UserArmy copy, std::uint32_t price) {
    struct Answer {
        bool done = false, ok = false;
        std::string raw;
    };
    // Shared with both callbacks, so the answer stays valid for them even if this task is gone
    // when the reply comes.
    auto answer = std::make_shared<Answer>();
    auto success = [answer](const RestfulManager::ResponseData<ServerConnection::UpgradeArmy>&) {
        // The result is stored before done is set, because done is what lets the waiting task go
        // on and read it. The failure callback keeps the same order.
        answer->ok = true;
        answer->done = true;
    };
    auto failure = [answer](RestfulManager::ErrorCode error) {
        answer->raw = std::move(error.RawData);
        answer->done = true;
    };
    auto& rest = RestfulManager::Instance();
    switch (what) {
    case What::Unit:
        rest.UpgradeArmy(copy.UUID, success, failure, true);
        break;
    case What::Spell:
        rest.UpgradeSpell(copy.UUID, success, failure, true);
        break;
    case What::Ultimate:
        rest.UpgradeArmyPower(copy.UUID, success, failure, true);
        break;
    }
    // The wait ends when one of the two callbacks has run; no time limit is set here.
    co_await engine::WaitUntil([answer] { return answer->done; });
    // Spell upgrades are logged as "Unit" too.
    const char* kind = what == What::Ultimate ? "Ultimate" : "Unit";
    if (!answer->ok) {
        std::string line = std::string(kind) + " Upgrade Not Accepted " + copy.UUID;
        if (what == What::Ultimate) line += "Response Code: " + answer->raw;
        GameDebug::Log(line, GameDebug::Custom);
        co_return false;
    }
    GameDebug::Log(std::string(kind) + " Upgrade Accepted " + copy.UUID, GameDebug::Custom);
    // Reached after acceptance only, so a refused upgrade leaves the stars alone. The price is the
    // caller's figure: with 50 passed in, 50 stars are taken here.
    UserManager::Instance().ConsumeCurrency(ServerConnection::PriceTypes::STAR, price);
    co_return true;
}

} // namespace

engine::Task<bool> UpgradePanel::UpgradeUnit(UserArmy unit, std::uint32_t price) {
    return Upgrade(What::Unit, std::move(unit), price);
}
engine::Task<bool> UpgradePanel::UpgradeSpell(UserArmy spell, std::uint32_t price) {
    return Upgrade(What::Spell, std::move(spell), price);
}
engine::Task<bool> UpgradePanel::UpgradeUltimate(UserArmy unit, std::uint32_t price) {
    return Upgrade(What::Ultimate, std::move(unit), price);
}

// ---- tabs ----

void UpgradeToggleButton::Setup() {
    if (Button) Button->onClick.Subscribe(Life(), [this] { OnClick(); });
    // The event is static, so every button hears every choice, including those made on another
    // button. That is how the tab lit before goes dark.
    OnButtonSelected.Subscribe(Life(), [this](UpgradeToggleButton* chosen) { ButtonSelected(chosen); });
}

// Pressing the lit tab is ignored, which keeps the card selected in its section.
void UpgradeToggleButton::OnClick() {
    if (!isSelected) OnButtonSelected.Invoke(this);
}

// Each button handles just its own panel, so the new section may open while the old one is still
// open; sections allow this through CanBeOpenedOnTopOfOtherPanels.
void UpgradeToggleButton::ButtonSelected(UpgradeToggleButton* chosen) {
    isSelected = chosen == this;
    if (panel) isSelected ? panel->Open() : panel->Close();
    // Its colour, not its tint: the button owns the tint and resets it whenever it is shown or pressed.
    if (mainImage) mainImage->SetColor(isSelected ? selectedColor : normalColor);
}

void UpgradeToggleButton::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    selectedColor = ctx.Get(data, "selectedColor", selectedColor);
    normalColor = ctx.Get(data, "normalColor", normalColor);
    ctx.Ref(data, "mainImage", mainImage);
    ctx.Ref(data, "panel", panel);
    ctx.Ref(data, "Button", Button);
}

// ---- sections ----

std::vector<std::uint32_t> SelectionsManager::Kinds() const {
    std::vector<std::uint32_t> ids;
    if (Spells())
        for (const auto& e : SpellBalanceManager::Instance().data)
            ids.push_back(e.ID());
    else
        for (const auto& e : UnitBalanceManager::Instance().data)
            ids.push_back(e.ID());
    return ids;
}

// Returns copies, so a later change to the account doesn't show in a list already taken. With no
// user data or no armies the result is empty.
std::vector<UserArmy> SelectionsManager::Owned(std::uint32_t armyID) const {
    std::vector<UserArmy> copies;
    const auto& user = UserManager::Instance().UserData;
    if (user && user->Armies)
        for (const auto& copy : *user->Armies)
            if (ArmyIdOf(copy) == armyID) copies.push_back(copy);
    if (Spells()) return copies;
    // High levels first; equal levels keep the account's order.
    std::vector<std::size_t> order(copies.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // std::sort doesn't keep equal elements in order, so the index breaks ties. Levels 3, 5, 3
    // give the order 1, 0, 2: the 5 first, then the two 3s as the account has them.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return copies[a].Level != copies[b].Level ? copies[a].Level > copies[b].Level : a < b;
    });
    std::vector<UserArmy> sorted;
    sorted.reserve(order.size());
    for (std::size_t i : order)
        sorted.push_back(copies[i]);
    return sorted;
}

void SelectionsManager::Setup() {
    unitSelection.clear();
    detailList.clear();
    if (cardParent && !selectionPrefab.Empty())
        for (std::uint32_t id : Kinds()) {
            engine::Object* made = engine::ObjectFiles::Instantiate(selectionPrefab.path, cardParent.Get());
            auto* card = made ? made->GetComponent<SelectionCard>() : nullptr;
            // A kind whose prefab can't be made or has no card component is left out, so
            // unitSelection can be shorter than Kinds() and its positions needn't match.
            if (!card) continue;
            card->Setup(*this, id);
            unitSelection.push_back(card->GetHandle<SelectionCard>());
        }
    MoveToDefault();
}

// Clears the selection first, which also empties the description, then selects the first card
// unless it is locked. With a locked first card nothing ends up selected, even if a later kind is
// owned.
void SelectionsManager::MoveToDefault() {
    OnSelected.Invoke(std::nullopt);
    if (unitSelection.empty() || !unitSelection.front()) return;
    auto& first = *unitSelection.front();
    if (first.IsSelected() || first.IsLock()) return;
    Select(first.armyID);
}

// The rows are rebuilt before the event, so listeners run with detailList already holding the new
// kind.
void SelectionsManager::Select(std::uint32_t armyID) {
    MakeList(armyID);
    OnSelected.Invoke(armyID);
}

void SelectionsManager::MakeList(std::uint32_t armyID) {
    // A row may have been destroyed elsewhere, so each handle is checked before use.
    for (auto& row : detailList)
        if (row) engine::Object::Destroy(&row->GetObject());
    detailList.clear();
    if (!detailParent || detailPrefab.Empty()) return;
    for (const auto& copy : Owned(armyID)) {
        engine::Object* made = engine::ObjectFiles::Instantiate(detailPrefab.path, detailParent.Get());
        if (!made) continue;
        // The prefab decides the kind of row. The two row types are kept as plain components so
        // that one list can hold either.
        if (auto* unit = made->GetComponent<UnitDetail>()) {
            detailList.push_back(unit->GetHandle<engine::Component>());
            unit->Repaint(copy);
        } else if (auto* spell = made->GetComponent<SpellDetail>()) {
            detailList.push_back(spell->GetHandle<engine::Component>());
            spell->Repaint(copy);
        }
    }
    // The search for scroll views covers what lies below the object it is given, so it starts one
    // level above the row container where there is a parent.
    engine::Object* list = detailParent->Parent() ? detailParent->Parent() : detailParent.Get();
    StartTask(RestScrollViews(list->GetHandle()));
}

// The selection and its rows are renewed before the section is shown. This reset happens on each
// opening, so a caller wanting another card has to select it afterwards.
void SelectionsManager::OnOpen() {
    MoveToDefault();
    GetObject().SetActive(true);
}

void SelectionsManager::OnClose() { GetObject().SetActive(false); }

void SelectionsManager::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    PanelSystem::Panel::Load(data, ctx);
    selectionPrefab = ctx.Get(data, "selectionPrefab", selectionPrefab);
    detailPrefab = ctx.Get(data, "detailPrefab", detailPrefab);
    ctx.Ref(data, "cardParent", cardParent);
    ctx.Ref(data, "detailParent", detailParent);
}

// ---- cards ----

void SelectionCard::Setup(SelectionsManager& owner, std::uint32_t id) {
    manager = owner.GetHandle<SelectionsManager>();
    armyID = id;
    owner.OnSelected.Subscribe(Life(), [this](std::optional<std::uint32_t> chosen) { OnUnitSelected(chosen); });
    if (clickButton) clickButton->onClick.Subscribe(Life(), [this] { OnClick(); });
    const std::size_t count = owner.Owned(id).size();
    SetLock(count == 0);
    std::string nameKey;
    if (owner.Spells()) {
        std::string sprite;
        for (const auto& e : SpellBalanceManager::Instance().data)
            if (e.ID() == id) nameKey = e.GetName(), sprite = e.icon;
        if (icon) {
            icon->GetObject().SetActive(true);
            icon->SetSprite(engine::Sprites::Find(sprite));
        }
        if (spineIconParent) spineIconParent->SetActive(false);
    } else {
        UnitBalanceManager::UnitLocalBalance* unit = nullptr;
        for (auto& e : UnitBalanceManager::Instance().data)
            if (e.ID() == id) unit = &e;
        if (unit) nameKey = unit->GetName();
        TacticsSystem::ShowUnitIcon(unit, spineIconParent.Get(), icon.Get());
    }
    if (nameText) ShowKey(*nameText, nameKey);
    if (countText) countText->SetText("X" + std::to_string(count));
    OnUnitSelected(std::nullopt);
}

// Slides to local x 8 when selected and back to 0 otherwise, so mainObject has to rest at 0 in the
// prefab.
void SelectionCard::SetSelected(bool value) {
    isSelected = value;
    if (backgroundImage) backgroundImage->SetTint(value ? selectedColor : normalColor);
    if (mainObject) engine::Tweens::LocalMoveX(*mainObject, value ? 8.0f : 0.0f, 0.3f);
}

void SelectionCard::SetLock(bool value) {
    isLock = value;
    if (lockPanel) lockPanel->SetActive(value);
}

// The optional is tested before it is read. No selection is thus distinct from id 0, which is also
// armyID's starting value.
void SelectionCard::OnUnitSelected(std::optional<std::uint32_t> id) { SetSelected(id && *id == armyID); }

// The card doesn't mark itself; the manager's event comes back through OnUnitSelected and updates
// all cards together. Ignoring a selected card saves rebuilding the same rows.
void SelectionCard::OnClick() {
    if (isSelected || isLock || !manager) return;
    manager->Select(armyID);
}

void SelectionCard::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    ctx.Ref(data, "mainObject", mainObject);
    selectedColor = ctx.Get(data, "selectedColor", selectedColor);
    normalColor = ctx.Get(data, "normalColor", normalColor);
    ctx.Ref(data, "backgroundImage", backgroundImage);
    ctx.Ref(data, "lockPanel", lockPanel);
    ctx.Ref(data, "icon", icon);
    ctx.Ref(data, "spineIconParent", spineIconParent);
    ctx.Ref(data, "nameText", nameText);
    ctx.Ref(data, "countText", countText);
    ctx.Ref(data, "clickButton", clickButton);
}

// ---- description ----

void DescriptionManager::Setup(SelectionsManager& units, SelectionsManager& spells) {
    units.OnSelected.Subscribe(Life(), [this](std::optional<std::uint32_t> id) { OnUnitSelected(id); });
    spells.OnSelected.Subscribe(Life(), [this](std::optional<std::uint32_t> id) { OnSpellSelected(id); });
}

void DescriptionManager::OnUnitSelected(std::optional<std::uint32_t> id) {
    const UnitBalanceManager::UnitLocalBalance* entry = nullptr;
    if (id)
        for (const auto& e : UnitBalanceManager::Instance().data)
            if (e.ID() == *id) entry = &e;
    // Covers both a cleared selection and an id the balance doesn't hold.
    if (!entry) return Clean();
    if (descriptionTitle) ShowKey(*descriptionTitle, entry->GetName());
    if (descriptionText) ShowKey(*descriptionText, entry->Description());
    if (ultimateDescriptionText) {
        // OnSpellSelected hides this box, so it has to be shown again for a unit.
        if (auto* box = ultimateDescriptionText->GetObject().Parent()) box->SetActive(true);
        ShowKey(*ultimateDescriptionText, entry->UltimateDescription());
    }
}

void DescriptionManager::OnSpellSelected(std::optional<std::uint32_t> id) {
    const SpellBalanceManager::SpellLocalBalance* entry = nullptr;
    if (id)
        for (const auto& e : SpellBalanceManager::Instance().data)
            if (e.ID() == *id) entry = &e;
    if (!entry) return Clean();
    if (ultimateDescriptionText)
        if (auto* box = ultimateDescriptionText->GetObject().Parent()) box->SetActive(false);
    if (descriptionTitle) ShowKey(*descriptionTitle, entry->GetName());
    if (descriptionText) ShowKey(*descriptionText, entry->Description());
}

// Turning isKeyText off undoes what ShowKey set, so the text no longer follows its old key. The
// ultimate box keeps its visibility: after a spell it stays hidden until a unit is selected.
void DescriptionManager::Clean() {
    for (auto* text : {descriptionTitle.Get(), descriptionText.Get(), ultimateDescriptionText.Get()})
        if (text) {
            text->isKeyText = false;
            text->SetText("");
        }
}

void DescriptionManager::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    ctx.Ref(data, "descriptionTitle", descriptionTitle);
    ctx.Ref(data, "descriptionText", descriptionText);
    ctx.Ref(data, "ultimateDescriptionText", ultimateDescriptionText);
}
