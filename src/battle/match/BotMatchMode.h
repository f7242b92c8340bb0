#pragma once
// A match against the computer player of this device. The server only referees: every command, the
// computer's included, is reported to it as an "action" tick and runs at once here; the turn passes after
// each playback as in the local modes, and also at each time-up tick of the server. A time-up numbered at
// or below the current turn crossed a shot of ours on the wire and is ignored. The server's turn starts
// with its tick and ours after its playback, so a time-up waits until this device's clock has run out. The verdict
// moves the computer player's level (Preferences::BotWins) one step.
#include "battle/match/OnlineMatchMode.h"

namespace GameplaySystem::Modes {

class BotMatchMode : public OnlineMatchMode {
public:
    /// The start data of the next bot match; the menu sets it before it opens the match.
    static inline StartMatchConfig startMatchConfig;

    explicit BotMatchMode(Channel& channel);

    std::string Name() const override { return "GameplaySystem.Modes.BotMatchMode"; }
    bool IsBot() const override { return true; }
    const StartMatchConfig& StartConfig() const override { return startMatchConfig; }
    void Setup(::GamePlayManager& gamePlayManager) override;
    void OnEndMatch(const Data::EndMatchData& data) override;
    /// Reports the tick, then runs the command at once.
    engine::Task<> SendCommand(std::shared_ptr<CommandSystem::Command> command) override;
    void OnActionRecieved(TurnTick tick) override;

protected:
    void OnVerdict(const ServerConnection::Messages::Socket::EndMatchResponse& verdict) override;

private:
    /// Passes the turn for the server's time-up, unless a shot of ours crossed it.
    void TimeUp(std::uint32_t turnNumber);
    std::uint32_t waitingTimeUp = 0; // a time-up that came before our clock ran out; 0 for none
};

} // namespace GameplaySystem::Modes
