#pragma once
// An online match's ordered log of the server's ticks. It admits only the tick that follows the last one
// applied; on a gap it asks the server for its log ("get-ticks") and drops the tick, and the server's
// answer is replayed without playback, so that both peers reach the same state. Then everything the
// replay queued plays back once.
//
// The realtime connection is not known here: the queue asks through Channel and is handed the server's
// answer already decoded.
#include "battle/logic/Command.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

/// One tick of the server's log: its number, its sender and its command (none for a time-up).
struct TurnTick {
    std::uint32_t TurnNumber = 0;
    std::string UserID;
    CommandSystem::CommandType Type = CommandSystem::CommandType::TimeUp;
    std::shared_ptr<CommandSystem::Command> Command;
};

class OnlineTurnQueue {
public:
    /// What the queue needs of the match.
    class Host {
    public:
        virtual ~Host() = default;
        /// Runs the command's logic at once; its playback step is queued.
        virtual void RecieveCommand(std::shared_ptr<CommandSystem::Command> command) = 0;
        /// A replayed tick has run. The quick-play mode passes exactly one turn here unless the match
        /// has ended, as it does after every live tick, so the turn hooks run between ticks as they did
        /// on the peer.
        virtual void OnTickReplayed(const TurnTick& tick) = 0;
        virtual void SetCurrentTurn(std::uint32_t turn) = 0;
        /// Suppresses playback while ticks are replayed.
        virtual void SetIgnoreVisual(bool ignore) = 0;
        /// Plays what the replay queued.
        virtual void StartPlayback() = 0;
    };
    /// What the queue needs of the realtime connection.
    class Channel {
    public:
        virtual ~Channel() = default;
        /// The signed-in user's id, which the request carries.
        virtual std::string UserID() const = 0;
        /// Emits "get-ticks" with this tick.
        virtual void RequestTicks(const TurnTick& tick) = 0;
    };

    /// `onReExecutingCommand` runs before each replayed tick (the mode mirrors the other side's commands
    /// there). Host and channel must outlive the queue.
    OnlineTurnQueue(Host& host, Channel& channel, std::function<void(TurnTick&)> onReExecutingCommand);

    /// The number of the last tick applied; 0 at the start.
    std::uint32_t TurnNumber = 0;

    /// True when the caller is to apply the tick now: it is exactly the next one.
    bool Add(TurnTick tick);
    /// The server's answer to "get-ticks", in its order: replays every tick newer than the last applied.
    void OnGetTicks(std::vector<TurnTick> ticks);

    const std::vector<TurnTick>& Ticks() const { return ticks; }
    /// The last tick of the log; the log must not be empty.
    const TurnTick& LastTick() const { return ticks.back(); }

private:
    void SortTicks();
    /// True when the tick does not follow the last one applied.
    bool CheckForTickLost(const TurnTick& tick) const;

    Host& host;
    Channel& channel;
    std::function<void(TurnTick&)> onReExecutingCommand;
    std::vector<TurnTick> ticks; // ascending by number after every accepted tick
};
