#include "engine/assets/LoadContext.h"
#include "foundation/FoundationFixture.h"
#include "server/ArmyBalance.h"
#include "server/ChestBalanceManager.h"
#include "server/ConfigManager.h"
#include "server/UserManager.h"
#include "server/Wire.h"

#include <gtest/gtest.h>

using namespace ServerConnection;

namespace {

/// A kind the battle would register: it knows its own tuning.
class TankKind : public Balance::KindPart {
public:
    const std::string& Key() const override { return key; }
    std::uint32_t ID() const override { return id; }
    void SetID(std::uint32_t value) override { id = value; }
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override { reload = ctx.Get(data, "reload", 0); }
    int reload = 0;

private:
    std::string key = "Tank";
    std::uint32_t id = 0;
};

/// A kind no entry is made of.
class JetKind : public TankKind {};

Army MakeArmy(std::uint32_t id, std::string name, const std::vector<std::uint32_t>& levels = {}) {
    Army army;
    army.ID = id;
    army.Name = std::move(name);
    army.Data.emplace();
    for (auto level : levels) {
        ArmyData data;
        data.Level = level;
        data.Damage = level * 10;
        army.Data->push_back(data);
    }
    return army;
}

struct BalanceFixture : ::testing::Test {
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        UserManager::ResetForTests();
        UnitBalanceManager::ResetForTests();
        SpellBalanceManager::ResetForTests();
        ChestBalanceManager::ResetForTests();
        ConfigManager::ResetForTests();
    }
};

} // namespace

TEST_F(BalanceFixture, UnitEntriesJoinTheirServerRecordsByKeyAndSortByArmyId) {
    UnitBalanceManager::Kinds().Register("Tank", [] { return std::make_unique<TankKind>(); });
    auto& units = UnitBalanceManager::Instance();
    engine::LoadContext ctx("Managers/UnitBalanceManager.json", nullptr);
    units.Load(nlohmann::json::parse(R"({"data": [
        {"Key": "Gunner", "icon": "gunner-icon", "OccupyingSpace": [[0, 0], [0, 1]]},
        {"Key": "Tank", "reload": 3},
        {"Key": "Gunner", "icon": "second"},
        {"Key": "Jet"}]})"),
               ctx);
    EXPECT_TRUE(ctx.Errors().empty());
    ASSERT_EQ(units.data.size(), 4u);
    EXPECT_EQ(units.data[0].OccupyingSpace, (std::vector<glm::ivec2>{{0, 0}, {0, 1}}));
    EXPECT_EQ(units.data[0].GetName(), "Gunner-name");
    EXPECT_EQ(units.data[0].UltimateDescription(), "Gunner-special-power");

    units.RepaintData({MakeArmy(9, "Tank", {1, 2}), MakeArmy(4, "Gunner", {1}), MakeArmy(5, "Nobody")});
    std::vector<std::pair<std::string, std::uint32_t>> order;
    order.reserve(units.data.size());
    for (const auto& entry : units.data)
        order.emplace_back(entry.icon.empty() ? entry.Key() : entry.icon, entry.ID());
    EXPECT_EQ(order, (std::vector<std::pair<std::string, std::uint32_t>>{
                         {"second", 0}, {"Jet", 0}, {"gunner-icon", 4}, {"Tank", 9}}));

    auto* tank = units.GetBalance(9);
    ASSERT_TRUE(tank);
    EXPECT_EQ(tank->Key(), "Tank");
    EXPECT_EQ(units.GetBalance<TankKind>(), tank->Kind.get());
    EXPECT_EQ(units.GetBalance<TankKind>()->reload, 3);
    EXPECT_EQ(tank->GetServerBalance(2)->Damage, 20u);
    EXPECT_EQ(tank->GetServerBalance(3), nullptr);
    EXPECT_EQ(tank->GetUltimateServerBalance(1), nullptr);
    EXPECT_EQ(units.GetBalance(5), nullptr);
    EXPECT_EQ(units.GetBalance(0u)->ID(), 0u); // an unjoined entry has id 0

    // A class lookup that misses names the class as written, for units and spells alike.
    LogCapture log;
    EXPECT_EQ(units.GetBalance<JetKind>(), nullptr);
    EXPECT_EQ(SpellBalanceManager::Instance().GetBalance<JetKind>(), nullptr);
    EXPECT_EQ(log.Take(), "info|No Unit Data Found with Type: JetKind\ninfo|No Spell Data Found with Type: JetKind\n");
}

