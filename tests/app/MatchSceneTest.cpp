// The match scene of the real game, driven through the headless app: a training match set up from the
// signed-in user's active deck, its start, and the way back to the camp when a deck can't be built.
#include "app/Boot.h"
#include "battle/logic/Unit.h"
#include "battle/match/EndMatchPanelManager.h"
#include "battle/match/GamePlayScene.h"
#include "battle/match/LocalModes.h"
#include "battle/match/PlayerInGameHUD.h"
#include "battle/match/PopupManager.h"
#include "battle/match/TurnClock.h"
#include "engine/assets/AssetLoader.h"
#include "engine/device/DataDirectory.h"
#include "engine/input/Input.h"
#include "engine/rendering/Sprite.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/tasks/Scheduler.h"
#include "engine/testing/Harness.h"
#include "engine/text/Text.h"
#include "engine/text/Unicode.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Slider.h"
#include "foundation/AssetManager.h"
#include "foundation/ColorManager.h"
#include "foundation/GlobalData.h"
#include "foundation/Icons.h"
#include "foundation/LoadScreen.h"
#include "foundation/Localization.h"
#include "foundation/Preferences.h"
#include "foundation/Tag.h"
#include "server/ArmyBalance.h"
#include "server/ChestBalanceManager.h"
#include "server/UserManager.h"

#include <SDL_events.h>
#include <cstdlib>
#include <filesystem>
#include <glm/common.hpp>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using GameplaySystem::Modes::MatchMode;
using GameplaySystem::Modes::MatchModeContainer;

ServerConnection::ArmyData Level(std::uint32_t level, std::uint32_t health, std::uint32_t damage) {
    ServerConnection::ArmyData data;
    data.Level = level;
    data.Health = health;
    data.Damage = damage;
    return data;
}

ServerConnection::Army Army(std::uint32_t id, std::uint32_t type, std::string name) {
    ServerConnection::Army army;
    army.ID = id;
    army.Type = type;
    army.Name = std::move(name);
    // Two levels, so a unit of level 3 or more has no numbers; the broken-deck test relies on that
    // with level 9.
    army.Data = std::vector{Level(1, 110, 20), Level(2, 121, 22)};
    army.UltraPowerData = std::vector{Level(1, 0, 30), Level(2, 0, 33)};
    return army;
}

// The owned copy carries the army's own ID, so an army made up on the spot, such as number 99,
// stays unknown to the balance.
ServerConnection::DeckArmy Cell(std::uint32_t x, std::uint32_t y, const ServerConnection::Army& army,
                                std::uint32_t level) {
    ServerConnection::UserArmy owned;
    owned.ID = army.ID;
    owned.Army = army;
    owned.Level = level;
    return {x, y, owned};
}

// Every test starts with a freshly booted app, an empty data directory and user 41, but with no
// deck. The usual course is ActiveDeck, then OpenMatch, then steps of the harness before a check;
// Match() needs the scene to be open.
struct MatchScene : ::testing::Test {
    // The process ID keeps test processes that run at the same time out of each other's directory.
    std::filesystem::path dataDir =
        std::filesystem::temp_directory_path() / ("zelkora-match-" + std::to_string(getpid()));
    std::unique_ptr<engine::Harness> h;
    // IDs 1, 5 and 6 are what the balance knows. A test may change its copy, but must hand it to
    // RepaintData again for the change to count.
    std::vector<ServerConnection::Army> armies{Army(1, 1, "Gunner"), Army(5, 1, "Sniper"), Army(6, 2, "Trench")};

