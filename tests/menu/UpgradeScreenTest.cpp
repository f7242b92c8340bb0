// The upgrade screen by real presses against the game's own server: two taps upgrade, too few stars or
// cards send nothing, the rows follow the account, and a preview reads the row's way in either language.
#include "MenuFixture.h"
#include "engine/widgets/RectTransform.h"
#include "menu/upgrade/UpgradePanel.h"
#include "menu/upgrade/UpgradeRows.h"
#include "server/LoopbackServer.h"

using namespace menu_testing;
using Localization::Language;

namespace {

struct UpgradeScreen : MenuFixture {
    UpgradePanel* upgrade = nullptr;
    void SetUp() override {
        MenuFixture::SetUp();
        upgrade = Make<UpgradePanel>("templates/menu/upgrade-panel.json");
        ASSERT_NE(upgrade, nullptr);
        h->Step();
        upgrade->Setup();
        upgrade->Open();
        h->StepSeconds(0.5f);
    }
    SelectionsManager& Units() { return *upgrade->unitSelectionsManager; }
    SelectionsManager& Spells() { return *upgrade->spellSelectionsManager; }
    template <typename Row>
    Row& First(SelectionsManager& section) {
        EXPECT_FALSE(section.detailList.empty());
        return *dynamic_cast<Row*>(section.detailList.front().Get());
    }
    /// Taps a half's button twice and waits for whatever it sends.
    void Upgrade(engine::Button& button) {
        const std::size_t before = locks.size();
        ASSERT_TRUE(h->Tap(Path(button.GetObject())));
        h->StepSeconds(0.4f);
        ASSERT_TRUE(h->Tap(Path(button.GetObject())));
        Until([&] { return locks.size() >= before + 2 && Unlocked(); }, 5);
        h->StepSeconds(0.4f);
    }
    static std::string Path(const engine::Object& o) {
        return o.Parent() ? Path(*o.Parent()) + "/" + o.Name() : o.Name();
    }
};

} // namespace

TEST_F(UpgradeScreen, OpensOnTheFirstUnitWithItsCopies) {
    // The chosen tab is lit and the other dimmed, also once the screen is shown and its buttons repaint.
    const auto lit = [&](std::size_t chosen) {
        for (std::size_t i = 0; i < upgrade->tabButtons.size(); ++i) {
            auto& tab = *upgrade->tabButtons[i];
            EXPECT_EQ(tab.mainImage->GetColor(), i == chosen ? tab.selectedColor : tab.normalColor) << i;
            EXPECT_EQ(tab.mainImage->Tint(), tab.Button->normalColor) << i;
        }
    };
    ASSERT_EQ(upgrade->tabButtons.size(), 2u);
    lit(0);
    ASSERT_TRUE(h->Tap(Path(upgrade->tabButtons[1]->GetObject())));
    h->StepSeconds(0.3f);
    lit(1);
    upgrade->Close();
    upgrade->Open();
    h->StepSeconds(0.5f);
    lit(0);
    ASSERT_FALSE(Units().unitSelection.empty());
    EXPECT_TRUE(Units().unitSelection.front()->IsSelected());
    EXPECT_EQ(Units().detailList.size(), Units().Owned(Units().unitSelection.front()->armyID).size());
    for (auto language : {Language::EN, Language::FA}) {
        Speak(language);
        upgrade->Close();
        upgrade->Open();
        h->StepSeconds(0.6f);
        Shot(std::string("upgrade-units-") + Suffix(language) + ".png");
        UpgradeToggleButton::OnButtonSelected.Invoke(upgrade->tabButtons[1].Get());
        h->StepSeconds(0.6f);
        Shot(std::string("upgrade-spells-") + Suffix(language) + ".png");
    }
    // A row that stays through a change of language speaks the new one.
    UpgradeToggleButton::OnButtonSelected.Invoke(upgrade->tabButtons[0].Get());
    h->StepSeconds(0.3f);
    auto& row = First<UnitDetail>(Units());
    const std::string caption = "level-" + std::to_string(row.Copy().Level);
    for (auto language : {Language::EN, Language::FA}) {
        Speak(language);
        h->Step();
        EXPECT_EQ(row.unitHalf.levelText->GetText(), Localization::LocalizationManager::Instance().GetText(caption));
    }
}

