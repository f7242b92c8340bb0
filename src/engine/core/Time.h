#pragma once
// Game time, in seconds. The main loop advances it once a frame from the real clock; a test steps it by hand,
// so nothing in the game reads the system clock for game time.
#include <cstdint>
#include <functional>

namespace engine {

class Time {
public:
    static float DeltaTime() { return deltaTime; }             // scaled, this frame
    static float UnscaledDeltaTime() { return unscaledDelta; } // real, this frame
    static double Now() { return now; }                        // scaled time since start
    static double UnscaledNow() { return unscaledNow; }
    static std::uint64_t FrameCount() { return frameCount; }
    static float TimeScale() { return timeScale; }
    static void SetTimeScale(float scale) { timeScale = scale < 0 ? 0 : scale; }
    /// Fixed-step length for FixedUpdate hooks.
    static constexpr float FixedDeltaTime = 1.0f / 50.0f;
    /// Largest step one frame may take, so a stall does not teleport tweens and physics.
    static constexpr float MaxDeltaTime = 0.25f;

    /// Seconds on the steady wall clock, neither scaled nor capped per frame: for deadlines kept with the
    /// world outside (network heartbeats), which slow frames must not stretch. Tests may replace the
    /// clock; an empty one, and Reset(), bring back the system's.
    static double SteadyNow();
    static void SetSteadyClock(std::function<double()> clock);

    /// Begins a new frame that lasted `realSeconds`. Called by the main loop or a test.
    static void Advance(float realSeconds);
    /// Back to zero, for a new test.
    static void Reset();

private:
    static inline float deltaTime = 0;
    static inline float unscaledDelta = 0;
    static inline double now = 0;
    static inline double unscaledNow = 0;
    static inline std::uint64_t frameCount = 0;
    static inline float timeScale = 1;
    static inline std::function<double()> steadyClock;
};

} // namespace engine
