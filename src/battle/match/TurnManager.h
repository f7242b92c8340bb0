#pragma once
// Whose turn it is, the turn numbers and the turn clock. A turn change stops the clock, numbers the new
// turn (when this match numbers turns), awaits the turn-change hooks, announces the turn, restarts the
// clock at GamePlayBalance::turnTime seconds and only then raises OnAfterTurnChanged, where the computer
// opponent starts thinking. How a turn ends is the match mode's business: local modes pass it when the
// playback ends or the clock runs out; online modes take turns and their numbers from the server.
//
// The hooks run in subscription order; only the last one's task is awaited, the earlier ones run on
// their own. The hooks of this game that can be last finish at once, so a change normally completes
// within the call that started it.
#include "battle/logic/Match.h"
#include "battle/logic/MatchData.h"
#include "engine/scene/Handle.h"
#include "engine/tasks/Event.h"
#include "engine/tasks/Task.h"

#include <functional>
#include <string>
#include <vector>

class TurnManager {
public:
    using TurnData = Logic::TurnData;
    using TurnHook = std::function<engine::Task<>(TurnData)>;

    /// The running match's turn manager; set by Setup, let go by the destructor.
    static inline TurnManager* Instance = nullptr;

    TurnManager() = default;
    ~TurnManager();
    TurnManager(const TurnManager&) = delete;
    TurnManager& operator=(const TurnManager&) = delete;

    ::Team CurrentTeam = ::Team::Player;
    TurnData CurrentTurnData;
    float RemainingTime = 0; // seconds left in the turn
    /// A mode's own way of passing the turn; when empty, DefaultChangeCurrentTeam.
    std::function<void()> changeCurrentTeam;
    /// Raised once the hooks of a change have finished, before the turn is shown.
    engine::Event<const TurnData&> OnTurnHooksDone;
    /// Raised after the hooks of a change, to show the new turn: the turn text, the clock's colour and its
    /// hand, which goes round once over RemainingTime.
    engine::Event<const TurnData&> OnTurnShown;
    /// Raised once the new turn is shown and its clock runs; not awaited.
    engine::Event<const TurnData&> OnAfterTurnChanged;
    /// Raised when the match starts or stops using a turn clock (the tutorial switches it mid-match).
    engine::Event<bool> OnTimerChanged;
    /// Raised when the clock runs out, before the turn change that it makes in a match that numbers turns.
    engine::Event<> OnClockRanOut;

    /// `isPlaying` tells whether the match is in its playing state: the clock counts and default turn
    /// changes happen only then.
    void Setup(bool canChangeTurn, bool hasTimer, std::function<bool()> isPlaying);

    /// Calls `hook` at every turn change until `owner` expires.
    void SubscribeTurnChanged(const engine::LifeToken& owner, TurnHook hook);
    /// A hook that finishes at once.
    void SubscribeTurnChangedAtOnce(const engine::LifeToken& owner, std::function<void(const TurnData&)> hook);

    bool HasTimer() const { return hasTimer; }
    void HasTimer(bool value);
    /// True only while the clock runs and the match is playing.
    bool IsCounting() const;
    void IsCounting(bool value) { isCounting = value; }
    int CurrentTurn() const { return CurrentTurnData.Turn; }
    void CurrentTurn(int value) { CurrentTurnData.Turn = value; }
    bool CanChangeTurn() const { return canChangeTurn; }

    /// Gives the first turn to the start data's team.
    void OnMatchStarted(const GameplaySystem::Data::MatchStartData& data);
    /// Starts the turn change to `team` without waiting for it.
    void ChangeCurrentTeam(::Team team);
    /// The installed action, else DefaultChangeCurrentTeam.
    void ChangeCurrentTeam();
    /// Passes the turn to the other team while the match is playing; nothing in any other state.
    void DefaultChangeCurrentTeam();
    /// The turn change itself; ChangeCurrentTeam starts it.
    engine::Task<> ChangeTeam(::Team team);

    /// Once a frame with the frame's duration: counts the clock down and, at zero, stops it and passes the
    /// turn when this match numbers turns.
    void Tick(float seconds);
    /// The remaining time as the clock shows it, "mm:ss".
    std::string RemainingText() const;

    /// The match has ended: the clock stops, and no turn change goes on past its hooks or starts.
    void Stop();
    /// Whether a turn change is still waiting for its last hook.
    bool IsChanging() const { return changing > 0; }

private:
    struct Hook {
        engine::WeakLife owner;
        TurnHook hook;
    };
    std::vector<Hook> hooks;
    std::function<bool()> isPlaying;
    bool isCounting = false;
    bool hasTimer = true;
    bool canChangeTurn = false;
    int changing = 0;
    bool stopped = false;
    engine::LifeToken life = engine::MakeLifeToken();
};
