// The two mirrored boards, the border, entity ids and one simulation pass.
#include "BattleFixture.h"
#include "battle/logic/Command.h"
#include "battle/logic/Directions.h"

using Logic::LogicSimulation;

namespace {
// Counts how often the simulation runs it, so a test can tell a skipped pass from one that ran.
struct CountingCommand : CommandSystem::Command {
    int executed = 0;
    CountingCommand() : Command("Test.Counting") {}
    CommandSystem::CommandType Type() const override { return CommandSystem::CommandType::UnitAction; }
    void Execute(Logic::IMatch&) override { ++executed; }
};
} // namespace

using Boards = BattleTest;

// Column 0 is the outer column of either board and column 6 the one nearest the middle, so x falls
// as the column rises on the right: column 6 starts at 140000 - 60000 = 80000.
TEST_F(Boards, MirrorEachOtherAboutTheMiddle) {
    TestMatch match;
    const LogicSimulation& sim = match.simulation;
    EXPECT_EQ(sim.rightGrid->OriginPosition, glm::ivec2(14 * L, 0));
    EXPECT_EQ(sim.CurrentMiddleX, 75000);
    EXPECT_EQ(sim.leftGrid->GetGridData(0, 0).Position, glm::ivec2(0, 0));
    EXPECT_EQ(sim.rightGrid->GetGridData(0, 0).Position, glm::ivec2(14 * L, 0));
    EXPECT_EQ(sim.rightGrid->GetGridData(6, 0).Position, glm::ivec2(8 * L, 0));
    // The border lies two cells beyond the boards on every side. The boards span 0 to 150000 in x
    // and 0 to 70000 in y, which gives -20000, 170000 and 90000.
    EXPECT_EQ(sim.BorderStart, glm::ivec2(-2 * L, -2 * L));
    EXPECT_EQ(sim.BorderEnd, glm::ivec2(17 * L, 9 * L));
    for (int x = 0; x < 7; ++x)
        for (int y = 0; y < 7; ++y) {
            // Mirroring a point keeps y and takes x from twice the middle: 150000 - 5000 = 145000
            // for the outer column.
            const glm::ivec2 left = sim.leftGrid->GetCenter(x, y);
            EXPECT_EQ(sim.rightGrid->GetCenter(x, y), glm::ivec2(2 * sim.CurrentMiddleX - left.x, left.y));
        }
    EXPECT_EQ(sim.leftGrid->GetCenter(0, 0).x, 5000);
    EXPECT_EQ(sim.rightGrid->GetCenter(0, 0).x, 145000);
    EXPECT_EQ(sim.rightGrid->GetCenterVisual(0, 3), glm::vec2(14.5f, 3.5f));
    EXPECT_THROW((void)sim.leftGrid->GetGridData(7, 0), std::out_of_range);
}

TEST_F(Boards, AnOddGapTruncatesTheMiddle) {
    // The gap has to be set before the match exists, because the constructor sets up the
    // simulation and its boards.
    Balance().logicGridBetweenSize = 10001;
    TestMatch match;
    // Half of 10001 is cut to 5000, so the middle stays at 70000 + 5000. The right board itself
    // starts at 80001, which puts its outer centre at 80001 + 65000 = 145001.
    EXPECT_EQ(match.simulation.CurrentMiddleX, 75000);
    EXPECT_EQ(match.simulation.rightGrid->GetCenter(0, 0).x, 145001); // one short of the exact mirror
}

