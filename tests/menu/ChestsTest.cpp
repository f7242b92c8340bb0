// Chests by real presses against the embedded server: a held chest is started, then skipped for the medals
// of its whole unlock time, or left to unlock and claimed by a tap, and the account equals a fresh sign-in's;
// the free chest's advert pays its bonus only when watched to the end; the details sum random contents; the
// cards paint each kind; a reward panel lays out its cards and takes them away; a second opening shows only
// its own cards, and Space opens a test chest in a debug build alone.
#include "LobbyFixture.h"
#include "foundation/GlobalData.h"
#include "foundation/Notifications.h"
#include "menu/adverts/AdManager.h"
#include "menu/chests/ChestDetailsPanel.h"
#include "menu/chests/ChestOpenController.h"
#include "menu/chests/ChestOpenPanel.h"
#include "menu/chests/RewardVisual.h"
#include "menu/chests/TimeChestHolder.h"
#include "server/LoopbackServer.h"

using ServerConnection::BundleTypes;
using ServerConnection::ChestStates;

namespace {
constexpr const char* kStart = "MenuCanvas/Panels/ChestDetails/Box/Start";
constexpr const char* kSkip = "MenuCanvas/Panels/ChestDetails/Box/Skip";
/// The text of the newest toast on the persistent canvas; empty when there is none.
std::string LastToast() {
    std::vector<QuickNotificationSystem::ToastObject*> toasts;
    if (auto* canvas = Extensions::DontDestroyCanvas()) canvas->GetObject().GetComponentsInChildren(toasts, true);
    return toasts.empty() || !toasts.back()->text ? "" : toasts.back()->text->GetText();
}
} // namespace

struct Chests : LobbyFixture {
    /// The tutorial's chest: the one chest a new account can be given.
    void TakeTutorialChest() {
        bool done = false;
        Rest::Instance().GetTutorialChest([&](const auto&) { done = true; }, [&](const auto&) { done = true; }, false);
        ASSERT_TRUE(Wait([&] { return done; }));
        ASSERT_EQ(Account().Chests.size(), 1u);
    }
    /// Points the client at another server, keeping the device's credential.
    static void Serve(const std::string& url) {
        auto& rest = Rest::Instance();
        const std::string id = rest.DeviceID, password = rest.Password;
        rest.SetServer(url, "test");
        rest.DeviceID = id;
        rest.Password = password;
    }
    TimeChestHolder& Slot(MainMenuManager& menu, std::size_t i) { return *menu.chestHolders.at(i); }
    void TapSlot(MainMenuManager& menu, std::size_t i) {
        h->TapAt(h->ScreenPoint(Slot(menu, i).GetObject()));
        h->StepSeconds(0.5f);
    }
    /// The tutorial's chest, held and started from its details panel in the menu.
    MainMenuManager& StartHeldChest() {
        TakeTutorialChest();
        auto& menu = OpenMenu();
        TapSlot(menu, 0);
        EXPECT_TRUE(h->Tap(kStart));
        EXPECT_TRUE(Wait([] { return !ChestDetailsPanel::Instance()->IsOpen(); }));
        h->StepSeconds(1); // the panel slides away
        return menu;
    }
};

TEST_F(Chests, ASkipCostsTheWholeUnlockTimeWhateverHasRun) {
    auto& menu = StartHeldChest();
    for (int i = 0; i < 600; ++i)
        UserManager::Instance().OnSecondPassed();
    clock.Advance(600);

    h->StepSeconds(0.5f);
    TapSlot(menu, 0);
    auto* details = ChestDetailsPanel::Instance();
    ASSERT_TRUE(details->IsOpen());
    EXPECT_FALSE(details->StartUnlockButton->GetObject().ActiveSelf());
    EXPECT_TRUE(details->SkipUnlockButton->GetObject().ActiveSelf());
    EXPECT_EQ(details->GemCostText->GetText(), "5"); // 1800 s at 10 medals an hour, not the 1200 s left
    ASSERT_TRUE(h->Tap(kSkip));
    ASSERT_TRUE(Wait([] { return ChestOpenController::Instance()->IsOpen(); }, 20000));
    EXPECT_TRUE(Account().Chests.empty());
    ExpectCurrenciesMatchServer();
}

