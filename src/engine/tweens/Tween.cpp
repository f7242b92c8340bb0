/*
 * Forwards calls on a tween handle to the pooled data behind it, looking the data up afresh on
 * each call because the tween may have ended since the last one. A failed lookup turns the call
 * into a no-op, or into a false or zero answer. Playback control goes through FindRoot, which
 * refuses tweens inside a sequence; settings that shape the timeline go through Unstarted, and the
 * other settings through Find. The Sequence methods work out a time on the sequence's timeline and
 * place a tween or callback there.
 */
#include "engine/tweens/Tween.h"

#include "engine/core/Log.h"
#include "engine/tweens/TweenManager.h"

namespace engine {

namespace {
TweenManager& M() { return TweenManager::Main(); }

/// Settings that move the tween on its timeline can't change once it has started or sits in a sequence.
TweenManager::Data* Unstarted(const TweenRef& ref, const char* setting) {
    // An ended tween gives nullptr without a message; the error is for a live tween that is too
    // late to change.
    auto* d = M().Find(ref);
    if (d && (d->started || d->parent != TweenManager::None)) {
        log::Error("{} can't change on a tween that has started or is in a sequence", setting);
        return nullptr;
    }
    return d;
}
} // namespace

bool TweenRef::IsActive() const { return M().Find(*this) != nullptr; }

bool TweenRef::IsPlaying() const {
    const auto* d = M().Find(*this);
    // A tween still counting down its delay counts as playing. For one inside a sequence this is
    // its own flag, not the sequence's.
    return d && d->playing && !d->completed;
}

bool TweenRef::IsComplete() const {
    const auto* d = M().Find(*this);
    return d && d->completed;
}

float TweenRef::Duration(bool includeLoops) const {
    const auto* d = M().Find(*this);
    if (!d) return 0;
    // Before a speed-based tween starts or joins a sequence, its duration still holds the speed it
    // was given.
    return includeLoops ? M().FullDuration(*d) : d->duration;
}

float TweenRef::Elapsed() const {
    const auto* d = M().Find(*this);
    if (!d) return 0;
    // The manager's frame step advances `time` on roots alone; a sequence moves its children by
    // setting `position`.
    return d->parent == TweenManager::None ? d->time : d->position;
}

void TweenRef::Play() const {
    if (auto* d = M().FindRoot(*this, "Play")) d->playing = true;
}

void TweenRef::Pause() const {
    if (auto* d = M().FindRoot(*this, "Pause")) d->playing = false;
}

void TweenRef::Restart(bool includeDelay) const {
    if (auto* d = M().FindRoot(*this, "Restart")) M().Restart(*d, includeDelay);
}

void TweenRef::Complete(bool withCallbacks) const {
    if (auto* d = M().FindRoot(*this, "Complete")) M().Complete(*d, withCallbacks);
}

void TweenRef::Kill(bool complete) const {
    auto* d = M().FindRoot(*this, "Kill");
    if (!d) return;
    // Complete ends the tween itself, kill callback included, so Kill must not follow it.
    if (complete)
        M().Complete(*d, true);
    else
        M().Kill(*d, true);
}

bool TweenRef::await_suspend(std::coroutine_handle<> h) const {
    // The condition holds a copy of the handle, since it can outlive the object awaited. If the
    // slot is reused, the generation no longer matches and the wait still ends.
    return Scheduler::Main().SuspendUntil(h, [self = *this] { return self.Done(); });
}

WaitUntil TweenRef::WaitForCompletion() const {
    return WaitUntil([self = *this] { return self.Done(); });
}

void TweenRef::SetEaseImpl(Ease ease) const {
    if (auto* d = M().Find(*this)) {
        d->ease = ease;
        // The last setting wins: a named ease drops a curve set earlier.
        d->curve.reset();
    }
}

void TweenRef::SetCurveImpl(std::shared_ptr<const Curve> curve) const {
    if (auto* d = M().Find(*this)) d->curve = std::move(curve);
}

void TweenRef::SetDelayImpl(float seconds) const {
    // A tween still waiting has not started, so its delay can change. Cutting it below the time
    // already waited lets the tween play from its next advance.
    if (auto* d = Unstarted(*this, "The delay")) d->delay = std::max(0.0f, seconds);
}

void TweenRef::SetLoopsImpl(int loops, LoopType type) const {
    if (auto* d = Unstarted(*this, "The loops")) {
        // Any negative count becomes -1, and 0 becomes 1, so a tween plays at least once.
        d->loops = loops < 0 ? -1 : std::max(loops, 1);
        d->loopType = type;
    }
}

void TweenRef::SetRelativeImpl(bool relative) const {
    if (auto* d = Unstarted(*this, "Relative")) d->relative = relative;
}

void TweenRef::SetSpeedBasedImpl(bool speedBased) const {
    if (auto* d = Unstarted(*this, "Speed-based")) d->speedBased = speedBased;
}

void TweenRef::FromImpl(bool relative) const {
    if (auto* d = Unstarted(*this, "From")) M().ApplyFrom(*d, relative);
}

void TweenRef::SetUnscaledImpl(bool unscaled) const {
    // Allowed at any time because it just selects which frame delta the tween gets. Inside a
    // sequence it has no effect, as the sequence sets the position.
    if (auto* d = M().Find(*this)) d->unscaled = unscaled;
}

void TweenRef::SetAutoKillImpl(bool autoKill) const {
    // The flag is read when a frame's advance finds the tween completed, so turning it on does not
    // end one already parked at its end.
    if (auto* d = M().Find(*this)) d->autoKill = autoKill;
}

void TweenRef::SetLinkImpl(const void* key, WeakLife life) const {
    if (auto* d = M().Find(*this)) {
        // The key lets kill and complete by target match the owner; hasLink tells an unset link
        // from an expired one. A second link replaces the first.
        d->linkKey = key;
        d->link = std::move(life);
        d->hasLink = true;
    }
}

void TweenRef::SetCallbackImpl(Callback which, std::function<void()> callback) const {
    auto* d = M().Find(*this);
    if (!d) return;
    switch (which) {
    case Callback::Start:
        d->onStart = std::move(callback);
        break;
    case Callback::Update:
        d->onUpdate = std::move(callback);
        break;
    case Callback::StepComplete:
        d->onStepComplete = std::move(callback);
        break;
    case Callback::Complete:
        d->onComplete = std::move(callback);
        break;
    case Callback::Kill:
        d->onKill = std::move(callback);
        break;
    }
}

Sequence Sequence::Append(const TweenRef& tween) {
    // With tweens of 1 and 2 seconds, the first starts at 0 and the second at 1, and the sequence
    // then lasts 3.
    if (auto* s = M().Find(*this)) M().Add(*s, tween, s->duration);
    return *this;
}

Sequence Sequence::Join(const TweenRef& tween) {
    // lastStart leaves out the previous tween's delay, so a joined tween lines up with where that
    // delay begins.
    if (auto* s = M().Find(*this)) M().Add(*s, tween, s->lastStart);
    return *this;
}

Sequence Sequence::Insert(float at, const TweenRef& tween) {
    if (auto* s = M().Find(*this)) M().Add(*s, tween, at);
    return *this;
}

Sequence Sequence::AppendInterval(float seconds) {
    auto* s = M().Find(*this);
    if (!s || s->started) return *this;
    // The interval counts as the last item: at duration 2, adding 1 second gives duration 3, and a
    // Join afterwards starts at 2.
    s->lastStart = s->duration;
    s->duration += std::max(0.0f, seconds);
    return *this;
}

Sequence Sequence::AppendCallback(std::function<void()> callback) {
    if (auto* s = M().Find(*this)) InsertCallback(s->duration, std::move(callback));
    return *this;
}

Sequence Sequence::InsertCallback(float at, std::function<void()> callback) {
    auto* s = M().Find(*this);
    if (!s || s->started) return *this;
    at = std::max(0.0f, at);
    // None marks the item as a callback. Items stay in the order added, not sorted by time, so
    // callbacks passed in one forward step run in that order.
    s->items.push_back({TweenManager::None, at, std::move(callback)});
    s->lastStart = at;
    // A callback placed past the end lengthens the sequence, or playback would never reach it.
    s->duration = std::max(s->duration, at);
    return *this;
}

} // namespace engine