    void SetUp() override {
        std::filesystem::remove_all(dataDir);
        engine::device::SetDataDirectory(dataDir);
        Preferences::ResetForTests();
        Localization::LocalizationManager::ResetForTests();
        LoadScreenManager::ResetForTests();
        h = std::make_unique<engine::Harness>();
        ASSERT_TRUE(h->Ready());
        ASSERT_TRUE(app::Boot());
        h->Step(2);
        // The deck's armies are built from these numbers, so a deck of armies missing here would
        // start no match.
        UnitBalanceManager::Instance().RepaintData(armies);
        auto& user = UserManager::Instance().UserData.emplace();
        user.ID = 41;
        user.Username = "Sepehr";
        user.Flag = 12;
    }
    void TearDown() override {
        MatchMode::CurrentGameMode = nullptr;
        // The app is taken down before the singletons it uses are reset.
        h.reset();
        engine::Scheduler::Main().Clear();
        UserManager::ResetForTests();
        UnitBalanceManager::ResetForTests();
        ChestBalanceManager::ResetForTests();
        // These keep sprites of the atlas that the next test's start loads again.
        IconSystem::IconManager::ResetForTests();
        ColorManager::ResetForTests();
        // The developer-key test ends with this switched on, and it would carry over into later
        // tests.
        GlobalData::Instance().BuildConfig.IsDebug = false;
        LoadScreenManager::ResetForTests();
        Preferences::ResetForTests();
        Localization::LocalizationManager::ResetForTests();
        std::filesystem::remove_all(dataDir);
        engine::device::SetDataDirectory({});
    }
    void ActiveDeck(std::vector<ServerConnection::DeckArmy> cells) {
        UserManager::Instance().UserData->Decks = std::vector{ServerConnection::UserDeck(7, 0, std::move(cells), true)};
    }
    /// Opens the match scene as the menus do, and lets its set-up and start run.
    void OpenMatch(MatchMode* mode) {
        // Chosen first, because the scene builds its match from the mode. Null is allowed and
        // gives the container's default.
        MatchMode::CurrentGameMode = mode;
        LoadScreenManager::OpenScene(LoadScreenManager::SceneName::GamePlay);
        // Set-up runs over frames; half a second covers it, and also the way back to the camp when
        // the deck is refused.
        h->StepSeconds(0.5f);
    }
    GamePlayManager& Match() { return *GamePlayScene::Instance()->Match(); }
    static void Speak(Localization::Language language) {
        Localization::LocalizationManager::Instance().SetLanguage(language);
        Preferences::SetLanguage(language);
    }
    static std::string SceneName() { return engine::Runtime::Main().ActiveScene().Name(); }
    void Shot(const std::string& name) {
        const char* dir = std::getenv("ZELKORA_SCREENSHOTS");
        // An unset and an empty variable both mean the screens folder under the working directory.
        const std::filesystem::path folder = dir && *dir ? dir : "screens";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(h->Screenshot((folder / name).string())) << name;
    }
};

/// The lowest and highest corner of four.
std::pair<glm::vec2, glm::vec2> Bounds(const glm::vec2 (&corners)[4]) {
    // Starting from a real corner instead of zero keeps the box tight wherever it lies: (2, 1),
    // (2, 5), (8, 5), (8, 1) give (2, 1) and (8, 5).
    glm::vec2 low = corners[0], high = corners[0];
    for (const auto& c : corners) {
        low = glm::min(low, c);
        high = glm::max(high, c);
    }
    return {low, high};
}

} // namespace

TEST_F(MatchScene, ATrainingMatchStartsFromTheActiveDeckOnBothBoards) {
    ActiveDeck({Cell(1, 1, armies[0], 2), Cell(3, 4, armies[1], 1)});
    OpenMatch(MatchModeContainer::Instance().trainMatchMode);

    ASSERT_EQ(SceneName(), "GamePlay");
    ASSERT_NE(GamePlayScene::Instance(), nullptr);
    GamePlayManager* match = GamePlayScene::Instance()->Match();
    ASSERT_NE(match, nullptr);
    EXPECT_TRUE(match->IsPlaying());
    EXPECT_FALSE(LoadScreenManager::IsLoading);
    EXPECT_EQ(match->TurnManager.CurrentTeam, Team::Player);
    EXPECT_TRUE(match->InputManager.canTouch);
    // In training both sides play the user's own deck, so the same numbers are expected twice.
    for (Team team : {Team::Player, Team::Opponent}) {
        const auto& deck = match->GetPlayerData(team).Deck();
        ASSERT_EQ(deck.size(), 2u);
        EXPECT_EQ(deck[0]->LogicUnit->Level, 2u);
        EXPECT_EQ(deck[0]->LogicUnit->MaxHealth(), 121); // the server's numbers of level 2
        EXPECT_EQ(deck[1]->X, 3);
        EXPECT_EQ(deck[1]->Y, 4);
        EXPECT_EQ(match->GetPlayerData(team).Flag, 12u);
    }
    // This mode shows a numbered player, not the username given in SetUp.
    EXPECT_EQ(match->PlayerData->Username, "Player 1");
    Shot("match-training.png");
    // The explosion and the fire stay loaded for the match's spawns, and go with it.
    const auto& effects = AssetManager::Instance();
    for (const engine::AssetRef& effect : {effects.ExplosionObject, effects.FireObject})
        EXPECT_NE(engine::LoadedTemplate(effect.path), nullptr) << effect.path;
    // The training mode has an exit button, and it leads back to the camp.
    engine::Object* quit = h->Find("Quit");
    ASSERT_NE(quit, nullptr);
    EXPECT_TRUE(h->Tap("Quit"));
    h->StepSeconds(0.2f);
    EXPECT_EQ(SceneName(), "MainMenu");
    // The same two templates that were found during the match must be gone, or each match would
    // leave them behind.
    for (const engine::AssetRef& effect : {effects.ExplosionObject, effects.FireObject})
        EXPECT_EQ(engine::LoadedTemplate(effect.path), nullptr) << effect.path;
}

