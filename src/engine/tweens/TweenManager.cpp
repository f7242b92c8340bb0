/*
 * Keeps the pool of tweens and moves the running ones once a frame. Tick hands each root tween to
 * Advance, which uses up the delay and calls Goto; Goto starts the tween if needed, sets the value
 * or sweeps a sequence's children, and fires callbacks. Ending takes two steps: End marks the data
 * dead and changes its generation, and FlushEnded later resets the slot for reuse, so references
 * stay usable while callbacks run. Since a callback can end the very tween being moved, the
 * stepping methods answer false when the caller must stop.
 */
#include "engine/tweens/TweenManager.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/Runtime.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace engine {

namespace {

bool Odd(int n) { return (n & 1) != 0; }

/// Where `t` falls: which loop, and how far into it. A time on a loop boundary belongs to the loop it
/// ends, so the end of a tween shows its end value.
void Locate(const TweenManager::Data& d, float t, int& loop, float& local) {
    // With duration 2 and 3 loops, t = 4 gives loop 1 at local 2, its end, rather than loop 2 at
    // 0; t = 4.5 gives loop 2 at 0.5.
    const float length = d.duration;
    if (length <= 0 || t <= 0) {
        loop = 0;
        local = length > 0 ? 0 : length;
        return;
    }
    loop = static_cast<int>(std::ceil(t / length)) - 1;
    loop = std::max(loop, 0);
    // Keeps rounding in the division from naming a loop after the last one.
    if (d.loops >= 0) loop = std::min(loop, std::max(d.loops, 1) - 1);
    local = std::clamp(t - static_cast<float>(loop) * length, 0.0f, length);
}

int LoopsDone(const TweenManager::Data& d, float t, float full) {
    if (d.duration <= 0) return 0;
    if (t >= full) return std::max(d.loops, 1);
    return static_cast<int>(std::floor(t / d.duration));
}

} // namespace

TweenManager& TweenManager::Main() {
    static TweenManager manager;
    return manager;
}

TweenManager::TweenManager() {
    // Registered when Main is first used; until then no tween exists and there is nothing to tick.
    Runtime::Main().AddSystem(Runtime::Phase::AfterUpdate, [] { Main().Tick(); });
}

std::uint32_t TweenManager::Allocate() {
    // A recycled slot keeps the generation it was left with, so handles to its earlier tween don't
    // match the new one.
    if (!freeSlots.empty()) {
        const std::uint32_t slot = freeSlots.back();
        freeSlots.pop_back();
        return slot;
    }
    // Each Data has its own allocation, so references to it survive when a callback creates tweens
    // and this vector grows.
    slots.push_back(std::make_unique<Data>());
    const auto slot = static_cast<std::uint32_t>(slots.size() - 1);
    slots.back()->slot = slot;
    return slot;
}

Tween TweenManager::Create(Kind kind, Property property, void* target, const void* key, const LifeToken& life) {
    // Float and Int tweens, and those without a property, may come without a target. For the rest
    // a null target yields an empty handle, whose generation 0 Find refuses.
    const bool needsTarget = property != Property::None && property != Property::Float && property != Property::Int;
    if (needsTarget && !target) {
        log::Error("a tween was made without a target; it does nothing");
        return {};
    }
    const std::uint32_t slot = Allocate();
    Data& d = At(slot);
    d.alive = true;
    d.kind = kind;
    d.property = property;
    d.target = target;
    d.key = key;
    // Without a life token the tween can't expire through its target; hasLife records the
    // difference.
    if (life) {
        d.life = life;
        d.hasLife = true;
    }
    // Tick compares this with the current frame and leaves a tween alone on the frame it was made.
    d.createdFrame = Time::FrameCount();
    running.push_back(slot);
    return Tween(slot, d.generation);
}

Sequence TweenManager::CreateSequence() {
    const Tween t = Create(Kind::Sequence, Property::None, nullptr, nullptr, nullptr);
    return Sequence(t.index, t.generation);
}

bool TweenManager::Expired(const Data& d) const {
    return (d.hasLife && d.life.expired()) || (d.hasLink && d.link.expired());
}

