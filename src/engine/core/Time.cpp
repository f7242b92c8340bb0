#include "engine/core/Time.h"

#include <algorithm>

namespace engine {

void Time::Advance(float realSeconds) {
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
}

} // namespace engine
