// The fifteen kinds by name: each makes its own class, its own balance entry and its bullet type.
#include "BattleFixture.h"
#include "battle/abilities/Spells.h"
#include "engine/assets/LoadContext.h"

#include <nlohmann/json.hpp>

using Kinds = BattleTest;

TEST_F(Kinds, EachNameMakesItsKindWithItsBulletType) {
    using Logic::BulletType;
    // The electric tower is the sole kind with electric bullets by default; the Tesla tower fires
    // ground ones. The trench has none.
    const std::pair<const char*, BulletType> kinds[] = {
        {"Diver", BulletType::Ground},         {"ElectricTower", BulletType::Electric},
        {"Gunner", BulletType::Ground},        {"Helicopter", BulletType::Ground},
        {"IronDome", BulletType::Ground},      {"Jet", BulletType::Ground},
        {"MachineGunner", BulletType::Ground}, {"Mortar", BulletType::Air},
        {"OverlordTank", BulletType::Ground},  {"RocketLauncher", BulletType::Air},
        {"RPGMan", BulletType::Ground},        {"Sniper", BulletType::Ground},
        {"Tank", BulletType::Ground},          {"TeslaTower", BulletType::Ground},
        {"Trench", BulletType::None},
    };
    TestMatch match;
    for (const auto& [name, bullet] : kinds) {
        const auto make = Logic::FindUnitKind(name);
        ASSERT_NE(make, nullptr) << name;
        auto unit = make(99, name);
        EXPECT_EQ(unit->DefaultBulletType(), bullet) << name;
        // The key is checked on two paths, the unit's own template and the separate balance
        // lookup, since both have to agree on the name.
        EXPECT_EQ(unit->balanceTemplate()->Key, name);
        EXPECT_EQ(Logic::MakeKindBalance(name)->Key, name);
    }
    // An unknown name gives null from both lookups, not an exception, so callers have to test the
    // result.
    EXPECT_EQ(Logic::FindUnitKind("Archer"), nullptr);
    EXPECT_EQ(Logic::MakeKindBalance("Archer"), nullptr);
}

TEST_F(Kinds, ABalanceEntryReadsItsFieldsAndReportsBadOnes) {
    auto entry = Logic::MakeKindBalance("IronDome");
    engine::LoadContext ctx("Managers/UnitBalance.json", nullptr);
    // ShieldReductionPercentage is left out on purpose of the check below: a field the entry does
    // not name keeps its default of 50.
    entry->Load(nlohmann::json::parse(R"({"unitType": 2, "ShootPos": {"x": 10, "y": -5}, "DamageDebuffTurns": 2,
        "colliders": [{"origin": {"x": 21, "y": -298}, "range": 3328, "type": 0}]})"),
                ctx);
    EXPECT_TRUE(ctx.Errors().empty());
    const auto& dome = dynamic_cast<const Logic::IronDomeBalance&>(*entry);
    EXPECT_EQ(dome.DamageDebuffTurns, 2);
    EXPECT_EQ(dome.ShieldReductionPercentage, 50);
    EXPECT_EQ(dome.ShootPos, glm::ivec2(10, -5));
    ASSERT_EQ(dome.colliders.size(), 1u);
    EXPECT_EQ(dome.colliders[0].range, 3328);

    engine::LoadContext bad("Managers/UnitBalance.json", nullptr);
    // Three bad values in one entry: a unit type out of range, a text for a number and an unknown
    // collider type. Loading goes on after a fault, so one pass reports all three.
    entry->Load(nlohmann::json::parse(R"({"unitType": 7, "DamageDebuffTurns": "two", "colliders": [{"type": 9}]})"),
                bad);
    ASSERT_EQ(bad.Errors().size(), 3u);
    // The message has to carry the name given to the context, so a reader can find the entry at
    // fault.
    EXPECT_NE(bad.Errors()[0].find("Managers/UnitBalance.json"), std::string::npos);
}

TEST_F(Kinds, AnUltimateCountOrBoltSpeedBelowOneIsRefused) {
    const std::pair<const char*, const char*> fields[] = {
        {"Diver", "UltimateCount"},          {"Gunner", "UltimateBulletCount"},
        {"IronDome", "UltimateBulletCount"}, {"MachineGunner", "UltimateBulletCount"},
        {"RPGMan", "UltimateBulletCount"},   {"Sniper", "UltimateBulletCount"},
        {"TeslaTower", "BulletSpeed"},
    };
    for (const auto& [kind, field] : fields) {
        // One is the smallest value accepted; zero and a negative number are refused.
        for (int value : {0, -2, 1}) {
            SCOPED_TRACE(std::string(kind) + "." + field + " = " + std::to_string(value));
            auto entry = Logic::MakeKindBalance(kind);
            engine::LoadContext ctx("Managers/UnitBalance.json", nullptr);
            // Valid values go in first, so that the field under test is the only one that can
            // raise an error. Where UltimateBulletCount is itself that field, the next line
            // overwrites the 2.
            nlohmann::json data{{"unitType", 1}, {"UltimateBulletCount", 2}};
            data[field] = value;
            entry->Load(data, ctx);
            EXPECT_EQ(ctx.Errors().size(), value < 1 ? 1u : 0u);
        }
    }
    // A tower entry without a speed keeps one its bolts arrive with.
    auto tower = Logic::MakeKindBalance("TeslaTower");
    engine::LoadContext ctx("Managers/UnitBalance.json", nullptr);
    // The entry names no speed and must load without an error, which leaves the default to be
    // checked.
    tower->Load(nlohmann::json{{"unitType", 2}}, ctx);
    EXPECT_TRUE(ctx.Errors().empty());
    EXPECT_GT(dynamic_cast<const Logic::TeslaTowerBalance&>(*tower).BulletSpeed, 0);
}

TEST_F(Kinds, ASpellCountThatWouldShowNothingOrLoseARayIsRefused) {
    struct Case {
        const char* spell;
        nlohmann::json entry;
        bool refused;
    };
    // Eight is the upper limit for the cracker and 9 is refused. A count of 2 is within that
    // limit, so the fourth case is refused for the template it names. The Bomber shares the lower
    // limit but not the upper one: 25 passes.
    const Case cases[] = {
        {"FireCracker", {{"Count", 8}}, false}, // the shipped cracker carries eight sparks
        {"FireCracker", {{"Count", 9}}, true},
        {"FireCracker", {{"Count", 0}}, true},
        {"FireCracker", {{"Count", 2}, {"cracker", "templates/spells/bomb.json"}}, true},
        {"Bomber", {{"Count", 0}}, true},
        {"Bomber", {{"Count", 25}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.spell) + " " + c.entry.dump());
        auto balance = SpellSystem::MakeSpellBalance(c.spell);
        engine::LoadContext ctx("Managers/SpellBalanceManager.json", nullptr);
        balance->Load(c.entry, ctx);
        // Only whether an error was raised is compared, not how many.
        EXPECT_EQ(!ctx.Errors().empty(), c.refused);
    }
}
