/*
 * Runs coroutines as entries that advance with the frames. Start runs a task up to its first wait;
 * the wait's await_suspend stores in the current entry what it waits for and which coroutine to
 * continue, and Tick resumes the entries that are due. Resume sets `current` around each run,
 * which is how a wait finds its entry. Stopped and finished entries are only marked dead, and stay
 * in the list until the end of Tick, so indexes hold while tasks start or stop others.
 */
#include "engine/tasks/Scheduler.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <algorithm>

namespace engine {

namespace {
enum class Wait { None, Time, RealTime, Condition, Frame };
}

struct Scheduler::Entry {
    TaskId id = 0;
    WeakLife owner;
    bool hasOwner = false;
    // root is the outermost coroutine, the one destroyed at the end; leaf is the one that
    // suspended last, where the next resume continues.
    Task<>::Handle root;
    std::coroutine_handle<> leaf;
    Wait wait = Wait::None;
    double wakeAt = 0;
    std::uint64_t suspendedFrame = 0;
    std::function<bool()> condition;
    bool running = false;
    bool dead = false;

    void DestroyFrames() {
        // The order matters, because destructors in the frame may call back into the scheduler:
        // dead makes Stop pass over this entry, and emptying root first prevents a second destroy.
        // The condition goes before the frame because it may refer to the frame's locals, as the
        // one in WhenAll does.
        dead = true;
        condition = nullptr;
        if (root) std::exchange(root, {}).destroy();
    }
};

// Never destroyed, like the Runtime: a task's frames may hold what exit has already torn down.
Scheduler& Scheduler::Main() {
    static auto* scheduler = new Scheduler();
    return *scheduler;
}

TaskId Scheduler::Start(Task<> task, const WeakLife& owner, bool hasOwner) {
    // 0 means there is nothing left to stop or wait for: the task was empty, already done, or
    // ended during its first run below.
    if (!task.Valid() || task.Done()) return 0;
    auto entry = std::make_unique<Entry>();
    entry->id = nextId++;
    entry->owner = owner;
    entry->hasOwner = hasOwner;
    entry->root = task.Release();
    entry->leaf = entry->root;
    // The entry lives on the heap, so this reference holds even if the task starts others and the
    // vector reallocates.
    Entry& e = *entry;
    entries.push_back(std::move(entry));
    Resume(e);
    return e.dead ? 0 : e.id;
}

void Scheduler::Resume(Entry& entry) {
    // Runs nest when a task starts another, so the outer entry must become current again
    // afterwards.
    Entry* previous = current;
    current = &entry;
    entry.running = true;
    entry.wait = Wait::None;
    entry.leaf.resume();
    entry.running = false;
    current = previous;

    // A running coroutine can't be destroyed, so Stop only marks it, and its frames are freed here
    // once control is back.
    if (entry.dead) { // stopped from inside
        entry.DestroyFrames();
        return;
    }
    if (entry.root.done()) {
        // An exception that ends the task is kept in its promise. It is logged here and goes no
        // further, so neither Start nor Tick throws it.
        if (auto error = entry.root.promise().error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& ex) {
                log::Error("task {} failed: {}", entry.id, ex.what());
            } catch (...) {
                log::Error("task {} failed with an unknown error", entry.id);
            }
        }
        entry.DestroyFrames();
    }
}

void Scheduler::Stop(TaskId id) {
    for (auto& e : entries) {
        if (e->id != id || e->dead) continue;
        if (e->running)
            e->dead = true; // destroyed once it suspends
        else
            e->DestroyFrames();
        return;
    }
}

bool Scheduler::Running(TaskId id) const {
    return std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e->id == id && !e->dead; });
}

void Scheduler::StopOwnedBy(const LifeToken& owner) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Entry& e = *entries[i];
        if (e.dead || !e.hasOwner) continue;
        // Neither ordering before the other means both share one control block. This compares
        // identity without locking, so it also works for an owner that has already expired.
        const bool same = !e.owner.owner_before(owner) && !owner.owner_before(e.owner);
        if (!same) continue;
        if (e.running)
            e.dead = true;
        else
            e.DestroyFrames();
    }
}

void Scheduler::Tick() {
    const std::uint64_t frame = Time::FrameCount();
    // Tasks started during this pass were run already; they wait for a later frame.
    const std::size_t count = entries.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry& e = *entries[i];
        if (e.dead || e.running) continue;
        if (e.hasOwner && e.owner.expired()) {
            e.DestroyFrames();
            continue;
        }
        // A wait lasts at least until a later frame, even one of zero seconds: suspended at frame
        // count 7, it is skipped by a Tick at 7 and considered from 8 on.
        if (e.suspendedFrame >= frame) continue;
        bool due = false;
        switch (e.wait) {
        case Wait::Time:
            due = Time::Now() >= e.wakeAt;
            break;
        case Wait::RealTime:
            due = Time::UnscaledNow() >= e.wakeAt;
            break;
        case Wait::Condition: {
            try {
                due = e.condition();
            } catch (const std::exception& ex) {
                log::Error("task {} failed in its wait: {}", e.id, ex.what());
                e.DestroyFrames();
                continue;
            }
            break;
        }
        case Wait::Frame:
            due = true;
            break;
        // Resume resets the wait to None, so a coroutine that suspended on something other than
        // the waits below is not resumed from here.
        case Wait::None:
            due = false;
            break;
        }
        if (due) Resume(*entries[i]);
    }
    std::erase_if(entries, [](const auto& e) { return e->dead; });
}

