#include "server/Commands.h"
#include "server/Wire.h"

#include <gtest/gtest.h>

using namespace ServerConnection;
using Wire::Decode;
using Wire::Encode;

TEST(Records, UserReadsEveryKindOfMemberInAnyCase) {
    const auto user = Decode<User>(R"({
        "id": 7, "GOOGLEID": "pw", "username": "\u0633\u0627\u0631\u0627", "freeChestRemainingTime": 12.5,
        "isChangedName": true, "token": "tk", "expireAt": "2027-01-01T00:00:00Z", "unknown": {"deep": [1, 2]},
        "star": 3.0, "gmail": null,
        "armies": [{"ID": 4, "uuid": "u-1", "level": 2, "army": {"ID": 4, "type": 2, "name": "Tank",
                    "data": [{"level": 1, "neededCard": 5, "health": 900}], "newChestTimes": [1, 2]}}],
        "tutorial": {"data": [{"ID": "first", "step": -1}]},
        "avatars": [{"ID": 1, "isSelected": true, "avatar": {"ID": 9, "name": "fox"}}]
    })");
    ASSERT_TRUE(user);
    EXPECT_EQ(user->ID, 7u);
    EXPECT_EQ(user->GoogleID, "pw");
    EXPECT_EQ(user->Username, "سارا");
    EXPECT_FLOAT_EQ(user->FreeChestRemainingTime, 12.5f);
    EXPECT_TRUE(user->IsChangedName);
    EXPECT_EQ(user->Token, "tk");
    EXPECT_EQ(user->ExpireAt, "2027-01-01T00:00:00Z");
    EXPECT_EQ(user->Star, 3u);
    EXPECT_EQ(user->Gmail, "");
    ASSERT_TRUE(user->Armies && user->Armies->size() == 1);
    const UserArmy& owned = user->Armies->front();
    EXPECT_EQ(owned.UUID, "u-1");
    ASSERT_TRUE(owned.Army);
    EXPECT_EQ(owned.Army->UnitType(), UnitType::Equipment);
    EXPECT_EQ(owned.Army->Data->front().Health, 900u);
    EXPECT_EQ(*owned.Army->NewChestTimes, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_FALSE(owned.Army->UltraPowerData);
    EXPECT_EQ(user->Tutorial->Datas->front().Step, -1);
    EXPECT_EQ(user->Avatars->front().Avatar->Name, "fox");
    // Without "chests" the list is empty; without "decks" there is none.
    EXPECT_TRUE(user->Chests.empty());
    EXPECT_FALSE(user->Decks);
}

TEST(Records, HostileValuesFailTheDecodeAndNameTheMember) {
    const struct {
        const char* json;
        const char* member;
    } cases[] = {
        {R"({"ID": "7"})", "$.ID"},
        {R"({"ID": -1})", "$.ID"},
        {R"({"ID": 4294967296})", "$.ID"},
        {R"({"ID": 1.5})", "$.ID"},
        {R"({"ID": 1e400})", ""},
        {R"({"star": 18446744073709551616})", "$.star"},
        {R"({"freeChestRemainingTime": 1e300})", "$.freeChestRemainingTime"},
        {R"({"isChangedName": 1})", "$.isChangedName"},
        {R"({"username": 5})", "$.username"},
        {R"({"armies": {"ID": 1}})", "$.armies"},
        {R"({"armies": [{"army": {"data": [{"level": "x"}]}}]})", "$.armies[0].army.data[0].level"},
        {R"({"chests": [{"chest": 3}]})", "$.chests[0].chest"},
        {R"([])", "$"},
        {R"({"ID": 1)", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Decode<User>(c.json, &error)) << c.json;
        if (*c.member)
            EXPECT_EQ(error, std::string("bad member ") + c.member) << c.json;
        else
            EXPECT_FALSE(error.empty()) << c.json;
    }
    // Deep nesting in a member nobody reads costs nothing but the parse.
    const std::string deep = R"({"ID": 2, "x": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
    EXPECT_EQ(Decode<User>(deep)->ID, 2u);
}

