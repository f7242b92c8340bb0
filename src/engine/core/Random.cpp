/*
 * Draws every number from one generator with a fixed starting seed, so an unseeded run repeats
 * too.
 */
#include "engine/core/Random.h"

namespace engine {

std::mt19937_64& Random::Engine() {
    static std::mt19937_64 engine{0x5eed};
    return engine;
}

float Random::Range(float min, float max) {
    if (!(min < max)) return min;
    // 24 random bits give every float step of [0, 1] with 1 included.
    const auto bits = static_cast<std::uint32_t>(Engine()() >> 40);
    const float unit = static_cast<float>(bits) / static_cast<float>((1u << 24) - 1u);
    return min + (max - min) * unit;
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // Subtracted in 64 bits, since the difference can overflow an int; 3 to 7 gives span 4, hence
    // 3 to 6.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    return static_cast<int>(min + static_cast<std::int64_t>(Engine()() % span));
}

} // namespace engine