// The order within a round matters: the hand is measured before the turn changes because the
// change starts it anew, and the popup is asked for before the change because the change is what
// lets it out.
TEST_F(MatchScene, EachTurnIsAnnouncedWithAPunchAndTheClockFollowsTheTimerSwitch) {
    ActiveDeck({Cell(1, 1, armies[0], 1)});
    for (auto language : {Localization::Language::EN, Localization::Language::FA}) {
        Speak(language);
        const std::string suffix = language == Localization::Language::FA ? "-fa.png" : "-en.png";
        OpenMatch(MatchModeContainer::Instance().trainMatchMode);
        // This reference and the clock's belong to the open scene, so they are fetched again for
        // each language after OpenMatch has built a new one.
        auto& text = *h->Find("HUDCanvas/TurnText")->GetComponent<Localization::LocalizationText>();
        engine::Object& clock = GamePlayScene::Instance()->turnClock->GetObject();
        const auto& texts = Localization::LocalizationManager::Instance();
        EXPECT_EQ(text.Key(), "your-turn");
        EXPECT_EQ(text.GetText(), texts.GetText("your-turn"));
        EXPECT_TRUE(clock.ActiveSelf());
        Shot("match-turn-player" + suffix);

        // The hand goes round once over the turn's time, and on while the clock is stopped (a shot plays).
        engine::Object& hand = *GamePlayScene::Instance()->turnClock->hand;
        // Read while the clock still runs and just after the start, so it is close to the whole
        // turn.
        const float turnTime = Match().TurnManager.RemainingTime;
        Match().TurnManager.IsCounting(false);
        const float stopped = hand.transform.LocalRotation();
        h->StepSeconds(1);
        const float moved = hand.transform.LocalRotation() - stopped; // eased: faster early in the round
        // An even hand would turn 360 / turnTime degrees in this second. If the turn had 30 s,
        // that would be 12, and easing could bring it anywhere between 6 and 30.
        EXPECT_GT(moved, 0.5f * 360 / turnTime);
        EXPECT_LT(moved, 2.5f * 360 / turnTime);
        Match().TurnManager.IsCounting(true);

        // A perfect shot's popup waits for the next turn.
        Match().ShowPerfectShot(*Match().PlayerData->Deck().front()->LogicUnit);
        h->Step();
        EXPECT_EQ(h->Find("Popup"), nullptr);
        // The turn is passed by hand, without a shot, and that alone has to bring out the waiting
        // popup.
        Match().TurnManager.ChangeCurrentTeam(Team::Opponent);
        h->StepSeconds(0.1f);
        engine::Object* popup = h->Find("Popup");
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->GetComponent<PopupSystem::PopupObject>()->text->GetText(), texts.GetText("perfect-text"));
        Shot("match-turn-enemy-perfect" + suffix);
        EXPECT_EQ(text.Key(), "enemy-turn");
        // A tenth of a second into the new round, the hand must be short of one second's even
        // share.
        EXPECT_LT(hand.transform.LocalRotation(), 360 / turnTime) << "a new round for the new turn";
        EXPECT_NE(text.GetText(), texts.GetText("your-turn"));
        EXPECT_GT(text.GetObject().transform.LocalScale().x, 1.05f) << "punched";
        h->StepSeconds(0.5f);
        EXPECT_FLOAT_EQ(text.GetObject().transform.LocalScale().x, 1) << "back once the punch is over";

        // The tutorial switches the clock off and on again mid-match.
        Match().TurnManager.HasTimer(false);
        h->Step();
        EXPECT_FALSE(clock.ActiveSelf());
        EXPECT_TRUE(text.GetObject().ActiveInHierarchy()) << "the turn still shows without a clock";
        Shot("match-turn-enemy-no-clock" + suffix);
        Match().TurnManager.HasTimer(true);
        h->Step();
        EXPECT_TRUE(clock.ActiveSelf());
    }
}