TEST_F(Boards, EdgesAreInsideAndTheLocalSideChoosesTheBoard) {
    TestMatch left(Side::Left);
    struct Case {
        glm::ivec2 point;
        bool player, opponent;
    };
    // Both ends of a board count as inside: 70000 is on the left board and 70001 is in the gap,
    // which belongs to neither team.
    const Case cases[] = {
        {{0, 0}, true, false},           {{70000, 70000}, true, false},  {{70001, 0}, false, false},
        {{-1, 0}, false, false},         {{80000, 0}, false, true},      {{150000, 70000}, false, true},
        {{150001, 35000}, false, false}, {{35000, 70001}, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(left.simulation.IsInGrid(Team::Player, c.point), c.player) << c.point.x << "," << c.point.y;
        EXPECT_EQ(left.simulation.IsInGrid(Team::Opponent, c.point), c.opponent) << c.point.x << "," << c.point.y;
    }
    EXPECT_TRUE(left.simulation.IsInBorder({-20000, 90000}));
    EXPECT_FALSE(left.simulation.IsInBorder({-20001, 0}));
    EXPECT_EQ(left.simulation.GetOnBorder({-50000, 100000}), glm::ivec2(-20000, 90000));

    // The constructor overwrites the shared side preference, so the checks on the first match all
    // come before this point.
    TestMatch right(Side::Right);
    EXPECT_EQ(&right.simulation.GetGrid(Team::Player), &*right.simulation.rightGrid);
    EXPECT_EQ(&right.simulation.GetGrid(Team::Opponent), &*right.simulation.leftGrid);
    EXPECT_EQ(right.simulation.FacingOf(Team::Player), -1);
}

TEST_F(Boards, EntityIdsCountFromZeroInEachMatch) {
    {
        TestMatch match;
        EXPECT_EQ(match.Add<Logic::Gunner>(Team::Player, 0, 0, 100, 10).EntityID, 0);
        EXPECT_EQ(match.Add<Logic::Tank>(Team::Opponent, 0, 0, 100, 10).EntityID, 1);
        EXPECT_EQ(match.simulation.units.size(), 2u);
        // One circle per unit, since neither unit was given circles other than the fixture's
        // single one.
        EXPECT_EQ(RaycastSystem::Physics::colliders.size(), 2u);
    }
    EXPECT_TRUE(RaycastSystem::Physics::colliders.empty()); // a gone match leaves no circles behind
    EXPECT_EQ(LogicSimulation::Instance, nullptr);
    TestMatch next;
    EXPECT_EQ(next.Add<Logic::Gunner>(Team::Player, 0, 0, 100, 10).EntityID, 0);
}

TEST_F(Boards, ASimulationRunsItsCommandUnlessDryAndPlaysUnlessReplaying) {
    TestMatch match;
    auto command = std::make_shared<CountingCommand>();
    int started = 0, ended = 0;
    match.simulation.OnSimulationStarted.Subscribe([&] { ++started; });
    match.simulation.OnSimulationEnded.Subscribe([&] { ++ended; });
    match.simulation.CurrentCommand = command;

    // With this flag set, a pass does nothing at all: no command, no events, no playback. The sum
    // below is zero only if each of the four counters is.
    match.simulation.IgnoreSimulation = true;
    match.simulation.StartSimulate();
    EXPECT_EQ(command->executed + started + ended + match.playbacks, 0);

    match.simulation.IgnoreSimulation = false;
    // This flag stops only the playback; the command still runs and both events still fire.
    match.simulation.IgnoreVisual = true;
    match.simulation.StartSimulate();
    EXPECT_EQ(command->executed, 1);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(match.playbacks, 0);

    match.simulation.IgnoreVisual = false;
    // The current command stays in place after a pass, so the same object runs a second time.
    match.simulation.StartSimulate();
    EXPECT_EQ(command->executed, 2);
    EXPECT_EQ(match.playbacks, 1);
}

TEST(Directions, WholeDegreesMirrorExactlyAndMatchTheirAngle) {
    for (int d = -720; d <= 720; ++d) {
        const glm::vec2 v = Logic::DegreeDirection(d);
        const glm::vec2 m = Logic::DegreeDirection(180 - d);
        // Equality is exact here, not near: a direction that differed in its last bit could let a
        // mirrored shot end elsewhere.
        ASSERT_EQ(m.x, -v.x) << d;
        ASSERT_EQ(m.y, v.y) << d;
        ASSERT_EQ(Logic::DegreeDirection(d + 360), v) << d;
        const double r = d * 3.14159265358979323846 / 180.0;
        // The tolerance leaves room for rounding to float, which costs at most about 3e-8 for
        // values up to 1.
        ASSERT_NEAR(v.x, std::cos(r), 1e-7) << d;
        ASSERT_NEAR(v.y, std::sin(r), 1e-7) << d;
    }
    EXPECT_EQ(Logic::DegreeDirection(0), glm::vec2(1, 0));
    // A plain cosine of 90 degrees in floating point gives a tiny value instead of 0, so this
    // exact comparison demands true axis directions.
    EXPECT_EQ(Logic::DegreeDirection(90), glm::vec2(0, 1));
    EXPECT_EQ(Logic::DegreeDirection(-90), glm::vec2(0, -1));
}
