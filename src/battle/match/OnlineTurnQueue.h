#pragma once
// An online match's ordered log of the server's ticks. It admits only the tick that follows the last one
// admitted; on a gap it asks the server for its log ("get-ticks") and drops the tick, and hands every tick
// of the server's answer that is newer than the last one to the match, in order, to run as if it had
// arrived live.
//
// The realtime connection is not known here: the queue asks through Channel and is handed the server's
// answer already decoded.
#include "battle/logic/Command.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/// One tick of the server's log: its number, its room, its sender and its command (none for a time-up, or
/// for a command that could not be read: both pass the turn).
struct TurnTick {
    std::uint32_t TurnNumber = 0;
    std::string RoomID;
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
        /// A tick of the server's answer that is newer than the last one admitted, in the answer's order.
        virtual void OnTickReplayed(const TurnTick& tick) = 0;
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

    /// Host and channel must outlive the queue.
    OnlineTurnQueue(Host& host, Channel& channel);

    /// The number of the last tick admitted; 0 at the start.
    std::uint32_t TurnNumber = 0;

    /// True when the caller is to apply the tick now: it is exactly the next one.
    bool Add(TurnTick tick);
    /// The server's answer to "get-ticks": hands over every tick newer than the last admitted, in number order.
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
    std::vector<TurnTick> ticks; // ascending by number after every accepted tick
};
