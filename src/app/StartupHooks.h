#pragma once
// What the start-up asks of parts of the game that are connected later: the tutorial's state and its
// first route, and the shop's offers. Each is filled where those parts are registered (Registry.cpp);
// an empty hook is a step that has nothing to do.
#include "engine/tasks/Task.h"

#include <functional>
#include <string>

namespace app::StartupHooks {

/// A loading step's work and how to tell that it failed (its toast already shown).
struct Step {
    std::function<engine::Task<>()> run;
    std::function<bool()> failed;
};

/// "loading-tutorials": copies the signed-in account's tutorial progress into the routes.
inline Step TutorialState;
/// "loading-shop": loads the shop's offers.
inline Step ShopData;
/// True when the route still has to be played, and has then already started it (it opens the match
/// scene itself); false sends the start-up on to the main menu.
inline std::function<bool(const std::string& routeName)> HasTutorial;

} // namespace app::StartupHooks