TEST_F(Chests, TheDetailsSumRandomContentsIntoOneCardOfEachKind) {
    auto& menu = OpenMenu();
    ServerConnection::UserChest held;
    held.ID = 77;
    held.State = ChestStates::LOCK;
    held.Chest.emplace();
    held.Chest->ID = 3;
    held.Chest->Name = "Quick_Game_1";
    held.Chest->UnlockTime = 3600;
    const auto content = [](BundleTypes type, std::uint32_t id, std::uint32_t lo, std::uint32_t hi) {
        ServerConnection::ChestContent c;
        c.Type = type;
        c.ID = id;
        c.Min = lo;
        c.Max = hi;
        return c;
    };
    held.Chest->Contents = {content(BundleTypes::ARMY, 0, 1, 2), content(BundleTypes::STAR, 0, 10, 10),
                            content(BundleTypes::ARMY, 0, 3, 5), content(BundleTypes::SPELL, 0, 1, 1),
                            content(BundleTypes::SPELL, 0, 2, 3)};
    UserManager::Instance().UserData->Chests.push_back(held);
    menu.RepaintChestHolders();
    TapSlot(menu, 0);
    auto* details = ChestDetailsPanel::Instance();
    ASSERT_TRUE(details->IsOpen());
    std::vector<std::string> texts;
    for (auto& child : details->ChestContentsParent->Children())
        if (auto* card = child->GetComponent<ChestRewardVisual>(); card && !child->IsDestroying())
            texts.push_back(card->Text->GetText());
    EXPECT_EQ(texts,
              (std::vector<std::string>{"\u2066\u00d710\u2069", "\u2066\u00d74 ~ 7\u2069", "\u2066\u00d73 ~ 4\u2069"}));
    EXPECT_EQ(details->GemCostText->GetText(), "10");
}

TEST_F(LobbyFixture, RewardCardsPaintEachKind) {
    auto& menu = OpenMenu();
    struct Row {
        BundleTypes type;
        std::uint32_t amount;
        std::string text, title;
    };
    const std::vector<Row> rows = {
        {BundleTypes::STAR, 25, "x25", "STAR"},
        {BundleTypes::MEDAL, 3, "x3", "MEDAL"},
        {BundleTypes::XP, 40, "x40", "XP"},
        {BundleTypes::SPELL, 5, "x5", ""}, // a random spell card names no spell
        // A new unit the balance doesn't know: "new" in place of the amount, and no picture or title.
        {BundleTypes::NEW_ARMY, 1, Localization::LocalizationManager::Instance().GetText("new") + " !", ""},
    };
    for (const Row& row : rows) {
        engine::Object* o = engine::ObjectFiles::Instantiate("templates/menu/reward-card.json", &menu.GetObject());
        auto* card = o->GetComponent<RewardVisual>();
        ServerConnection::Reward reward;
        reward.BundleType = row.type;
        reward.Amount = row.amount;
        reward.SourceID = row.type == BundleTypes::NEW_ARMY ? 9999 : 0;
        EXPECT_TRUE(card->Setup(reward, true, true));
        EXPECT_EQ(card->text->GetText(), row.text);
        EXPECT_EQ(card->titleLocalizationObject ? card->titleLocalizationObject->Key() : "", row.title);
    }
    engine::Object* o = engine::ObjectFiles::Instantiate("templates/menu/chest-content.json", &menu.GetObject());
    ServerConnection::ChestContent odd;
    // A kind this client doesn't know, as a newer server may send: the kinds have a fixed underlying type, so
    // the value is well defined, just named by no enumerator.
    odd.Type = static_cast<BundleTypes>(13); // NOLINT(clang-analyzer-optin.core.EnumCastOutOfRange)
    EXPECT_FALSE(o->GetComponent<ChestRewardVisual>()->Setup(odd, true, true)); // refused, not painted
    ServerConnection::ChestContent spell;
    spell.Type = BundleTypes::SPELL;
    spell.ID = 16;
    spell.Min = spell.Max = 2;
    auto* content = o->GetComponent<ChestRewardVisual>();
    EXPECT_TRUE(content->Setup(spell, true, true));
    EXPECT_EQ(content->Text->GetText(), "\u2066\u00d72\u2069");
    EXPECT_EQ(content->titleLocalizationObject->Key(), "SPELL");
}

