#pragma once
// Process-wide services that only the program's entry point starts, kept here so the sign-in can reach them.
#include "engine/device/DeepLinks.h"

namespace app {

/// The listener for links handed over by a second start of the program (the browser's sign-in answer).
engine::device::DeepLinks& DeepLinks();

} // namespace app
