#pragma once
// What every start of the game does once its window is open, the same for the program and for the game's
// headless tests: sound, the atlas, every component's name, the scene list, and the first scene.

namespace app {

/// Reads the atlas index, each page to be read when first drawn, and starts reading the page of the
/// splash's backdrop, which the first frame draws: the program calls it before its window opens, so that
/// the page is read while the GL driver comes up. False (logged) when the index can't be read.
bool ReadAtlasAhead();
/// False (logged) when the game's data can't be read; the program then exits. Reads the atlas unless
/// ReadAtlasAhead has read it for this start.
bool Boot();

} // namespace app
