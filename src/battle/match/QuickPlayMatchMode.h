#pragma once
// A match against another person on another phone. A command is only sent to the server; it runs when
// the server relays it back to both phones, in the order of the server's turn numbers, through the tick
// log. The other player's command is mirrored to this phone's point of view before it runs. Player one's
// units are created first and player one moves first, so both phones give every unit the same entity id
// and agree on whose turn it is: after tick N the turn is player one's when N is even.
//
// The realtime connection is not known here: the mode talks through its Channel, which the program
// connects to the socket ("action", "get-ticks", "end-match") and a developer tool can play from a file.
#include "battle/match/MatchMode.h"
#include "battle/match/OnlineTurnQueue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
};

class QuickPlayMatchMode : public MatchMode {
public:
    class Channel : public OnlineTurnQueue::Channel {
    public:
        /// Emits "action" with this tick of the room.
        virtual void EmitAction(const std::string& roomID, const TurnTick& tick) = 0;
        /// Emits "end-match": the room and the winner's user id.
        virtual void EmitEndMatch(const std::string& roomID, const std::string& winnerID) = 0;
    };

    /// The start data of the next quick match; the menu sets it before it opens the match.
    static inline StartMatchConfig startMatchConfig;

    explicit QuickPlayMatchMode(Channel& channel);

    std::string RoomID;
    bool IsPlayerOne = false;
    TinyUser playerUser;
    TinyUser opponentUser;

    std::string Name() const override { return "GameplaySystem.Modes.QuickPlayMatchMode"; }
    bool IsBot() const override { return false; }
    void Setup(::GamePlayManager& gamePlayManager) override;
    Players CreatePlayerData() override;
    Data::MatchData GetMatchData() override;
    void CreateUnits(const Data::MatchData& matchData) override;
    engine::Task<Data::MatchStartData> StartMatch() override;
    void OnEndMatch(const Data::EndMatchData& data) override;
    /// Only sends: the command runs when the server relays it.
    engine::Task<> SendCommand(std::shared_ptr<CommandSystem::Command> command) override;
    void Dispose() override;

    /// A relayed "action" tick.
    void OnActionRecieved(TurnTick tick);
    /// The server's answer to "get-ticks".
    void OnGetTicks(std::vector<TurnTick> ticks);
    /// The team whose turn a turn number is.
    ::Team GetTurn(std::uint32_t turnNumber) const;

private:
    /// What the tick log asks of the match.
    struct Host : OnlineTurnQueue::Host {
        explicit Host(QuickPlayMatchMode& m) : mode(m) {}
        QuickPlayMatchMode& mode;
        void RecieveCommand(std::shared_ptr<CommandSystem::Command> command) override;
        void OnTickReplayed(const TurnTick& tick) override;
        void SetCurrentTurn(std::uint32_t turn) override;
        void SetIgnoreVisual(bool ignore) override;
        void StartPlayback() override;
    };
    /// Turns the other user's command into this phone's view.
    void Mirror(TurnTick& tick) const;
    void ChangeTurn();

    Channel& channel;
    Host host{*this};
    std::unique_ptr<OnlineTurnQueue> _onlineTurnQueue;
};

} // namespace GameplaySystem::Modes