TEST_F(LobbyFixture, ARewardPanelShowsOneUntitledCardPerRewardAndTakesThemAwayOnClose) {
    auto& menu = OpenMenu();
    engine::Object* made = engine::ObjectFiles::Instantiate("templates/menu/reward-panel.json", &menu.GetObject());
    auto* panel = made->GetComponent<ChestOpenPanel>();
    ASSERT_NE(panel, nullptr);
    ServerConnection::Reward stars, medals;
    stars.BundleType = BundleTypes::STAR;
    stars.Amount = 40;
    medals.BundleType = BundleTypes::MEDAL;
    medals.Amount = 2;
    panel->Setup({stars, medals});
    h->Step(2);
    ASSERT_TRUE(panel->IsOpen());
    std::vector<std::string> amounts;
    for (auto& child : panel->ChestRewardHolderParent->Children()) {
        auto* card = child->GetComponent<RewardVisual>();
        ASSERT_NE(card, nullptr);
        amounts.push_back(card->text->GetText());
        EXPECT_FALSE(card->rewardTitle->GetObject().ActiveSelf()) << "no title";
    }
    EXPECT_EQ(amounts, (std::vector<std::string>{"x40", "x2"}));
    panel->Close();
    h->Step(2);
    EXPECT_FALSE(panel->GetObject().ActiveSelf());
    EXPECT_TRUE(panel->ChestRewardHolderParent->Children().empty());
}

TEST_F(Chests, AChestUnlockedByTimeOpensAtATapAndPaysOnce) {
    auto& menu = StartHeldChest();
    const auto stars = Account().Star;
    for (int i = 0; i < 1800; ++i) // the whole unlock time, on both clocks
        UserManager::Instance().OnSecondPassed();
    clock.Advance(1800);
    h->StepSeconds(0.5f);
    ASSERT_EQ(Account().Chests.at(0).State, ChestStates::UNLOCKED);

    TapSlot(menu, 0);
    TapSlot(menu, 0); // a second tap while the claim is on its way
    ASSERT_TRUE(Wait([] { return ChestOpenController::Instance()->IsOpen(); }, 20000));
    EXPECT_FALSE(ChestDetailsPanel::Instance()->IsOpen());
    EXPECT_TRUE(Account().Chests.empty());
    EXPECT_GT(Account().Star, stars);
    ExpectCurrenciesMatchServer();
    h->StepSeconds(1);
    EXPECT_FALSE(Slot(menu, 0).icon->GetObject().ActiveSelf()); // the slot is empty again
}

TEST_F(Chests, TheFreeChestsAdvertPaysItsBonusOnlyWhenWatchedToTheEnd) {
    OpenMenu();
    ASSERT_LT(Account().FreeChestRemainingTime, 1);
    ASSERT_TRUE(h->Tap("MenuCanvas/Lobby/FreeChest"));
    auto* opening = ChestOpenController::Instance();
    ASSERT_TRUE(Wait([&] { return opening->IsOpen(); }, 20000));
    EXPECT_GE(Account().FreeChestRemainingTime, 1); // the next one waits
    h->StepSeconds(4);                              // the chest bursts and the cards come out
    std::vector<AdRewardVisual*> adverts;
    opening->rewardParent->GetComponentsInChildren(adverts);
    ASSERT_EQ(adverts.size(), 1u);
    AdRewardVisual& card = *adverts.front();
    const auto Advert = [&] {
        return Extensions::DontDestroyCanvas()->GetObject().GetComponentInChildren<Menu::AdStandIn>();
    };
    // A sign-in here would replace the token the menu holds: the server is asked only at the end.
    const auto stars = Account().Star;

    // Closed early: nothing is paid, and the card may be pressed again.
    h->TapAt(h->ScreenPoint(card.button->GetObject()));
    h->Step(2);
    ASSERT_NE(Advert(), nullptr);
    h->StepSeconds(2);
    h->TapAt(h->ScreenPoint(Advert()->closeButton->GetObject()));
    h->StepSeconds(1);
    EXPECT_EQ(Advert(), nullptr);
    EXPECT_TRUE(card.button->Interactable());
    EXPECT_EQ(Account().Star, stars);

    // Watched to the end: one bonus, and the card is spent.
    h->TapAt(h->ScreenPoint(card.button->GetObject()));
    h->Step(2);
    ASSERT_NE(Advert(), nullptr);
    h->StepSeconds(6);
    EXPECT_TRUE(Advert()->Watched());
    h->TapAt(h->ScreenPoint(Advert()->closeButton->GetObject()));
    h->Step(2);
    EXPECT_EQ(Advert(), nullptr);
    ASSERT_TRUE(Wait([&] { return card.rewardVisual->GetObject().ActiveSelf(); }, 20000));
    EXPECT_FALSE(card.button->Interactable());
    EXPECT_EQ(Account().Star, stars + 10);              // the free chest's bonus
    h->TapAt(h->ScreenPoint(card.button->GetObject())); // spent: nothing opens
    h->Step(2);
    EXPECT_EQ(Advert(), nullptr);
    ExpectCurrenciesMatchServer();
}