TEST_F(UpgradeScreen, TwoTapsUpgradeAUnitAndItsRowShowsTheNewLevel) {
    auto& gunner = First<UnitDetail>(Units());
    const auto level = gunner.Copy().Level;
    Upgrade(*gunner.unitHalf.button);
    EXPECT_EQ(First<UnitDetail>(Units()).Copy().Level, level + 1);
    EXPECT_EQ(gunner.unitHalf.levelNumber->GetText(), std::to_string(level + 1));
    EXPECT_EQ(Client(), FreshSignIn());
}

TEST_F(UpgradeScreen, TooFewStarsOrCardsSendNothing) {
    auto& gunner = First<UnitDetail>(Units());
    // The ultimate has no cards yet: the card count shakes and nothing is sent.
    const std::size_t before = locks.size();
    Upgrade(*gunner.ultimateHalf.button);
    EXPECT_EQ(locks.size(), before);
    // Stars are checked first.
    UserManager::Instance().UserData->Star = 0;
    Upgrade(*gunner.unitHalf.button);
    EXPECT_EQ(locks.size(), before);
    EXPECT_EQ(gunner.Copy().Level, 1u);
}

TEST_F(UpgradeScreen, ARefusedUpgradeLeavesTheRowAndTheAccountAsTheyWere) {
    auto& gunner = First<UnitDetail>(Units());
    for (int status : {400, 500, -1}) {
        LoopbackServer server;
        server.Reply(status, "{}");
        Serve(status < 0 ? "http://127.0.0.1:1/" : server.Url("/"));
        const std::string kept = Client();
        Upgrade(*gunner.unitHalf.button);
        EXPECT_EQ(Client(), kept) << status;
        EXPECT_EQ(gunner.Copy().Level, 1u);
        EXPECT_TRUE(Unlocked());
    }
}

TEST_F(UpgradeScreen, TheSecondTapKeepsTheUnitAndSpellPreviewUntilTheReplyAndClosesTheUltimatesFirst) {
    // Cards the server doesn't know of, so the ultimate and the spell are asked for and refused.
    const std::uint32_t first = Units().unitSelection.front()->armyID, grenadeID = 16;
    const std::string kept = FreshSignIn();
    const auto held = *UserManager::Instance().UserData->Armies;
    for (auto& owned : *UserManager::Instance().UserData->Armies) {
        if (ArmyIdOf(owned) == first) owned.UltraPowerCards = 99;
        if (ArmyIdOf(owned) == grenadeID) owned.Cards = 99;
    }
    Units().Select(first);
    h->Step();
    auto& gunner = First<UnitDetail>(Units());
    UpgradeToggleButton::OnButtonSelected.Invoke(upgrade->tabButtons[1].Get());
    h->StepSeconds(0.6f);
    Spells().Select(grenadeID); // which a new player owns
    h->Step();
    ASSERT_FALSE(Spells().detailList.empty());
    auto& grenade = First<SpellDetail>(Spells());
    struct Case {
        const char* name;
        UpgradeHalf& half;
        bool openWhileAsking;
    };
    for (const Case& c : {Case{"unit", gunner.unitHalf, true}, Case{"ultimate", gunner.ultimateHalf, false},
                          Case{"spell", grenade.half, true}}) {
        engine::Button& button = *c.half.button;
        // The rows may sit in a section that is hidden: press them through their buttons.
        button.onClick.Invoke();
        h->StepSeconds(0.4f);
        ASSERT_TRUE(c.half.onConfirm) << c.name;
        const std::size_t before = locks.size();
        button.onClick.Invoke();
        ASSERT_EQ(locks.size(), before + 1) << c.name; // asked, not yet answered
        EXPECT_EQ(c.half.onConfirm, c.openWhileAsking) << c.name;
        EXPECT_EQ(c.half.caption->Key(), c.openWhileAsking ? UpgradeRow::acceptKey : UpgradeRow::upgradeKey) << c.name;
        ASSERT_TRUE(Until([&] { return Unlocked(); }, 10)) << c.name;
        h->Step();
        EXPECT_FALSE(c.half.onConfirm) << c.name;
        EXPECT_EQ(c.half.caption->Key(), UpgradeRow::upgradeKey) << c.name;
    }
    for (auto& owned : *UserManager::Instance().UserData->Armies)
        for (const auto& was : held)
            if (was.UUID == owned.UUID) {
                owned.UltraPowerCards = ArmyIdOf(owned) == first ? was.UltraPowerCards : owned.UltraPowerCards;
                owned.Cards = ArmyIdOf(owned) == grenadeID ? was.Cards : owned.Cards;
            }
    EXPECT_NE(Client(), kept); // the unit went up
    EXPECT_EQ(Client(), FreshSignIn());
}