TweenManager::Data* TweenManager::Find(const TweenRef& ref) {
    if (ref.generation == 0 || ref.index >= slots.size()) return nullptr;
    Data& d = At(ref.index);
    if (!Alive(d, ref.generation) || d.orphaned) return nullptr;
    if (Expired(d)) {
        // A root can end at once. A child is just marked, because its sequence still refers to it
        // by slot number: freeing the slot would let an unrelated tween take its place in the
        // sequence.
        if (d.parent == None)
            End(d);
        else
            d.orphaned = true;
        return nullptr;
    }
    return &d;
}

TweenManager::Data* TweenManager::FindRoot(const TweenRef& ref, const char* operation) {
    Data* d = Find(ref);
    if (d && d->parent != None) {
        log::Error("{} was called on a tween inside a sequence; control the sequence instead", operation);
        return nullptr;
    }
    return d;
}

float TweenManager::FullDuration(const Data& d) const {
    // Tested before the loops, so a zero-length endless tween has length 0 and completes at once.
    if (d.duration <= 0) return 0;
    if (d.loops < 0) return std::numeric_limits<float>::infinity();
    return d.duration * static_cast<float>(std::max(d.loops, 1));
}

// False means the tween has ended or expired and the caller must stop working on it. With no
// callback set, the answer is true without a look at the target.
bool TweenManager::Fire(Data& d, std::function<void()>& callback) {
    if (!callback) return true;
    if (Expired(d)) { // its owner went away in an earlier callback
        if (d.parent == None)
            End(d);
        else
            d.orphaned = true;
        return false;
    }
    // Taken before the call, because the callback may end the tween. Its data, the running
    // callback included, stays in place until FlushEnded.
    const std::uint32_t generation = d.generation;
    try {
        callback();
    } catch (const std::exception& ex) {
        log::Error("a tween callback failed: {}", ex.what());
    }
    return Alive(d, generation);
}

void TweenManager::End(Data& d) {
    // Without this check a second End would queue the slot twice, and it would later be handed to
    // two tweens.
    if (!d.alive) return;
    d.alive = false;
    // Old handles stop matching immediately, before the slot is cleared. The count skips 0 on
    // wrapping, as 0 means no tween.
    if (++d.generation == 0) d.generation = 1;
    ended.push_back(d.slot);
    // Children have no life outside their sequence, so they end with it, without callbacks of
    // their own.
    for (const Item& item : d.items)
        if (item.child != None) End(At(item.child));
}

void TweenManager::FlushEnded() {
    // Also drops tweens that moved into a sequence. Dead slots must leave this list before they
    // are reused, or a new tween would be listed, and advanced, twice.
    std::erase_if(running, [this](std::uint32_t s) { return !At(s).alive || At(s).parent != None; });
    for (const std::uint32_t slot : ended) {
        Data& d = At(slot);
        const std::uint32_t generation = d.generation;
        auto items = std::move(d.items);
        items.clear(); // keeps its capacity for the slot's next sequence
        // Resetting releases the callbacks and whatever they captured; slot number and generation
        // are put back so that old handles stay invalid.
        d = Data{};
        d.slot = slot;
        d.generation = generation;
        d.items = std::move(items);
        freeSlots.push_back(slot);
    }
    ended.clear();
}

void TweenManager::Tick() {
    // Clears what ended between frames, such as tweens killed by game code, before the pass
    // begins.
    FlushEnded();
    const std::uint64_t frame = Time::FrameCount();
    // Tweens made by callbacks during this pass wait for the next frame.
    const std::size_t count = running.size();
    // Goes by index because callbacks may append to `running`, which would invalidate iterators.
    // Entries that die during the pass stay listed until the flush at the end.
    for (std::size_t i = 0; i < count; ++i) {
        Data& d = At(running[i]);
        if (!d.alive || d.parent != None) continue;
        // Comes before the playing test, so a paused tween is also ended once its target or owner
        // is gone.
        if (Expired(d)) {
            End(d);
            continue;
        }
        if (!d.playing || d.createdFrame == frame) continue;
        Advance(d, d.unscaled ? Time::UnscaledDeltaTime() : Time::DeltaTime());
    }
    FlushEnded();
}

void TweenManager::Clear() {
    // No callbacks run here. The loop meets children as slots of their own, so End's walk through
    // the items is not needed.
    for (auto& d : slots)
        if (d->alive) {
            d->alive = false;
            ended.push_back(d->slot);
        }
    for (auto& d : slots)
        if (++d->generation == 0) d->generation = 1;
    FlushEnded();
}

