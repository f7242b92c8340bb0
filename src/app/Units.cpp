/*
 * Registers the unit types, then gives the battle catalog the same maker for each logic kind.
 */
#include "app/Units.h"

#include "app/BattleCatalog.h"
#include "battle/logic/Unit.h"
#include "battle/logic/UnitKinds.h"
#include "battle/units/UnitTypes.h"
#include "server/ArmyBalance.h"

#include <string>

namespace app {

void RegisterUnits() {
    Visual::RegisterUnitTypes();
    // Each kind's scene unit is the shape its balance entry names.
    const auto make = [](Logic::Unit& logicUnit, glm::vec2 at) -> Visual::Unit* {
        const std::string key(Visual::KindKeyOf(logicUnit));
        // The balance data is searched at each call, so entries loaded after registration count;
        // with no matching entry that has a shape, the maker returns null.
        for (const auto& entry : UnitBalanceManager::Instance().data)
            if (entry.Key() == key && !entry.shape.empty()) return Visual::InstantiateUnit(entry.shape, at);
        return nullptr;
    };
    for (std::string_view kind : Logic::UnitKindNames())
        BattleCatalog::Instance().RegisterUnit(std::string(kind), make);
}

} // namespace app