TEST_F(UpgradeScreen, AtTheTopLevelARowSaysSoPreviewsNothingAndSendsNothing) {
    auto& gunner = First<UnitDetail>(Units());
    ASSERT_TRUE(gunner.Copy().Army);
    const auto* entry = UnitBalanceManager::Instance().GetBalance(gunner.Copy().Army->ID);
    ASSERT_NE(entry, nullptr);
    std::uint32_t top = 1, topUltimate = 1;
    while (entry->GetServerBalance(top + 1))
        ++top;
    while (entry->GetUltimateServerBalance(topUltimate + 1))
        ++topUltimate;
    auto& users = UserManager::Instance();
    users.UserData->Star = 1000000; // riches, so only the level can hold the row back
    ServerConnection::UserArmy changed;
    for (auto& owned : *users.UserData->Armies)
        if (owned.UUID == gunner.Copy().UUID) {
            owned.Level = top;
            owned.UltraPowerLevel = topUltimate;
            owned.Cards = owned.UltraPowerCards = 1000;
            changed = owned;
        }
    users.OnUnitUpgraded.Invoke(changed);
    users.OnUltimateUpgraded.Invoke(changed);
    h->StepSeconds(0.5f);
    for (UpgradeHalf* half : {&gunner.unitHalf, &gunner.ultimateHalf}) {
        SCOPED_TRACE(half == &gunner.unitHalf ? "unit" : "ultimate");
        ASSERT_TRUE(half->caption);
        EXPECT_EQ(half->caption->Key(), UpgradeRow::topKey);
        const std::string level = half->levelText ? half->levelText->GetText() : "";
        const std::size_t before = locks.size();
        Upgrade(*half->button);
        EXPECT_EQ(locks.size(), before);
        EXPECT_FALSE(half->onConfirm);
        EXPECT_EQ(half->caption->Key(), UpgradeRow::topKey);
        EXPECT_EQ(half->levelText ? half->levelText->GetText() : "", level); // no next level previewed
    }
    EXPECT_EQ(gunner.Copy().Level, top);
}

TEST_F(UpgradeScreen, APreviewSendsTheCaptionTowardTheRowsMiddleInEitherLanguage) {
    auto& texts = Localization::LocalizationManager::Instance();
    const Language shown = texts.CurrentLanguage;
    for (const Language language : {Language::EN, Language::FA}) {
        texts.SetLanguage(language);
        h->Step();
        UpgradeHalf& half = First<UnitDetail>(Units()).unitHalf;
        ASSERT_TRUE(half.next);
        const auto& button = *half.button->GetObject().GetComponent<engine::RectTransform>();
        const auto& caption = *half.caption->GetObject().GetComponent<engine::RectTransform>();
        half.button->onClick.Invoke();
        h->StepSeconds(0.4f);
        ASSERT_TRUE(half.onConfirm);
        // The button stands at the row's far end, on the right in English and on the left in Persian; the
        // caption steps out of it toward the middle, never past the row's edge.
        const bool english = language == Language::EN;
        EXPECT_EQ(button.anchoredPosition.x < 0, english);
        EXPECT_EQ(caption.anchoredPosition.x < 0, english);
        h->StepSeconds(7); // the preview times out and the caption goes back
    }
    texts.SetLanguage(shown);
}
