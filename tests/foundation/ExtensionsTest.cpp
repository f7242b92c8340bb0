// Teams, sides, angles, mirroring, countdown texts and the value types.
#include "foundation/Extensions.h"

#include "FoundationFixture.h"
#include "foundation/Icons.h"

#include <unordered_set>

using ExtensionsTest = FoundationFixture;

// A direction is the sign of a team's advance. The chosen side sets the player's sign and the
// opponent always gets the opposite one, so changing the side flips both. Colours work the same
// way: the opponent takes the colour the player did not choose.
TEST_F(ExtensionsTest, DirectionAndColourFollowThePlayersChoices) {
    EXPECT_EQ(Extensions::GetDirection(Team::Player), 1);
    EXPECT_EQ(Extensions::GetDirection(Team::Opponent), -1);
    Preferences::SetSide(Side::Right);
    EXPECT_EQ(Extensions::GetDirection(Team::Player), -1);
    EXPECT_EQ(Extensions::GetDirection(Team::Opponent), 1);

    EXPECT_EQ(Extensions::GetColorID(Team::Player), "Blue");
    Preferences::SetColorTeam(Preferences::Color::Red);
    EXPECT_EQ(Extensions::GetColorID(Team::Player), "Red");
    EXPECT_EQ(Extensions::GetColorID(Team::Opponent), "Blue");
    EXPECT_EQ(Extensions::GetColor(Team::Player), *engine::Color::FromHex("#ff4d4d"));
    EXPECT_EQ(Extensions::GetColor(Team::Opponent), *engine::Color::FromHex("#2f8fff"));
    EXPECT_EQ(Extensions::GetOppositeTeam(Team::Opponent), Team::Player);
}

TEST_F(ExtensionsTest, AnglesAndRotation) {
    // Whole degrees measured from the positive x axis, negative below it. Straight left reads as
    // 180, not -180.
    EXPECT_EQ(Extensions::GetAngleInt({1, 1}), 45);
    EXPECT_EQ(Extensions::GetAngleInt({-1, 0}), 180);
    EXPECT_EQ(Extensions::GetAngleInt({0, -1}), -90);
    EXPECT_NEAR(Extensions::DegreeToVector2(90).y, 1, 1e-6);
    // A positive angle turns clockwise here, so 90 takes (10, 0) to (0, -10). The second argument
    // is the centre: (15, 5) lies 10 to the right of (5, 5), and half a turn puts it 10 to the
    // left, at (-5, 5).
    EXPECT_EQ(Extensions::Rotate({10, 0}, {0, 0}, 90), SerializeVector2Int(0, -10));
    EXPECT_EQ(Extensions::Rotate({10, 0}, {0, 0}, -90), SerializeVector2Int(0, 10));
    EXPECT_EQ(Extensions::Rotate({15, 5}, {5, 5}, 180), SerializeVector2Int(-5, 5));
}

TEST_F(ExtensionsTest, MirroringTwiceGivesTheValueBack) {
    // The mirror is 180 minus the angle and the result is not wrapped: -20 gives 200, not -160.
    EXPECT_EQ(Extensions::DegreeViseVersa(35), 145);
    EXPECT_EQ(Extensions::DegreeViseVersa(-20), 200);
    EXPECT_EQ(Extensions::DegreeViseVersa(Extensions::DegreeViseVersa(73)), 73);

    const int middle = 75000; // 7.5 cells
    // Only x is mirrored, as twice the middle minus x: 150000 - 20000 = 130000.
    EXPECT_EQ(Extensions::PositionViseVersa(SerializeVector2Int(20000, 4), middle), SerializeVector2Int(130000, 4));
    EXPECT_EQ(
        Extensions::PositionViseVersa(Extensions::PositionViseVersa(SerializeVector2Int(20000, 4), middle), middle),
        SerializeVector2Int(20000, 4));
    EXPECT_EQ(Extensions::PositionViseVersa(glm::vec2(1.5f, 2), 10.0f), glm::vec2(18.5f, 2));
    // Cells are numbered from 0, so the middle at 7.5 cells means fifteen columns, 0 to 14, and
    // column 2 pairs with 14 - 2 = 12.
    EXPECT_EQ(Extensions::PositionViseVersa(GridCoordination(2, 3), middle), GridCoordination(12, 3));
}

TEST_F(ExtensionsTest, TimersReadInOrderInBothLanguages) {
    struct Case {
        float seconds;
        const char* format;
        const char* en;
        const char* fa;
    };
    // Persian reverses the order of the fields but not the digits within one: 02:01:00:01 becomes
    // 01:00:01:02. Negative time reads as zero.
    const Case cases[] = {
        {90, "mm':'ss", "01:30", "30:01"},
        {3 * 3600 + 4 * 60 + 5, "hh':'mm':'ss", "03:04:05", "05:04:03"},
        {2 * 86400 + 3600 + 1, "dd':'hh':'mm':'ss", "02:01:00:01", "01:00:01:02"},
        {59.9996f, "mm':'ss", "01:00", "00:01"}, // rounded to the millisecond first
        {-5, "mm':'ss", "00:00", "00:00"},
    };
    auto& texts = Localization::LocalizationManager::Instance();
    for (const auto& c : cases) {
        texts.SetLanguage(Localization::Language::EN);
        EXPECT_EQ(Extensions::ToTimer(c.seconds, c.format), c.en);
        texts.SetLanguage(Localization::Language::FA);
        EXPECT_EQ(Extensions::ToTimer(c.seconds, c.format), c.fa);
    }
}

TEST_F(ExtensionsTest, ShuffleIsSeededAndLeavesShortListsAlone) {
    std::vector<int> one{4};
    Extensions::Shuffle(one);
    EXPECT_EQ(one, std::vector<int>{4});

    std::vector<int> a{1, 2, 3, 4, 5, 6, 7, 8}, b = a;
    // Seeding again before the second shuffle replays the same random sequence, which is what
    // makes the two results comparable.
    engine::Random::Seed(3);
    Extensions::Shuffle(a);
    engine::Random::Seed(3);
    Extensions::Shuffle(b);
    EXPECT_EQ(a, b);
    // A shuffle may leave a list as it was, so this holds for the chosen seed and not for every
    // seed.
    EXPECT_NE(a, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    // Sorting shows that no element was lost or doubled.
    std::sort(a.begin(), a.end());
    EXPECT_EQ(a, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(ExtensionsTest, ValueTypesCompareHashAndTravelAsJson) {
    EXPECT_EQ(GridCoordination(2, 3), GridCoordination(2, 3));
    EXPECT_EQ(std::hash<GridCoordination>{}({2, 3}), std::hash<GridCoordination>{}({2, 3}));
    std::unordered_set<GridCoordination> cells{{2, 3}, {3, 2}, {2, 3}};
    EXPECT_EQ(cells.size(), 2u);

    // The two types differ in the case of their JSON keys, X and Y against x and y. A field that
    // is missing or isn't a number reads as 0 instead of throwing.
    EXPECT_EQ(nlohmann::json(SerializeVector2Int(5, -6)).dump(), R"({"X":5,"Y":-6})");
    EXPECT_EQ(nlohmann::json(GridCoordination(1, 2)).dump(), R"({"x":1,"y":2})");
    EXPECT_EQ(nlohmann::json::parse(R"({"X":7})").get<SerializeVector2Int>(), SerializeVector2Int(7, 0));
    EXPECT_EQ(nlohmann::json::parse(R"({"x":"a","y":4})").get<GridCoordination>(), GridCoordination(0, 4));
    EXPECT_EQ(Extensions::ToIconID(3), IconSystem::IconID::ARMY);
}
