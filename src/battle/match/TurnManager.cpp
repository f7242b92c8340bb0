/*
 * Carries a turn change from request to running clock. A request goes through ChangeCurrentTeam
 * into the coroutine ChangeTeam, which runs on the main scheduler under this object's life token,
 * records the new team, and waits for the last subscriber before it refills the clock. Tick then
 * drains that clock and, at zero, can feed back into the same path. Setup has to come first: until
 * it supplies isPlaying, Tick returns early and the default turn change does nothing.
 */
#include "battle/match/TurnManager.h"

#include "engine/tasks/Scheduler.h"
#include "foundation/Extensions.h"
#include "foundation/GameDebug.h"
#include "foundation/GamePlayBalance.h"

namespace {
engine::Task<> Finished() { co_return; }
::Team Other(::Team team) { return team == ::Team::Player ? ::Team::Opponent : ::Team::Player; }
} // namespace

TurnManager::~TurnManager() {
    // Another manager may have taken Instance since; the pointer is cleared only by its current
    // holder.
    if (Instance == this) Instance = nullptr;
}

void TurnManager::Setup(bool canChange, bool timer, std::function<bool()> playing) {
    Instance = this;
    canChangeTurn = canChange;
    HasTimer(timer);
    isPlaying = std::move(playing);
    stopped = false;
    CurrentTeam = ::Team::Player;
    // Turn 0 stands before the first turn: with numbering on, the first ChangeTeam makes it 1.
    CurrentTurnData = TurnData{0, ::Team::Player};
}

void TurnManager::SubscribeTurnChanged(const engine::LifeToken& owner, TurnHook hook) {
    hooks.push_back({owner, std::move(hook)});
}

void TurnManager::SubscribeTurnChangedAtOnce(const engine::LifeToken& owner,
                                             std::function<void(const TurnData&)> hook) {
    // Runs the plain function inside the hook call and returns an empty task, so ChangeTeam can
    // treat both kinds of hook alike.
    SubscribeTurnChanged(owner, TurnHook([hook = std::move(hook)](TurnData data) {
                             hook(data);
                             return Finished();
                         }));
}

void TurnManager::HasTimer(bool value) {
    hasTimer = value;
    // Raised even when the value is unchanged, so Setup also announces the starting state.
    OnTimerChanged.Invoke(value);
}

bool TurnManager::IsCounting() const { return isCounting && isPlaying && isPlaying(); }

void TurnManager::OnMatchStarted(const GameplaySystem::Data::MatchStartData& data) {
    ChangeCurrentTeam(data.FirstTurnTeam);
}

void TurnManager::ChangeCurrentTeam(::Team team) { engine::Scheduler::Main().Start(ChangeTeam(team), life); }

void TurnManager::ChangeCurrentTeam() {
    if (changeCurrentTeam)
        changeCurrentTeam();
    else
        DefaultChangeCurrentTeam();
}

void TurnManager::DefaultChangeCurrentTeam() {
    if (isPlaying && isPlaying()) ChangeCurrentTeam(Other(CurrentTeam));
}

void TurnManager::Stop() {
    stopped = true;
    isCounting = false;
}

engine::Task<> TurnManager::ChangeTeam(::Team team) {
    if (stopped) co_return;
    // Halted before the hooks run, so a Tick during the wait can't run out the old turn's clock.
    isCounting = false;
    CurrentTeam = team;
    if (canChangeTurn) CurrentTurnData.Turn += 1;
    CurrentTurnData.Team = team;

    // A hook may subscribe or end others; this change calls the ones subscribed when it began.
    std::erase_if(hooks, [](const Hook& h) { return h.owner.expired(); });
    // A copy, because a hook that subscribes can reallocate `hooks` under the loop.
    const auto live = hooks;
    engine::Task<> last;
    for (std::size_t i = 0; i < live.size(); ++i) {
        if (live[i].owner.expired()) continue;
        engine::Task<> task = live[i].hook(CurrentTurnData);
        // With three live hooks, tasks 0 and 1 start under their owners' lives and task 2 is kept
        // for the await.
        if (i + 1 == live.size())
            last = std::move(task);
        else
            engine::Scheduler::Main().Start(std::move(task), live[i].owner, true);
    }
    // A counter, not a flag: a second change may begin while this one waits.
    ++changing;
    co_await std::move(last);
    --changing;
    OnTurnHooksDone.Invoke(CurrentTurnData);
    if (stopped) co_return; // a hook ended the match

    GameDebug::LogFormat("Change Turn {0}", GameDebug::Match, team == ::Team::Player ? "Player" : "Opponent");
    // Refilled before OnTurnShown, whose listeners time the hand by RemainingTime.
    RemainingTime = static_cast<float>(GamePlayBalance::Instance().turnTime);
    OnTurnShown.Invoke(CurrentTurnData);
    isCounting = true;
    OnAfterTurnChanged.Invoke(CurrentTurnData);
}

void TurnManager::Tick(float seconds) {
    if (!isCounting || !hasTimer || !isPlaying || !isPlaying()) return;
    RemainingTime -= seconds;
    if (RemainingTime > 0) return;
    // Clamped, so an overshoot such as 0.01 - 0.02 doesn't leave a negative time to show.
    RemainingTime = 0;
    isCounting = false;
    OnClockRanOut.Invoke();
    if (canChangeTurn) ChangeCurrentTeam();
}

std::string TurnManager::RemainingText() const { return Extensions::ToTimer(RemainingTime, "mm':'ss"); }
