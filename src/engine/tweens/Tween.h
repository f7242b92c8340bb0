#pragma once
// A tween: a value of some target driven from a start to an end over a time, once a frame.
//
// Timeline: an optional delay, then `duration` seconds per loop, `loops` times (-1 without end). The
// start value is read from the target when the tween starts, after its delay; the end is fixed then too
// (or the other way round with From, which applies at once). A tween made during a frame first moves on
// the next frame, as a wait does. Time is the game's scaled time unless SetUnscaled.
//
// A Tween is a handle into the tween manager's pool: copying it is free, and once the tween has ended
// (completed, killed, or its target or link destroyed) every call on the handle does nothing and the
// queries answer false. A tween dies with its target, and with the owner given to SetLink: a tween whose
// target or owner is gone never touches it again and runs none of its callbacks.
//
// A tween placed in a Sequence belongs to the sequence; control it through the sequence.
//
// Awaiting a tween in a task (`co_await tween;`) resumes on the frame after it ends, however it ends.
#include "engine/scene/Object.h"
#include "engine/tasks/Task.h"
#include "engine/tweens/Ease.h"

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

/// What the next loop does: start over, run backwards, or start over from where the last loop ended.
enum class LoopType { Restart, Yoyo, Incremental };

class TweenRef {
public:
    TweenRef() = default;

    /// Neither completed (and dropped), nor killed, nor cut off by its target's or owner's death.
    bool IsActive() const;
    /// Active and not paused.
    bool IsPlaying() const;
    /// Has reached its end (a tween kept by SetAutoKill(false) stays complete until it restarts).
    bool IsComplete() const;
    /// Seconds of one loop, or of all loops (infinity for endless loops), without the delay.
    float Duration(bool includeLoops = true) const;
    /// Seconds played since the delay ended.
    float Elapsed() const;

    void Play() const;
    void Pause() const;
    /// Back to the start value and playing; with includeDelay the delay is waited again.
    void Restart(bool includeDelay = true) const;
    /// Jumps to the end (an endless tween to the end of its current loop), runs the completion and ends.
    /// Without callbacks nothing of the tween's own code runs, not even its kill callback.
    void Complete(bool withCallbacks = true) const;
    /// Stops where it stands; with complete, Complete() first.
    void Kill(bool complete = false) const;

    friend bool operator==(const TweenRef&, const TweenRef&) = default;

    /// `co_await tween` inside a started task.
    bool await_ready() const { return Done(); }
    bool await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
    /// The same as an explicit wait.
    WaitUntil WaitForCompletion() const;

    std::uint32_t Slot() const { return index; }

protected:
    friend class TweenManager;
    friend class Sequence;
    TweenRef(std::uint32_t index, std::uint32_t generation) : index(index), generation(generation) {}
    bool Done() const { return !IsActive() || IsComplete(); }

    void SetEaseImpl(Ease ease) const;
    void SetCurveImpl(std::shared_ptr<const Curve> curve) const;
    void SetDelayImpl(float seconds) const;
    void SetLoopsImpl(int loops, LoopType type) const;
    void SetRelativeImpl(bool relative) const;
    void SetSpeedBasedImpl(bool speedBased) const;
    void FromImpl(bool relative) const;
    void SetUnscaledImpl(bool unscaled) const;
    void SetAutoKillImpl(bool autoKill) const;
    void SetLinkImpl(const void* key, WeakLife life) const;
    enum class Callback { Start, Update, StepComplete, Complete, Kill };
    void SetCallbackImpl(Callback which, std::function<void()> callback) const;

    std::uint32_t index = 0;
    std::uint32_t generation = 0; // 0: no tween
};

/// The chainable settings, shared by Tween and Sequence. Set them before the tween starts (for a tween
/// put into a sequence: before it is put in).
template <typename Self>
class TweenOptions : public TweenRef {
public:
    TweenOptions() = default;

