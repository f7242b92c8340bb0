// Server events fed into a running quick match: the input is a JSON array whose items are "action" ticks
// (objects) and "get-ticks" answers (arrays), each decoded as the socket delivers it and handed to the
// match between a few frames. Whatever they hold (gaps, duplicates, other rooms, commands that can't be
// read or that name nothing, lists of any length), the match never crashes, never runs a tick twice or
// out of order, and plays out what it accepted.
#include "../ai/Content.h"
#include "app/Units.h"
#include "battle/abilities/Spells.h"
#include "battle/abilities/UltimateUnits.h"
#include "battle/match/GamePlayManager.h"
#include "battle/match/QuickPlayMatchMode.h"
#include "battle/match/SocketMatchChannel.h"
#include "engine/core/Time.h"
#include "engine/device/DataDirectory.h"
#include "engine/tasks/Scheduler.h"
#include "foundation/GamePlayBalance.h"
#include "foundation/Preferences.h"
#include "server/SocketData.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>
#include <unistd.h>

namespace {

using namespace GameplaySystem::Modes;

constexpr float Frame = 1.0f / 30;
constexpr std::size_t MostEvents = 64;

/// A device of user 1 whose requests go nowhere: the input plays the server.
struct Quiet : OnlineMatchMode::Channel {
    std::string UserID() const override { return "1"; }
    void RequestTicks(const TurnTick&) override {}
    void EmitAction(const std::string&, const TurnTick&) override {}
    void EmitEndMatch(const std::string&, const EndReport&) override {}
};

struct World {
    aitest::Content content;
    World() {
        engine::device::SetDataDirectory(std::filesystem::temp_directory_path() /
                                         ("zelkora-fuzz-ticks-" + std::to_string(getpid())));
        app::RegisterUnits();
        SpellSystem::RegisterSpellCommands();
        Visual::Ultimate::RegisterUltimateCommands();
        Preferences::ResetForTests();
        GamePlayBalance::ResetForTests();
        // Two snipers, a mortar and a bomber on each side: entity ids 0 to 5, player one's first.
        const auto deck = [](const std::string& who) {
            return std::vector<TinyDeckArmy>{{1, 5, who + "-1", 1, 1, 1},
                                             {1, 5, who + "-2", 1, 3, 4},
                                             {2, 7, who + "-3", 1, 5, 2},
                                             {3, 18, who + "-4", 1, 0, 0}};
        };
        StartMatchConfig start;
        start.RoomID = "room-fuzz";
        start.PlayerOne = {"1", "one", 0, 7, deck("one")};
        start.PlayerTwo = {"2", "two", 0, 7, deck("two")};
        start.UserMatchUUID = "match-fuzz";
        QuickPlayMatchMode::startMatchConfig = start;
    }
};

void Frames(GamePlayManager& match, int count) {
    for (int i = 0; i < count; ++i) {
        match.Tick(Frame);
        engine::Time::Advance(Frame);
        engine::Scheduler::Main().Tick();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world;
    const auto events =
        nlohmann::json::parse(std::string_view(reinterpret_cast<const char*>(data), size), nullptr, false);
    if (events.is_discarded() || !events.is_array()) return 0;

    engine::Time::Reset();
    Quiet channel;
    QuickPlayMatchMode mode(channel);
    MatchMode::CurrentGameMode = &mode;
    auto match = std::make_unique<GamePlayManager>(world.content);
    if (!match->Setup()) std::abort();
    match->StartMatch();
    Frames(*match, 2);

    std::size_t handled = 0;
    for (const auto& event : events) {
        if (++handled > MostEvents) break;
        const auto args = nlohmann::json::array({event});
        const std::uint32_t before = mode.AppliedTurn();
        if (event.is_array()) {
            if (auto ticks = Utility::GetSocketData<std::vector<ServerConnection::Tick>>(args)) {
                std::vector<TurnTick> turns;
                for (const auto& tick : *ticks)
                    turns.push_back(SocketMatchChannel::FromWire(tick));
                mode.OnGetTicks(std::move(turns));
            }
        } else if (auto tick = Utility::GetSocketData<ServerConnection::Tick>(args)) {
            mode.OnActionRecieved(SocketMatchChannel::FromWire(*tick));
        }
        Frames(*match, 4);
        // Ticks run once each, in the server's order.
        if (mode.AppliedTurn() < before) std::abort();
    }
    // What was accepted plays out, each tick with its turn change, and the match stays whole.
    Frames(*match, 120);
    if (match->IsPlaying() && mode.Waiting() != 0) std::abort();
    match.reset();
    mode.Dispose();
    engine::Scheduler::Main().Clear();
    MatchMode::CurrentGameMode = nullptr;
    return 0;
}
