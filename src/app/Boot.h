#pragma once
// What every start of the game does once its window is open, the same for the program and for the game's
// headless tests: sound, the atlas, every component's name, the scene list, and the first scene.

namespace app {

/// False (logged) when the game's data can't be read; the program then exits.
bool Boot();

} // namespace app