TEST_F(BalanceFixture, SpellLevelsAreLookedUpByLevelAndNeverByANegativeOne) {
    auto& spells = SpellBalanceManager::Instance();
    engine::LoadContext ctx("Managers/SpellBalanceManager.json", nullptr);
    spells.Load(nlohmann::json::parse(R"({"data": [{"Key": "Heal", "damage": 7, "OccupyingSpace": 2}]})"), ctx);
    spells.RepaintData({MakeArmy(30, "Heal", {1, 2})});
    auto* heal = spells.GetBalance(30);
    ASSERT_TRUE(heal);
    EXPECT_EQ(heal->LocalBalance.OccupyingSpace, 2);
    EXPECT_EQ(heal->GetBalance(2)->Damage, 20u);
    EXPECT_EQ(heal->GetBalance(-1), nullptr);
    EXPECT_EQ(heal->GetBalance(3), nullptr);
}

TEST_F(BalanceFixture, ChestsJoinByNameAndAreFoundByIdOnlyOnceJoined) {
    auto& chests = ChestBalanceManager::Instance();
    chests.data = std::vector<ChestBalanceManager::ChestLocalBalance>(2);
    (*chests.data)[0].ChestID = "wood";
    (*chests.data)[1].ChestID = "gold";
    Chest wood, again, stray;
    wood.ID = 1, wood.Name = "wood";
    again.ID = 2, again.Name = "wood";
    stray.ID = 3, stray.Name = "iron";
    chests.RepaintData(std::vector<Chest>{wood, again, stray});
    EXPECT_EQ(chests.GetData(2u), &(*chests.data)[0]); // the last chest of a name is kept
    EXPECT_EQ(chests.GetData(1u), nullptr);
    EXPECT_EQ(chests.GetData(3u), nullptr);
    EXPECT_EQ(chests.GetData(std::string("gold")), &(*chests.data)[1]);
    EXPECT_FALSE((*chests.data)[1].serverData);
    EXPECT_EQ((*chests.data)[1].ID(), 0u);
    EXPECT_EQ(chests.GetData(0u), nullptr); // an entry without server data is never found by id
    chests.RepaintData(std::nullopt);
    EXPECT_EQ((*chests.data)[0].ID(), 2u);
}

TEST_F(BalanceFixture, ConfigRowsDecodeFromAnObjectOrATextAndKeysMatchExactly) {
    auto& config = ConfigManager::Instance();
    config.configs = *Wire::Decode<std::vector<Config>>(R"([
        {"ID": 1, "key": "version", "value": {"currentVersion": 12, "forceVersion": 10}},
        {"ID": 2, "key": "season", "value": "{\"flagLimit\": 30, \"restartFlag\": 5}"},
        {"ID": 3, "key": "chest", "value": "not json"}])");
    EXPECT_EQ(config.GetVersionConfig()->ForceVersion, 10u);
    EXPECT_EQ(config.GetSeasonConfig()->FlagLimit, 30u);
    EXPECT_FALSE(config.GetChestConfig());
    EXPECT_FALSE(config.GetChangeName());
    EXPECT_EQ(config.GetConfig("Version"), nullptr);
    EXPECT_EQ(config.GetConfig("season")->ID, 2u);
}

