/*
 * Collects posted actions under a lock and runs them in a batch, in the order they were posted.
 */
#include "engine/tasks/Dispatcher.h"

#include "engine/core/Log.h"

namespace engine {

Dispatcher& Dispatcher::Main() {
    static Dispatcher dispatcher;
    return dispatcher;
}

void Dispatcher::Post(std::function<void()> action) {
    std::lock_guard lock(mutex);
    queue.push_back(std::move(action));
}

void Dispatcher::Drain() {
    {
        // The lock covers only the swap, so an action can call Post itself without deadlocking.
        std::lock_guard lock(mutex);
        running.swap(queue);
    }
    for (auto& action : running) {
        try {
            action();
        } catch (const std::exception& ex) {
            log::Error("posted action failed: {}", ex.what());
        }
    }
    running.clear();
}

void Dispatcher::Clear() {
    std::lock_guard lock(mutex);
    queue.clear();
}

} // namespace engine
