#pragma once
// A benchmark is a function that prints its figures and answers 0 when they are within their limits.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

namespace bench {

struct Entry {
    const char* name;
    const char* about;
    int (*run)();
};
std::vector<Entry>& Registry();

struct Register {
    Register(const char* name, const char* about, int (*run)());
};

/// Milliseconds per sample, summarised.
struct Timings {
    std::vector<double> ms;
    double Mean() const {
        double sum = 0;
        for (double v : ms)
            sum += v;
        return ms.empty() ? 0 : sum / static_cast<double>(ms.size());
    }
    double Percentile(double p) const {
        if (ms.empty()) return 0;
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        const auto i = static_cast<std::size_t>(p / 100.0 * static_cast<double>(s.size() - 1) + 0.5);
        return s[std::min(i, s.size() - 1)];
    }
};

/// Prints "label: value unit (limit L)" and whether it holds.
inline bool Check(const char* label, double value, double limit, const char* unit) {
    const bool ok = value <= limit;
    std::printf("  %-40s %8.3f %-6s (at most %g) %s\n", label, value, unit, limit, ok ? "ok" : "OVER");
    return ok;
}

using Clock = std::chrono::steady_clock;
inline double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

/// CPU time of the calling thread in milliseconds: what the work cost, whatever else the machine is doing.
inline double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

} // namespace bench
