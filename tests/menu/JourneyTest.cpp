// One player's way through the menu's shop, mail and upgrades by real presses against the game's own
// server; after every step the client holds what a new sign-in would.
#include "MenuFixture.h"
#include "engine/device/Url.h"
#include "menu/inbox/Inbox.h"
#include "menu/leaderboard/Leaderboard.h"
#include "menu/shop/ShopPanel.h"
#include "menu/upgrade/UpgradePanel.h"
#include "menu/upgrade/UpgradeRows.h"

using namespace menu_testing;

namespace {

std::string Path(const engine::Object& o) { return o.Parent() ? Path(*o.Parent()) + "/" + o.Name() : o.Name(); }

struct Journey : MenuFixture {
    InboxPanel* inbox = nullptr;
    ShopPanel* shop = nullptr;
    UpgradePanel* upgrade = nullptr;
    LeaderboardPanel* board = nullptr;
    void SetUp() override {
        MenuFixture::SetUp();
        Run(ShopManager::Instance().GetData());
        shop = Make<ShopPanel>("templates/menu/shop-panel.json");
        upgrade = Make<UpgradePanel>("templates/menu/upgrade-panel.json");
        inbox = Make<InboxPanel>("templates/menu/inbox-panel.json");
        board = Make<LeaderboardPanel>("templates/menu/leaderboard-panel.json");
        ASSERT_TRUE(shop && upgrade && inbox && board);
        h->Step();
        Run(shop->Setup());
        upgrade->Setup();
        Run(inbox->Setup());
        h->StepSeconds(0.3f);
    }
    /// Taps and waits until every request the tap started has been answered.
    void Press(const engine::Object& o) {
        const std::size_t before = locks.size();
        ASSERT_TRUE(h->Tap(Path(o))) << Path(o);
        Until([&] { return locks.size() > before && Unlocked(); }, 10);
        h->StepSeconds(0.4f);
    }
    void Confirm() {
        h->StepSeconds(0.4f);
        const std::size_t before = locks.size();
        ASSERT_TRUE(h->Tap("Ok"));
        EXPECT_TRUE(Until([&] { return locks.size() >= before + 2 && Unlocked(); }));
        h->StepSeconds(0.4f);
    }
    DynamicShopUI& Timed(const std::string& name) {
        for (auto& ui : shop->dynamicShopUIs)
            if (ui && ui->Offer() && ui->Offer()->Shop->Name == name) return *ui;
        ADD_FAILURE() << name;
        return *shop->dynamicShopUIs.front();
    }
    std::string Row(std::uint32_t type, const std::string& url = {}) const {
        for (const auto& m : inbox->inbox)
            if (m.Type == type && (url.empty() || m.Url == url))
                return "Canvas/Inbox/Window/List/Rows/Mail-" + std::to_string(m.ID);
        ADD_FAILURE() << "no mail of type " << type;
        return {};
    }
};

} // namespace

TEST_F(Journey, ClaimBuyUpgradeAndFollowALink) {
    ASSERT_EQ(Client(), FreshSignIn());

    // A gift from the mailbox.
    inbox->Open();
    h->Step();
    ASSERT_TRUE(h->Tap(Row(3)));
    h->StepSeconds(0.3f);
    Press(inbox->MailPanel->ClaimRewardsButton->GetObject());
    EXPECT_EQ(Client(), FreshSignIn());
    inbox->Close();

    // A fixed pack, then two timed offers of cards.
    shop->Open(ShopPanel::ShopSectionType::Medal2Coin);
    h->StepSeconds(0.8f);
    ASSERT_TRUE(h->Tap("Canvas/Shop/Window/Scroll/Strip/Packs/Star_Pack_1/Buy"));
    Confirm();
    EXPECT_EQ(Client(), FreshSignIn());
    for (const char* name : {"Spell_Offer", "Ultimate_Offer"}) {
        auto& offer = Timed(name);
        shop->DynamicOpen(offer.Offer()->Shop->ID);
        h->StepSeconds(0.8f);
        ASSERT_TRUE(h->Tap(Path(*offer.mainButton->GetObject().Parent()) + "/Buy"));
        Confirm();
        EXPECT_TRUE(offer.Offer()->isPurchased) << name;
        EXPECT_EQ(Client(), FreshSignIn());
    }
    shop->Close();

    // A unit, its ultimate and a spell, each in two taps.
    upgrade->Open();
    h->StepSeconds(0.5f);
    auto* gunner = dynamic_cast<UnitDetail*>(upgrade->unitSelectionsManager->detailList.front().Get());
    ASSERT_NE(gunner, nullptr);
    const auto level = gunner->Copy().Level, ultimate = gunner->Copy().UltraPowerLevel;
    for (engine::Button* button : {gunner->unitHalf.button.Get(), gunner->ultimateHalf.button.Get()}) {
        ASSERT_TRUE(h->Tap(Path(button->GetObject())));
        h->StepSeconds(0.4f);
        Press(button->GetObject());
    }
    EXPECT_EQ(gunner->Copy().Level, level + 1);
    EXPECT_EQ(gunner->Copy().UltraPowerLevel, ultimate + 1);
    EXPECT_EQ(Client(), FreshSignIn());
    ASSERT_TRUE(h->Tap(Path(upgrade->tabButtons[1]->GetObject())));
    h->StepSeconds(0.5f);
    upgrade->spellSelectionsManager->Select(16);
    h->Step();
    auto* grenade = dynamic_cast<SpellDetail*>(upgrade->spellSelectionsManager->detailList.front().Get());
    ASSERT_NE(grenade, nullptr);
    const auto spellLevel = grenade->Copy().Level;

    h->StepSeconds(0.5f);
    ASSERT_TRUE(h->Tap(Path(grenade->half.button->GetObject())));
    h->StepSeconds(0.4f);
    EXPECT_TRUE(grenade->half.onConfirm);
    Press(grenade->half.button->GetObject());
    EXPECT_EQ(grenade->Copy().Level, spellLevel + 1);
    EXPECT_EQ(Client(), FreshSignIn());
    upgrade->Close();

    // A mail's link to the upgrades leaves the mailbox for the upgrade screen.
    inbox->Open();
    h->Step();
    ASSERT_TRUE(h->Tap(Row(1, "upgrade:/")));
    h->StepSeconds(0.3f);
    ASSERT_TRUE(h->Tap("Canvas/Inbox/Reader/Window/Link"));
    h->Step();
    EXPECT_TRUE(upgrade->IsOpen());
    EXPECT_FALSE(inbox->IsOpen());
    upgrade->Close();

    // The season's standings, asked for once per visit.
    board->Open();
    EXPECT_TRUE(Until([&] { return board->GetObject().ActiveSelf(); }));
    const std::size_t asked = locks.size();
    board->Close();
    board->Open();
    EXPECT_TRUE(Until([&] { return board->GetObject().ActiveSelf(); }));
    EXPECT_EQ(locks.size(), asked);
    EXPECT_EQ(Client(), FreshSignIn());
}