TEST_F(MatchScene, ADeckThatCannotBeBuiltGoesBackToTheCampWithAToast) {
    const std::vector<std::vector<ServerConnection::DeckArmy>> broken{
        {Cell(1, 1, Army(99, 1, "Nobody"), 1)}, // an army the balance lacks
        {Cell(1, 1, armies[0], 9)},             // a level the server lists no numbers for
        {Cell(7, 1, armies[0], 1)},             // a cell off the board
    };
    for (const auto& cells : broken) {
        ActiveDeck(cells);
        OpenMatch(MatchModeContainer::Instance().trainMatchMode);
        // The match scene was opened and left again within OpenMatch, so Match() can't be used in
        // this test.
        EXPECT_EQ(SceneName(), "MainMenu");
        EXPECT_NE(h->Find("Toast"), nullptr);
        LoadScreenManager::Disappear();
    }
    UserManager::Instance().UserData->Decks.reset(); // no active deck at all
    OpenMatch(MatchModeContainer::Instance().trainMatchMode);
    EXPECT_EQ(SceneName(), "MainMenu");
    LoadScreenManager::Disappear();

    // The server lists the unit's numbers at its level but not its ultimate's.
    armies[0].UltraPowerData = std::vector{Level(1, 0, 30)};
    // The balance was filled from the old list, so it has to be given the changed one. Level 2 is
    // still in Data, so the unit's own health and damage are found and the ultimate alone is what
    // stops the match.
    UnitBalanceManager::Instance().RepaintData(armies);
    ActiveDeck({Cell(1, 1, armies[0], 2)});
    OpenMatch(MatchModeContainer::Instance().trainMatchMode);
    EXPECT_EQ(SceneName(), "MainMenu");
    EXPECT_NE(h->Find("Toast"), nullptr);
}

