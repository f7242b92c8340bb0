// Each attack command on the wire, as the other device reads it, and turned into the other player's view.
#include "battle/BattleFixture.h"
#include "battle/units/UnitTypes.h"

#include <functional>
#include <nlohmann/json.hpp>

using namespace Visual;

namespace {

// Checks that shoot commands survive the trip through JSON and flip correctly for the opponent. A
// table pairs a factory for each command with two JSON texts, the command as sent and as mirrored.
// The main test takes a row through write, read, write again and ViseVersa, comparing at each
// stage, so one failure points at one stage. The mirrored texts hold only while a match with its
// middle at 75000 exists, which is why the test creates one first. A second test feeds
// hand-written JSON to the reader to pin down how it treats member names in another case and
// absent members.
struct Row {
    const char* name;
    // A factory and not a finished command, so the command is built inside the test, after the
    // fixture's set-up and with the match alive.
    std::function<std::shared_ptr<CommandSystem::Command>()> make;
    const char* sent;   // the whole command as sent
    const char* mirror; // the same after ViseVersa, with the middle at 75000
};

// The mirrored texts follow two rules: an angle d becomes 180 - d, and an X becomes 2 * 75000 - X.
// Y, the ids, Side and Type stay as they were. A new command needs a row here to be covered, with
// both texts worked out by hand.
std::vector<Row> Rows() {
    return {
        {"Gunner.Degree",
         [] {
             auto c = std::make_shared<GunnerUnit::ShootCommand>(7);
             c->Degree = 30;
             return c;
         },
         R"({"ClassType": "Visual.GunnerUnit+ShootCommand", "Side": 0, "Type": 1, "ShooterID": 7, "Degree": 30})",
         R"({"ClassType": "Visual.GunnerUnit+ShootCommand", "Side": 0, "Type": 1, "ShooterID": 7, "Degree": 150})"},
        {"MachineGunner.Degree",
         [] {
             auto c = std::make_shared<MachineGunnerUnit::ShootCommand>(7);
             // A negative angle goes past the half turn: 180 - (-20) = 200. The result is not
             // brought back to -160, so the reader of a mirrored command must accept angles above
             // 180.
             c->Degree = -20;
             return c;
         },
         R"({"ClassType": "Visual.MachineGunnerUnit+ShootCommand", "Side": 0, "Type": 1, "ShooterID": 7, "Degree": -20})",
         R"({"ClassType": "Visual.MachineGunnerUnit+ShootCommand", "Side": 0, "Type": 1, "ShooterID": 7, "Degree": 200})"},
        {"TeslaTower.Degree",
         [] {
             auto c = std::make_shared<TeslaTowerUnit::ShootCommand>(7);
             c->Degree = 0;
             return c;
         },
         R"({"ClassType": "Visual.TeslaTowerUnit+ShootCommand", "Side": 0, "Type": 1, "ShooterID": 7, "Degree": 0})",
         R"({"ClassType": "Visual.TeslaTowerUnit+ShootCommand", "Side": 0, "Type": 1, "ShooterID": 7, "Degree": 180})"},
        {"ElectricTower.Degree",
         [] {
             auto c = std::make_shared<ElectricTowerUnit::ShootCommand>(7);
             c->Degree = 45;
             return c;
         },
         R"({"ClassType": "Visual.ElectricTowerUnit+ShootCommand", "Side": 0, "Type": 1, "ShooterID": 7, "Degree": 45})",
         R"({"ClassType": "Visual.ElectricTowerUnit+ShootCommand", "Side": 0, "Type": 1, "ShooterID": 7, "Degree": 135})"},
        {"Helicopter.Directions",
         [] {
             auto c = std::make_shared<HelicopterUnit::ShootCommand>(7);
             // Each angle is mirrored by itself and keeps its place in the list: 0, 10, -10 become
             // 180, 170, 190.
             c->Directions = {0, 10, -10};
             return c;
         },
         R"({"ClassType": "Visual.HelicopterUnit+ShootCommand", "Side": 0, "Type": 1, "ShooterID": 7, "Directions": [0, 10, -10]})",
         R"({"ClassType": "Visual.HelicopterUnit+ShootCommand", "Side": 0, "Type": 1, "ShooterID": 7, "Directions": [180, 170, 190]})"},
        {"Mortar.Position",
         [] {
             auto c = std::make_shared<MortarUnit::ShootCommand>(7);
             // 150000 - 95000 = 55000: a point 20000 right of the middle lands 20000 left of it,
             // at the same height.
             c->Position = {95000, 35000};
             return c;
         },
         R"({"ClassType": "Visual.MortarUnit+ShootCommand", "Side": 0, "Type": 1, "ShooterID": 7, "Position": {"X": 95000, "Y": 35000}})",
         R"({"ClassType": "Visual.MortarUnit+ShootCommand", "Side": 0, "Type": 1, "ShooterID": 7, "Position": {"X": 55000, "Y": 35000}})"},
        {"RPGMan.Position",
         [] {
             auto c = std::make_shared<RPGManUnit::ShootCommand>(7);
             // An odd X shows any rounding, since 150000 - 120001 must give exactly 29999. The
             // negative Y shows that the sign survives the trip and that the mirror leaves height
             // alone.
             c->Position = {120001, -4};
             return c;
         },
         R"({"ClassType": "Visual.RPGManUnit+ShootCommand", "Side": 0, "Type": 1, "ShooterID": 7, "Position": {"X": 120001, "Y": -4}})",
         R"({"ClassType": "Visual.RPGManUnit+ShootCommand", "Side": 0, "Type": 1, "ShooterID": 7, "Position": {"X": 29999, "Y": -4}})"},
        {"Tank.Position",
         [] {
             auto c = std::make_shared<TankUnit::ShootCommand>(7);
             // A point on the middle line is its own mirror image: 150000 - 75000 = 75000.
             c->Position = {75000, 1};
             return c;
         },
         R"({"ClassType": "Visual.TankUnit+ShootCommand", "Side": 0, "Type": 1, "ShooterID": 7, "Position": {"X": 75000, "Y": 1}})",
         R"({"ClassType": "Visual.TankUnit+ShootCommand", "Side": 0, "Type": 1, "ShooterID": 7, "Position": {"X": 75000, "Y": 1}})"},
        {"OverlordTank.Position",
         [] {
             auto c = std::make_shared<OverlordTankUnit::ShootCommand>(7);
             // Two aim points in one command: both are mirrored, to 60000 and 59000, and their
             // order is kept although the second now has the smaller X.
             c->Position = {{90000, 20000}, {91000, 50000}};
             return c;
         },
         R"({"ClassType": "Visual.OverlordTankUnit+ShootCommand", "Side": 0, "Type": 1, "ShooterID": 7, "Position": [{"X": 90000, "Y": 20000}, {"X": 91000, "Y": 50000}]})",
         R"({"ClassType": "Visual.OverlordTankUnit+ShootCommand", "Side": 0, "Type": 1, "ShooterID": 7, "Position": [{"X": 60000, "Y": 20000}, {"X": 59000, "Y": 50000}]})"},
        {"RocketLauncher.Location",
         [] {
             auto c = std::make_shared<RocketLauncherUnit::ShootCommand>(7);
             c->Location = {100000, 5000};
             return c;
         },
         R"({"ClassType": "Visual.RocketLauncherUnit+ShootCommand", "Side": 0, "Type": 1, "ShooterID": 7, "Location": {"X": 100000, "Y": 5000}})",
         R"({"ClassType": "Visual.RocketLauncherUnit+ShootCommand", "Side": 0, "Type": 1, "ShooterID": 7, "Location": {"X": 50000, "Y": 5000}})"},
        {"IronDome.Location",
         [] {
             auto c = std::make_shared<IronDomeUnit::ShootCommand>(7);
             c->Location = {85000, 65000};
             return c;
         },
         R"({"ClassType": "Visual.IronDomeUnit+ShootCommand", "Side": 0, "Type": 1, "ShooterID": 7, "Location": {"X": 85000, "Y": 65000}})",
         R"({"ClassType": "Visual.IronDomeUnit+ShootCommand", "Side": 0, "Type": 1, "ShooterID": 7, "Location": {"X": 65000, "Y": 65000}})"},
        {"Diver.targetID",
         [] {
             auto c = std::make_shared<DiverUnit::ShootCommand>(7);
             // A target named by id has no side or direction in it, so the mirrored text equals
             // the sent one. The same goes for the jet and the sniper below.
             c->targetID = 12;
             return c;
         },
         R"({"ClassType": "Visual.DiverUnit+ShootCommand", "Side": 0, "Type": 1, "ShooterID": 7, "targetID": 12})",
         R"({"ClassType": "Visual.DiverUnit+ShootCommand", "Side": 0, "Type": 1, "ShooterID": 7, "targetID": 12})"},
        {"Jet.SelectedUnitID",
         [] {
             auto c = std::make_shared<JetUnit::ShootCommand>(7);
             c->SelectedUnitID = 9;
             return c;
         },
         R"({"ClassType": "Visual.JetUnit+ShootCommand", "Side": 0, "Type": 1, "ShooterID": 7, "SelectedUnitID": 9})",
         R"({"ClassType": "Visual.JetUnit+ShootCommand", "Side": 0, "Type": 1, "ShooterID": 7, "SelectedUnitID": 9})"},
        {"Sniper.SelectedUnitID",
         [] {
             auto c = std::make_shared<SniperUnit::ShootCommand>(7);
             c->SelectedUnitID = 3;
             return c;
         },
         R"({"ClassType": "Visual.SniperUnit+ShootCommand", "Side": 0, "Type": 1, "ShooterID": 7, "SelectedUnitID": 3})",
         R"({"ClassType": "Visual.SniperUnit+ShootCommand", "Side": 0, "Type": 1, "ShooterID": 7, "SelectedUnitID": 3})"},
    };
}

struct Commands : BattleTest {
    void SetUp() override {
        // The base set-up comes first, so the values below have the last word.
        BattleTest::SetUp();
        // The grid measures must be in place before a test creates its TestMatch, as the expected
        // middle of 75000 rests on them.
        Balance().GridSize = {7, 7};
        Balance().logicGridSize = L;
        Balance().logicGridBetweenSize = L;
        RegisterUnitTypes();
    }
};

TEST_F(Commands, EachTravelsWithItsAimAndMirrorsForTheOtherPlayer) {
    TestMatch match; // the middle of the field at 7.5 cells
    // Every mirrored X in the table is worked out from this middle. With another value the
    // position rows would all fail with confusing differences, so the test stops here instead.
    ASSERT_EQ(match.simulation.CurrentMiddleX, 75000);
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.name);
        auto command = row.make();
        const auto sent = CommandSystem::CommandConverter::Write(*command);
        // Parsed values are compared, not text, so spacing and the order of members make no
        // difference, while a missing, extra or misspelt member does.
        EXPECT_EQ(sent, nlohmann::json::parse(row.sent));

