// The match scene of the real game, driven through the headless app: a training match set up from the
// signed-in user's active deck, its start, and the way back to the camp when a deck can't be built.
#include "app/Boot.h"
#include "battle/logic/Unit.h"
#include "battle/match/GamePlayScene.h"
#include "battle/match/LocalModes.h"
#include "engine/device/DataDirectory.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/tasks/Scheduler.h"
#include "engine/testing/Harness.h"
#include "foundation/LoadScreen.h"
#include "foundation/Localization.h"
#include "foundation/Preferences.h"
#include "server/ArmyBalance.h"
#include "server/UserManager.h"

#include <cstdlib>
#include <filesystem>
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
    army.Data = std::vector{Level(1, 110, 20), Level(2, 121, 22)};
    army.UltraPowerData = std::vector{Level(1, 0, 30), Level(2, 0, 33)};
    return army;
}

ServerConnection::DeckArmy Cell(std::uint32_t x, std::uint32_t y, const ServerConnection::Army& army,
                                std::uint32_t level) {
    ServerConnection::UserArmy owned;
    owned.ID = army.ID;
    owned.Army = army;
    owned.Level = level;
    return {x, y, owned};
}

struct MatchScene : ::testing::Test {
    std::filesystem::path dataDir =
        std::filesystem::temp_directory_path() / ("zelkora-match-" + std::to_string(getpid()));
    std::unique_ptr<engine::Harness> h;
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
        UnitBalanceManager::Instance().RepaintData(armies);
        auto& user = UserManager::Instance().UserData.emplace();
        user.ID = 41;
        user.Username = "Sepehr";
        user.Flag = 12;
    }
    void TearDown() override {
        MatchMode::CurrentGameMode = nullptr;
        h.reset();
        engine::Scheduler::Main().Clear();
        UserManager::ResetForTests();
        UnitBalanceManager::ResetForTests();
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
        MatchMode::CurrentGameMode = mode;
        LoadScreenManager::OpenScene(LoadScreenManager::SceneName::GamePlay);
        h->StepSeconds(0.5f);
    }
    static std::string SceneName() { return engine::Runtime::Main().ActiveScene().Name(); }
    void Shot(const std::string& name) {
        const char* dir = std::getenv("ZELKORA_SCREENSHOTS");
        const std::filesystem::path folder = dir && *dir ? dir : "screens";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(h->Screenshot((folder / name).string())) << name;
    }
};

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
    for (Team team : {Team::Player, Team::Opponent}) {
        const auto& deck = match->GetPlayerData(team).Deck();
        ASSERT_EQ(deck.size(), 2u);
        EXPECT_EQ(deck[0]->LogicUnit->Level, 2u);
        EXPECT_EQ(deck[0]->LogicUnit->MaxHealth(), 121); // the server's numbers of level 2
        EXPECT_EQ(deck[1]->X, 3);
        EXPECT_EQ(deck[1]->Y, 4);
        EXPECT_EQ(match->GetPlayerData(team).Flag, 12u);
    }
    EXPECT_EQ(match->PlayerData->Username, "Player 1");
    Shot("match-training.png");
    // The training mode has an exit button, and it leads back to the camp.
    engine::Object* quit = h->Find("Quit");
    ASSERT_NE(quit, nullptr);
    EXPECT_TRUE(h->Tap("Quit"));
    h->StepSeconds(0.2f);
    EXPECT_EQ(SceneName(), "MainMenu");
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
        EXPECT_EQ(SceneName(), "MainMenu");
        EXPECT_NE(h->Find("Toast"), nullptr);
        LoadScreenManager::Disappear();
    }
    UserManager::Instance().UserData->Decks.reset(); // no active deck at all
    OpenMatch(MatchModeContainer::Instance().trainMatchMode);
    EXPECT_EQ(SceneName(), "MainMenu");
}