// Fury is set through the player's data and read back from the HUD, which counts towards the new
// share over about a second; the waits of 1.1 s let that count end. Battery points wait for a turn
// change instead.
TEST_F(MatchScene, TheHudsShowFuryAsAShareAndLightBatteryPointsWhenTheTurnPasses) {
    Speak(Localization::Language::EN);
    ActiveDeck({Cell(1, 1, armies[0], 1)});
    OpenMatch(MatchModeContainer::Instance().trainMatchMode);
    h->StepSeconds(2.5f); // the opening battery animation
    PlayerInGameHUD& hud = *GamePlayScene::Instance()->playerHUD;
    GameplaySystem::Data::PlayerData& side = *Match().PlayerData;
    ASSERT_EQ(hud.data, &side);
    EXPECT_EQ(GamePlayScene::Instance()->opponentHUD->data, Match().OpponentData.get());

    struct Share {
        int max, fury;
        const char* start; // the count starts from the previous share
        const char* end;
    };
    // Shares are rounded to the nearest whole number, halves to the even one: 50 of 115 is 43.48,
    // so 43; 1 of 8 is 12.5, so 12; 27 of 200 is 13.5, so 14. The last two tell this from cutting
    // off and from rounding halves up.
    for (const Share& c : {Share{115, 50, "0%", "43%"}, Share{8, 1, "0%", "12%"}, Share{200, 27, "0%", "14%"}}) {
        side.MaxFury = c.max;
        // Back to zero, with time to settle, so that each case counts up from 0%.
        side.Fury(0);
        h->StepSeconds(1.1f);
        side.Fury(c.fury);
        // No frame has passed since the change, so the text still shows the old share.
        EXPECT_EQ(hud.furyText->GetText(), c.start) << c.max;
        h->StepSeconds(1.1f);
        EXPECT_EQ(hud.furyText->GetText(), c.end) << c.fury << " of " << c.max;
        // The slider holds the points, not the share: 50 in the first case, where the text says
        // 43%.
        EXPECT_FLOAT_EQ(hud.furySlider->Value(), static_cast<float>(c.fury));
    }
    // At the maximum the word takes the place of a percentage, without waiting for the count to
    // arrive.
    side.Fury(side.MaxFury);
    h->Step();
    EXPECT_EQ(hud.furyText->GetText(), "MAX");
    // Empty, half and full; as it fills, the bar swells and settles without passing beyond its panel, on
    // either side's HUD.
    for (PlayerInGameHUD* shown : {&hud, GamePlayScene::Instance()->opponentHUD.Get()}) {
        auto& owner = *shown->data;
        const std::string name = shown == &hud ? "left" : "right";
        // The half is a whole-number division: the left side's maximum was left at 200 by the
        // cases above, so it gets 100, while the right side goes by its own maximum.
        for (int fury : {0, owner.MaxFury / 2}) {
            owner.Fury(fury);
            h->StepSeconds(1.1f);
            Shot("match-fury-" + name + "-" + std::to_string(fury) + ".png");
        }
        glm::vec2 plate[4], icon[4];
        shown->GetObject().Find("Plate")->GetComponent<engine::RectTransform>()->WorldCorners(plate);
        shown->GetObject().Find("Fury/Icon")->GetComponent<engine::RectTransform>()->WorldCorners(icon);
        const auto [plateLow, plateHigh] = Bounds(plate);
        const auto [iconLow, iconHigh] = Bounds(icon);
        owner.Fury(owner.MaxFury);
        // About three quarters of a second at 60 frames a second, checked frame by frame because
        // the swell is brief and a look at the end alone would miss it.
        for (int frame = 0; frame < 45; ++frame) {
            h->Step();
            glm::vec2 bar[4];
            shown->furyObject->GetComponent<engine::RectTransform>()->WorldCorners(bar);
            const auto [low, high] = Bounds(bar);
            EXPECT_TRUE(low.x >= plateLow.x && low.y >= plateLow.y && high.x <= plateHigh.x && high.y <= plateHigh.y)
                << name << " bar beyond its panel at frame " << frame;
            // Clear of the icon means wholly to its left or wholly to its right; height plays no
            // part.
            EXPECT_TRUE(high.x < iconLow.x || low.x > iconHigh.x)
                << name << " bar over the fire icon at frame " << frame;
            if (frame == 1) Shot("match-fury-" + name + "-full.png");
        }
    }

    // Battery: lit at the next turn change, counted current/max in English and max/current in Persian.
    side.Battery(2);
    h->Step();
    EXPECT_FALSE(hud.BatteryImages[0]->ActiveSelf());
    Match().TurnManager.ChangeCurrentTeam(Team::Opponent);
    h->Step();
    // The images fill from index 0: two points light 0 and 1 and leave 2 dark.
    EXPECT_TRUE(hud.BatteryImages[0]->ActiveSelf());
    EXPECT_TRUE(hud.BatteryImages[1]->ActiveSelf());
    EXPECT_FALSE(hud.BatteryImages[2]->ActiveSelf());
    EXPECT_EQ(hud.batteryCount->GetText(), "2/4");
    Speak(Localization::Language::FA);
    // Called directly, so that the new order is checked without another turn change to redraw the
    // count.
    hud.RefreshBatteryCountText();
    EXPECT_EQ(hud.batteryCount->GetText(), "4/2");

    // A full battery shows the ultimate button; it answers only on its side's own turn.
    side.Battery(4);
    // It is the opponent's turn here, so the full battery alone must not bring the button out.
    EXPECT_FALSE(hud.ultimateButton->GetObject().ActiveSelf());
    Match().TurnManager.ChangeCurrentTeam(Team::Player);
    h->Step();
    ASSERT_TRUE(hud.ultimateButton->GetObject().ActiveSelf());
    Match().TurnManager.ChangeCurrentTeam(Team::Opponent);
    h->Step();
    // The handler is called past the button, so what is tested is its own check of the turn,
    // whatever the button shows.
    hud.OnUltimateClicked();
    EXPECT_FALSE(side.UltimateState());
    Match().TurnManager.ChangeCurrentTeam(Team::Player);
    h->Step();
    EXPECT_TRUE(h->Tap("HUDCanvas/LeftHUD/Ultimate"));
    EXPECT_TRUE(side.UltimateState());
    for (auto language : {Localization::Language::EN, Localization::Language::FA}) {
        Speak(language);
        h->Step();
        Shot(std::string("match-hud-") + (language == Localization::Language::FA ? "fa" : "en") + ".png");
    }
}

