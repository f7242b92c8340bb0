/*
 * Sets up the matches that the battle and growth benchmarks play, and reads the process's memory
 * for the latter. Callers install the account first, then line up a mode, then open the match
 * scene with that mode as the current one.
 */
#include "Matches.h"

#include "ai/BotHelper.h"
#include "app/ContentSides.h"
#include "server/ArmyBalance.h"
#include "server/UserManager.h"

#include <fstream>
#include <string>

namespace bench {

void LineUp(GameplaySystem::Modes::TestMatchMode& mode, const std::vector<ServerConnection::Army>& units,
            const std::vector<ServerConnection::Army>& spells) {
    // Both sides go through this one call with the same spells, so they differ only in their
    // placed units.
    const auto side = [&](const std::vector<content_sides::Placed>& placed) {
        return content_sides::Side(units, spells, placed, content_sides::AllOf(spells));
    };
    mode.isInfiniteFury = true;
    // Within a side no two units share a pair of numbers.
    mode.playerData = side({{"Gunner", 0, 0},
                            {"Tank", 2, 0},
                            {"Sniper", 4, 1},
                            {"Helicopter", 1, 2},
                            {"MachineGunner", 3, 3},
                            {"RocketLauncher", 0, 4},
                            {"Mortar", 4, 4}});
    mode.opponentData = side({{"OverlordTank", 0, 0},
                              {"RPGMan", 2, 1},
                              {"TeslaTower", 4, 0},
                              {"IronDome", 1, 3},
                              {"ElectricTower", 3, 2},
                              {"Jet", 0, 4},
                              {"Diver", 4, 4}});
}

void SelfPlay::Setup(::GamePlayManager& match) {
    TestMatchMode::Setup(match);
    // Without a helper instance the flag is skipped silently.
    if (auto* helper = Scripts::AI::Helpers::BotHelper::Instance()) helper->_testMode = true;
}

void InstallAccount(const std::vector<ServerConnection::Army>& units,
                    const std::vector<ServerConnection::Army>& spells) {
    UnitBalanceManager::Instance().RepaintData(units);
    SpellBalanceManager::Instance().RepaintData(spells);
    // Emplacing replaces the user data of an earlier call.
    auto& user = UserManager::Instance().UserData.emplace();
    user.ID = 41;
    user.Username = "Sepehr";
}

double ResidentMiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
    return 0;
}

} // namespace bench
