// The upgrade screen by real presses against the game's own server: two taps upgrade, too few stars or
// cards send nothing, and the rows follow the account.
#include "MenuFixture.h"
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
