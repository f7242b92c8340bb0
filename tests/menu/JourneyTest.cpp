// One player's way through the main menu by real presses against the game's own server: each button is
// found in the scene and pressed where it stands on screen. After every step the client holds what a new
// sign-in would, and after a restart of the menu on a new sign-in it still does.
#include "LobbyFixture.h"
#include "MenuFixture.h"
#include "deck/TacticsManager.h"
#include "foundation/Notifications.h"
#include "menu/adverts/AdManager.h"
#include "menu/chests/ChestDetailsPanel.h"
#include "menu/chests/ChestOpenController.h"
#include "menu/chests/RewardVisual.h"
#include "menu/chests/TimeChestHolder.h"
#include "menu/currency/CurrencyPanel.h"
#include "menu/inbox/Inbox.h"
#include "menu/leaderboard/Leaderboard.h"
#include "menu/lobby/MainMenuPanel.h"
#include "menu/settings/SettingsPanel.h"
#include "menu/shop/ShopManager.h"
#include "menu/shop/ShopOffers.h"
#include "menu/shop/ShopPanel.h"
#include "menu/upgrade/UpgradePanel.h"
#include "menu/upgrade/UpgradeRows.h"

using ServerConnection::ChestStates;

namespace {

struct Journey : LobbyFixture {
    std::vector<bool> locks; // every raise of the input lock, in order
    engine::SubscriptionId lockSub = 0;

    void SetUp() override {
        LobbyFixture::SetUp();
        lockSub = Rest::Instance().OnLockGame.Subscribe([this](bool on) { locks.push_back(on); });
        JoinBalance();
        bool shopped = false; // the offers, as the start-up fetches them
        engine::Scheduler::Main().Start([](bool* done) -> engine::Task<> {
            co_await ShopManager::Instance().GetData();
            *done = true;
        }(&shopped));
        ASSERT_TRUE(Wait([&] { return shopped; }));
    }
    void TearDown() override {
        Rest::Instance().OnLockGame.Unsubscribe(lockSub);
        LobbyFixture::TearDown();
    }
    bool Unlocked() const { return locks.empty() || !locks.back(); }
    /// Presses where the object stands on screen, then lets whatever the press asked of the server finish.
    void Press(const engine::Object& o) {
        const glm::vec2 at = h->ScreenPoint(o);
        const glm::ivec2 size = h->GetApp().WindowSize();
        ASSERT_TRUE(o.ActiveInHierarchy()) << o.Name();
        ASSERT_TRUE(at.x > 0 && at.y > 0 && at.x < size.x && at.y < size.y) << o.Name() << " is off the screen";
        h->TapAt(at);
        h->StepSeconds(0.5f); // the press animation, then its action
        ASSERT_TRUE(Wait([&] { return Unlocked(); })) << o.Name();
        h->StepSeconds(0.3f);
    }
    void Press(const engine::Component& c) { Press(c.GetObject()); }
    /// The client's progress against a new sign-in's; the menu goes on with the new session.
    void ExpectSameAsASignIn(const char* step) {
        const auto fresh = SignInAgain();
        UserManager::Instance().UserData->Token = fresh.Token;
        EXPECT_EQ(menu_testing::Progress(Account()), menu_testing::Progress(fresh)) << step;
        EXPECT_TRUE(Unlocked()) << step;
    }
    /// Drags the shop's strip until the offer's button stands near the middle of its view.
    void Reveal(ShopPanel& shop, const engine::Object& button) {
        const glm::vec2 middle = h->ScreenPoint(shop.scrollRect->GetObject());
        for (int i = 0; i < 12; ++i) {
            const float off = h->ScreenPoint(button).x - middle.x;
            if (std::abs(off) < 250) return;
            // A slow drag that rests before letting go, so the strip doesn't coast past.
            const glm::vec2 to = middle - glm::vec2(std::clamp(off, -300.0f, 300.0f), 0);
            h->PressAt(middle);
            h->Step();
            for (int f = 1; f <= 20; ++f) {
                h->MoveTo(middle + (to - middle) * (static_cast<float>(f) / 20));
                h->Step();
            }
            h->Step(10);
            h->ReleaseAt(to);
            h->StepSeconds(1);
        }
        ADD_FAILURE() << "the offer never came into view";
    }
};

} // namespace