        // From here on the test works with the received command and not the one the row made, so
        // the mirror is also proof that the aim arrived.
        auto received = CommandSystem::CommandConverter::Read(sent);
        // The pointer is dereferenced next, so a command that can't be read has to end the test.
        ASSERT_NE(received, nullptr);
        EXPECT_EQ(CommandSystem::CommandConverter::Write(*received), sent) << "reads back as sent";
        // ViseVersa changes the command in place, so the comparison with the sent form has to come
        // before it.
        received->ViseVersa();
        EXPECT_EQ(CommandSystem::CommandConverter::Write(*received), nlohmann::json::parse(row.mirror));
    }
}

// Two hand-written messages: one spells its members in lower case, down to the x and y inside the
// position, and the other leaves out Side, ShooterID and Directions.
TEST_F(Commands, AMemberInAnotherCaseIsReadAndAMissingOneKeepsItsValue) {
    TestMatch match;
    const auto read = CommandSystem::CommandConverter::Read(nlohmann::json::parse(
        R"({"ClassType": "Visual.MortarUnit+ShootCommand", "Side": 1, "Type": 1, "shooterid": 4, "position": {"x": 5, "y": 6}})"));
    // The cast also proves that ClassType alone picked the concrete class. The pointer is borrowed
    // from `read`, which must outlive it.
    auto* mortar = dynamic_cast<MortarUnit::ShootCommand*>(read.get());
    ASSERT_NE(mortar, nullptr);
    EXPECT_EQ(mortar->ShooterID, 4);
    EXPECT_EQ(mortar->Position, SerializeVector2Int(5, 6));
    const auto partial = CommandSystem::CommandConverter::Read(
        nlohmann::json::parse(R"({"ClassType": "Visual.HelicopterUnit+ShootCommand", "Type": 1})"));
    auto* helicopter = dynamic_cast<HelicopterUnit::ShootCommand*>(partial.get());
    ASSERT_NE(helicopter, nullptr);
    // A fresh command starts with no directions, and a message without that member must leave it
    // so and still be read.
    EXPECT_TRUE(helicopter->Directions.empty());
}

} // namespace
