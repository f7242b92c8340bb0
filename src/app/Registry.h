#pragma once
// The one place that gives every component its name in scene and template files.

namespace app {

/// Registers every component of the engine and the game. Safe to call more than once.
void RegisterComponents();

} // namespace app
