// The thick ray: contact points, misses, order, tags, and exact mirror images.
#include "BattleFixture.h"
#include "battle/logic/Directions.h"

#include <cmath>

using RaycastSystem::Collider;
using RaycastSystem::ColliderType;
using RaycastSystem::Physics;

namespace {
// Physics keeps its registered colliders in shared state, so the list is emptied on both ends of a
// Registry's life. The destructor's body runs before its members are destroyed, so the list is
// cleared while the colliders still exist.
struct Registry {
    std::vector<std::unique_ptr<Collider>> owned;
    Registry() { Physics::Setup(); }
    ~Registry() { Physics::Setup(); }
    Collider& Add(glm::vec2 centre, int radius, Team team = Team::Opponent, ColliderType type = ColliderType::Body) {
        // Holding colliders by pointer keeps their addresses fixed as the vector grows, so
        // references returned earlier stay valid.
        owned.push_back(
            std::make_unique<Collider>(centre, radius, nullptr, std::vector<RaycastSystem::Tag>{type, team}));
        owned.back()->Setup();
        return *owned.back();
    }
};
} // namespace

TEST(Raycast, ContactPointsOfTheWorkedCases) {
    struct Case {
        glm::vec2 centre;
        bool hit;
        glm::ivec2 hitPoint;
        glm::vec2 floatPoint;
    };
    // All circles have radius 1000 and the ray a half-width of 0.1, so contact needs a centre
    // within 1000.1 of the line; 1050 misses. At 1000 off the line the ray's round tip touches
    // when it is sqrt(1000.1² - 1000²) = 14.14 short of x = 10000, which gives 9985.86 and,
    // rounded, 9986. The contact lies on the tip's edge, hence y = 0.1.
    const Case cases[] = {
        {{10000, 0}, true, {9000, 0}, {9000, 0}},
        {{10000, 1050}, false, {}, {}},
        {{10000, 1000}, true, {9986, 0}, {9985.86f, 0.1f}},
        {{-10000, 0}, false, {}, {}}, // behind the start
        {{0, 500}, false, {}, {}},    // abreast of the start
    };
    for (const Case& c : cases) {
        Registry registry;
        registry.Add(c.centre, 1000);
        const auto hits = Physics::Raycast({0, 0}, {1, 0}, 0.1f);
        ASSERT_EQ(hits.size(), c.hit ? 1u : 0u) << c.centre.x << "," << c.centre.y;
        if (!c.hit) continue;
        EXPECT_EQ(hits[0].hitPoint, c.hitPoint);
        EXPECT_NEAR(hits[0].floatPoint.x, c.floatPoint.x, 0.01f);
        EXPECT_NEAR(hits[0].floatPoint.y, c.floatPoint.y, 0.01f);
    }
}

TEST(Raycast, NearestFirstWithTiesInRegistrationOrderAndTagsKeepingTheOrder) {
    Registry registry;
    // The farthest circle is registered first, so registration order alone could not pass. The two
    // ties lie at the same distance above and below the ray and touch it at the same x.
    Collider& far = registry.Add({30000, 0}, 1000);
    Collider& tieA = registry.Add({10000, 2000}, 2000);
    Collider& own = registry.Add({5000, 0}, 1000, Team::Player);
    Collider& tieB = registry.Add({10000, -2000}, 2000);
    const auto hits = Physics::Raycast({0, 0}, {1, 0}, 0.1f);
    ASSERT_EQ(hits.size(), 4u);
    EXPECT_EQ(hits[0].collider, &own);
    EXPECT_EQ(hits[1].collider, &tieA);
    EXPECT_EQ(hits[2].collider, &tieB);
    EXPECT_EQ(hits[3].collider, &far);
    EXPECT_EQ(hits[1].hitPoint.x, hits[2].hitPoint.x);

    const RaycastSystem::Tag enemies[] = {Team::Opponent};
    const auto tagged = Physics::Raycast({0, 0}, {1, 0}, enemies);
    ASSERT_EQ(tagged.size(), 3u);
    EXPECT_EQ(tagged[0].collider, &tieA);
    EXPECT_EQ(tagged[2].collider, &far);
    // Here the number before the tags is a reach, not a width: the far circle begins at 29000 and
    // drops out, while the ties near 9980 stay.
    EXPECT_EQ(Physics::Raycast({0, 0}, {1, 0}, 20000.0f, enemies).size(), 2u);

    Physics::Setup();
    EXPECT_TRUE(Physics::Raycast({0, 0}, {1, 0}, 0.1f).empty());
}

TEST(Raycast, TagsAnswerForTheirOwnKind) {
    Registry registry;
    Collider& head = registry.Add({0, 0}, 10, Team::Player, ColliderType::Head);
    EXPECT_TRUE(head.HasTag(ColliderType::Head));
    EXPECT_FALSE(head.HasTag(ColliderType::Body));
    EXPECT_TRUE(head.HasTag(Team::Player));
    EXPECT_FALSE(head.HasTag({Team::Opponent, ColliderType::Head})); // the first kind it carries answers
    // No tags at all: a question about a kind the collider lacks is answered with false.
    Collider bare({0, 0}, 1, nullptr, {});
    EXPECT_FALSE(bare.HasTag(Team::Player));
}

// A ray and its mirror image across x = M meet mirrored circles at exactly mirrored points, for every
// whole degree, which absolute coordinates would not give.
TEST(Raycast, MirroredRaysMeetMirroredPointsExactly) {
    const int m = 75000;
    // Whole numbers of this size are exact in a float, so the mirrored centre 2m - x, such as
    // 150000 - 104321 = 45679, has no rounding of its own.
    const glm::vec2 centres[] = {{104321, 23456}, {120000, 35000}, {97777, 61234}, {131313, 4999}};
    int compared = 0;
    for (int j = 0; j < 10; ++j) {
        const glm::ivec2 start{12345 + j * 3331, 11234 + j * 4777};
        for (const glm::vec2 c : centres) {
            const int aim = static_cast<int>(std::lround(
                std::atan2(c.y - static_cast<float>(start.y), c.x - static_cast<float>(start.x)) * 57.29578f));
            // Six degrees either way sweeps across the circle and past both edges, so the
            // comparison covers grazing contacts and misses as well as square hits.
            for (int degree = aim - 6; degree <= aim + 6; ++degree) {
                Registry registry;
                registry.Add(c, 3217);
                const auto hits = Physics::Raycast(start, Logic::DegreeDirection(degree), 1000.0f);
                // The first circle is destroyed before its mirror image is added, since each cast
                // is meant to meet one circle.
                registry.owned.clear();
                registry.Add({2.0f * m - c.x, c.y}, 3217);
                // Turning the direction to 180 - degree flips the cosine and keeps the sine: 30
                // becomes 150.
                const auto mirrored =
                    Physics::Raycast({2 * m - start.x, start.y}, Logic::DegreeDirection(180 - degree), 1000.0f);
                ASSERT_EQ(hits.size(), mirrored.size()) << degree;
                for (std::size_t i = 0; i < hits.size(); ++i) {
                    ASSERT_EQ(mirrored[i].hitPoint, glm::ivec2(2 * m - hits[i].hitPoint.x, hits[i].hitPoint.y))
                        << degree;
                    ++compared;
                }
            }
        }
    }
    // Two misses agree trivially, so this count proves that enough real contacts were compared.
    EXPECT_GT(compared, 200);
}
