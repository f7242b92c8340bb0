#pragma once
// The online modes' channel over the game's realtime connection: ticks, replays, kills and the end go out
// in the socket envelope; "action", "get-ticks" and "end-match" come back and go to the online mode that
// runs. Between the server's "find-match" and the match scene's set-up the mode does not exist yet: ticks
// of the expected room are kept and handed to it once it is set up. Events of any other room are dropped.
#include "battle/match/OnlineMatchMode.h"
#include "engine/tasks/Event.h"
#include "server/MatchRecords.h"

#include <string>
#include <vector>

namespace GameplaySystem::Modes {

class SocketMatchChannel final : public OnlineMatchMode::Channel {
public:
    /// Registers the match events on the game's connection; they carry over to every new connection.
    void Install();
    /// A match of this room was found: its ticks are kept until its mode is set up.
    void Expect(const std::string& roomID);

    std::string UserID() const override;
    void RequestTicks(const TurnTick& tick) override;
    void EmitAction(const std::string& roomID, const TurnTick& tick) override;
    void EmitEndMatch(const std::string& roomID, const EndReport& report) override;
    void EmitKill(const KillReport& report) override;
    bool Connected() const override;
    void OnModeReady(OnlineMatchMode& mode) override;

    /// The server's match start in the modes' terms.
    static StartMatchConfig ToStartConfig(const ServerConnection::StartMatchResponde& start);
    /// A tick from the wire; a command that can't be read, or that holds a number far beyond any the rules
    /// use, is left out, so the tick passes the turn.
    static TurnTick FromWire(const ServerConnection::Tick& tick);
    static ServerConnection::Tick ToWire(const TurnTick& tick);

    void OnAction(const nlohmann::json& args);
    void OnTicks(const nlohmann::json& args);
    void OnEnd(const nlohmann::json& args);

private:
    std::string expected;
    std::vector<TurnTick> early;
    engine::LifeToken life = engine::MakeLifeToken();
};

} // namespace GameplaySystem::Modes