TEST_F(MatchScene, TheEndPanelShowsVictoryDefeatOrADrawWithItsRewardsInBothLanguages) {
    ActiveDeck({Cell(1, 1, armies[0], 1)});
    ChestBalanceManager::ChestLocalBalance wood;
    wood.ChestID = "wood";
    // The chest reward below names this ID as its SourceID, and that leads to the closed chest's
    // picture.
    wood.serverData.emplace().ID = 3;
    wood.localData.closeChest = "icons/chests/wood";
    ChestBalanceManager::Instance().data = std::vector{wood};
    for (auto language : {Localization::Language::EN, Localization::Language::FA}) {
        Speak(language);
        const std::string suffix = language == Localization::Language::FA ? "-fa.png" : "-en.png";
        // Each outcome gets a match of its own; the panel of the last one, a defeat, is used again
        // below.
        for (Team winner : {Team::Player, Team::Opponent}) {
            OpenMatch(MatchModeContainer::Instance().trainMatchMode);
            Match().EndMatch({true, winner, winner == Team::Player ? Team::Opponent : Team::Player});
            h->StepSeconds(1.5f);
            EndMatchPanelManager& panel = *GamePlayScene::Instance()->endMatchPanelManager;
            ASSERT_TRUE(panel.GetObject().ActiveSelf());
            EXPECT_EQ(panel.Shown(), winner == Team::Player ? EndMatchPanelManager::State::Winner
                                                            : EndMatchPanelManager::State::Loser);
            Shot(std::string(winner == Team::Player ? "match-victory" : "match-defeat") + suffix);
        }

        // The online modes' call: a draw, the rewards of the outcome and the rating change.
        EndMatchPanelManager& panel = *GamePlayScene::Instance()->endMatchPanelManager;
        ServerConnection::Reward stars, chest;
        stars.BundleType = ServerConnection::BundleTypes::STAR;
        stars.Amount = 120;
        chest.BundleType = ServerConnection::BundleTypes::CHEST;
        chest.SourceID = 3;
        chest.Amount = 1;
        // Zero as the winner gives a draw, where an ID other than the user's 41 gives a defeat, as
        // in the developer-key test.
        panel.Setup(0, 15, std::vector{stars, chest});
        h->StepSeconds(0.5f);
        EXPECT_EQ(panel.Shown(), EndMatchPanelManager::State::Draw);
        EXPECT_FALSE(panel.WinImageBackgroundParent->ActiveSelf());
        // The panel came up as a defeat just before, so this also shows that a second Setup undoes
        // what the first one displayed.
        EXPECT_FALSE(panel.LoseImageBackgroundParent->ActiveSelf());
        ASSERT_EQ(panel.RewardList->ChildCount(), 2u);
        const auto line = [&](std::size_t i) {
            return panel.RewardList->Child(i)->GetComponent<EndMatchRewardVisual>();
        };
        EXPECT_EQ(line(0)->text->GetText(), "x120");
        EXPECT_EQ(line(1)->text->GetText(), "x1");
        EXPECT_EQ(line(1)->icon->sprite, engine::Sprites::Find("icons/chests/wood"));
        // The change is isolated left to right, so that a Persian panel keeps its sign in front.
        EXPECT_EQ(panel.flagVisual->text->GetText(), engine::IsolateLtr("+15"));
        Shot("match-draw" + suffix);
        // Zero takes no plus sign and a loss brings its own minus; the +15 above is the case where
        // a sign has to be added.
        for (auto [flag, shown] : {std::pair{0, "0"}, std::pair{-15, "-15"}}) {
            panel.MakeMMR(flag);
            EXPECT_EQ(panel.flagVisual->text->GetText(), engine::IsolateLtr(shown));
        }
    }
    // A touch on the border takes the panel off the open list but leaves it on screen, exit working.
    EXPECT_TRUE(GamePlayScene::Instance()->endMatchPanelManager->IsOpen());
    h->TapAt({12, 708});
    EXPECT_FALSE(GamePlayScene::Instance()->endMatchPanelManager->IsOpen());
    EXPECT_TRUE(GamePlayScene::Instance()->endMatchPanelManager->GetObject().ActiveInHierarchy());
    // Its exit goes back to the camp.
    EXPECT_TRUE(h->Tap("EndCanvas/EndPanel/Card/Exit"));
    h->StepSeconds(0.2f);
    EXPECT_EQ(SceneName(), "MainMenu");
}

