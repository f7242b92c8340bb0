// The wire form of commands: writing, reading by class name, and what makes a read fail.
#include "battle/logic/Command.h"

#include "BattleFixture.h"
#include "battle/abilities/Spells.h"
#include "battle/logic/UnitKinds.h"

#include <nlohmann/json.hpp>
#include <set>

using CommandSystem::CommandConverter;
using nlohmann::json;

namespace {
// Adds two fields to the common ones. Write and Read call the base first, which handles the class
// name, the side and the type, and then deal with their own fields.
struct AimCommand : CommandSystem::Command {
    int ShooterID = 0;
    int Degree = 0;
    AimCommand() : Command("Test.AimUnit+ShootCommand") {}
    CommandSystem::CommandType Type() const override { return CommandSystem::CommandType::UnitAction; }
    void Execute(Logic::IMatch&) override {}
    // Mirrors the aim left to right: 35 degrees becomes 145.
    void ViseVersa() override { Degree = 180 - Degree; }
    void Write(json& out) const override {
        Command::Write(out);
        out["ShooterID"] = ShooterID;
        out["Degree"] = Degree;
    }
    void Read(const json& in) override {
        Command::Read(in);
        // A missing key leaves the default in place. Keys match whatever their case, as the
        // lower-case command further down shows. A value of the wrong type makes get throw, and
        // the converter reports that as a ReadError.
        if (const auto* v = CommandSystem::FindMember(in, "ShooterID")) ShooterID = v->get<int>();
        if (const auto* v = CommandSystem::FindMember(in, "Degree")) Degree = v->get<int>();
    }
};
// Has no fields of its own and a different type, so the check of the type on the wire can be tried
// against more than one class.
struct CastCommand : CommandSystem::Command {
    CastCommand() : Command("Test.Cast+ActionCommand") {}
    CommandSystem::CommandType Type() const override { return CommandSystem::CommandType::SpellAction; }
    void Execute(Logic::IMatch&) override {}
};

struct Commands : BattleTest {
    // The base set-up comes first because this override replaces it. The names are registered
    // again before each test.
    void SetUp() override {
        BattleTest::SetUp();
        // The name must equal the one the constructor passes to Command: writing puts that name on
        // the wire and reading looks it up here.
        CommandConverter::Register("Test.AimUnit+ShootCommand", [] { return std::make_unique<AimCommand>(); });
        CommandConverter::Register("Test.Cast+ActionCommand", [] { return std::make_unique<CastCommand>(); });
    }
};
} // namespace

TEST_F(Commands, WriteAndReadBackWithTheSendersSide) {
    Preferences::SetSide(Side::Right);
    AimCommand sent;
    sent.ShooterID = 3;
    sent.Degree = 35;
    const json wire = CommandConverter::Write(sent);
    // Objects compare by key and value, so the order of the keys does not matter.
    EXPECT_EQ(wire,
              json::parse(R"({"ClassType":"Test.AimUnit+ShootCommand","Side":1,"Type":1,"ShooterID":3,"Degree":35})"));
    // The side changes between sending and reading, so the Right found below can only have come
    // from the wire.
    Preferences::SetSide(Side::Left);
    // Dumping and parsing again sends the command through real text.
    auto read = CommandConverter::Read(json::parse(wire.dump()));
    auto* aim = dynamic_cast<AimCommand*>(read.get());
    ASSERT_NE(aim, nullptr);
    EXPECT_EQ(aim->Side, Side::Right); // the sender's, not this device's
    EXPECT_EQ(aim->ShooterID, 3);
    aim->ViseVersa();
    EXPECT_EQ(aim->Degree, 145);
    // Keys in lower case are accepted, and so is a command without a side or a shooter.
    auto lower =
        CommandConverter::Read(json::parse(R"({"classtype":"Test.AimUnit+ShootCommand","type":1,"degree":7})"));
    EXPECT_EQ(dynamic_cast<AimCommand&>(*lower).Degree, 7);
}

TEST_F(Commands, UnreadableCommandsFail) {
    // A JSON null is no error: it gives back a null pointer, which callers have to check for.
    EXPECT_EQ(CommandConverter::Read(json()), nullptr);
    // Caught by hand because the message matters here: it is the bare name of the missing key.
    try {
        CommandConverter::Read(json::parse(R"({"Type":1,"ShooterID":4})"));
        FAIL();
    } catch (const CommandConverter::ReadError& e) {
        EXPECT_STREQ(e.what(), "ClassType");
    }
    // In order: an unknown class, a type that does not fit the class (3, then 0), no type at all,
    // a type that is wrong for the spell class, a text where a number belongs, a side out of
    // range, and an array instead of an object.
    const char* bad[] = {
        R"({"ClassType":"Test.Nothing+ShootCommand","Type":1})",
        R"({"ClassType":"Test.AimUnit+ShootCommand","Type":3})",
        R"({"ClassType":"Test.AimUnit+ShootCommand","Type":0})",
        R"({"ClassType":"Test.AimUnit+ShootCommand"})",
        R"({"ClassType":"Test.Cast+ActionCommand","Type":2})",
        R"({"ClassType":"Test.AimUnit+ShootCommand","Type":1,"Degree":"x"})",
        R"({"ClassType":"Test.AimUnit+ShootCommand","Type":1,"Side":5})",
        R"([1,2])",
    };
    for (const char* text : bad)
        EXPECT_THROW(CommandConverter::Read(json::parse(text)), CommandConverter::ReadError) << text;
    EXPECT_NE(CommandConverter::Read(json::parse(R"({"ClassType":"Test.Cast+ActionCommand","Type":3})")), nullptr);
}

