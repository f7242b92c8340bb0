#pragma once
// What the two server modes share: the match is set up from the server's start data, player one's deck is
// built first on both devices (so entity ids agree), kills and the end are reported to the server, and the
// server's verdict (rating, rewards) is shown on the end panel. A command from the wire is checked before
// it runs: one the match can't run counts as a passed turn on every device alike.
//
// The realtime connection is not known here: the mode talks through its Channel, which the program
// connects to the socket and a test or tool can play by hand. The channel hands incoming events to the
// mode that is running (Active).
//
// Leaving the match: after the local end the verdict is awaited `verdictWaitSeconds`, and "end-match" is
// sent again at every new registration (a device still playing asks for the ticks again instead, which
// brings the verdict of a match the server has closed meanwhile); a verdict that never comes, or a connection lost for
// `connectionWaitSeconds`, ends in a toast and the main menu. Both are seconds of the wall clock, as the
// server's own waits are.
#include "battle/match/MatchMode.h"
#include "battle/match/OnlineTurnQueue.h"
#include "engine/tasks/Event.h"
#include "server/SocketRecords.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Logic {
struct HitResult;
}

namespace GameplaySystem::Modes {

/// One entry of a user's deck in the server's match start data.
struct TinyDeckArmy {
    int Type = 0; // 1 human, 2 equipment, 3 spell
    std::uint32_t ArmyID = 0;
    std::string UUID;
    std::uint32_t Level = 0;
    int X = 0;
    int Y = 0;
};

struct TinyUser {
    std::string ID;
    std::string Username;
    std::uint32_t Flag = 0;
    int Mmp = 0; // deck power
    std::vector<TinyDeckArmy> Deck;
};

/// The server's "find-match" answer, as far as the match reads it.
struct StartMatchConfig {
    std::string RoomID;
    TinyUser PlayerOne;
    TinyUser PlayerTwo;
    std::string UserMatchUUID;
    bool IsBot = false;
};

/// "end-match" as the device reports it.
struct EndReport {
    std::string PlayerOneID, PlayerTwoID, UserMatchUUID, WinnerID;
};

/// "kill": a unit of the match died.
struct KillReport {
    std::string UserID;
    std::uint32_t OriginArmyID = 0, TargetArmyID = 0;
    std::string OriginUUID, TargetUUID;
    bool IsOriginBot = false, IsTargetBot = false;
};

class OnlineMatchMode : public MatchMode {
public:
    class Channel : public OnlineTurnQueue::Channel {
    public:
        /// Emits "action" with this tick of the room.
        virtual void EmitAction(const std::string& roomID, const TurnTick& tick) = 0;
        virtual void EmitEndMatch(const std::string& roomID, const EndReport& report) = 0;
        virtual void EmitKill(const KillReport& report) { (void)report; }
        /// Whether the connection is up and registered.
        virtual bool Connected() const { return true; }
        /// The mode is set up and takes events: what arrived for its room before is handed over now.
        virtual void OnModeReady(OnlineMatchMode& mode) { (void)mode; }
    };

    /// The mode of the match that runs now, for the channel to hand events to; null between matches.
    static inline OnlineMatchMode* Active = nullptr;

    float verdictWaitSeconds = 60;
    float connectionWaitSeconds = 60;

    std::string RoomID;
    bool IsPlayerOne = false;
    TinyUser playerUser;
    TinyUser opponentUser;

    void Setup(::GamePlayManager& gamePlayManager) override;
    Players CreatePlayerData() override;
    Data::MatchData GetMatchData() override;
    void CreateUnits(const Data::MatchData& matchData) override;
    void OnEndMatch(const Data::EndMatchData& data) override;
    void Dispose() override;

    /// A relayed "action" tick.
    virtual void OnActionRecieved(TurnTick tick) = 0;
    /// The server's answer to "get-ticks".
    virtual void OnGetTicks(std::vector<TurnTick>&& /*ticks*/) {}
    /// The server's verdict ("end-match").
    void OnEndMatchRespond(const ServerConnection::Messages::Socket::EndMatchResponse& verdict);
    /// The connection registered again: an unanswered end is sent again, unless the verdict comes first.
    void OnRegistered();

    /// The start data this match was set up from.
    virtual const StartMatchConfig& StartConfig() const = 0;
    bool HasVerdict() const { return verdictShown; }
    /// The match was given up for the main menu: no verdict, or no connection, for too long.
    bool HasLeft() const { return left; }
    /// Whether the command of a tick may run: its units and spells are the sender's, alive, unused and
    /// charged, and it is one the sender's device could have built (no list longer than its kind sends, the
    /// record's heal). A command that may not is logged.
    bool MayRun(const TurnTick& tick) const;

protected:
    explicit OnlineMatchMode(Channel& channel);
    /// Whether ticks already received are still to play; the verdict waits for them.
    virtual bool Busy() const { return false; }
    /// The verdict applies to this mode's own records (the bot's level).
    virtual void OnVerdict(const ServerConnection::Messages::Socket::EndMatchResponse& verdict) { (void)verdict; }
    Channel& channel;
    /// The team of a tick's sender on this device.
    ::Team SenderTeam(const TurnTick& tick) const;

private:
    void OnUnitKilled(const Logic::HitResult& hit);
    void SendEnd();
    void LeaveMatch();
    engine::Task<> Watch();
    void ApplyVerdict(const ServerConnection::Messages::Socket::EndMatchResponse& verdict);

    std::optional<EndReport> endReport; // sent, and not answered yet
    bool resendEnd = false;             // registered again: the report goes out once more
    bool verdictShown = false;
    bool left = false;
    std::optional<ServerConnection::Messages::Socket::EndMatchResponse> pendingVerdict;
    double endedAt = 0; // seconds of the wall clock (Time::SteadyNow)
    engine::LifeToken killLife;
};

} // namespace GameplaySystem::Modes
