/*
 * Translates between the online modes' ticks and reports and the records the socket carries, and
 * routes incoming events to the active mode. Install registers the handlers; each one decodes its
 * arguments, logs and drops what doesn't decode, and passes the rest on. Expect names a room
 * before its mode exists, so that actions arriving early are buffered until OnModeReady hands them
 * over. User ids are strings on the modes' side and numbers on the wire, and both directions
 * convert them here.
 */
#include "battle/match/SocketMatchChannel.h"

#include "battle/logic/Command.h"
#include "engine/core/Log.h"
#include "foundation/GameDebug.h"
#include "server/SocketData.h"
#include "server/UserManager.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>

namespace GameplaySystem::Modes {

namespace {

using ServerConnection::Messages::Socket::Message;
using Connection = SocketConnectionManager;

// Never throws: text that doesn't start with a digit, or a number too large for 32 bits, leaves
// the 0. Parsing stops at the first non-digit, so "12a" gives 12.
std::uint32_t Number(const std::string& id) {
    std::uint32_t value = 0;
    std::from_chars(id.data(), id.data() + id.size(), value);
    return value;
}

// An absent user gives a default TinyUser, and an absent deck an empty one, so callers need no
// null checks.
TinyUser UserOf(const std::optional<ServerConnection::TinyUser>& user) {
    TinyUser out;
    if (!user) return out;
    out.ID = std::to_string(user->ID);
    out.Username = user->Username;
    out.Flag = user->Flag;
    out.Mmp = static_cast<int>(user->Mmp);
    if (user->Deck)
        for (const auto& item : *user->Deck)
            out.Deck.push_back({static_cast<int>(item.Type), item.ArmyID, item.UUID, item.Level,
                                static_cast<int>(item.X), static_cast<int>(item.Y)});
    return out;
}

/// Every number of a command (ids, angles, logic points, heals) stays far inside this: the rules may
/// mirror, subtract and add them as ints without overflow.
constexpr std::int64_t kLargestNumber = 1 << 24;

// Walks arrays and objects recursively. 16777216 passes and 16777217 fails; strings, booleans and
// fractional numbers are let through unchecked.
bool NumbersInRange(const nlohmann::json& value) {
    if (value.is_number_integer()) {
        // Unsigned values are compared as unsigned first: read as a signed 64-bit number,
        // 18446744073709551615 would become -1 and pass the range below.
        if (value.is_number_unsigned()) return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(kLargestNumber);
        const auto n = value.get<std::int64_t>();
        return n >= -kLargestNumber && n <= kLargestNumber;
    }
    if (value.is_array() || value.is_object())
        return std::all_of(value.begin(), value.end(), [](const nlohmann::json& v) { return NumbersInRange(v); });
    return true;
}

} // namespace

// The event handlers capture this channel, so it must outlive their registration on the
// connection. The registration callback captures nothing and looks up the active mode when it
// fires.
void SocketMatchChannel::Install() {
    auto& connection = Connection::Instance();
    connection.On(Connection::EventName::Action, [this](const nlohmann::json& args) { OnAction(args); });
    connection.On(Connection::EventName::GetTicks, [this](const nlohmann::json& args) { OnTicks(args); });
    connection.On(Connection::EventName::EndMatch, [this](const nlohmann::json& args) { OnEnd(args); });
    connection.OnConnectionRegistered.Subscribe(life, [] {
        if (OnlineMatchMode::Active) OnlineMatchMode::Active->OnRegistered();
    });
}

// Ticks buffered for an earlier room are discarded, so call this before the new room's first
// action can arrive; a later call would throw that action away.
void SocketMatchChannel::Expect(const std::string& roomID) {
    expected = roomID;
    early.clear();
}

std::string SocketMatchChannel::UserID() const {
    const auto& user = UserManager::Instance().UserData;
    return user ? std::to_string(user->ID) : std::string();
}

// Without a UserMatch record, the match UUID and the bot flag keep the config's defaults.
StartMatchConfig SocketMatchChannel::ToStartConfig(const ServerConnection::StartMatchResponde& start) {
    StartMatchConfig config;
    config.RoomID = start.RoomID;
    config.PlayerOne = UserOf(start.PlayerOne);
    config.PlayerTwo = UserOf(start.PlayerTwo);
    if (start.UserMatch) {
        config.UserMatchUUID = start.UserMatch->UUID;
        config.IsBot = start.UserMatch->IsBot;
    }
    return config;
}

// A tick is returned in every case, with a null Command when there is nothing to run. Dropping it
// instead would leave a gap in the turn numbers, whereas a quick match passes the turn on a null
// Command.
TurnTick SocketMatchChannel::FromWire(const ServerConnection::Tick& tick) {
    TurnTick out;
    out.TurnNumber = tick.TurnNumber;
    out.RoomID = tick.RoomID;
    out.UserID = std::to_string(tick.UserID);
    // Cast by number, here and in ToWire, so both enums must keep the same values for the same
    // kinds.
    out.Type = static_cast<CommandSystem::CommandType>(static_cast<int>(tick.Type));
    if (out.Type == CommandSystem::CommandType::TimeUp || tick.Command.Text.empty()) return out;
    // With exceptions off, malformed text gives a discarded value. The try below is for Read,
    // which can still throw on well-formed JSON of the wrong shape.
    const auto command = nlohmann::json::parse(tick.Command.Text, nullptr, false);
    try {
        // The range is checked before Read, so no oversized number reaches a command's fields.
        if (!command.is_discarded() && command.is_object() && !NumbersInRange(command))
            engine::log::Error("tick {}: a command with a number no device sends passes the turn", tick.TurnNumber);
        else if (!command.is_discarded() && command.is_object())
            out.Command = CommandSystem::CommandConverter::Read(command);
    } catch (const std::exception& error) {
        engine::log::Error("tick {}: a command that can't be read ({}) passes the turn", tick.TurnNumber, error.what());
    }
    if (!out.Command) engine::log::Error("tick {} carries no command that can be read", tick.TurnNumber);
    return out;
}

ServerConnection::Tick SocketMatchChannel::ToWire(const TurnTick& tick) {
    ServerConnection::Tick out;
    out.UserID = Number(tick.UserID);
    out.RoomID = tick.RoomID;
    out.TurnNumber = tick.TurnNumber;
    out.Type = static_cast<ServerConnection::CommandType>(static_cast<int>(tick.Type));
    if (tick.Command) out.Command.Text = CommandSystem::CommandConverter::Write(*tick.Command).dump();
    return out;
}

void SocketMatchChannel::RequestTicks(const TurnTick& tick) {
    Connection::Instance().Emit(Connection::EventName::GetTicks, Message<ServerConnection::Tick>(ToWire(tick)));
}

void SocketMatchChannel::EmitAction(const std::string& roomID, const TurnTick& tick) {
    // The room passed in replaces the tick's own.
    auto wire = ToWire(tick);
    wire.RoomID = roomID;
    // The tag is tested first to spare encoding the tick when socket logging is off. The logging
    // must also stay ahead of the Emit, which moves the record away.
    if (GameDebug::HasTag(GameDebug::Socket))
        GameDebug::Log("Send Command " + (tick.Command ? tick.Command->ClassType : std::string()) + " data " +
                           ServerConnection::Wire::Encode(wire),
                       GameDebug::Socket);
    Connection::Instance().Emit(Connection::EventName::Action, Message<ServerConnection::Tick>(std::move(wire)));
}

// The room id is unused: the report identifies the match by its UUID.
void SocketMatchChannel::EmitEndMatch(const std::string&, const EndReport& report) {
    ServerConnection::EndMatch end;
    end.PlayerOneID = Number(report.PlayerOneID);
    end.PlayerTwoID = Number(report.PlayerTwoID);
    end.UserMatchUUID = report.UserMatchUUID;
    end.WinnerID = Number(report.WinnerID);
    Connection::Instance().Emit(Connection::EventName::EndMatch, Message<ServerConnection::EndMatch>(std::move(end)));
}

void SocketMatchChannel::EmitKill(const KillReport& report) {
    ServerConnection::Messages::Socket::Kill kill;
    kill.UserID = Number(report.UserID);
    kill.OriginArmyID = report.OriginArmyID;
    kill.TargetArmyID = report.TargetArmyID;
    kill.OriginUUID = report.OriginUUID;
    kill.TargetUUID = report.TargetUUID;
    kill.IsOriginBot = report.IsOriginBot;
    kill.IsTargetBot = report.IsTargetBot;
    Connection::Instance().Emit(Connection::EventName::Kill,
                                Message<ServerConnection::Messages::Socket::Kill>(std::move(kill)));
}

// An open socket is not enough; until the connection is registered this stays false.
bool SocketMatchChannel::Connected() const {
    const auto& connection = Connection::Instance();
    return connection.Connected() && connection.Registered();
}

void SocketMatchChannel::OnModeReady(OnlineMatchMode& mode) {
    // The buffer is emptied before the mode runs anything, so a tick added during delivery can't
    // disturb the loop. Ticks go out in arrival order, and those of another room are dropped. The
    // mode must already be able to take actions: a quick match calls this last in its Setup.
    auto ticks = std::move(early);
    early.clear();
    for (auto& tick : ticks)
        if (tick.RoomID == mode.RoomID) mode.OnActionRecieved(std::move(tick));
}

void SocketMatchChannel::OnAction(const nlohmann::json& args) {
    std::string error;
    const auto tick = Utility::GetSocketData<ServerConnection::Tick>(args, &error);
    if (!tick) {
        engine::log::Error("an action that doesn't decode: {}", error);
        return;
    }
    TurnTick turn = FromWire(*tick);
    // A mode of another room may still be active here; the tick is then kept if its room is the
    // expected one.
    if (auto* mode = OnlineMatchMode::Active; mode && mode->RoomID == turn.RoomID) {
        mode->OnActionRecieved(std::move(turn));
    } else if (!expected.empty() && turn.RoomID == expected) {
        early.push_back(std::move(turn)); // the match scene is still loading
    }
}

void SocketMatchChannel::OnTicks(const nlohmann::json& args) {
    std::string error;
    const auto ticks = Utility::GetSocketData<std::vector<ServerConnection::Tick>>(args, &error);
    if (!ticks) {
        engine::log::Error("a get-ticks answer that doesn't decode: {}", error);
        return;
    }
    auto* mode = OnlineMatchMode::Active;
    // Unlike actions, replayed ticks are not buffered when no mode is active. Their rooms aren't
    // checked here either; a quick match filters them itself.
    if (!mode) return;
    std::vector<TurnTick> turns;
    for (const auto& tick : *ticks)
        turns.push_back(FromWire(tick));
    mode->OnGetTicks(std::move(turns));
}

void SocketMatchChannel::OnEnd(const nlohmann::json& args) {
    std::string error;
    const auto verdict = Utility::GetSocketData<ServerConnection::Messages::Socket::EndMatchResponse>(args, &error);
    if (!verdict) {
        engine::log::Error("an end-match answer that doesn't decode: {}", error);
        return;
    }
    // A verdict that arrives with no active mode is dropped.
    if (auto* mode = OnlineMatchMode::Active) mode->OnEndMatchRespond(*verdict);
}

} // namespace GameplaySystem::Modes