    /// The default is DefaultEase (out-quad).
    Self SetEase(Ease ease) {
        SetEaseImpl(ease);
        return self();
    }
    /// A curve over 0..1 used as the ease.
    Self SetEase(std::shared_ptr<const Curve> curve) {
        SetCurveImpl(std::move(curve));
        return self();
    }
    /// Seconds before the first loop starts.
    Self SetDelay(float seconds) {
        SetDelayImpl(seconds);
        return self();
    }
    /// -1 loops without end.
    Self SetLoops(int loops, LoopType type = LoopType::Restart) {
        SetLoopsImpl(loops, type);
        return self();
    }
    /// The end value is an offset from the start value.
    Self SetRelative(bool relative = true) {
        SetRelativeImpl(relative);
        return self();
    }
    /// The duration given is a speed, in the value's units per second.
    Self SetSpeedBased(bool speedBased = true) {
        SetSpeedBasedImpl(speedBased);
        return self();
    }
    /// Swaps the ends: the target jumps to the given value now and tweens back to its current one; relative
    /// makes the given value an offset from the current one.
    Self From(bool relative = false) {
        FromImpl(relative);
        return self();
    }
    Self SetUnscaled(bool unscaled = true) {
        SetUnscaledImpl(unscaled);
        return self();
    }
    /// False keeps the tween (paused at its end) after it completes, for Restart; it then ends with its target,
    /// its link or Kill.
    Self SetAutoKill(bool autoKill) {
        SetAutoKillImpl(autoKill);
        return self();
    }
    /// Binds the tween to an owner as well as its target: it dies, silently, when either is destroyed. Kill and
    /// Complete by target find it under the owner too.
    Self SetLink(const Object& owner);
    Self SetLink(const Component& owner);

    /// When it starts (after its delay), once.
    Self OnStart(std::function<void()> f) {
        SetCallbackImpl(Callback::Start, std::move(f));
        return self();
    }
    /// After every change of the value.
    Self OnUpdate(std::function<void()> f) {
        SetCallbackImpl(Callback::Update, std::move(f));
        return self();
    }
    /// At the end of every loop.
    Self OnStepComplete(std::function<void()> f) {
        SetCallbackImpl(Callback::StepComplete, std::move(f));
        return self();
    }
    /// When the last loop ends, or Complete is called.
    Self OnComplete(std::function<void()> f) {
        SetCallbackImpl(Callback::Complete, std::move(f));
        return self();
    }
    /// When it ends for any reason but the death of its target or owner (after OnComplete when completed).
    Self OnKill(std::function<void()> f) {
        SetCallbackImpl(Callback::Kill, std::move(f));
        return self();
    }

protected:
    TweenOptions(std::uint32_t index, std::uint32_t generation) : TweenRef(index, generation) {}

private:
    Self self() const { return static_cast<const Self&>(*this); }
};

class Tween : public TweenOptions<Tween> {
public:
    Tween() = default;

private:
    friend class TweenManager;
    friend class Sequence;
    Tween(std::uint32_t index, std::uint32_t generation) : TweenOptions(index, generation) {}
};

/// Tweens, intervals and callbacks laid out on one timeline. Append puts an item at the current end, Join
/// at the start of the item added last, Insert at a given time. A tween's delay shifts it along the
/// timeline. The sequence runs its items on linear time (ease them one by one), loops as a whole, and can
/// hold other sequences.
class Sequence : public TweenOptions<Sequence> {
public:
    Sequence() = default;

    Sequence Append(const TweenRef& tween);
    Sequence Join(const TweenRef& tween);
    Sequence Insert(float at, const TweenRef& tween);
    Sequence AppendInterval(float seconds);
    Sequence AppendCallback(std::function<void()> callback);
    Sequence InsertCallback(float at, std::function<void()> callback);

    operator Tween() const { return Tween(index, generation); }

private:
    friend class TweenManager;
    Sequence(std::uint32_t index, std::uint32_t generation) : TweenOptions(index, generation) {}
};

template <typename Self>
Self TweenOptions<Self>::SetLink(const Object& owner) {
    SetLinkImpl(&owner, owner.Life());
    return self();
}

template <typename Self>
Self TweenOptions<Self>::SetLink(const Component& owner) {
    SetLinkImpl(&owner, owner.Life());
    return self();
}

} // namespace engine