TEST_F(Journey, EveryStepByPressesLeavesTheClientAsASignInSeesItAlsoAfterARestart) {
    bool given = false; // the chest the first lesson gives
    Rest::Instance().GetTutorialChest([&](auto) { given = true; }, [&](auto) { given = true; }, false);
    ASSERT_TRUE(Wait([&] { return given; }));
    auto& menu = OpenMenu();
    MakeDialogueBox();
    ExpectSameAsASignIn("start");
    auto* lobby = menu.PartAs<MainMenuPanel>("lobby");
    ASSERT_NE(lobby, nullptr);

    // A search, and its cancel once the button shows.
    Press(*lobby->playButton);
    EXPECT_EQ(realtime.Count("find-match"), 1);
    h->StepSeconds(1);
    Press(*lobby->findingGamePanel->cancelButton);
    EXPECT_EQ(realtime.Count("cancel-match"), 1);
    realtime.Answer("cancel-match", {{"userID", Account().ID}});
    h->Step(2);
    EXPECT_FALSE(lobby->findingGamePanel->GetObject().ActiveSelf());
    ExpectSameAsASignIn("search");

    // The held chest: started, waited out on both clocks, claimed by a tap and its opening closed.
    auto& slot = *menu.chestHolders.at(0);
    Press(slot);
    ASSERT_TRUE(ChestDetailsPanel::Instance()->IsOpen());
    Press(*ChestDetailsPanel::Instance()->StartUnlockButton);
    EXPECT_EQ(Account().Chests.at(0).State, ChestStates::UNLOCKING);
    h->StepSeconds(0.5f); // the details slide away
    ExpectSameAsASignIn("chest started");
    for (int i = 0; i < 1800; ++i)
        UserManager::Instance().OnSecondPassed();
    clock.Advance(1800);
    h->StepSeconds(0.5f);
    ASSERT_EQ(Account().Chests.at(0).State, ChestStates::UNLOCKED);
    Press(slot);
    auto* opening = ChestOpenController::Instance();
    ASSERT_TRUE(opening->IsOpen());
    EXPECT_TRUE(Account().Chests.empty());
    ExpectSameAsASignIn("chest claimed");
    h->StepSeconds(3);
    Press(*opening->doneButton);
    EXPECT_FALSE(opening->IsOpen());

    // The free chest and its advert, watched to the end.
    Press(*lobby->freeChestButton);
    ASSERT_TRUE(opening->IsOpen());
    ExpectSameAsASignIn("free chest");
    h->StepSeconds(3);
    std::vector<AdRewardVisual*> adverts;
    opening->rewardParent->GetComponentsInChildren(adverts);
    ASSERT_EQ(adverts.size(), 1u);
    Press(*adverts.front()->button);
    auto* advert = Extensions::DontDestroyCanvas()->GetObject().GetComponentInChildren<Menu::AdStandIn>();
    ASSERT_NE(advert, nullptr);
    h->StepSeconds(6);
    ASSERT_TRUE(advert->Watched());
    Press(*advert->closeButton);
    ASSERT_TRUE(Wait([&] { return adverts.front()->rewardVisual->GetObject().ActiveSelf(); }));
    ExpectSameAsASignIn("advert bonus");
    h->StepSeconds(1);
    Press(*opening->doneButton);

    // A gift from the mailbox.
    auto* inbox = menu.PartAs<InboxPanel>("inbox");
    ASSERT_NE(inbox, nullptr);
    const auto row = [&](std::uint32_t type, const std::string& url) -> InboxObject* {
        std::vector<InboxObject*> rows;
        inbox->inboxParent->GetComponentsInChildren(rows);
        for (auto* r : rows)
            for (const auto& mail : inbox->inbox)
                if (mail.ID == r->mailID && mail.Type == type && (url.empty() || mail.Url == url)) return r;
        return nullptr;
    };
    Press(*lobby->inboxButton);
    ASSERT_TRUE(inbox->IsOpen());
    InboxObject* gift = row(3, "");
    ASSERT_NE(gift, nullptr);
    Press(*gift->button);
    Press(*inbox->MailPanel->ClaimRewardsButton);
    EXPECT_FALSE(inbox->MailPanel->ClaimRewardsButton->Interactable());
    ExpectSameAsASignIn("gift");
    Press(*inbox->MailPanel->CloseMailButton);
    Press(*inbox->exitButton);
    EXPECT_FALSE(inbox->IsOpen());

    // A fixed pack, then timed offers of spell and ultimate cards, each confirmed in the dialogue box.
    auto* shop = menu.PartAs<ShopPanel>("shop");
    ASSERT_NE(shop, nullptr);
    auto* box = DialogueBoxSystem::DialogueBoxController::Instance();
    ASSERT_NE(box, nullptr);
    Press(*lobby->shopButton);
    ASSERT_TRUE(shop->IsOpen());
    Press(*shop->starButton);
    StaticShopUI* pack = nullptr;
    for (auto& ui : shop->staticShopUIs)
        if (ui && ui->staticID == "Star_Pack_1") pack = ui.Get();
    ASSERT_NE(pack, nullptr);
    const auto stars = Account().Star;
    Press(*pack->mainButton);
    Press(*box->OkBtn);
    EXPECT_GT(Account().Star, stars);
    ExpectSameAsASignIn("fixed pack");
    Press(*shop->dynamicButton);
    for (const char* name : {"Spell_Offer", "Ultimate_Offer"}) {
        DynamicShopUI* offer = nullptr;
        for (auto& ui : shop->dynamicShopUIs)
            if (ui && ui->Offer() && ui->Offer()->Shop->Name == name) offer = ui.Get();
        ASSERT_NE(offer, nullptr) << name;
        Reveal(*shop, offer->mainButton->GetObject());
        Press(*offer->mainButton);
        Press(*box->OkBtn);
        EXPECT_TRUE(offer->Offer()->isPurchased) << name;
        ExpectSameAsASignIn(name);
    }
    Press(*shop->closeButton);
    EXPECT_FALSE(shop->IsOpen());

    // A unit, its ultimate and a spell, each in two presses.
    auto* upgrade = menu.PartAs<UpgradePanel>("upgrade");
    ASSERT_NE(upgrade, nullptr);
    Press(*lobby->upgradeButton);
    ASSERT_TRUE(upgrade->IsOpen());
    ASSERT_FALSE(upgrade->unitSelectionsManager->detailList.empty());
    auto* gunner = dynamic_cast<UnitDetail*>(upgrade->unitSelectionsManager->detailList.front().Get());
    ASSERT_NE(gunner, nullptr);
    const auto level = gunner->Copy().Level, ultimate = gunner->Copy().UltraPowerLevel;
    for (UpgradeHalf* half : {&gunner->unitHalf, &gunner->ultimateHalf}) {
        Press(*half->button);
        Press(*half->button);
    }
    EXPECT_EQ(gunner->Copy().Level, level + 1);
    EXPECT_EQ(gunner->Copy().UltraPowerLevel, ultimate + 1);
    ExpectSameAsASignIn("unit and ultimate");
    Press(*upgrade->tabButtons[1]);
    SelectionCard* grenadeCard = nullptr;
    for (auto& card : upgrade->spellSelectionsManager->unitSelection)
        if (card && card->armyID == 16) grenadeCard = card.Get();
    ASSERT_NE(grenadeCard, nullptr);
    Press(*grenadeCard->clickButton);
    ASSERT_FALSE(upgrade->spellSelectionsManager->detailList.empty());
    auto* grenade = dynamic_cast<SpellDetail*>(upgrade->spellSelectionsManager->detailList.front().Get());
    ASSERT_NE(grenade, nullptr);
    const auto spellLevel = grenade->Copy().Level;
    Press(*grenade->half.button);
    Press(*grenade->half.button);
    EXPECT_EQ(grenade->Copy().Level, spellLevel + 1);
    ExpectSameAsASignIn("spell");
    Press(*upgrade->BackButton);
    EXPECT_FALSE(upgrade->IsOpen());

    // A mail's link to the upgrade screen, which leaves the mailbox for it.
    Press(*lobby->inboxButton);
    ASSERT_TRUE(inbox->IsOpen());
    InboxObject* link = row(1, "upgrade:/");
    ASSERT_NE(link, nullptr);
    Press(*link->button);
    Press(*inbox->MailPanel->LinkButton);
    EXPECT_TRUE(upgrade->IsOpen());
    EXPECT_FALSE(inbox->IsOpen());
    Press(*upgrade->BackButton);

    // The season's standings.
    auto* board = menu.PartAs<LeaderboardPanel>("leaderboard");
    ASSERT_NE(board, nullptr);
    Press(*lobby->leaderboardButton);
    ASSERT_TRUE(Wait([&] { return board->GetObject().ActiveSelf(); }));
    h->StepSeconds(0.5f);
    Press(*board->exitButton);
    EXPECT_FALSE(board->IsOpen());
    ExpectSameAsASignIn("leaderboard");

    // Every choice of the settings, pressed to the other value.
    auto* settings = menu.PartAs<SettingsPanel>("settings");
    ASSERT_NE(settings, nullptr);
    Press(*lobby->settingButton);
    ASSERT_TRUE(settings->IsOpen());
    const auto side = Preferences::Side();
    const auto colour = Preferences::ColorTeam();
    Press(side == ::Side::Left ? *settings->ChangeSideToRightBtn : *settings->ChangeSideToLeftBtn);
    Press(colour == Preferences::Color::Blue ? *settings->ChangeDefaultColorToRedBtn
                                             : *settings->ChangeDefaultColorToBlueBtn);
    const auto language = Localization::LocalizationManager::Instance().CurrentLanguage;
    Press(language == Localization::Language::FA ? *settings->ChangeLanguageToENBtn : *settings->ChangeLanguageToFABtn);
    EXPECT_NE(Preferences::Side(), side);
    EXPECT_NE(Preferences::ColorTeam(), colour);
    EXPECT_NE(Localization::LocalizationManager::Instance().CurrentLanguage, language);
    Press(*settings->CloseButton);
    const auto changedSide = Preferences::Side();
    const auto changedColour = Preferences::ColorTeam();

    // A restart: the preferences are read from their file, the account from a new sign-in, and the menu
    // shows it.
    Preferences::ResetForTests();
    UserManager::Instance().SetUser(SignInAgain());
    auto& again = OpenMenu();
    MakeDialogueBox();
    EXPECT_EQ(Preferences::Side(), changedSide);
    EXPECT_EQ(Preferences::ColorTeam(), changedColour);
    ExpectSameAsASignIn("after a restart");
    h->StepSeconds(1.5f); // the counters count
    auto* currency = again.PartAs<CurrencyPanel>("currency");
    ASSERT_NE(currency, nullptr);
    EXPECT_EQ(currency->starText->GetText(), std::to_string(Account().Star));
    EXPECT_EQ(currency->medalText->GetText(), std::to_string(Account().Medal));
}