// Without the debug flag Space and B must leave everything as it was; with it, each makes the
// local player the winner.
TEST_F(MatchScene, TheDeveloperKeysWorkOnlyInADebugBuild) {
    ActiveDeck({Cell(1, 1, armies[0], 1)});
    const std::vector<SDL_Event> space = engine::Input::KeyEvents(SDLK_SPACE);
    for (bool debug : {false, true}) {
        GlobalData::Instance().BuildConfig.IsDebug = debug;
        OpenMatch(MatchModeContainer::Instance().trainMatchMode);
        // Space acts when it is let go.
        SDL_Event down = space.front(), up = space.back();
        // The events are pushed from local copies because SDL_PushEvent takes a pointer to a
        // non-const event and the list is const. SDL copies the event into its queue, so locals
        // are enough.
        SDL_PushEvent(&down);
        h->Step(2);
        EXPECT_TRUE(Match().IsPlaying());
        SDL_PushEvent(&up);
        h->Step();
        EXPECT_EQ(Match().IsPlaying(), !debug);
        EndMatchPanelManager& panel = *GamePlayScene::Instance()->endMatchPanelManager;
        if (!debug) {
            // The user's ID is 41, so 42 makes it somebody else's win; there are no rewards to
            // list.
            panel.Setup(41 + 1, 0, std::nullopt); // a defeat
            h->Key(SDLK_b);
            h->Step();
            EXPECT_EQ(panel.Shown(), EndMatchPanelManager::State::Loser);
        } else {
            EXPECT_EQ(panel.Shown(), EndMatchPanelManager::State::Winner); // Space: the local player's win
            // Put back to a defeat first, or the win made by B couldn't be told from the one made
            // by Space.
            panel.Setup(41 + 1, 0, std::nullopt);
            h->Key(SDLK_b);
            h->Step();
            EXPECT_EQ(panel.Shown(), EndMatchPanelManager::State::Winner);
        }
    }
}

TEST_F(MatchScene, APopupRisesRestsShrinksAndGoesWithinItsLife) {
    ActiveDeck({Cell(1, 1, armies[0], 1)});
    OpenMatch(MatchModeContainer::Instance().trainMatchMode);
    for (bool perfect : {false, true}) {
        PopupSystem::PopupObject* popup = PopupManager::Instance().MakeDamagePopup();
        ASSERT_NE(popup, nullptr);
        // The handle turns false when the object is destroyed, so it can still be asked at the
        // end, when the plain popup pointer must not be used.
        const engine::Handle<engine::Object> life = popup->GetObject().GetHandle();
        EXPECT_EQ(popup->text->GetColor(), ColorManager::Instance().damageColor);
        // One second of life sets the times below: 0.35 s is after the rise, 0.85 s within the
        // shrinking that starts at about 0.67 s, and 1.1 s past the end.
        popup->SetText("-30").SetPosition({0, 0}).SetDestroyTime(1);
        perfect ? popup->ShowPerfectShot() : popup->Show();
        // The perfect-shot popup starts lower; both then climb by 1, from 0.25 to 1.25 or from 1
        // to 2.
        const float lift = perfect ? 0.25f : 1.0f;
        EXPECT_FLOAT_EQ(life->transform.LocalPosition().y, lift);
        h->StepSeconds(0.35f); // risen
        EXPECT_NEAR(life->transform.LocalPosition().y, lift + 1, 1e-3);
        EXPECT_FLOAT_EQ(life->transform.LocalScale().x, 1);
        h->StepSeconds(0.5f); // shrinking since two thirds of its life
        ASSERT_TRUE(life);
        EXPECT_LT(life->transform.LocalScale().x, 1);
        EXPECT_GT(life->transform.LocalScale().x, 0);
        h->StepSeconds(0.25f);
        EXPECT_FALSE(life) << "gone after its life";
    }
}

