/*
 * Returns a fresh list of route builders, to which a new lesson's is added.
 */
#include "tutorial/routes/Routes.h"

namespace tutorial_routes {

std::vector<TutorialManager::RouteBuilder> Builders() {
    return {MakeBasicGamePlayRoute, MakeSpellBasicRoute, MakeChestBasicRoute, MakeBasicUpgradeRoute,
            MakeTacticsBasicRoute};
}

} // namespace tutorial_routes
