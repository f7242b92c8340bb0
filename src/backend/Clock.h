#pragma once
// The servers' only source of time, in seconds since the epoch. Tests hand in a ManualClock and step it.
#include <atomic>
#include <chrono>

namespace backend {

class Clock {
public:
    virtual ~Clock() = default;
    virtual double Now() const = 0;
};

class SystemClock final : public Clock {
public:
    double Now() const override {
        using namespace std::chrono;
        return duration<double>(system_clock::now().time_since_epoch()).count();
    }
};

class ManualClock final : public Clock {
public:
    explicit ManualClock(double start = 1'750'000'000) : now(start) {}
    double Now() const override { return now.load(); }
    void Set(double seconds) { now.store(seconds); }
    void Advance(double seconds) { now.store(now.load() + seconds); }

private:
    std::atomic<double> now;
};

} // namespace backend
