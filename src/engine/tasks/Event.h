#pragma once
// A multicast event. A subscription may be bound to an owner's life token and then ends with the owner.
// Handlers may subscribe, unsubscribe or destroy owners while the event is being raised: a handler added
// during Invoke is first called by the next Invoke, and one removed during it is not called again. A
// handler that throws is logged and the rest are still called.
#include "engine/core/Log.h"
#include "engine/scene/Handle.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

using SubscriptionId = std::uint64_t;

template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    SubscriptionId Subscribe(Handler handler) { return Add(std::move(handler), {}, false); }
    SubscriptionId Subscribe(const LifeToken& owner, Handler handler) { return Add(std::move(handler), owner, true); }
    void Unsubscribe(SubscriptionId id) {
        for (auto& s : subs)
            if (s.id == id) s.handler = nullptr;
        Compact();
    }
    void Clear() {
        for (auto& s : subs)
            s.handler = nullptr;
        Compact();
    }

    void Invoke(const Args&... args) {
        ++depth;
        const std::size_t count = subs.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (!subs[i].handler) continue;
            if (subs[i].hasOwner && subs[i].owner.expired()) {
                subs[i].handler = nullptr;
                continue;
            }
            Handler copy = subs[i].handler; // the handler may unsubscribe itself
            try {
                copy(args...);
            } catch (const std::exception& ex) {
                log::Error("an event handler failed: {}", ex.what()); // the others still run
            }
        }
        --depth;
        Compact();
    }

    std::size_t Count() const {
        std::size_t n = 0;
        for (auto& s : subs)
            if (s.handler && !(s.hasOwner && s.owner.expired())) ++n;
        return n;
    }

private:
    struct Sub {
        SubscriptionId id;
        WeakLife owner;
        bool hasOwner;
        Handler handler;
    };
    SubscriptionId Add(Handler handler, WeakLife owner, bool hasOwner) {
        subs.push_back({++lastId, std::move(owner), hasOwner, std::move(handler)});
        return lastId;
    }
    void Compact() {
        if (depth == 0) std::erase_if(subs, [](const Sub& s) { return !s.handler; });
    }
    std::vector<Sub> subs;
    SubscriptionId lastId = 0;
    int depth = 0;
};

} // namespace engine
