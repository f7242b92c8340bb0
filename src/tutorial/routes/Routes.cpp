#include "tutorial/routes/Routes.h"

namespace tutorial_routes {

std::vector<TutorialManager::RouteBuilder> Builders() { return {MakeSpellBasicRoute, MakeBasicUpgradeRoute}; }

} // namespace tutorial_routes
