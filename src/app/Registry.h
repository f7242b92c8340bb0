#pragma once
// The one place that gives every component its name in scene and template files.

namespace app {

/// Registers every component of the engine and the game. Safe to call more than once.
void RegisterComponents();
/// Rig and Animator, in a file of their own: the rig headers and the tween headers both name an
/// `engine::Curve`, so no file may include both.
void RegisterRigComponents();

} // namespace app
