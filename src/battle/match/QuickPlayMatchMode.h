#pragma once
// A match against another person on another device. A command is only sent to the server; it runs when
// the server relays it back to both devices, in the order of the server's turn numbers, through the tick
// log. The other player's command is mirrored to this device's point of view before it runs. Player one's
// units are created first and player one moves first, so both devices give every unit the same entity id
// and agree on whose turn it is: after tick N the turn is player one's when N is even.
//
// Every tick runs the same way, live or caught up after a gap: it waits until the tick before it has
// played back and its turn change has finished, runs (a command that may not run, or a time-up, passes
// the turn), and is followed by exactly one turn change unless it ended the match. Ticks that arrive
// before the first turn wait for it. So both devices pass through the same turn changes in the same
// order, and bombs, buffs and furies agree.
#include "battle/match/OnlineMatchMode.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace GameplaySystem::Modes {

class QuickPlayMatchMode : public OnlineMatchMode {
public:
    /// The start data of the next quick match; the menu sets it before it opens the match.
    static inline StartMatchConfig startMatchConfig;

    explicit QuickPlayMatchMode(Channel& channel);

    std::string Name() const override { return "GameplaySystem.Modes.QuickPlayMatchMode"; }
    bool IsBot() const override { return false; }
    const StartMatchConfig& StartConfig() const override { return startMatchConfig; }
    void Setup(::GamePlayManager& gamePlayManager) override;
    engine::Task<Data::MatchStartData> StartMatch() override;
    /// Only sends, and only a command of our own side: the command runs when the server relays it.
    engine::Task<> SendCommand(std::shared_ptr<CommandSystem::Command> command) override;
    void OnVisualSimulationEnded() override;
    void Dispose() override;

    void OnActionRecieved(TurnTick tick) override;
    void OnGetTicks(std::vector<TurnTick>&& ticks) override;
    /// The team whose turn a turn number is.
    ::Team GetTurn(std::uint32_t turnNumber) const;
    /// The number of the last tick that has run.
    std::uint32_t AppliedTurn() const { return applied; }
    /// Ticks admitted and not run yet.
    std::size_t Waiting() const { return waiting.size(); }

protected:
    bool Busy() const override { return running || !waiting.empty(); }

private:
    /// What the tick log asks of the match.
    struct Host : OnlineTurnQueue::Host {
        explicit Host(QuickPlayMatchMode& m) : mode(m) {}
        QuickPlayMatchMode& mode;
        void OnTickReplayed(const TurnTick& tick) override;
    };
    /// Whether the command acts with one of this device's own units or spells.
    bool OfOurSide(const CommandSystem::Command& command) const;
    /// Turns the other user's command into this device's view.
    void Mirror(TurnTick& tick) const;
    void ChangeTurn();
    /// Runs the waiting ticks while the match is idle: at a tick's arrival, at the end of a playback and
    /// after every turn change, which are the only moments the match becomes idle.
    void Pump();
    bool Idle() const;
    void Run(TurnTick tick);

    Host host{*this};
    std::unique_ptr<OnlineTurnQueue> _onlineTurnQueue;
    std::deque<TurnTick> waiting;
    std::uint32_t applied = 0;
    bool running = false;   // a command's playback is on
    bool firstTurn = false; // the first turn has been given
};

} // namespace GameplaySystem::Modes
