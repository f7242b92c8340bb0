#include "battle/match/OnlineTurnQueue.h"

#include "engine/core/Log.h"
#include "foundation/GameDebug.h"

#include <algorithm>

OnlineTurnQueue::OnlineTurnQueue(Host& host, Channel& channel) : host(host), channel(channel) {}

bool OnlineTurnQueue::Add(TurnTick tick) {
    const bool known =
        std::any_of(ticks.begin(), ticks.end(), [&](const TurnTick& t) { return t.TurnNumber == tick.TurnNumber; });
    if (known) {
        GameDebug::LogErrorFormat("Tick with number {0} already exist", GameDebug::Match, tick.TurnNumber);
        return false;
    }
    if (CheckForTickLost(tick)) {
        // An older tick than the last one is a late duplicate: only a gap needs the server's log.
        if (tick.TurnNumber <= TurnNumber) return false;
        GameDebug::LogFormat("ReExecuting Ticks current lastNumber {0} , Server LastNumber {1}", GameDebug::Socket,
                             TurnNumber, tick.TurnNumber);
        tick.UserID = channel.UserID();
        channel.RequestTicks(tick);
        return false;
    }
    engine::log::Info("Local TurnNumber {} added {}", TurnNumber, tick.TurnNumber);
    ticks.push_back(std::move(tick));
    SortTicks();
    TurnNumber = ticks.back().TurnNumber;
    return true;
}

void OnlineTurnQueue::OnGetTicks(std::vector<TurnTick> received) {
    GameDebug::LogFormat("Getting Ticks from server {0}", GameDebug::Socket, received.size());
    // In number order whatever the server's order: a tick met late would otherwise be lost.
    std::sort(received.begin(), received.end(),
              [](const TurnTick& a, const TurnTick& b) { return a.TurnNumber < b.TurnNumber; });
    for (const auto& tick : received) {
        GameDebug::LogFormat("Trying Tick Number  {0}", GameDebug::Socket, tick.TurnNumber);
        if (tick.TurnNumber <= TurnNumber) continue;
        TurnNumber = tick.TurnNumber;
        ticks.push_back(tick);
        GameDebug::LogFormat("Execute Tick Number  {0}", GameDebug::Socket, tick.TurnNumber);
        host.OnTickReplayed(tick);
    }
    SortTicks();
}

void OnlineTurnQueue::SortTicks() {
    // Numbers are unique in the log: a duplicate is never admitted.
    std::sort(ticks.begin(), ticks.end(),
              [](const TurnTick& a, const TurnTick& b) { return a.TurnNumber < b.TurnNumber; });
}

bool OnlineTurnQueue::CheckForTickLost(const TurnTick& tick) const { return tick.TurnNumber != TurnNumber + 1; }
