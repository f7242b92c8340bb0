// One player's way through the main menu by real presses against the game's own server, over its REST
// routes and its realtime connection: each button is found in the scene and pressed where it stands on
// screen, and a match against the computer player is won by taps and drags on the units where they are
// shown. After every step the client holds what a new sign-in would, and after a restart of the menu on a
// new sign-in it still does.
#include "LobbyFixture.h"
#include "MenuFixture.h"
#include "app/Online.h"
#include "battle/logic/MatchData.h"
#include "battle/match/EndMatchPanelManager.h"
#include "battle/match/GamePlayManager.h"
#include "battle/match/GamePlayScene.h"
#include "battle/match/OnlineMatchMode.h"
#include "battle/match/VisualSimulation.h"
#include "battle/units/Aiming.h"
#include "battle/units/UnitTypes.h"
#include "deck/TacticsManager.h"
#include "engine/rendering/Camera.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Slider.h"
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
#include "server/SocketConnectionManager.h"

#include <fstream>
#include <glm/geometric.hpp>

using ServerConnection::ChestStates;

namespace {

struct Journey : LobbyFixture {
    Journey() { frameSeconds = 1.0f / 30; } // a whole match is played: half the frames of the menu tests
    std::vector<bool> locks;                // every raise of the input lock, in order
    engine::SubscriptionId lockSub = 0;