TEST_F(Chests, ARefusingFailingOrVanishedServerOpensNothingPaysNothingAndGivesInputBack) {
    TakeTutorialChest();
    auto& menu = OpenMenu();
    std::vector<bool> locks;
    const auto lockSub = Rest::Instance().OnLockGame.Subscribe([&](bool on) { locks.push_back(on); });
    const std::string home = server->Url();
    const auto shut = [] {
        if (ChestDetailsPanel::Instance()->IsOpen()) ChestDetailsPanel::Instance()->Close();
    };
    const auto state = [&] {
        const auto& a = Account();
        return std::to_string(a.Star) + "/" + std::to_string(a.Medal) + "/" + std::to_string(a.Chests.size()) + "/" +
               std::to_string(static_cast<int>(a.Chests.at(0).State)) + "/" +
               std::to_string(a.FreeChestRemainingTime < 1);
    };
    // Runs the action against each broken server: nothing opens, nothing changes, the input comes back.
    const auto broken = [&](const char* what, const std::function<void()>& act, const std::string& toast = "") {
        struct Case {
            const char* name;
            int status; // 0: closed unanswered; -1: nothing listens
        } cases[] = {{"refused", 400}, {"failing", 500}, {"silent", 0}, {"gone", -1}};
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(what) + " " + c.name);
            LoopbackServer bad;
            bad.Reply(c.status, c.status == 0 ? "" : R"({"message":"no"})");
            Serve(c.status < 0 ? "http://127.0.0.1:1/" : bad.Url("/"));
            const std::string kept = state();
            locks.clear();
            act();
            EXPECT_TRUE(Wait([&] { return !locks.empty() && !locks.back(); }, 20000));
            h->StepSeconds(0.5f);
            EXPECT_FALSE(ChestOpenController::Instance()->IsOpen());
            EXPECT_EQ(state(), kept);
            if (!toast.empty()) EXPECT_EQ(LastToast().substr(0, toast.size()), toast);
            shut();
            h->StepSeconds(0.5f);
        }
        Serve(home);
    };
    Localization::LocalizationManager::Instance().SetLanguage(Localization::Language::FA);
    const std::string notOpened = "صندوق باز نشد (";
    broken(
        "start",
        [&] {
            TapSlot(menu, 0);
            ASSERT_TRUE(h->Tap(kStart));
        },
        notOpened);
    broken("free chest", [&] { ASSERT_TRUE(h->Tap("MenuCanvas/Lobby/FreeChest")); });

    TapSlot(menu, 0);
    ASSERT_TRUE(h->Tap(kStart));
    ASSERT_TRUE(Wait([] { return !ChestDetailsPanel::Instance()->IsOpen(); }));
    h->StepSeconds(1);
    broken("skip", [&] {
        TapSlot(menu, 0);
        ASSERT_TRUE(h->Tap(kSkip));
    });
    for (int i = 0; i < 1800; ++i)
        UserManager::Instance().OnSecondPassed();
    clock.Advance(1800);
    h->StepSeconds(0.5f);
    ASSERT_EQ(Account().Chests.at(0).State, ChestStates::UNLOCKED);
    broken("claim", [&] { TapSlot(menu, 0); }, notOpened);
    Rest::Instance().OnLockGame.Unsubscribe(lockSub);
    ExpectCurrenciesMatchServer();
}

