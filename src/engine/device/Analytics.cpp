/*
 * Keeps a plain pointer to the implementation in use, which the caller owns and must keep alive.
 */
#include "engine/device/Analytics.h"

namespace engine::device {

namespace {
NullAnalytics none;
Analytics* current = &none;
} // namespace

Analytics& Analytics::Main() { return *current; }

void Analytics::Use(Analytics* analytics) { current = analytics ? analytics : &none; }

} // namespace engine::device