std::size_t TweenManager::Count() const {
    return static_cast<std::size_t>(std::count_if(running.begin(), running.end(), [this](std::uint32_t s) {
        const Data& d = *slots[s];
        return d.alive && d.parent == None && !Expired(d);
    }));
}

void TweenManager::Advance(Data& d, float dt) {
    if (d.waited < d.delay) {
        d.waited += dt;
        if (d.waited < d.delay) return;
        // Time beyond the delay is played, not lost: with delay 1, 0.9 waited and a step of 0.25,
        // the tween moves 0.15 this frame.
        dt = d.waited - d.delay;
        d.waited = d.delay;
    }
    d.time += dt;
    const std::uint32_t generation = d.generation;
    // The update, step or completion callbacks inside Goto may have ended this tween.
    if (!Goto(d, d.time, true) || !Alive(d, generation)) return;
    if (d.completed) {
        if (d.autoKill)
            Kill(d, true);
        else
            d.playing = false;
    }
}

bool TweenManager::Startup(Data& d, bool callbacks) {
    // Set first, so a setter called from onStart already sees a started tween. The flag stays set
    // through Restart, which is why ends and seed are settled once.
    d.started = true;
    if (d.kind != Kind::Sequence) {
        ReadEnds(d, d.start, d.end);
        d.endsFixed = true;
        if (d.speedBased) {
            d.duration = SpeedDuration(d);
            // The duration held a speed until now; clearing the flag keeps it from being converted
            // again.
            d.speedBased = false;
        }
        if (d.kind == Kind::Shake) {
            const auto high = static_cast<std::uint64_t>(Random::Range(0, INT_MAX));
            // Two draws of 31 bits side by side form one 62-bit seed.
            d.seed = (high << 31) ^ static_cast<std::uint64_t>(Random::Range(0, INT_MAX));
        }
    }
    return !callbacks || Fire(d, d.onStart);
}

bool TweenManager::Goto(Data& d, float t, bool callbacks) {
    if (Expired(d)) {
        if (d.parent == None)
            End(d);
        else
            d.orphaned = true;
        return false;
    }
    if (!d.started && !Startup(d, callbacks)) return false;
    // Read after Startup, which may just have turned a speed into a duration.
    const float full = FullDuration(d);
    t = std::clamp(t, 0.0f, full);
    const float before = d.position;
    d.position = t;
    int loop = 0;
    float local = 0;
    Locate(d, t, loop, local);
    // Odd yoyo loops run in reverse: with duration 2, t = 2.5 is loop 1 at 0.5, so a sequence
    // stands at 1.5 and a value at progress 0.75.
    const bool backwards = d.loopType == LoopType::Yoyo && Odd(loop);
    if (d.kind == Kind::Sequence) {
        if (!GotoSequence(d, loop, backwards ? d.duration - local : local, callbacks)) return false;
    } else {
        // A zero-length tween goes straight to its end value.
        float progress = d.duration > 0 ? local / d.duration : 1;
        if (backwards) progress = 1 - progress;
        Apply(d, loop, progress);
    }
    if (callbacks) {
        if (!Fire(d, d.onUpdate)) return false;
        // One step that crosses several loop ends fires once for each; moving backwards fires
        // none.
        for (int n = LoopsDone(d, before, full), last = LoopsDone(d, t, full); n < last; ++n)
            if (!Fire(d, d.onStepComplete)) return false;
    }
    if (t < full) {
        // Moving back before the end lets the tween complete again later; the test below keeps
        // onComplete from repeating while it stays there.
        d.completed = false;
    } else if (!d.completed) {
        d.completed = true;
        if (callbacks && !Fire(d, d.onComplete)) return false;
    }
    return true;
}

