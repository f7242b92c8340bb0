#include "app/Units.h"

#include "app/BattleCatalog.h"
#include "battle/logic/Unit.h"
#include "battle/units/UnitTypes.h"
#include "server/ArmyBalance.h"

#include <string>

namespace app {

namespace {
constexpr const char* Kinds[] = {"Diver",  "ElectricTower", "Gunner", "Helicopter",   "IronDome",
                                 "Jet",    "MachineGunner", "Mortar", "OverlordTank", "RocketLauncher",
                                 "RPGMan", "Sniper",        "Tank",   "TeslaTower",   "Trench"};
} // namespace

void RegisterUnits() {
    Visual::RegisterUnitTypes();
    for (const char* kind : Kinds)
        BattleCatalog::Instance().RegisterUnit(kind, [](Logic::Unit& logicUnit, glm::vec2 at) -> Visual::Unit* {
            const std::string key(Visual::KindKeyOf(logicUnit));
            for (const auto& entry : UnitBalanceManager::Instance().data)
                if (entry.Key() == key && !entry.shape.empty()) return Visual::InstantiateUnit(entry.shape, at);
            return nullptr;
        });
}

} // namespace app