TEST_F(Chests, AnAdvertBonusTheServerRefusesPaysNothingSpendsTheCardAndGivesInputBack) {
    auto& menu = OpenMenu();
    (void)menu;
    std::vector<bool> locks;
    const auto lockSub = Rest::Instance().OnLockGame.Subscribe([&](bool on) { locks.push_back(on); });
    const std::string home = server->Url();
    auto* opening = ChestOpenController::Instance();
    const auto Advert = [&] {
        return Extensions::DontDestroyCanvas()->GetObject().GetComponentInChildren<Menu::AdStandIn>();
    };
    Localization::LocalizationManager::Instance().SetLanguage(Localization::Language::FA);
    const std::string noBonus = "جایزهٔ تبلیغ گرفته نشد (";
    struct Case {
        const char* name;
        int status; // 0: closed unanswered; -1: nothing listens
    } cases[] = {{"refused", 400}, {"failing", 500}, {"silent", 0}, {"gone", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChestOpenController::ShowConfig config; // an opening with the advert card, as after a claim
        config.chestName = "Free_Chest";
        config.chestID = 1;
        config.HasAd = true;
        opening->Show(config);
        h->StepSeconds(3);
        std::vector<AdRewardVisual*> adverts;
        opening->rewardParent->GetComponentsInChildren(adverts);
        ASSERT_EQ(adverts.size(), 1u);
        AdRewardVisual& card = *adverts.front();
        LoopbackServer bad;
        bad.Reply(c.status, c.status == 0 ? "" : R"({"message":"no"})");
        Serve(c.status < 0 ? "http://127.0.0.1:1/" : bad.Url("/"));
        const auto stars = Account().Star, medals = Account().Medal;
        locks.clear();
        h->TapAt(h->ScreenPoint(card.button->GetObject()));
        h->Step(2);
        ASSERT_NE(Advert(), nullptr);
        h->StepSeconds(6);
        ASSERT_TRUE(Advert()->Watched());
        h->TapAt(h->ScreenPoint(Advert()->closeButton->GetObject()));
        EXPECT_TRUE(Wait([&] { return !locks.empty() && !locks.back(); }, 20000));
        h->StepSeconds(0.5f);
        EXPECT_EQ(Account().Star, stars);
        EXPECT_EQ(Account().Medal, medals);
        EXPECT_FALSE(card.button->Interactable()); // asked once: spent whatever the answer
        EXPECT_FALSE(card.rewardVisual->GetObject().ActiveSelf());
        EXPECT_EQ(LastToast().substr(0, noBonus.size()), noBonus);
        Serve(home);
        opening->Close();
        h->Step();
    }
    Rest::Instance().OnLockGame.Unsubscribe(lockSub);
    ExpectCurrenciesMatchServer();
}

namespace {
ChestOpenController::ShowConfig Opening(const std::vector<BundleTypes>& kinds, bool advert) {
    ChestOpenController::ShowConfig config;
    config.chestName = "Free_Chest";
    config.chestID = 1;
    config.HasAd = advert;
    for (auto kind : kinds) {
        ServerConnection::Reward r;
        r.BundleType = kind;
        r.Amount = 3;
        config.rewards.push_back(r);
    }
    return config;
}
std::size_t Adverts(ChestOpenController& opening) {
    std::vector<AdRewardVisual*> adverts;
    opening.rewardParent->GetComponentsInChildren(adverts, true);
    return adverts.size();
}
} // namespace

TEST_F(Chests, ASecondOpeningInOneVisitShowsOnlyItsOwnCards) {
    OpenMenu();
    auto* opening = ChestOpenController::Instance();
    opening->Show(Opening({BundleTypes::STAR, BundleTypes::MEDAL}, true)); // a claim, with its advert card
    h->StepSeconds(3);
    ASSERT_EQ(opening->rewardParent->Children().size(), 3u);
    opening->Close();
    h->Step();
    opening->Show(Opening({BundleTypes::STAR}, false));
    h->StepSeconds(3);
    EXPECT_EQ(opening->rewardParent->Children().size(), 1u);
    EXPECT_EQ(Adverts(*opening), 0u); // no card left to ask for the last chest's bonus
}

TEST_F(Chests, SpaceOpensATestChestOnlyInADebugBuild) {
    OpenMenu();
    auto* opening = ChestOpenController::Instance();
    const bool was = GlobalData::Instance().BuildConfig.IsDebug;
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug);
        GlobalData::Instance().BuildConfig.IsDebug = debug;
        opening->Show(Opening({BundleTypes::STAR}, true));
        h->StepSeconds(3);
        h->Key(SDLK_SPACE);
        h->StepSeconds(3);
        EXPECT_EQ(opening->rewardParent->Children().size(), debug ? 3u : 2u); // three test cards, no advert
        EXPECT_EQ(Adverts(*opening), debug ? 0u : 1u);
        opening->Close();
        h->Step();
    }
    GlobalData::Instance().BuildConfig.IsDebug = was;
}