bool TweenManager::GotoSequence(Data& s, int loop, float at, bool callbacks) {
    const std::uint32_t generation = s.generation;
    const float length = s.duration;
    const bool yoyo = s.loopType == LoopType::Yoyo;
    if (s.pass < 0) {
        s.pass = 0;
        // A position before 0 makes the first sweep cross callbacks placed exactly at 0.
        s.passPosition = -1;
    }
    // Finishes the current pass with callbacks, then silently places the children where the new
    // loop begins. Whole loops skipped in one step are not played through.
    if (loop > s.pass) {
        const float passEnd = yoyo && Odd(s.pass) ? 0 : length;
        if (!Sweep(s, s.passPosition, passEnd, callbacks)) return false;
        if (yoyo) {
            const float begin = Odd(loop) ? length : 0;
            if (!Sweep(s, passEnd, begin, false)) return false;
            // A turning point is not crossed twice: a callback at the very end ran on the way
            // there, and the sweep back excludes its own starting position.
            s.passPosition = begin;
        } else {
            if (!Sweep(s, passEnd, 0, false)) return false; // rewind for the next loop
            s.passPosition = -1;
        }
        s.pass = loop;
    } else if (loop < s.pass) {
        // The mirror of the branch above for moving to an earlier loop: back to this pass's
        // beginning, then silently to the earlier loop's end.
        const float passBegin = yoyo && Odd(s.pass) ? length : 0;
        if (!Sweep(s, s.passPosition, passBegin, callbacks)) return false;
        const float end = yoyo && Odd(loop) ? 0 : length;
        if (!Sweep(s, passBegin, end, false)) return false;
        s.passPosition = end;
        s.pass = loop;
    }
    return Sweep(s, s.passPosition, at, callbacks) && Alive(s, generation);
}

bool TweenManager::Sweep(Data& s, float from, float to, bool callbacks) {
    const std::uint32_t generation = s.generation;
    const bool forward = to >= from;
    const std::size_t n = s.items.size();
    for (std::size_t k = 0; k < n; ++k) {
        // Going backwards visits items in reverse, so where two tweens drive the same value, the
        // earlier one writes last.
        Item& item = s.items[forward ? k : n - 1 - k];
        if (item.child == None) {
            // The starting position is excluded and the destination included, so a callback at 1
            // runs in the sweep from 0.5 to 1 but not in the next one from 1 to 1.5.
            const bool crossed =
                forward ? from < item.start && item.start <= to : to <= item.start && item.start < from;
            if (crossed && callbacks && item.callback) {
                if (Expired(s)) return false;
                try {
                    item.callback();
                } catch (const std::exception& ex) {
                    log::Error("a sequence callback failed: {}", ex.what());
                }
                if (!Alive(s, generation)) return false;
            }
            continue;
        }
        Data& c = At(item.child);
        // A child whose target is gone is passed over while the rest of the sequence plays on.
        if (c.orphaned) continue;
        const float local = to - item.start;
        // Starting a child reads its target's value, so it must wait until the sequence reaches it
        // going forwards.
        if (!c.started && (local < 0 || !forward)) continue;
        const float clamped = std::clamp(local, 0.0f, FullDuration(c));
        // A child resting at its end is left alone; otherwise it would fire onUpdate every frame
        // and write over later tweens of the same value.
        if (c.started && clamped == c.position) continue;
        // The result is ignored because losing one child doesn't stop the sequence; the sequence's
        // own end does.
        Goto(c, clamped, callbacks);
        if (!Alive(s, generation)) return false;
    }
    s.passPosition = to;
    return true;
}

void TweenManager::ApplyFrom(Data& d, bool relative) {
    if (d.kind != Kind::Value || d.started || d.property == Property::None) {
        log::Error("From applies to a value tween that has not started");
        return;
    }
    const glm::vec4 current = Read(d);
    // With a current value of 10 and a parameter of 3, the tween runs from 3 to 10, or from 13 to
    // 10 when relative.
    d.start = relative ? current + d.param : d.param;
    d.end = current;
    d.endsFixed = true;
    // Written now, so the target already shows the start value during the delay.
    Write(d, d.start);
}

void TweenManager::Restart(Data& d, bool includeDelay) {
    d.playing = true;
    d.completed = false;
    d.time = 0;
    if (includeDelay) d.waited = 0;
    // A tween that never started has moved nothing, so resetting its clock is enough.
    if (!d.started) return;
    // The target returns to the start value at once, even when the delay is waited again.
    if (!Goto(d, 0, false)) return;
    if (d.kind == Kind::Sequence) d.passPosition = -1; // its callbacks at 0 run again
}

