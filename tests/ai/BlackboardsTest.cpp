// The AI's assets: the bot helper names a blackboard for every unit and spell of the game's content,
// the heal spells value healing their own side, and the level comes from the saved bot record.
#include "ai/BotHelper.h"
#include "battle/BattleFixture.h"
#include "engine/assets/Assets.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ObjectFiles.h"
#include "engine/scene/Runtime.h"

#include <set>

using Scripts::AI::Helpers::BotHelper;

using AiAssets = BattleTest;

TEST_F(AiAssets, EveryUnitAndSpellHasItsBlackboardAndHealsAreWorthCasting) {
    engine::ComponentRegistry::Register<BotHelper>();
    std::vector<std::string> errors;
    engine::Object* object = engine::ObjectFiles::Instantiate("ai/BotHelper.json", nullptr, &errors);
    ASSERT_TRUE(object);
    EXPECT_TRUE(errors.empty()) << errors.front();
    auto* helper = object->GetComponent<BotHelper>();
    ASSERT_TRUE(helper);
    EXPECT_FALSE(helper->_testMode);

    auto content = engine::Assets::LoadJson("server/armies.json");
    ASSERT_TRUE(content);
    std::set<std::string> names;
    for (const auto& b : helper->_units) {
        // insert().second is false for a name already in the set, so a blackboard listed twice
        // fails here.
        EXPECT_TRUE(names.insert(b.Name).second) << b.Name << " twice";
        EXPECT_GT(b.Score.HitScore, 0) << b.Name;
    }
    for (const char* list : {"units", "spells"})
        for (const auto& army : (*content)[list]) {
            const auto name = army["name"].get<std::string>();
            // The check runs one way only: each army entry needs a blackboard, but a blackboard
            // whose name is in neither list still passes.
            EXPECT_TRUE(names.contains(name)) << "no blackboard for " << name;
        }
    for (const auto& b : helper->_units) {
        const bool heal = b.Name == "Engineer" || b.Name == "Nurse";
        // Comparing the two booleans tests both directions at once: Engineer and Nurse must have a
        // friendly-fire score above zero, and any other blackboard must have one of zero or less.
        EXPECT_EQ(b.Score.FriendlyFireScore > 0, heal) << b.Name;
    }
    engine::Runtime::Main().Reset();
}

TEST_F(AiAssets, TheLevelIsTheSavedBotRecords) {
    // This has to come before ChangeBotWins, because it reads the level while no result is
    // recorded. The five wins added next give level 5, even with both arguments at zero.
    EXPECT_EQ(BotLevelHandler::Instance().CalculateBotLevel(0.9f, 100), 3) << "a new install plays level 3";
    Preferences::ChangeBotWins(+5);
    EXPECT_EQ(BotLevelHandler::Instance().CalculateBotLevel(0, 0), 5);
    BotLevelHandler::ResetForTests();
}
