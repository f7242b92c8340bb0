#pragma once
// Tasks: coroutines that run on the main thread and suspend on game time.
//
//     Task<> Unit::OnDie(HitResult hit) {
//         SetAnimationTrigger("death");
//         co_await WaitForSeconds(deathDelay);
//     }
//
// A Task is lazy: it runs when it is awaited by another task, or when it is started on the Scheduler
// (Component::StartTask), which binds it to an owner. A started task runs at once up to its first
// suspension. When the owner is destroyed the whole chain of frames is destroyed at its current
// suspension point, so code after a wait never runs for a dead owner. An exception that leaves a started
// task is logged and ends that task alone; inside a chain it is rethrown to the awaiting task.
//
// Coroutines take their arguments by value: a reference parameter may dangle by the time the body runs.
#include <coroutine>
#include <exception>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace engine {

class Scheduler;

namespace detail {

struct PromiseBase {
    std::coroutine_handle<> continuation;
    std::exception_ptr error;

    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <typename P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
            auto next = h.promise().continuation;
            return next ? next : std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { error = std::current_exception(); }
};

template <typename T>
struct Promise : PromiseBase {
    std::optional<T> value;
    template <typename U>
    void return_value(U&& v) {
        value.emplace(std::forward<U>(v));
    }
};

template <>
struct Promise<void> : PromiseBase {
    void return_void() noexcept {}
};

} // namespace detail

template <typename T = void>
class [[nodiscard]] Task {
public:
    struct promise_type : detail::Promise<T> {
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : handle(h) {}
    Task(Task&& other) noexcept : handle(std::exchange(other.handle, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            Destroy();
            handle = std::exchange(other.handle, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Destroy(); }

    bool Valid() const { return static_cast<bool>(handle); }
    bool Done() const { return !handle || handle.done(); }

    // Awaiting a task runs it inside the awaiting task's chain.
    bool await_ready() const noexcept { return !handle || handle.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept {
        handle.promise().continuation = awaiting;
        return handle;
    }
    T await_resume() {
        if (!handle) {
            if constexpr (!std::is_void_v<T>)
                return T{};
            else
                return;
        }
        if (handle.promise().error) std::rethrow_exception(handle.promise().error);
        if constexpr (!std::is_void_v<T>) {
            auto& value = handle.promise().value;
            if (!value) throw std::bad_optional_access();
            return std::move(*value);
        }
    }

    /// Gives up ownership of the frame; the Scheduler takes it over.
    Handle Release() { return std::exchange(handle, {}); }

private:
    void Destroy() {
        if (handle) handle.destroy();
        handle = {};
    }
    Handle handle;
};

// ---- Waits. Each belongs inside a task started on the Scheduler; awaited anywhere else it logs an
// error and does not wait. ----

/// Resumes once `seconds` of scaled game time have passed (at the earliest the next frame).
struct WaitForSeconds {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

/// Like WaitForSeconds, but on unscaled time.
struct WaitForSecondsRealtime {
    float seconds;
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

/// Resumes on the first frame on which the condition holds; checked once a frame, and not at all if it holds now.
struct WaitUntil {
    std::function<bool()> condition;
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    bool await_ready() const { return condition(); }
    bool await_suspend(std::coroutine_handle<> h);
    void await_resume() const noexcept {}
};

/// Resumes on the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

/// Completes once every task of the list has ended (an error in one is logged and counts as its end).
/// The tasks run side by side and belong to the awaiting task's owner.
Task<> WhenAll(std::vector<Task<>> tasks);

} // namespace engine
