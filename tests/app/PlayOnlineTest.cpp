// The whole game against its backend over the real sockets: a new player registers, presses Play and,
// with nobody else searching, meets the computer player. The test plays the player's turns with the
// units' own shot commands; the computer plays its own. The server's clock is stepped by the test: it
// runs out the server's turn as each turn of the player begins and while each shot of the computer
// plays, so its time-ups come while this device's clock still runs. Every turn of the player starts with
// its whole clock and ends with its shot, and the match ends in the server's verdict on the end panel.
// Units are given one point of health in the server's content, so that every hit kills and the match
// stays short on a loaded machine.
//
// Then two game processes play each other through a zelkora-server process, from their own sign-in to the
// verdict: this test program runs itself twice as the two devices (OnlineProcesses.OneDevice, which
// does nothing unless the parent names a server), and the computer player of each plays its own side.
// Each device writes its world after every tick; the two must agree at every tick and on the winner. A
// table plays every pairing of board sides, each a test of its own that may run beside the others.
#include "../backend/Process.h"
#include "GameStart.h"
#include "ai/BotHelper.h"
#include "app/Boot.h"
#include "app/Services.h"
#include "app/SplashScreenManager.h"
#include "backend/Backend.h"
#include "backend/Clock.h"
#include "battle/logic/Unit.h"
#include "battle/match/BotMatchMode.h"
#include "battle/match/EndMatchPanelManager.h"
#include "battle/match/GamePlayScene.h"
#include "battle/match/QuickPlayMatchMode.h"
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
#include "tutorial/runner/TutorialManager.h"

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

/// Copies the server's content into `assets` (beside the game's Managers, as the server reads them) with
/// every unit at one point of health and the computer met after `botWait` seconds.
void WriteContent(const std::filesystem::path& assets, double botWait) {
    const auto content = assets / "server";
    std::filesystem::create_directories(assets);
    std::filesystem::copy(backend::Backend::DefaultContentDir(), content);
    std::filesystem::create_directory_symlink(backend::Backend::DefaultContentDir().parent_path() / "Managers",
                                              assets / "Managers");
    const auto edit = [&](const char* file, const std::function<void(nlohmann::json&)>& change) {
        auto j = nlohmann::json::parse(std::ifstream(content / file));
        change(j);
        std::ofstream(content / file) << j.dump();
    };
    edit("matches.json", [&](nlohmann::json& j) { j["timing"]["botWaitSeconds"] = botWait; });
    edit("armies.json", [](nlohmann::json& j) {
        for (auto& unit : j["units"])
            unit["health"] = 1;
    });
}

/// Both sides' numbers in player one's terms: every unit's health and shield by entity id, then each
/// player's battery and fury.
std::vector<int> WorldOf(const GamePlayManager& m, bool playerOne) {
    std::vector<int> out;
    for (const auto& [id, pair] : m.AllData) {
        out.push_back(pair->LogicUnit->Health());
        out.push_back(pair->LogicUnit->Stats.shield);
    }
    const auto& one = playerOne ? *m.PlayerData : *m.OpponentData;
    const auto& two = playerOne ? *m.OpponentData : *m.PlayerData;
    out.insert(out.end(), {one.Battery(), one.Fury(), two.Battery(), two.Fury()});
    return out;
}

void ResetManagers() { game_start::ResetAccountManagers(); }

struct PlayOnline : ::testing::Test {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zelkora-play-" + std::to_string(getpid()));
    std::filesystem::path content = dir / "assets" / "server";
    std::unique_ptr<engine::device::SecureStore> store;
    std::unique_ptr<backend::Backend> server;
    std::unique_ptr<engine::Harness> h;
    backend::ManualClock clock;
    double serverTurn = 0; // seconds the server allows a turn

