#pragma once
// Runs the started tasks: each frame it resumes those whose wait is over, in the order they suspended.
#include "engine/scene/Handle.h"
#include "engine/tasks/Task.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

/// Identifies a started task; 0 is none.
using TaskId = std::uint64_t;

class Scheduler {
public:
    static Scheduler& Main();

    /// Starts `task` bound to `owner` (an empty token binds it to nothing: it lives until it ends).
    /// Runs it at once up to its first suspension. Answers 0 when it ended already.
    TaskId Start(Task<> task, const WeakLife& owner, bool hasOwner);
    TaskId Start(Task<> task) { return Start(std::move(task), {}, false); }
    TaskId Start(Task<> task, const LifeToken& owner) { return Start(std::move(task), owner, true); }

    /// Destroys the task's frames where they stand. Safe for an ended or unknown id, and from inside the task.
    void Stop(TaskId id);
    bool Running(TaskId id) const;
    /// Stops every task bound to this owner.
    void StopOwnedBy(const LifeToken& owner);

    /// Resumes every task whose wait is over. Called once a frame, after the per-frame hooks.
    void Tick();
    /// Destroys every task (a test's tear-down, or the end of the program).
    void Clear();
    std::size_t Count() const;

    // Used by the waits.
    bool SuspendForTime(std::coroutine_handle<> leaf, double wakeAt, bool realtime);
    bool SuspendUntil(std::coroutine_handle<> leaf, std::function<bool()> condition);
    bool SuspendFrame(std::coroutine_handle<> leaf);
    /// The owner of the task that is running now, for WhenAll's children.
    WeakLife CurrentOwner(bool& hasOwner) const;

private:
    struct Entry;
    void Resume(Entry& entry);
    std::vector<std::unique_ptr<Entry>> entries;
    Entry* current = nullptr;
    TaskId nextId = 1;
};

} // namespace engine
