// match-replay FILE --player 1|2: plays a recorded match as that player's device would. The game starts
// as it does on a device, without a window or a server: its data, its unit and spell catalog, and the
// match scene, opened in quick-play mode with the shipped balance under the file's values. Every tick of
// the file arrives as the relayed "action" event that the realtime connection hands to the game, in the
// server's wire form; it runs and plays back with the units' own scene halves, and the clock is stepped
// at 60 frames a second. After each turn it prints one JSON line shaped like the file's `after` (health
// and shield by entity id, battery and fury as [player one, player two]) and nothing else on standard
// output. It never reads `after`. It exits with 1 when, at the end of some turn's playback or once the
// turn has changed, a unit's shown health or shield differs from its logic half's, and with 2 when the
// file cannot be played.
#include "app/Boot.h"
#include "battle/logic/Unit.h"
#include "battle/match/GamePlayManager.h"
#include "battle/match/GamePlayScene.h"
#include "battle/match/QuickPlayMatchMode.h"
#include "battle/match/SocketMatchChannel.h"
#include "battle/match/VisualUnit.h"
#include "engine/assets/Assets.h"
#include "engine/assets/LoadContext.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/device/DataDirectory.h"
#include "engine/scene/Runtime.h"
#include "engine/tasks/Scheduler.h"
#include "foundation/GamePlayBalance.h"
#include "foundation/LoadScreen.h"
#include "foundation/Preferences.h"
#include "server/ArmyBalance.h"
#include "server/MatchRecords.h"
#include "server/UserManager.h"
#include "server/Wire.h"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <unistd.h>

using GameplaySystem::Modes::QuickPlayMatchMode;
using GameplaySystem::Modes::SocketMatchChannel;
using nlohmann::json;

