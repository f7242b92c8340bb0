// The whole game against its backend over the real sockets: a new player registers, presses Play and,
// with nobody else searching, meets the computer player. The test plays the player's turns with the
// units' own shot commands; the computer plays its own. The server's clock is stepped by the test: it
// runs out the server's turn as each turn of the player begins and while each shot of the computer
// plays, so its time-ups come while this device's clock still runs. Every turn of the player starts with
// its whole clock and ends with its shot, and the match ends in the server's verdict on the end panel.
// Units are given one point of health in the server's content, so that every hit kills and the match
// stays short on a loaded machine.
#include "app/Boot.h"
#include "app/Services.h"
#include "app/SplashScreenManager.h"
#include "backend/Backend.h"
#include "backend/Clock.h"
#include "battle/logic/Unit.h"
#include "battle/match/BotMatchMode.h"
#include "battle/match/EndMatchPanelManager.h"
#include "battle/match/GamePlayScene.h"
#include "battle/units/UnitTypes.h"
#include "engine/device/DataDirectory.h"
#include "engine/device/SecureStore.h"
#include "engine/network/HttpClient.h"
#include "engine/testing/Harness.h"
#include "foundation/GamePlayBalance.h"
#include "foundation/LoadScreen.h"
#include "foundation/Localization.h"
#include "foundation/Preferences.h"
#include "menu/MainMenuManager.h"
#include "server/AvatarManager.h"
#include "server/ConfigManager.h"
#include "server/RestfulManager.h"
#include "server/SocketConnectionManager.h"
#include "server/UserManager.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sodium.h>
#include <unistd.h>

namespace {

using Rest = ServerConnection::Restful::RestfulManager;
using GameplaySystem::Modes::MatchMode;
using GameplaySystem::Modes::OnlineMatchMode;

void ResetManagers() {
    SocketConnectionManager::ResetForTests();
    Rest::ResetForTests();
    UserManager::ResetForTests();
    ConfigManager::ResetForTests();
    AvatarSystem::AvatarManager::ResetForTests();
    LoadScreenManager::ResetForTests();
    Preferences::ResetForTests();
    Localization::LocalizationManager::ResetForTests();
}

struct PlayOnline : ::testing::Test {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zelkora-play-" + std::to_string(getpid()));
    std::filesystem::path content = dir / "assets" / "server";
    std::unique_ptr<engine::device::SecureStore> store;
    std::unique_ptr<backend::Backend> server;
    std::unique_ptr<engine::Harness> h;
    backend::ManualClock clock;
    double serverTurn = 0; // seconds the server allows a turn

    void SetUp() override {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "data");
        std::filesystem::create_directories(content.parent_path());
        std::filesystem::copy(backend::Backend::DefaultContentDir(), content);
        std::filesystem::create_directory_symlink(backend::Backend::DefaultContentDir().parent_path() / "Managers",
                                                  content.parent_path() / "Managers");
        // The computer is met at once, and every hit kills.
        Edit("matches.json", [this](nlohmann::json& j) {
            j["timing"]["botWaitSeconds"] = 0;
            serverTurn = j["timing"]["turnSeconds"].get<double>() + j["timing"]["playbackSeconds"].get<double>();
        });
        Edit("armies.json", [](nlohmann::json& j) {
            for (auto& unit : j["units"])
                unit["health"] = 1;
        });
        engine::device::SetDataDirectory(dir / "data");
        store =
            std::make_unique<engine::device::SecureStore>(dir / "data" / "s.sealed", dir / "data" / "s.key", nullptr);
        ResetManagers();
        backend::BackendOptions options;
        options.dataDir = dir / "backend";
        options.contentDir = content;
        options.clock = &clock;
        options.accounts = {.hashOps = crypto_pwhash_OPSLIMIT_MIN, .hashMemory = crypto_pwhash_MEMLIMIT_MIN};
        server = std::make_unique<backend::Backend>(options);
        Rest::Instance().SetCredentialStore(store.get());
        app::UseEmbedded(server.get());
        h = std::make_unique<engine::Harness>(glm::ivec2{1280, 720}, 11, 1.0f / 15);
        ASSERT_TRUE(h->Ready());
        ASSERT_TRUE(app::Boot());
        h->Step(2);
    }
    void TearDown() override {
        MatchMode::CurrentGameMode = nullptr;
        h.reset();
        app::UseEmbedded(nullptr);
        ResetManagers();
        server.reset();
        engine::device::SetDataDirectory({});
        std::filesystem::remove_all(dir);
    }
    void Edit(const char* file, const std::function<void(nlohmann::json&)>& change) {
        auto j = nlohmann::json::parse(std::ifstream(content / file));
        change(j);
        std::ofstream(content / file) << j.dump();
    }
    /// Frames, with the network's replies let in between, until `done` holds (at most `seconds` of real time).
    bool Until(const std::function<bool()>& done, double seconds = 240) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            h->Step();
            engine::network::HttpClient::Main().Wait(0.002);
        }
        return true;
    }
    static GamePlayManager* Match() { return GamePlayScene::Instance() ? GamePlayScene::Instance()->Match() : nullptr; }

    /// A shot of the first of our living units that aims at a point or a unit, at the first living enemy.
    static bool Shoot(GamePlayManager& m) {
        const GameplaySystem::Data::UniversalUnitData* target = nullptr;
        for (const auto* u : m.OpponentData->Deck())
            if (!u->IsDead() && u->UnitID() != 6 && !target) target = u;
        if (!target) return false;
        const auto at = SerializeVector2Int(target->LogicUnit->Position);
        for (const auto* u : m.PlayerData->Deck()) {
            if (u->IsDead()) continue;
            std::shared_ptr<CommandSystem::Command> command;
            if (u->UnitID() == 7) {
                auto shot = std::make_shared<Visual::MortarUnit::ShootCommand>(u->EntityID());
                shot->Position = at;
                command = shot;
            } else if (u->UnitID() == 2) {
                auto shot = std::make_shared<Visual::RocketLauncherUnit::ShootCommand>(u->EntityID());
                shot->Location = at;
                command = shot;
            }
            if (!command) continue;
            m.SendCommand(std::move(command));
            return true;
        }
        return false;
    }
};

} // namespace

