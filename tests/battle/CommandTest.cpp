// The wire form of commands: writing, reading by class name, and what makes a read fail.
#include "battle/logic/Command.h"

#include "BattleFixture.h"

#include <nlohmann/json.hpp>

using CommandSystem::CommandConverter;
using nlohmann::json;

namespace {
struct AimCommand : CommandSystem::Command {
    int ShooterID = 0;
    int Degree = 0;
    AimCommand() : Command("Test.AimUnit+ShootCommand") {}
    CommandSystem::CommandType Type() const override { return CommandSystem::CommandType::UnitAction; }
    void Execute(Logic::IMatch&) override {}
    void ViseVersa() override { Degree = 180 - Degree; }
    void Write(json& out) const override {
        Command::Write(out);
        out["ShooterID"] = ShooterID;
        out["Degree"] = Degree;
    }
    void Read(const json& in) override {
        Command::Read(in);
        if (const auto* v = CommandSystem::FindMember(in, "ShooterID")) ShooterID = v->get<int>();
        if (const auto* v = CommandSystem::FindMember(in, "Degree")) Degree = v->get<int>();
    }
};
struct CastCommand : CommandSystem::Command {
    CastCommand() : Command("Test.Cast+ActionCommand") {}
    CommandSystem::CommandType Type() const override { return CommandSystem::CommandType::SpellAction; }
    void Execute(Logic::IMatch&) override {}
};

struct Commands : BattleTest {
    void SetUp() override {
        BattleTest::SetUp();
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
    EXPECT_EQ(wire,
              json::parse(R"({"ClassType":"Test.AimUnit+ShootCommand","Side":1,"Type":1,"ShooterID":3,"Degree":35})"));
    Preferences::SetSide(Side::Left);
    auto read = CommandConverter::Read(json::parse(wire.dump()));
    auto* aim = dynamic_cast<AimCommand*>(read.get());
    ASSERT_NE(aim, nullptr);
    EXPECT_EQ(aim->Side, Side::Right); // the sender's, not this device's
    EXPECT_EQ(aim->ShooterID, 3);
    aim->ViseVersa();
    EXPECT_EQ(aim->Degree, 145);
    auto lower =
        CommandConverter::Read(json::parse(R"({"classtype":"Test.AimUnit+ShootCommand","type":1,"degree":7})"));
    EXPECT_EQ(dynamic_cast<AimCommand&>(*lower).Degree, 7);
}

TEST_F(Commands, UnreadableCommandsFail) {
    EXPECT_EQ(CommandConverter::Read(json()), nullptr);
    try {
        CommandConverter::Read(json::parse(R"({"Type":1,"ShooterID":4})"));
        FAIL();
    } catch (const CommandConverter::ReadError& e) {
        EXPECT_STREQ(e.what(), "ClassType");
    }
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
