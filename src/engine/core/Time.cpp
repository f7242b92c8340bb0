/*
 * Keeps the frame clocks in static state that Advance moves, beside a steady clock independent of
 * frames.
 */
#include "engine/core/Time.h"

#include <algorithm>
#include <chrono>

namespace engine {

void Time::Advance(float realSeconds) {
    // A 2 s stall counts as 0.25 s, which at time scale 0.5 moves `now` by 0.125 s.
    unscaledDelta = std::clamp(realSeconds, 0.0f, MaxDeltaTime);
    deltaTime = unscaledDelta * timeScale;
    unscaledNow += unscaledDelta;
    now += deltaTime;
    ++frameCount;
}

void Time::Reset() {
    deltaTime = unscaledDelta = 0;
    now = unscaledNow = 0;
    frameCount = 0;
    timeScale = 1;
    steadyClock = nullptr;
}

double Time::SteadyNow() {
    if (steadyClock) return steadyClock();
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Time::SetSteadyClock(std::function<double()> clock) { steadyClock = std::move(clock); }

} // namespace engine
