// The computer opponent tries thousands of shots a frame through the real rules: a dry run writes no log
// line, formats no text and, once its pools have grown, allocates nothing.
#include "BattleFixture.h"
#include "battle/logic/Shots.h"
#include "engine/core/Log.h"

#include <spdlog/sinks/ostream_sink.h>
#include <sstream>

std::size_t AllocationCount();

namespace Shots = Logic::Shots;

using DryRun = BattleTest;

TEST_F(DryRun, WritesNothingAndAllocatesNothing) {
    TestMatch match;
    auto& gunner = match.Add<Logic::Gunner>(Team::Player, 3, 3, 100, 10);
    auto& machine = match.Add<Logic::MachineGunner>(Team::Player, 3, 2, 100, 10);
    auto& tesla = match.Add<Logic::TeslaTower>(Team::Player, 0, 3, 100, 10);
    auto& tank = match.Add<Logic::Tank>(Team::Player, 0, 2, 100, 10);
    for (int x = 0; x < 7; ++x)
        match.Add<Logic::Gunner>(Team::Opponent, x, 3, 100, 10);
    match.Add<Logic::Trench>(Team::Opponent, 6, 2, 100, 10);
    Balance().debug = 0xffffffff; // every category on: only the dry run keeps them quiet

    std::ostringstream out;
    auto previous = (engine::log::Get(), spdlog::default_logger());
    spdlog::set_default_logger(
        std::make_shared<spdlog::logger>("capture", std::make_shared<spdlog::sinks::ostream_sink_st>(out)));
    const auto tryAll = [&] {
        const int before = match.opponent.Deck()[6]->LogicUnit->Health();
        std::size_t bullets = 0;
        for (int degree = -10; degree <= 10; ++degree) {
            bullets += Shots::Gunner(match, gunner.EntityID, degree).Bullets.size();
            bullets += Shots::MachineGunner(match, machine.EntityID, degree).Bullets.size();
            bullets += Shots::TeslaTower(match, tesla.EntityID, degree).Bullets.size();
            bullets += Shots::Tank(match, tank.EntityID, match.opponent.Deck()[degree & 3]->LogicUnit->Position)
                           .Bullets.size();
        }
        EXPECT_EQ(match.opponent.Deck()[6]->LogicUnit->Health(), before);
        return bullets;
    };
    match.simulation.IgnoreSimulation = true;
    tryAll(); // the bullets' pool and the hit buffers grow once
    const std::size_t start = AllocationCount();
    const std::size_t bullets = tryAll();
    const std::size_t used = AllocationCount() - start;
    match.simulation.IgnoreSimulation = false;
    spdlog::set_default_logger(previous);

    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(used, 0u) << used << " allocations for " << bullets << " bullets";
}