    void SetUp() override {
        LobbyFixture::SetUp();
        // The game's own realtime connection in place of the stand-in: the server answers the searches.
        app::ConnectOnline();
        auto& socket = SocketConnectionManager::Instance();
        socket.UseAddress(server->Url());
        socket.StartConnection();
        ASSERT_TRUE(Wait([&] { return socket.Registered(); }));
        // The loading screen that the first scene leaves behind, which opens the match and the way back.
        auto loading = std::make_unique<LoadScreenManager>();
        loading->Canvas = Extensions::DontDestroyCanvas()->GetHandle<engine::Canvas>();
        Extensions::DontDestroyCanvas()->GetObject().Attach(std::move(loading));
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
        GameplaySystem::Modes::MatchMode::CurrentGameMode = nullptr;
        SocketConnectionManager::Instance().CloseConnection();
        LobbyFixture::TearDown();
    }
    /// The server's timing of a match, in seconds.
    static nlohmann::json Timing() {
        return nlohmann::json::parse(std::ifstream(backend::Backend::DefaultContentDir() / "matches.json"))["timing"];
    }
    static GamePlayManager* Match() { return GamePlayScene::Instance() ? GamePlayScene::Instance()->Match() : nullptr; }
    /// The player's gesture for one shot of `shooter` at `target`, both where they are shown: a unit armed by
    /// a tap takes a second tap on the target; a unit that is pulled back is dragged away from the target,
    /// as far as its marker needs to land there, or firmly when it fires along its line.
    void Aim(const GameplaySystem::Data::UniversalUnitData& shooter,
             const GameplaySystem::Data::UniversalUnitData& target) {
        const engine::Camera& camera = *engine::Camera::Main();
        const glm::vec2 from = shooter.VisualUnit->Position(), at = target.VisualUnit->Position();
        if (dynamic_cast<Visual::SelectableUnit*>(shooter.VisualUnit)) {
            h->TapAt(camera.WorldToScreen(from));
            h->Step(3);
            h->TapAt(camera.WorldToScreen(at));
            return;
        }
        const auto* pulled = dynamic_cast<Visual::DragableUnit*>(shooter.VisualUnit);
        if (!pulled) return;
        const float pull = dynamic_cast<const Visual::MarkerUnit*>(pulled)
                               ? glm::distance(from, at) / pulled->DragSensitivity()
                               : 2.0f;
        h->DragAt(camera.WorldToScreen(from), camera.WorldToScreen(from + glm::normalize(from - at) * pull), 12);
    }
    /// One frame, the server's clock moved on by the frame's time.
    void Frame() {
        clock.Advance(frameSeconds);
        h->Step();
    }
    /// Frames, with the server's clock going along, until `done` holds.
    bool Along(const std::function<bool()>& done, int frames = 30 * 120) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    /// Plays the match on screen to its end, the server's clock going along with the frames. On each turn
    /// of ours a unit of ours shoots at the enemy nearest to it that still counts for the end: a unit aimed
    /// by a tap on its target first, then one whose marker lands where it is pulled to, then one that fires
    /// along its line. A gesture that sent nothing passes to the next unit.
    void PlayToTheEnd(GamePlayManager& m) {
        using GameplaySystem::Data::UniversalUnitData;
        int ourFrames = 0;
        std::size_t attempt = 0;
        m.TurnManager.OnAfterTurnChanged.Subscribe(m.Life(), [&](const Logic::TurnData&) {
            ourFrames = 0;
            attempt = 0;
        });
        const auto counts = [&](const UniversalUnitData* u) {
            return !u->IsDead() && u->VisualUnit &&
                   !GameplaySystem::Modes::MatchMode::CurrentGameMode->InEndGameUnitIgnore(u->UnitID());
        };
        const auto rank = [](const UniversalUnitData* u) {
            if (dynamic_cast<Visual::SelectableUnit*>(u->VisualUnit)) return 0;
            if (dynamic_cast<Visual::MarkerUnit*>(u->VisualUnit)) return 1;
            return dynamic_cast<Visual::DragableUnit*>(u->VisualUnit) ? 2 : 3;
        };
        for (int frame = 0; frame < 30 * 60 * 20 && m.IsPlaying(); ++frame) {
            Frame();
            ASSERT_EQ(Match(), &m) << "the match was left before its end";
            const bool ours = m.TurnManager.CurrentTeam == Team::Player && m.InputManager.canTouch &&
                              !m.VisualSimulation->IsExecuting && !m.TurnManager.IsChanging() &&
                              m.TurnManager.IsCounting();
            if (!ours || ++ourFrames < 10) continue;
            ourFrames = 0;
            std::vector<UniversalUnitData*> shooters;
            for (int r = 0; r < 3; ++r)
                for (auto* u : m.PlayerData->Deck())
                    if (counts(u) && rank(u) == r) shooters.push_back(u);
            ASSERT_FALSE(shooters.empty()) << "no unit of ours can aim";
            const UniversalUnitData* shooter = shooters[attempt++ % shooters.size()];
            const auto from = [&](const UniversalUnitData* u) {
                return glm::distance(u->VisualUnit->Position(), shooter->VisualUnit->Position());
            };
            const UniversalUnitData* target = nullptr;
            for (const auto* u : m.OpponentData->Deck())
                if (counts(u) && (!target || from(u) < from(target))) target = u;
            ASSERT_NE(target, nullptr);
            Aim(*shooter, *target);
        }
        ASSERT_FALSE(m.IsPlaying()) << "the match never ended";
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
    Rest::Instance().GetTutorialChest([&](const auto&) { given = true; }, [&](const auto&) { given = true; }, false);
    ASSERT_TRUE(Wait([&] { return given; }));
    MainMenuManager* menu = &OpenMenu();
    MakeDialogueBox();
    ExpectSameAsASignIn("start");
    auto* lobby = menu->PartAs<MainMenuPanel>("lobby");
    ASSERT_NE(lobby, nullptr);
    const double botWait = Timing()["botWaitSeconds"].get<double>();

    // A search, and its cancel once the button shows: the server's answer ends the wait, and once the time
    // after which a waiting player meets the computer has passed, no match comes.
    Press(*lobby->playButton);
    EXPECT_TRUE(lobby->findingGamePanel->isFindingMatch);
    h->StepSeconds(1);
    Press(*lobby->findingGamePanel->cancelButton);
    ASSERT_TRUE(Wait([&] { return !lobby->findingGamePanel->GetObject().ActiveSelf(); }));
    EXPECT_FALSE(Along([] { return Match() != nullptr; }, static_cast<int>((botWait + 2) / frameSeconds)))
        << "the cancelled search went on";
    ExpectSameAsASignIn("search");

    // A match against the computer player at its weakest, met once the search has waited long enough,
    // won by hand and left by the end panel's button.
    Preferences::ChangeBotWins(-Preferences::BotWins());
    // The sign-ins above ended the session the connection was opened with; it opens again with the current
    // one, as after the game's own sign-in, so that a drop in the match can reconnect.
    SocketConnectionManager::Instance().StartConnection();
    ASSERT_TRUE(Wait([] { return SocketConnectionManager::Instance().Registered(); }));
    const auto before = Account();
    Press(*lobby->playButton);
    ASSERT_TRUE(Along([] { return Match() && Match()->IsPlaying(); })) << "nobody met";
    auto* mode =
        dynamic_cast<GameplaySystem::Modes::OnlineMatchMode*>(GameplaySystem::Modes::MatchMode::CurrentGameMode);
    ASSERT_TRUE(mode && mode->IsBot());
    ASSERT_NO_FATAL_FAILURE(PlayToTheEnd(*Match()));
    ASSERT_TRUE(Along([&] { return mode->HasVerdict(); })) << "the server's verdict";
    auto& panel = *GamePlayScene::Instance()->endMatchPanelManager;
    EXPECT_EQ(panel.Shown(), EndMatchPanelManager::State::Winner);
    h->StepSeconds(2);
    Press(*panel.exitButton);
    ASSERT_TRUE(Wait([] { return MainMenuManager::Instance() && MainMenuManager::Instance()->IsReady(); }));
    h->StepSeconds(1.2f);
    menu = MainMenuManager::Instance();
    lobby = menu->PartAs<MainMenuPanel>("lobby");
    ASSERT_NE(lobby, nullptr);
    EXPECT_GT(Account().XP, before.XP);
    EXPECT_GT(Account().Star, before.Star);
    EXPECT_GT(Account().Flag, before.Flag);
    ASSERT_EQ(Account().Chests.size(), before.Chests.size() + 1) << "the win's chest";
    ExpectSameAsASignIn("bot match");

    // The held chest started; the match's chest, locked beside it, skipped for medals.
    auto& slot = *menu->chestHolders.at(0);
    Press(slot);
    ASSERT_TRUE(ChestDetailsPanel::Instance()->IsOpen());
    Press(*ChestDetailsPanel::Instance()->StartUnlockButton);
    EXPECT_EQ(Account().Chests.at(0).State, ChestStates::UNLOCKING);
    h->StepSeconds(0.5f); // the details slide away
    ExpectSameAsASignIn("chest started");
    auto* opening = ChestOpenController::Instance();
    const auto won = Account().Chests.at(1).ID;
    const auto medals = Account().Medal, starsBeforeSkip = Account().Star;
    Press(*menu->chestHolders.at(1));
    ASSERT_TRUE(ChestDetailsPanel::Instance()->IsOpen());
    const int price = ChestDetailsPanel::Instance()->gemCost;
    EXPECT_GT(price, 0);
    Press(*ChestDetailsPanel::Instance()->SkipUnlockButton);
    ASSERT_TRUE(opening->IsOpen());
    EXPECT_EQ(Account().Medal + price, medals);
    EXPECT_GE(Account().Star, starsBeforeSkip + 10) << "the chest's stars";
    ASSERT_EQ(Account().Chests.size(), 1u);
    EXPECT_NE(Account().Chests.front().ID, won);
    ExpectSameAsASignIn("chest skipped");
    h->StepSeconds(3);
    Press(*opening->doneButton);
    EXPECT_FALSE(opening->IsOpen());

    // The held chest waited out on both clocks, claimed by a tap and its opening closed.
    for (int i = 0; i < 1800; ++i)
        UserManager::Instance().OnSecondPassed();
    clock.Advance(1800);
    h->StepSeconds(0.5f);
    ASSERT_EQ(Account().Chests.at(0).State, ChestStates::UNLOCKED);
    Press(slot);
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
    auto* inbox = menu->PartAs<InboxPanel>("inbox");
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
    auto* shop = menu->PartAs<ShopPanel>("shop");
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
    auto* upgrade = menu->PartAs<UpgradePanel>("upgrade");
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
    auto* board = menu->PartAs<LeaderboardPanel>("leaderboard");
    ASSERT_NE(board, nullptr);
    Press(*lobby->leaderboardButton);
    ASSERT_TRUE(Wait([&] { return board->GetObject().ActiveSelf(); }));
    h->StepSeconds(0.5f);
    Press(*board->exitButton);
    EXPECT_FALSE(board->IsOpen());
    ExpectSameAsASignIn("leaderboard");

    // Every choice of the settings, pressed to the other value.
    auto* settings = menu->PartAs<SettingsPanel>("settings");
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
    // The two volumes, each by a tap along its bar.
    const auto along = [](const engine::Slider& bar, float share) {
        glm::vec2 c[4];
        bar.GetObject().GetComponent<engine::RectTransform>()->WorldCorners(c);
        return engine::Canvas::WorldToScreen(c[0] + (c[1] - c[0]) * share + (c[3] - c[0]) * 0.5f);
    };
    h->TapAt(along(*settings->VolumeSlider, 0.8f));
    h->Step(2);
    h->TapAt(along(*settings->MusicSlider, 0.2f));
    h->Step(2);
    EXPECT_NEAR(Preferences::SoundMultiplier(), 0.8f, 0.05f);
    EXPECT_NEAR(Preferences::MusicMultiplier(), 0.2f, 0.05f);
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
    EXPECT_NEAR(Preferences::SoundMultiplier(), 0.8f, 0.05f);
    EXPECT_NEAR(Preferences::MusicMultiplier(), 0.2f, 0.05f);
    ExpectSameAsASignIn("after a restart");
    h->StepSeconds(1.5f); // the counters count
    auto* currency = again.PartAs<CurrencyPanel>("currency");
    ASSERT_NE(currency, nullptr);
    EXPECT_EQ(currency->starText->GetText(), std::to_string(Account().Star));
    EXPECT_EQ(currency->medalText->GetText(), std::to_string(Account().Medal));
}