void Scheduler::Clear() {
    // Destroying a frame may stop or start other tasks; loop until none is left.
    while (!entries.empty()) {
        // Taking the list out first keeps the loop steady: a task started by a destructor lands in
        // the emptied `entries` and is handled by the next round.
        auto taken = std::move(entries);
        entries.clear();
        for (auto& e : taken)
            if (!e->dead) e->DestroyFrames();
    }
    current = nullptr;
}

std::size_t Scheduler::Count() const {
    return static_cast<std::size_t>(
        std::count_if(entries.begin(), entries.end(), [](const auto& e) { return !e->dead; }));
}

// The result goes back through await_suspend, where false makes the coroutine carry on at once
// instead of suspending.
bool Scheduler::SuspendForTime(std::coroutine_handle<> leaf, double wakeAt, bool realtime) {
    if (!current) {
        log::Error("a wait was awaited outside a started task; it does not wait");
        return false;
    }
    current->leaf = leaf;
    current->wait = realtime ? Wait::RealTime : Wait::Time;
    current->wakeAt = wakeAt;
    current->suspendedFrame = Time::FrameCount();
    return true;
}

bool Scheduler::SuspendUntil(std::coroutine_handle<> leaf, std::function<bool()> condition) {
    if (!current) {
        log::Error("a wait was awaited outside a started task; it does not wait");
        return false;
    }
    current->leaf = leaf;
    current->wait = Wait::Condition;
    current->condition = std::move(condition);
    current->suspendedFrame = Time::FrameCount();
    return true;
}

bool Scheduler::SuspendFrame(std::coroutine_handle<> leaf) {
    if (!current) {
        log::Error("a wait was awaited outside a started task; it does not wait");
        return false;
    }
    current->leaf = leaf;
    current->wait = Wait::Frame;
    current->suspendedFrame = Time::FrameCount();
    return true;
}

WeakLife Scheduler::CurrentOwner(bool& hasOwner) const {
    hasOwner = current && current->hasOwner;
    return current ? current->owner : WeakLife{};
}

// ---- Waits ----

bool WaitForSeconds::await_suspend(std::coroutine_handle<> h) const {
    // The wake time is absolute and fixed on suspending: 0.5 seconds awaited at 10.0 is due at the
    // first Tick where Now() has reached 10.5.
    return Scheduler::Main().SuspendForTime(h, Time::Now() + seconds, false);
}

bool WaitForSecondsRealtime::await_suspend(std::coroutine_handle<> h) const {
    return Scheduler::Main().SuspendForTime(h, Time::UnscaledNow() + seconds, true);
}

bool WaitUntil::await_suspend(std::coroutine_handle<> h) {
    // The condition is moved into the entry, so one WaitUntil object serves a single wait.
    return Scheduler::Main().SuspendUntil(h, std::move(condition));
}

bool NextFrame::await_suspend(std::coroutine_handle<> h) const { return Scheduler::Main().SuspendFrame(h); }

// Starts every task as an entry of its own under the caller's owner, then waits until none is
// running. A child that fails is logged by Resume and counts as ended, so the caller sees no
// error.
Task<> WhenAll(std::vector<Task<>> tasks) {
    bool hasOwner = false;
    const WeakLife owner = Scheduler::Main().CurrentOwner(hasOwner);
    std::vector<TaskId> ids;
    ids.reserve(tasks.size());
    for (auto& t : tasks) {
        const TaskId id = Scheduler::Main().Start(std::move(t), owner, hasOwner);
        // Tasks that ended in their first run give 0 and are left out: of three tasks with one
        // ending at once, two are waited for.
        if (id) ids.push_back(id);
    }
    // Children outlive this frame only while they run; stop them if this task is destroyed first.
    struct StopChildren {
        std::vector<TaskId>* ids;
        // This also runs on a normal end, when Stop finds no live entry and does nothing. guard is
        // declared after ids, so ids still exists here.
        ~StopChildren() {
            for (TaskId id : *ids)
                Scheduler::Main().Stop(id);
        }
    } guard{&ids};
    co_await WaitUntil([&ids] {
        return std::none_of(ids.begin(), ids.end(), [](TaskId id) { return Scheduler::Main().Running(id); });
    });
}

} // namespace engine