TEST(Records, ArraysAndEnumerationsReadAsNumbers) {
    const auto rewards = Decode<std::vector<Reward>>(
        R"([{"isChestContent": false, "sourceID": 12, "uuid": "a", "bundleID": 0, "type": 3, "amount": 20}, null])");
    ASSERT_TRUE(rewards && rewards->size() == 2);
    EXPECT_EQ((*rewards)[0].BundleType, BundleTypes::ARMY);
    EXPECT_EQ((*rewards)[0].Amount, 20u);
    EXPECT_EQ((*rewards)[1].Amount, 0u);
    EXPECT_FALSE(Decode<std::vector<Reward>>(R"({"type": 3})"));

    const auto chest = Decode<UserChest>(
        R"({"ID": 18446744073709551615, "state": 1, "remainingTime": 30,
            "chest": {"ID": 2, "name": "wood", "type": 2, "priceType": 4, "unlockTime": 3600, "containsAds": true,
                      "contents": [{"ID": 0, "type": 8, "min": 1, "max": 2}]}})");
    ASSERT_TRUE(chest);
    EXPECT_EQ(chest->ID, 18446744073709551615u);
    EXPECT_EQ(chest->State, ChestStates::UNLOCKING);
    EXPECT_EQ(chest->Chest->Type, ChestTypes::QUICK_MATCH);
    EXPECT_EQ(chest->Chest->PriceType, PriceTypes::KEY);
    EXPECT_TRUE(chest->Chest->ContainsAd);
    EXPECT_EQ(chest->Chest->Contents->front().Type, BundleTypes::CHEST);

    const auto pack = Decode<ShopPack>(R"({"StaticShops": [{"sku": "s1", "type": 11, "bundles": [{"type": 1}]}],
        "DynamicShops": [{"isPurchased": true, "shop": {"priceType": 5}}]})");
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->StaticShops->front().Type, ShopTypes::EVENT);
    EXPECT_TRUE(pack->DynamicShops->front().isPurchased);
    EXPECT_EQ(pack->DynamicShops->front().Shop->PriceType, PriceTypes::AD);
}

TEST(Records, TickKeepsItsCommandAsRawJsonBothWays) {
    const auto tick = Decode<Tick>(
        R"({"userID": 3, "roomID": "r", "turnNumber": 9, "type": 2, "Command": {"$type": "Ult", "x": [1, 2.5]}})");
    ASSERT_TRUE(tick);
    EXPECT_EQ(tick->Type, CommandType::UltimateAction);
    EXPECT_EQ(nlohmann::json::parse(tick->Command.Text), nlohmann::json::parse(R"({"$type": "Ult", "x": [1, 2.5]})"));
    EXPECT_EQ(Encode(*tick),
              R"({"userID":3,"roomID":"r","turnNumber":9,"type":2,"Command":{"$type":"Ult","x":[1,2.5]}})");
}

TEST(Records, WritesMembersInOrderWithNullForWhatIsMissing) {
    EXPECT_EQ(Encode(Register{.UserID = 5, .Token = ""}), R"({"userID":5,"token":null})");
    EXPECT_EQ(Encode(Messages::Command::Purchase{.Sku = "gems", .ShopType = ShopTypes::STATIC, .Token = "t"}),
              R"({"sku":"gems","shopType":1,"token":"t"})");
    Messages::Command::ChangeDeck deck{.Order = 2, .Armies = {{{.X = 8, .Y = 8, .ArmyID = 4, .UUID = "u"}}}};
    EXPECT_EQ(Encode(deck), R"({"order":2,"armies":[{"x":8,"y":8,"armyID":4,"uuid":"u"}]})");
    EXPECT_EQ(Encode(Messages::Command::ChangeDeck{.Order = 1, .Armies = std::nullopt}),
              R"({"order":1,"armies":null})");
    EXPECT_EQ(Encode(Messages::Command::Register{.Version = 12, .Market = "web", .Name = "سارا"}),
              "{\"version\":12,\"market\":\"web\",\"name\":\"سارا\"}");
    EXPECT_EQ(Encode(Messages::Command::UnlockChest{.UserChestID = 18446744073709551615u}),
              R"({"userChestID":18446744073709551615})");
    EXPECT_EQ(Encode(Messages::Command::SetTutorial{.ID = "r1", .Step = -2}), R"({"ID":"r1","step":-2})");
}

TEST(Records, ChestConfigFromObjectOrTextAndItsSkipCost) {
    const auto rows = Decode<std::vector<Config>>(
        R"([{"ID": 1, "key": "chest", "value": {"slots": 4, "skipFormula": {"cost": 10, "timeSeconds": 3600}}},
            {"ID": 2, "key": "chest", "value": "{\"slots\": 4}"}])");
    ASSERT_TRUE(rows && rows->size() == 2);
    const auto fromObject = Wire::DecodeObjectOrText<ChestConfig>((*rows)[0].Value);
    const auto fromText = Wire::DecodeObjectOrText<ChestConfig>((*rows)[1].Value);
    ASSERT_TRUE(fromObject && fromText);
    EXPECT_EQ(fromObject->Slots, 4u);
    EXPECT_EQ(fromText->Slots, 4u);
    EXPECT_FALSE(Wire::DecodeObjectOrText<ChestConfig>(RawJson{"\"{\\\"slots\\\": -4}\""}));

    const struct {
        std::int32_t time;
        std::int32_t cost;
    } costs[] = {{5400, 15}, {5401, 16}, {0, 0}, {3600, 10}};
    for (const auto& c : costs)
        EXPECT_EQ(fromObject->CalculateCost(c.time), c.cost) << c.time;
    EXPECT_EQ(ChestConfig{}.CalculateCost(100), 0); // no formula: nothing to divide by
}