TEST_F(BalanceFixture, RewardsChangeTheAccountInOrderAndRaiseTheirEvents) {
    UnitBalanceManager::Instance().data.emplace_back(std::make_unique<Balance::OpaqueKindPart>("Tank"));
    UnitBalanceManager::Instance().RepaintData({MakeArmy(9, "Tank", {1})});
    auto& chests = ChestBalanceManager::Instance();
    chests.data = std::vector<ChestBalanceManager::ChestLocalBalance>(1);
    (*chests.data)[0].ChestID = "wood";
    Chest wood;
    wood.ID = 4, wood.Name = "wood";
    chests.RepaintData(std::vector<Chest>{wood});

    User user;
    user.Star = 1;
    user.XP = 3;
    user.Armies = std::vector<UserArmy>(2);
    for (auto& item : *user.Armies)
        item.Army = MakeArmy(7, "Gunner");
    auto& users = UserManager::Instance();
    users.SetUser(user);
    std::vector<std::string> events;
    users.OnStarChanged.Subscribe([&](std::uint32_t star) { events.push_back("star " + std::to_string(star)); });
    users.OnXpChanged.Subscribe([&](std::uint32_t a, std::uint32_t b) {
        events.push_back("xp " + std::to_string(a) + ">" + std::to_string(b));
    });
    users.OnUnitCardChanged.Subscribe([&](std::uint32_t id) { events.push_back("cards " + std::to_string(id)); });

    users.AddReward(*Wire::Decode<std::vector<Reward>>(R"([
        {"type": 1, "amount": 10}, {"type": 9, "amount": 5}, {"type": 3, "sourceID": 7, "amount": 2},
        {"type": 8, "sourceID": 99, "bundleID": 50}, {"type": 6, "sourceID": 9, "uuid": "new-tank"},
        {"type": 12, "sourceID": 4, "bundleID": 51}, {"type": 11, "amount": 1}])"));
    EXPECT_EQ(events, (std::vector<std::string>{"star 11", "xp 3>8", "cards 7"}));
    const User& now = *users.UserData;
    EXPECT_EQ((*now.Armies)[0].Cards, 2u);
    EXPECT_EQ((*now.Armies)[1].Cards, 2u);
    ASSERT_EQ(now.Armies->size(), 3u);
    EXPECT_EQ(now.Armies->back().UUID, "new-tank");
    EXPECT_EQ(now.Armies->back().Level, 1u);
    EXPECT_EQ(now.Armies->back().Army->ID, 9u);
    ASSERT_EQ(now.Chests.size(), 1u); // the unknown chest 99 is skipped, the known one kept
    EXPECT_EQ(now.Chests[0].ID, 51u);
    EXPECT_EQ(now.Chests[0].State, ChestStates::LOCK);
}

TEST_F(BalanceFixture, TheSecondTickCountsDownUnlockingChestsAndTheFreeChest) {
    User user;
    user.FreeChestRemainingTime = 0.7f;
    user.Chests.resize(3);
    user.Chests[0].State = ChestStates::UNLOCKING;
    user.Chests[0].RemainingTime = 0.5f;
    user.Chests[1].State = ChestStates::LOCK;
    user.Chests[1].RemainingTime = 9;
    user.Chests[2].State = ChestStates::UNLOCKING;
    user.Chests[2].RemainingTime = 3;
    int finished = 0;
    std::vector<float> changed;
    user.Chests[0].OnRemainedTimeFinished = [&](UserChest& chest) {
        ++finished;
        EXPECT_EQ(chest.State, ChestStates::UNLOCKING); // raised before the state changes
    };
    user.Chests[2].OnRemainedTimeChanged = [&](UserChest&, float left) { changed.push_back(left); };
    auto& users = UserManager::Instance();
    users.SetUser(user);
    users.OnSecondPassed();
    users.OnSecondPassed();
    const User& now = *users.UserData;
    EXPECT_FLOAT_EQ(now.Chests[0].RemainingTime, -0.5f);
    EXPECT_EQ(now.Chests[0].State, ChestStates::UNLOCKED);
    EXPECT_EQ(finished, 1);
    EXPECT_FLOAT_EQ(now.Chests[1].RemainingTime, 9);
    EXPECT_EQ(changed, (std::vector<float>{2, 1}));
    EXPECT_FLOAT_EQ(now.FreeChestRemainingTime, 0);

    users.UserData->FreeChestRemainingTime = 3;
    users.OnSecondPassed();
    EXPECT_FLOAT_EQ(users.UserData->FreeChestRemainingTime, 2);
}