TEST_F(PlayOnline, PlayMeetsTheComputerAndTheMatchEndsInTheServersVerdict) {
    ASSERT_TRUE(h->Tap("Username"));
    h->Step(2);
    ASSERT_TRUE(h->Tap("Field"));
    h->Type("Golnaz");
    h->Step(2);
    ASSERT_TRUE(h->Tap("Register"));
    ASSERT_TRUE(Until([] { return MainMenuManager::Instance() && MainMenuManager::Instance()->IsReady(); }))
        << SplashScreenManager::Stage();
    ASSERT_TRUE(SocketConnectionManager::Instance().Registered());
    const int level = Preferences::BotWins();

    ASSERT_TRUE(h->Tap("Play"));
    ASSERT_TRUE(Until([] { return Match() && Match()->IsPlaying(); })) << "the search was answered";
    ASSERT_NE(MatchMode::CurrentGameMode, nullptr);
    ASSERT_TRUE(MatchMode::CurrentGameMode->IsBot());
    auto* mode = dynamic_cast<OnlineMatchMode*>(MatchMode::CurrentGameMode);
    ASSERT_NE(mode, nullptr);

    const float turnTime = static_cast<float>(GamePlayBalance::Instance().turnTime);
    int shots = 0, computerTurns = 0, cutShort = 0;
    int ourFrames = -1;      // frames of our turn so far; -1 outside it
    int computerFrames = -1; // frames since the computer's shot began
    bool shotThisTurn = false;
    std::vector<float> clockAtOurTurn; // as our turn begins after a shot of the computer's
    // A turn of ours that passes with time on its clock and without our shot was cut short.
    Match()->TurnManager.SubscribeTurnChangedAtOnce(Match()->Life(), [&](const Logic::TurnData& turn) {
        cutShort += turn.Team == Team::Opponent && !shotThisTurn && Match()->TurnManager.RemainingTime > 1;
    });
    Match()->TurnManager.OnAfterTurnChanged.Subscribe(Match()->Life(), [&](const Logic::TurnData& turn) {
        computerTurns += turn.Team == Team::Opponent;
        ourFrames = -1;
        shotThisTurn = false;
    });
    Match()->LogicSimulation->OnSimulationStarted.Subscribe(Match()->Life(), [&] {
        if (Match()->TurnManager.CurrentTeam == Team::Opponent) computerFrames = 0;
    });
    ASSERT_TRUE(Until(
        [&] {
            auto* m = Match();
            if (!m || !m->IsPlaying()) return true;
            // The server's turn runs out while the computer's shot plays, once it has had time to hear of it.
            if (computerFrames >= 0 && ++computerFrames == 5) clock.Advance(serverTurn);
            const bool ours = m->TurnManager.CurrentTeam == Team::Player && m->InputManager.canTouch &&
                              !m->VisualSimulation->IsExecuting && !m->TurnManager.IsChanging() &&
                              m->TurnManager.IsCounting();
            if (!ours || shotThisTurn) return false;
            if (ourFrames < 0) {
                if (computerFrames >= 0) clockAtOurTurn.push_back(m->TurnManager.RemainingTime);
                computerFrames = -1;
                ourFrames = 0;
                clock.Advance(serverTurn); // and again as ours begins
            }
            // A few frames let the server's time-up arrive before the shot.
            if (++ourFrames >= 10) {
                shotThisTurn = Shoot(*m);
                shots += shotThisTurn;
            }
            return false;
        },
        600))
        << shots << " shots, " << computerTurns << " turns of the computer";
    ASSERT_TRUE(Until([&] { return mode->HasVerdict(); })) << "the server's verdict";
    h->StepSeconds(1);

    EXPECT_GT(shots, 0);
    EXPECT_EQ(cutShort, 0) << "turns of ours that passed before our shot";
    ASSERT_FALSE(clockAtOurTurn.empty()) << "the computer shot in " << computerTurns << " turns";
    for (float left : clockAtOurTurn)
        EXPECT_GT(left, turnTime - 2) << "our turn after the computer's shot starts with the whole clock";
    EXPECT_TRUE(GamePlayScene::Instance()->endMatchPanelManager->GetObject().ActiveInHierarchy());
    EXPECT_EQ(std::abs(Preferences::BotWins() - level), 1) << "the verdict moves the computer's level";
}