TEST_F(MatchScene, TheFieldAndItsPanelsFitEveryScreenShape) {
    ActiveDeck({Cell(1, 1, armies[0], 1)});
    // The shapes are 16:9, the wider 20:9 and the narrower 4:3.
    for (glm::ivec2 window : {glm::ivec2{1280, 720}, glm::ivec2{1600, 720}, glm::ivec2{1024, 768}}) {
        // The old app must be gone before the next one is made, and the managers that keep sprites
        // are emptied as in TearDown. The user, the balance and the deck are left alone, so one
        // ActiveDeck serves all three windows.
        h.reset();
        IconSystem::IconManager::ResetForTests();
        ColorManager::ResetForTests();
        LoadScreenManager::ResetForTests();
        h = std::make_unique<engine::Harness>(window);
        ASSERT_TRUE(h->Ready());
        ASSERT_TRUE(app::Boot());
        h->Step(2);
        for (auto language : {Localization::Language::FA, Localization::Language::EN}) {
            Speak(language);
            OpenMatch(MatchModeContainer::Instance().trainMatchMode);
            const std::string shape = std::to_string(window.x) + "x" + std::to_string(window.y) +
                                      (language == Localization::Language::FA ? "-fa.png" : "-en.png");
            // The pictures are meant for the eye; the test itself checks that the app boots in
            // each window and that each picture could be written.
            Shot("match-field-" + shape);
            Match().EndMatch({true, Team::Player, Team::Opponent});
            h->StepSeconds(1.5f);
            Shot("match-victory-" + shape);
        }
    }
}

TEST_F(MatchScene, EachModeShowsItsExitButtonAndAPlayerWithoutFlagsShowsNoRating) {
    static GameplaySystem::Modes::TutorialMatchMode tutorial; // modes live for the whole program
    struct Case {
        MatchMode* mode;
        bool exit;
        bool drawers; // the tutorial brings in spells itself
        const char* name;
    };
    // Neither case sets a deck: these modes open their match without one, hence the empty AllData.
    for (const Case& c : {Case{nullptr, true, true, "Player 1"}, Case{&tutorial, false, false, "Sepehr"}}) {
        OpenMatch(c.mode); // none chosen: the container's default, an empty board
        ASSERT_NE(GamePlayScene::Instance()->Match(), nullptr);
        EXPECT_TRUE(Match().IsPlaying());
        EXPECT_TRUE(Match().AllData.empty());
        EXPECT_EQ(Match().TurnManager.CurrentTeam, Team::Player);
        EXPECT_EQ(h->Find("HUDCanvas/Quit")->ActiveSelf(), c.exit);
        // The default mode names a numbered player, the tutorial the signed-in user.
        EXPECT_EQ(Match().PlayerData->Username, c.name);
        for (const char* tag : GameplaySystem::Modes::TutorialMatchMode::SpellContainerTags)
            EXPECT_EQ(Tag::GetObject(tag).ActiveSelf(), c.drawers) << tag;
        // Flag 0 on both sides in these modes: the rating is hidden.
        EXPECT_FALSE(h->Find("HUDCanvas/LeftHUD/Rating")->ActiveSelf());
        EXPECT_FALSE(h->Find("HUDCanvas/RightHUD/Rating")->ActiveSelf());
    }
}
