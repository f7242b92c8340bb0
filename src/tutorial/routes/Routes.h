#pragma once
// The lessons' builders, in the order the tutorial manager builds them.
#include "tutorial/runner/TutorialManager.h"

#include <vector>

namespace tutorial_routes {

/// "gameplay-basics": the first match, aiming and firing the gunner, the helicopter, the rocket launcher
/// and the battery's ultimate.
void MakeBasicGamePlayRoute(TutorialManager& manager);
/// "gameplay-spell": the second match, where the first spell is thrown.
void MakeSpellBasicRoute(TutorialManager& manager);
/// "chest-basics": unlocking and opening the tutorial chest in its slot.
void MakeChestBasicRoute(TutorialManager& manager);
/// "upgrade-basics": the first unit upgrade on the upgrade screen.
void MakeBasicUpgradeRoute(TutorialManager& manager);
/// "tactics-basics": a first change of the deck on the tactics panel.
void MakeTacticsBasicRoute(TutorialManager& manager);

std::vector<TutorialManager::RouteBuilder> Builders();

} // namespace tutorial_routes