namespace {

constexpr float FrameSeconds = 1.0f / 60.0f;
constexpr int MaxFramesPerTurn = 60 * 120;
const std::string Room = "replay";

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

template <typename T>
T Decode(const json& value, const char* what) {
    std::string error;
    auto decoded = ServerConnection::Wire::FromJson<T>(value, &error);
    if (!decoded) throw Failure(std::string(what) + ": " + error);
    return std::move(*decoded);
}

json ReadAsset(const char* path) {
    std::string error;
    auto text = engine::Assets::ReadText(path, &error);
    if (!text) throw Failure(error);
    auto parsed = engine::Assets::ParseJson(path, *text, &error);
    if (!parsed) throw Failure(error);
    return *parsed;
}

/// A balance manager's shipped entries with the file's fields laid over those of the same `Key`.
template <typename Manager>
void Overlay(Manager& manager, const char* asset, const json& tuned) {
    json shipped = ReadAsset(asset);
    for (json& entry : shipped.at("data"))
        for (const json& over : tuned)
            if (over.value("Key", "") == entry.value("Key", ""))
                for (const auto& [field, value] : over.items())
                    entry[field] = value;
    engine::LoadContext ctx(asset, nullptr);
    manager.Load(shipped, ctx);
    if (!ctx.Errors().empty()) throw Failure(std::string(asset) + ": " + ctx.Errors().front());
}

void Overlay(const json& values) {
    auto& balance = GamePlayBalance::Instance();
    if (values.contains("GridSize"))
        balance.GridSize = {values["GridSize"].at("x").get<int>(), values["GridSize"].at("y").get<int>()};
    balance.logicGridSize = values.value("logicGridSize", balance.logicGridSize);
    balance.logicGridBetweenSize = values.value("logicGridBetweenSize", balance.logicGridBetweenSize);
    balance.minBattery = values.value("minBattery", balance.minBattery);
    balance.maxBattery = values.value("maxBattery", balance.maxBattery);
    balance.explotionRadius = values.value("explotionRadius", balance.explotionRadius);
    balance.outOfDistanceRange = values.value("outOfDistanceRange", balance.outOfDistanceRange);
}

/// A user record as the server's match start carries it (the file adds the player's side).
json TinyUserOf(json who) {
    who.erase("side");
    return who;
}

/// The realtime connection as the file plays it: the device is online and registered, what it sends goes
/// nowhere, and a "get-ticks" is answered with the server's log up to the tick asked for.
class ReplayChannel : public QuickPlayMatchMode::Channel {
public:
    ReplayChannel(std::string user, const std::vector<json>& log, SocketMatchChannel& wire)
        : user(std::move(user)), log(log), wire(wire) {}
    std::string UserID() const override { return user; }
    void RequestTicks(const TurnTick& asked) override {
        json answer = json::array();
        for (const json& tick : log)
            if (tick.at("turnNumber").get<std::uint32_t>() <= asked.TurnNumber) answer.push_back(tick);
        wire.OnTicks(json::array({answer}));
    }
    void EmitAction(const std::string&, const TurnTick&) override {}
    void EmitEndMatch(const std::string&, const GameplaySystem::Modes::EndReport&) override {}

private:
    std::string user;
    const std::vector<json>& log;
    SocketMatchChannel& wire;
};

/// Every unit whose shown health or shield differs from its logic half's, one line each.
std::vector<std::string> Mismatches(GamePlayManager& match) {
    std::vector<std::string> lines;
    for (const auto& [id, pair] : match.AllData) {
        const auto* shown = pair->VisualUnit;
        const auto& unit = *pair->LogicUnit;
        if (!shown || (shown->Health() == unit.Health() && shown->Shield() == unit.Stats.shield)) continue;
        lines.push_back("unit " + std::to_string(id) + " shows " + std::to_string(shown->Health()) + "/" +
                        std::to_string(shown->Shield()) + ", holds " + std::to_string(unit.Health()) + "/" +
                        std::to_string(unit.Stats.shield));
    }
    return lines;
}

/// The quick-play mode, checked at the end of every playback, before the end check and the turn change.
class CheckedMode : public QuickPlayMatchMode {
public:
    using QuickPlayMatchMode::QuickPlayMatchMode;
    std::vector<std::string> mismatches;
    void OnVisualSimulationEnded() override {
        if (GamePlayManager)
            for (auto& line : Mismatches(*GamePlayManager))
                mismatches.push_back("after the playback: " + line);
        QuickPlayMatchMode::OnVisualSimulationEnded();
    }
};

void Step() { engine::Runtime::Main().Frame(FrameSeconds); }

bool Settled(GamePlayManager& match, const CheckedMode& mode) {
    return match.State != GamePlayManager::GameState::Loading && !match.VisualSimulation->IsExecuting &&
           !match.TurnManager.IsChanging() && mode.Waiting() == 0;
}

json After(GamePlayManager& match, bool playerOne) {
    json health = json::array(), shield = json::array();
    for (const auto& [id, pair] : match.AllData) {
        health.push_back(pair->LogicUnit->Health());
        shield.push_back(pair->LogicUnit->Stats.shield);
    }
    const auto& mine = *match.PlayerData;
    const auto& theirs = *match.OpponentData;
    const auto& one = playerOne ? mine : theirs;
    const auto& two = playerOne ? theirs : mine;
    return {{"health", health},
            {"shield", shield},
            {"battery", {one.Battery(), two.Battery()}},
            {"fury", {one.Fury(), two.Fury()}}};
}

int Replay(const std::filesystem::path& path, int player) {
    std::ifstream in(path);
    if (!in) throw Failure("cannot read " + path.string());
    const json file = json::parse(in);
    const json& me = file.at(player == 1 ? "playerOne" : "playerTwo");

    // The game as a device starts it, without a window: pictures are only sizes, and no scene is drawn.
    engine::Runtime::Main().Reset();
    engine::Time::Reset();
    engine::Random::Seed(1);
    if (!app::Boot()) throw Failure("the game's data cannot be read");
    Preferences::SetSide(me.value("side", 0) ? Side::Right : Side::Left);
    Overlay(file.at("GamePlayBalance"));
    Overlay(UnitBalanceManager::Instance(), "Managers/UnitBalanceManager.json", file.at("units"));
    Overlay(SpellBalanceManager::Instance(), "Managers/SpellBalanceManager.json", file.at("spells"));
    const auto armies = Decode<std::vector<ServerConnection::Army>>(file.at("armies"), "armies");
    UnitBalanceManager::Instance().RepaintData(armies);
    SpellBalanceManager::Instance().RepaintData(armies);
    auto& user = UserManager::Instance().UserData.emplace();
    user.ID = me.at("ID").get<std::uint32_t>();
    user.Username = me.value("username", "");

    // The server's match start, and its log of ticks as the "action" events carry them.
    const json start{{"roomID", Room},
                     {"playerOne", TinyUserOf(file.at("playerOne"))},
                     {"playerTwo", TinyUserOf(file.at("playerTwo"))},
                     {"userMatch", {{"UUID", Room}, {"roomID", Room}, {"isBot", false}}}};
    QuickPlayMatchMode::startMatchConfig =
        SocketMatchChannel::ToStartConfig(Decode<ServerConnection::StartMatchResponde>(start, "the match start"));
    const json& turns = file.at("turns");
    std::vector<json> log;
    for (std::size_t i = 0; i < turns.size(); ++i) {
        const json& command = turns[i].at("Command");
        ServerConnection::Tick tick;
        tick.UserID = file.at(i % 2 == 0 ? "playerOne" : "playerTwo").at("ID").get<std::uint32_t>();
        tick.RoomID = Room;
        tick.TurnNumber = static_cast<std::uint32_t>(i + 1);
        tick.Type =
            command.is_null() ? ServerConnection::CommandType::TimeUp : ServerConnection::CommandType::UnitAction;
        if (!command.is_null()) tick.Command.Text = command.dump();
        log.push_back(json::parse(ServerConnection::Wire::Encode(tick)));
    }

    SocketMatchChannel wire; // reads the events as the game's connection hands them over
    ReplayChannel channel(std::to_string(user.ID), log, wire);
    CheckedMode mode(channel);
    GameplaySystem::Modes::MatchMode::CurrentGameMode = &mode;
    // The match scene opens in place of the first one.
    engine::Runtime::Main().LoadScene(static_cast<int>(LoadScreenManager::SceneName::GamePlay));
    GamePlayManager* match = nullptr;
    for (int f = 0; f < MaxFramesPerTurn && !(match && Settled(*match, mode)); ++f) {
        Step();
        match = GamePlayScene::Instance() ? GamePlayScene::Instance()->Match() : nullptr;
    }
    if (!match || !Settled(*match, mode)) throw Failure("the match does not start");

    int status = 0;
    for (std::size_t i = 0; i < log.size(); ++i) {
        wire.OnAction(json::array({log[i]}));
        int frame = 0;
        for (Step(); frame < MaxFramesPerTurn && !Settled(*match, mode); ++frame)
            Step();
        if (frame >= MaxFramesPerTurn) throw Failure("turn " + std::to_string(i + 1) + " never settles");
        for (auto& line : Mismatches(*match))
            mode.mismatches.push_back("after the turn: " + line);
        for (const auto& line : mode.mismatches)
            std::cerr << path.filename().string() << " turn " << i + 1 << ": " << line << "\n";
        if (!mode.mismatches.empty()) status = 1;
        mode.mismatches.clear();
        std::cout << After(*match, player == 1).dump() << "\n";
        if (match->State == GamePlayManager::GameState::Ended) break;
    }
    std::cout.flush();
    engine::Runtime::Main().Reset();
    engine::Scheduler::Main().Clear();
    GameplaySystem::Modes::MatchMode::CurrentGameMode = nullptr;
    return status;
}

int Run(int argc, char** argv) {
    CLI::App cli{"Plays a recorded match as one player's device and prints the state after every turn"};
    std::string file;
    int player = 1;
    cli.add_option("FILE", file, "the recorded match")->required();
    cli.add_option("--player", player, "whose device: 1 or 2")->required()->check(CLI::IsMember({1, 2}));
    CLI11_PARSE(cli, argc, argv);

    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const auto data = std::filesystem::temp_directory_path() / ("zelkora-match-replay-" + std::to_string(getpid()));
    engine::device::SetDataDirectory(data);
    int status = 2;
    try {
        status = Replay(file, player);
    } catch (const std::exception& e) {
        std::cerr << "match-replay: " << e.what() << "\n";
    }
    std::error_code ignored; // a folder left behind in the temporary directory does no harm
    std::filesystem::remove_all(data, ignored);
    return status;
}

} // namespace

// Whatever escapes is said on standard error before the program ends, never left to terminate.
int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "match-replay: " << e.what() << "\n";
    } catch (...) {
        std::cerr << "match-replay: an unknown error\n";
    }
    return 2;
}
