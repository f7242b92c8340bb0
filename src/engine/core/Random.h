#pragma once
// The engine's one source of randomness, seedable so that a test replays exactly.
#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    static void Seed(std::uint64_t seed) { Engine().seed(seed); }
    /// A float in [min, max], both ends included.
    static float Range(float min, float max);
    /// An int in [min, max); equal ends give that value.
    static int Range(int min, int max);
    /// A float in [0, 1].
    static float Value() { return Range(0.0f, 1.0f); }

private:
    static std::mt19937_64& Engine();
};

} // namespace engine