void TweenManager::Complete(Data& d, bool withCallbacks) {
    const std::uint32_t generation = d.generation;
    // A tween still in its delay is started here first, because its ends and its real duration are
    // needed to find the end.
    if (!d.started && !Startup(d, withCallbacks)) return;
    const float full = FullDuration(d);
    float target = full;
    // With duration 2 and 5 seconds played, the target is 2 * ceil(2.5) = 6; at time 0 the max
    // makes it the end of the first loop.
    if (std::isinf(full)) // the end of the loop it is in
        target = d.duration * std::max(1.0f, std::ceil(d.time / d.duration));
    if (!Goto(d, target, withCallbacks) || !Alive(d, generation)) return;
    // Goto can't mark an endless tween complete, as its position stays below infinity, so that is
    // done here.
    if (!d.completed) {
        d.completed = true;
        if (withCallbacks && !Fire(d, d.onComplete)) return;
    }
    // Ends the tween even when autoKill is off.
    Kill(d, withCallbacks);
}

void TweenManager::Kill(Data& d, bool withCallbacks) {
    // onKill runs while the handle still works; if the callback ended the tween itself, nothing is
    // left to do.
    if (withCallbacks && !Fire(d, d.onKill)) return;
    End(d);
}

bool TweenManager::Add(Data& s, const TweenRef& ref, float at) {
    Data* c = Find(ref);
    const char* problem = nullptr;
    // The null test must come first, as the later ones read the tween. One problem is reported,
    // the first that applies.
    if (!c)
        problem = "it has ended";
    else if (c == &s)
        problem = "a sequence can't hold itself";
    else if (c->parent != None)
        problem = "it is in a sequence already";
    else if (c->started || c->time > 0 || c->waited > 0)
        problem = "it is running already";
    else if (s.started)
        problem = "the sequence has started";
    else if (s.parent != None)
        problem = "the sequence is inside another one";
    if (problem) {
        log::Error("a tween can't go into the sequence: {}", problem);
        return false;
    }
    if (c->loops < 0) {
        log::Warn("an endless tween inside a sequence plays once");
        // An infinite child would make the sequence's own duration infinite.
        c->loops = 1;
    }
    if (c->speedBased) { // the sequence needs its length now
        c->duration = SpeedDuration(*c);
        c->speedBased = false;
    }
    // The delay becomes part of the position: at 1 with delay 0.5 and length 2, the child begins
    // at 1.5, lastStart is 1 and the sequence lasts at least 3.5.
    const float begin = std::max(0.0f, at) + c->delay;
    c->delay = c->waited = 0;
    // From here on Tick skips the tween; its entry in `running` goes with the next flush.
    c->parent = s.slot;
    s.items.push_back({c->slot, begin, {}});
    s.lastStart = std::max(0.0f, at);
    s.duration = std::max(s.duration, begin + FullDuration(*c));
    return true;
}

void TweenManager::KillTarget(const void* key, bool complete) {
    // Tweens without a key hold null, so a null key would match unrelated ones.
    if (!key) return;
    // The count is fixed before callbacks run, so tweens they create for the same target are
    // spared. Children are skipped: they end with their sequence.
    const std::size_t count = running.size();
    for (std::size_t i = 0; i < count; ++i) {
        Data& d = At(running[i]);
        if (!d.alive || d.parent != None || (d.key != key && d.linkKey != key)) continue;
        if (Expired(d))
            End(d);
        else if (complete)
            Complete(d, true);
        else
            Kill(d, true);
    }
}

void TweenManager::CompleteTarget(const void* key, bool withCallbacks) {
    if (!key) return;
    const std::size_t count = running.size();
    for (std::size_t i = 0; i < count; ++i) {
        Data& d = At(running[i]);
        if (!d.alive || d.parent != None || (d.key != key && d.linkKey != key)) continue;
        // A tween whose target or owner is gone ends without callbacks instead of being completed.
        if (Expired(d))
            End(d);
        else
            Complete(d, withCallbacks);
    }
}

bool TweenManager::IsTweening(const void* key) const {
    return key && std::any_of(running.begin(), running.end(), [&](std::uint32_t s) {
               const Data& d = *slots[s];
               // Paused tweens and completed ones kept for a restart count too; expired ones are
               // ignored here but not ended.
               return d.alive && d.parent == None && (d.key == key || d.linkKey == key) && !Expired(d);
           });
}

} // namespace engine
