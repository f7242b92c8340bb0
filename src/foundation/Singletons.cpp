/*
 * Logs the two ends of a manager's set-up: a missing asset, which stops the process, and a
 * finished `OnSetup`.
 */
#include "foundation/Singletons.h"

#include "foundation/Format.h"
#include "foundation/GameDebug.h"

#include <cstdlib>

namespace Managers {

[[noreturn]] void Missing(const char* fullName) {
    engine::log::Error("{}", Format("No {0} Manager Found in Resources/Manager", fullName));
    // Flushed first, so the reason is written out before the process ends.
    engine::log::Get().flush();
    std::exit(EXIT_FAILURE);
}

} // namespace Managers

void LogManagerInitialized(const char* fullName) {
    GameDebug::Log(std::string(fullName) + " Initialized", GameDebug::Managers);
}
