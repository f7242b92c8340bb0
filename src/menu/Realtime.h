#pragma once
// The realtime connection as the menu speaks it: events go out wrapped in the socket envelope, answers come
// back by event name on the main thread, and the link says when the connection drops. app/ points it at
// the game's connection; tests give it a stand-in.
#include "engine/tasks/Event.h"
#include "server/Records.h"

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace Menu {

class RealtimeLink {
public:
    using Handler = std::function<void(const nlohmann::json& args)>;
    virtual ~RealtimeLink() = default;

    /// Sends `payload` as the event's single argument, inside the envelope.
    virtual void Emit(const std::string& event, const nlohmann::json& payload) = 0;
    /// Replaces the handler of an answer; an empty one removes it.
    virtual void On(const std::string& event, Handler handler) = 0;
    virtual bool Connected() const = 0;

    /// Raised when a connected session ends.
    engine::Event<> OnDropped;

    /// The game's link, or null when there is none (the menu then searches nothing).
    static RealtimeLink* Current();
    static void SetCurrent(RealtimeLink* link);
};

/// Set by app/: hands a found match's start to the match mode it selects, before the match scene opens.
inline std::function<void(const ServerConnection::StartMatchResponde& start, bool isBot)> HandOverMatch;

} // namespace Menu