    void SetUp() override {
        game_start::OpenHome(dir, store, server, ResetManagers, [this](backend::BackendOptions& options) {
            WriteContent(content.parent_path(), 0); // the computer is met at once
            const auto timing = nlohmann::json::parse(std::ifstream(content / "matches.json"))["timing"];
            serverTurn = timing["turnSeconds"].get<double>() + timing["playbackSeconds"].get<double>();
            options.contentDir = content;
            options.clock = &clock;
        });
        ASSERT_NO_FATAL_FAILURE(game_start::Launch(h, store.get(), server.get(), nullptr, 11, 1.0f / 15));
        TutorialManager::Instance().IsFullUnlocked = true; // a player past the lessons: the menu opens
        h->Step(2);
    }
    void TearDown() override {
        MatchMode::CurrentGameMode = nullptr;
        game_start::CloseHome(dir, h, server, ResetManagers);
    }
    /// Frames, with the network's replies let in between, until `done` holds (at most `seconds` of real time).
    bool Until(const std::function<bool()>& done, double seconds = 240) {
        return game_start::Until(*h, done, seconds, 0.002);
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
    ASSERT_NO_FATAL_FAILURE(game_start::Register(*h, "Golnaz"));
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
            if (computerFrames >= 0) {
                ++computerFrames;
                if (computerFrames == 5) clock.Advance(serverTurn);
            }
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

namespace {

/// One device of the two-process match: the game signed in to the parent's server, the main menu, Play,
/// a quick match played by the device's computer player on its side, and the worlds it saw written out.
struct Device {
    std::filesystem::path dir;
    std::unique_ptr<engine::device::SecureStore> store;
    std::unique_ptr<engine::Harness> h;

    bool Until(const std::function<bool()>& done, double seconds) {
        return game_start::Until(*h, done, seconds, 0.002);
    }
};

const char* Env(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

} // namespace

TEST(OnlineProcesses, OneDevice) {
    const char* url = Env("ZELKORA_DEVICE_SERVER");
    if (!url) GTEST_SKIP() << "one of the two devices of TwoProcesses.TwoGamesPlayEachOtherThroughTheServer";
    const std::string name = Env("ZELKORA_DEVICE_NAME");
    const std::filesystem::path out = Env("ZELKORA_DEVICE_OUT");
    Device d;
    d.dir = out.parent_path() / name;
    std::filesystem::create_directories(d.dir);
    engine::device::SetDataDirectory(d.dir);
    d.store = std::make_unique<engine::device::SecureStore>(d.dir / "s.sealed", d.dir / "s.key", nullptr);
    ASSERT_NO_FATAL_FAILURE(
        game_start::Launch(d.h, d.store.get(), nullptr, ResetManagers, name.size(), 1.0f / 15, url, false));
    TutorialManager::Instance().IsFullUnlocked = true;
    d.h->Step(2);
    Preferences::SetSide(std::string(Env("ZELKORA_DEVICE_SIDE")) == "right" ? Side::Right : Side::Left);

    ASSERT_NO_FATAL_FAILURE(game_start::Register(*d.h, name));
    ASSERT_TRUE(d.Until([] { return MainMenuManager::Instance() && MainMenuManager::Instance()->IsReady(); }, 300));
    ASSERT_TRUE(d.h->Tap("Play"));
    ASSERT_TRUE(d.Until([] { return PlayOnline::Match() && PlayOnline::Match()->IsPlaying(); }, 300))
        << "the other device was met";
    auto* mode = dynamic_cast<GameplaySystem::Modes::QuickPlayMatchMode*>(MatchMode::CurrentGameMode);
    ASSERT_NE(mode, nullptr);
    GamePlayManager& match = *PlayOnline::Match();

    // The device's computer player plays both sides; what it tries with the other's units is never sent.
    auto* helper = Scripts::AI::Helpers::BotHelper::Instance();
    ASSERT_NE(helper, nullptr);
    helper->_testMode = true;
    helper->Setup(5);
    nlohmann::json worlds = nlohmann::json::object();
    const auto record = [&] { worlds[std::to_string(mode->AppliedTurn())] = WorldOf(match, mode->IsPlayerOne); };
    match.TurnManager.OnAfterTurnChanged.Subscribe(match.Life(), [&](const Logic::TurnData&) { record(); });
    bool won = false; // as the end on this device, or the server's verdict that ended it, says
    match.OnMatchEnded.Subscribe(match.Life(), [&](const GameplaySystem::Data::EndMatchData& end) {
        won = end.Winner == Team::Player;
        record();
    });
    ASSERT_TRUE(d.Until([&] { return mode->HasVerdict() || mode->HasLeft(); }, 900)) << "the verdict";
    EXPECT_TRUE(mode->HasVerdict());
    const auto& user = *UserManager::Instance().UserData;
    std::ofstream(out)
        << nlohmann::json{{"id", user.ID}, {"playerOne", mode->IsPlayerOne}, {"won", won}, {"worlds", worlds}}.dump();

    MatchMode::CurrentGameMode = nullptr;
    d.h.reset();
    ResetManagers();
    engine::device::SetDataDirectory({});
}

/// The board sides of the two devices.
struct Sides {
    const char* one;
    const char* two;
};

class TwoProcesses : public ::testing::TestWithParam<Sides> {};

TEST_P(TwoProcesses, TwoGamesPlayEachOtherThroughTheServer) {
    const auto dir = std::filesystem::temp_directory_path() / ("zelkora-processes-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    WriteContent(dir / "assets", 3600); // nobody meets the computer
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    ASSERT_FALSE(ec);
    const auto serverBin = self.parent_path() / "zelkora-server";
    ASSERT_TRUE(std::filesystem::exists(serverBin)) << serverBin;

    using backend::testing::Child;
    Child server({serverBin.string(), "--listen", "127.0.0.1:0", "--data-dir", (dir / "server").string()},
                 {"ZELKORA_ASSETS=" + (dir / "assets").string()});
    const std::string said = server.ReadUntil("\n", 60);
    const auto at = said.find("listening on ");
    ASSERT_NE(at, std::string::npos) << said;
    const std::string url = said.substr(at + 13, said.find('\n', at) - at - 13);

    std::vector<std::unique_ptr<Child>> devices;
    const std::vector<std::pair<std::string, std::string>> who{{"Arman", GetParam().one}, {"Bahar", GetParam().two}};
    devices.reserve(who.size());
    for (const auto& [name, side] : who)
        devices.push_back(std::make_unique<Child>(
            std::vector<std::string>{self.string(), "--gtest_filter=OnlineProcesses.OneDevice"},
            std::vector<std::string>{"ZELKORA_DEVICE_SERVER=" + url, "ZELKORA_DEVICE_NAME=" + name,
                                     "ZELKORA_DEVICE_SIDE=" + side,
                                     "ZELKORA_DEVICE_OUT=" + (dir / (name + ".json")).string()}));
    // Both are read as they go, so that neither stops on a full pipe.
    const std::string end = "test suite ran.";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(20);
    std::vector<std::string> outputs(devices.size());
    while (std::chrono::steady_clock::now() < deadline) {
        bool done = true;
        for (std::size_t i = 0; i < devices.size(); ++i) {
            if (outputs[i].find(end) != std::string::npos) continue;
            outputs[i] = devices[i]->ReadUntil(end, 0.2);
            done = done && outputs[i].find(end) != std::string::npos;
        }
        if (done) break;
    }
    std::vector<nlohmann::json> results;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const int status = devices[i]->Wait();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << who[i].first << ":\n"
            << outputs[i].substr(outputs[i].size() > 6000 ? outputs[i].size() - 6000 : 0);
        results.push_back(nlohmann::json::parse(std::ifstream(dir / (who[i].first + ".json"))));
    }
    const auto& a = results[0];
    const auto& b = results[1];
    EXPECT_NE(a["playerOne"], b["playerOne"]);
    EXPECT_NE(a["won"], b["won"]) << "one winner, the same on both";
    int compared = 0;
    for (const auto& [tick, world] : a["worlds"].items()) {
        if (!b["worlds"].contains(tick)) continue;
        EXPECT_EQ(world, b["worlds"][tick]) << "after tick " << tick;
        ++compared;
    }
    EXPECT_GE(compared, static_cast<int>(a["worlds"].size()) - 1) << a["worlds"].dump() << "\n" << b["worlds"].dump();
    EXPECT_GT(compared, 2);
    server.Kill(SIGTERM);
    server.Wait();
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(OnlineProcesses, TwoProcesses,
                         ::testing::Values(Sides{"left", "left"}, Sides{"left", "right"}, Sides{"right", "left"},
                                           Sides{"right", "right"}),
                         [](const ::testing::TestParamInfo<Sides>& info) {
                             return std::string(info.param.one) + "_" + info.param.two;
                         });
