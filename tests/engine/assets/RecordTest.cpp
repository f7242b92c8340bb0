// Manager assets: a typed record read from JSON reports each bad field with its file, and keeps the good ones.
#include "engine/assets/AssetFolder.h"
#include "engine/assets/AssetRef.h"
#include "engine/assets/Assets.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {
// Balance fills itself field by field through a LoadContext, and the test loads it from a scratch
// asset folder to check values, defaults and error text. Its initial values are also the fallbacks
// handed to Get, so they decide what a field holds when its JSON can't be used.
struct Balance {
    int debug = 0;
    float speed = 1;
    std::vector<std::string> ids;
    AssetRef explosion;
    void Load(const nlohmann::json& data, LoadContext& ctx) {
        debug = ctx.Require<int>(data, "debug");
        speed = ctx.Get(data, "speed", speed);
        ids = ctx.Get(data, "ids", ids);
        explosion = ctx.Get(data, "explosion", explosion);
    }
};
} // namespace

TEST(Records, GoodAndBadFieldsOfAManagerAsset) {
    testing_assets::AssetFolder assets;
    assets.Add({{"managers/good.json",
                 R"({"debug": 256, "speed": 2.5, "ids": ["a", "b"], "explosion": "templates/boom.json#big"})"},
                {"managers/bad.json", R"({"speed": "fast", "ids": ["a", 1]})"},
                {"managers/broken.json", "{\n\"debug\": 1"}});

    Balance good;
    EXPECT_TRUE(Assets::LoadRecord("managers/good.json", good));
    EXPECT_EQ(good.debug, 256);
    EXPECT_FLOAT_EQ(good.speed, 2.5f);
    EXPECT_EQ(good.ids, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(good.explosion, (AssetRef{"templates/boom.json", "big"}));

    Balance bad;
    // This file lacks debug, gives speed as text and puts a number among the ids, so the single
    // false doesn't tell which of them caused it.
    EXPECT_FALSE(Assets::LoadRecord("managers/bad.json", bad));
    EXPECT_FLOAT_EQ(bad.speed, 1); // a wrong type keeps the default

    std::string error;
    EXPECT_FALSE(Assets::LoadJson("managers/broken.json", &error));
    // Searching backwards from position 0 can match only at the start, so this checks a prefix and
    // leaves the column open.
    EXPECT_EQ(error.rfind("managers/broken.json: line 2, column", 0), 0u) << error;
    EXPECT_FALSE(Assets::LoadJson("managers/none.json", &error));
    EXPECT_EQ(error, "managers/none.json: no such file");
}
