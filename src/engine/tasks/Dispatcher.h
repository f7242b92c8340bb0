#pragma once
// The main-thread dispatcher: other threads post work here, and the main loop runs it once a frame.
// The queue is the only thing in the program that other threads touch; it is locked.
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class Dispatcher {
public:
    static Dispatcher& Main();
    /// Thread-safe. The action runs on the main thread at the start of a later frame.
    void Post(std::function<void()> action);
    /// Runs everything posted so far, in order. Work posted while draining waits for the next call.
    void Drain();
    void Clear();

private:
    std::mutex mutex;
    std::vector<std::function<void()>> queue;
    std::vector<std::function<void()>> running;
};

} // namespace engine