namespace {
// Owns the spell and lends out a plain pointer, so that pointer is good only while the button
// lives.
struct CrackerButton : SpellSystem::SpellUI {
    std::unique_ptr<SpellSystem::SpellBase> spell;
    SpellSystem::Spell* GetSpell() const override { return spell.get(); }
};

/// A board of enemies for an eight-ray cracker: a wide unit beside the landing point that two neighbouring
/// rays both reach, and one unit behind it on each of those two rays.
struct CrackerBoard {
    std::unique_ptr<TestMatch> match;
    SpellSystem::FireCracker::Balance balance;
    CrackerButton button;
    std::vector<int> enemies; // entity ids, in the order below

    /// The enemies stand on these logic centres: the wide one first.
    CrackerBoard(Team caster, const std::vector<glm::ivec2>& centres) {
        match = std::make_unique<TestMatch>();
        balance.Count = 8;
        const Team enemy = caster == Team::Player ? Team::Opponent : Team::Player;
        const auto& grid = match->simulation.GetGrid(enemy);
        for (std::size_t i = 0; i < centres.size(); ++i) {
            // Looks for the cell whose centre is exactly the wanted point. The indices stay at -1
            // if there is none, which the check below reports.
            int cx = -1, cy = -1;
            for (int x = 0; x < grid.Width; ++x)
                for (int y = 0; y < grid.Height; ++y)
                    if (grid.GetCenter(x, y) == centres[i]) cx = x, cy = y;
            EXPECT_GE(cx, 0) << "no cell at the mirrored centre";
            // With cells of 10000 the wide unit gets a radius of 8000 and the others 3000. The
            // multiplication comes first so that the integer division does not cut the factor to
            // 0.
            const int radius = i == 0 ? grid.CellSize * 8 / 10 : grid.CellSize * 3 / 10;
            auto& unit = match->Add<Logic::Gunner>(enemy, cx, cy, 100, 10, [radius](Logic::GunnerBalance& kind) {
                kind.colliders = {{{0, 0}, radius, RaycastSystem::ColliderType::Body}};
            });
            enemies.push_back(unit.EntityID);
        }
        button.spell = SpellSystem::MakeSpell("FireCracker");
        // The id 102 and the index 0 are the same values the test gives its command, so the
        // command refers to this spell.
        button.spell->Setup(balance, 102, "cracker", 0, caster, 1, 30);
        match->GetPlayerData(caster).AddSpell(&button, 0);
    }
    /// Which of the enemies, by their place in the list, the command hit.
    std::set<std::size_t> Hit(SpellSystem::FireCracker::ActionCommand& command) {
        // Places in the list are collected instead of entity ids, so the results of two boards can
        // be compared directly. A unit hit twice counts once.
        std::set<std::size_t> hit;
        auto result = std::dynamic_pointer_cast<SpellSystem::LandingExecuteResult>(command.OnExecute(*match));
        EXPECT_NE(result, nullptr);
        for (const auto& ray : result->HitResults)
            for (const auto& h : ray.HitResults)
                if (h.IsHit && h.HittedUnit)
                    for (std::size_t i = 0; i < enemies.size(); ++i)
                        if (enemies[i] == h.HittedUnit->EntityID()) hit.insert(i);
        return hit;
    }
};
} // namespace

TEST_F(BattleTest, AMirroredCrackerHitsTheSameUnitsAsTheSendersOnTheSameBoardSide) {
    // This test uses the plain fixture, not Commands, so it has to register the real spell
    // commands itself before reading one.
    SpellSystem::RegisterSpellCommands();
    // The sender's view: its enemies on the opponent's board.
    std::vector<glm::ivec2> centres;
    glm::ivec2 landing;
    std::set<std::size_t> sent;
    nlohmann::json wire;
    {
        TestMatch probe;
        const auto& grid = probe.simulation.GetGrid(Team::Opponent);
        landing = grid.GetCenter(1, 1);
        // Seen from the landing cell (1, 1), the unit at (4, 1) lies straight along the row and
        // the one at (3, 3) on the diagonal, 45 degrees apart. The wide unit is one cell away, and
        // the diagonal ray passes its centre at about 7071, inside its radius of 8000, so both
        // rays reach it.
        centres = {grid.GetCenter(2, 1), grid.GetCenter(4, 1), grid.GetCenter(3, 3)};
    }
    {
        CrackerBoard sender(Team::Player, centres);
        SpellSystem::FireCracker::ActionCommand command(Team::Player, 102, 0);
        command.Position = {landing.x, landing.y};
        sent = sender.Hit(command);
        command.Write(wire);
    }
    // The ray of the two that comes first takes the wide unit; the other goes on to the unit behind it.
    EXPECT_EQ(sent, (std::set<std::size_t>{0, 1}));

    // The receiver stands on the same side: the sender's units are its opponents, mirrored onto its own board.
    const int middle = TestMatch().simulation.CurrentMiddleX;
    // The centre of (2, 1) on the right board, 125000, becomes 25000, the centre of (2, 1) on the
    // left. This works because the default gap makes the mirror exact.
    for (auto& c : centres)
        c.x = 2 * middle - c.x;
    CrackerBoard receiver(Team::Opponent, centres);
    auto read = CommandSystem::CommandConverter::Read(wire);
    auto* command = dynamic_cast<SpellSystem::FireCracker::ActionCommand*>(read.get());
    ASSERT_NE(command, nullptr);
    // Both turns are needed: the sender's Player is the Opponent here, and the landing point has
    // to move from 135000 to 15000 to lie among the mirrored units.
    command->TeamViseVersa();
    command->ViseVersa();
    // The order of the rays matters as well as their directions. If the straight ray came first
    // here, it would take the wide unit and the diagonal one would go on, giving 0 and 2 instead
    // of 0 and 1.
    EXPECT_EQ(receiver.Hit(*command), sent);
}
