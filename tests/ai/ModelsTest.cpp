// Scoring, aim error and the unit models' searches against a small logic board.
#include "AiFixture.h"
#include "engine/core/Random.h"

#include <climits>

using namespace aitest;
namespace Models = Scripts::AI::Models;
using Scripts::AI::Constants::Store;

namespace {

/// A model with a fixed identity and score, to stand for a unit in the lists.
struct Fixed : Models::Scored {
    // The score is assigned in the body because it is a base class member. CalculateScore does
    // nothing, so the number stays as given.
    Fixed(int id, int score) : Scored(Board()), id(id) { _score = score; }
    int id;
    std::string ToString() const override { return ""; }
    int GetID() const override { return id; }
    std::string GetUuid() const override { return ""; }
    bool GetIsDead() const override { return false; }
    void CalculateScore(const Models::List&, const Models::List&) override {}
    void Execute(int) override {}
    SerializeVector2Int GetPosition() const override { return {}; }
    bool IsAvailable() const override { return true; }
};

using AiModels = BattleTest;

} // namespace

// A hit is worth ten times the damage plus the target's score: 10 * (30 + 25) = 550 for the enemy,
// and 10 * (30 - 100) = -700 for the trench. On the scorer's own side the sign turns: -10 * (30 +
// 5) = -350. An id in neither list counts as score 0 and gives 300. The two extreme scores would
// overflow an int and must stop at its limits.
TEST(AiScoring, HitValueWeighsTheTargetsScoreAndSaturates) {
    Fixed scorer(0, 0);
    Fixed enemy(1, 25), own(2, 5), trench(3, -100), feared(4, INT_MAX - 10), hated(5, INT_MIN + 10);
    const Models::List players{&enemy, &trench, &feared, &hated}, bots{&own};
    struct Row {
        int id, damage, expected;
    } rows[] = {
        {1, 30, 550}, {2, 30, -350}, {3, 30, -700}, {4, 30, INT_MAX}, {5, 30, INT_MIN}, {99, 30, 300},
    };
    for (const auto& r : rows)
        EXPECT_EQ(scorer.GetHitScore(r.id, players, bots, r.damage), r.expected) << "unit " << r.id;
}

TEST(AiScoring, AimErrorSpansItsLevelsRangeAndNoMore) {
    engine::Random::Seed(7);
    // Each level below 5 widens the error by 5 degrees each way, the upper end excluded: level 3
    // gives -10 to 9. Levels under 0 behave as 0, and those over 5 as 5.
    struct Row {
        int level, lo, hi; // degrees, both ends reached
    } rows[] = {{-3, -25, 24}, {0, -25, 24}, {3, -10, 9}, {4, -5, 4}, {5, 0, 0}, {7, 0, 0}};
    for (const auto& r : rows) {
        // Each minimum starts at the largest int and each maximum at the smallest, so the first
        // draw sets both.
        int dmin = INT_MAX, dmax = INT_MIN, pmin = INT_MAX, pmax = INT_MIN;
        for (int i = 0; i < 4000; ++i) {
            const int d = Store::GetDegreeTolerance(r.level);
            const auto p = Store::GetPositionTolerance(r.level);
            dmin = std::min(dmin, d);
            dmax = std::max(dmax, d);
            pmin = std::min({pmin, p.X, p.Y});
            pmax = std::max({pmax, p.X, p.Y});
        }
        EXPECT_EQ(dmin, r.lo) << "level " << r.level;
        EXPECT_EQ(dmax, r.hi) << "level " << r.level;
        // Position: 2500 logic units for each 5 degrees, the upper end excluded (level 4 never reaches +2500).
        const int plo = r.lo * 500, phi = r.hi == 0 && r.lo == 0 ? 0 : r.hi * 500 + 499;
        // At level 3 the bounds are -5000 and 9 * 500 + 499 = 4999. The range is too wide to
        // expect its exact ends from the draws, so the extremes only have to come within 100 of
        // them, while the degrees must reach theirs.
        EXPECT_GE(pmin, plo) << "level " << r.level;
        EXPECT_LE(pmin, plo + 100) << "level " << r.level;
        EXPECT_LE(pmax, phi) << "level " << r.level;
        EXPECT_GE(pmax, phi - 100) << "level " << r.level;
    }
}

TEST_F(AiModels, GunnerStoresTheFirstBestDegreeAndSendsItWithItsError) {
    TestMatch match;
    match.Add<Logic::Gunner>(Team::Opponent, 3, 3, 100, 10);
    match.Add<Logic::Gunner>(Team::Player, 3, 3, 100, 20);
    Fixed threat(match.player.Deck()[0]->EntityID(), 25);
    Models::Gunner<GunnerShot> gunner(*match.opponent.Deck()[0], Board());
    Models::Score(gunner, {&threat}, {&gunner});
    EXPECT_FALSE(match.simulation.IgnoreSimulation) << "the switch is on only while the model searches";

    // An assertion, because a best degree means nothing unless the search found a target.
    ASSERT_GT(gunner.GetScore(), 0);
    const int best = gunner._bestDegree;
    // No earlier degree is worth as much: of equal values the first is kept.
    match.simulation.IgnoreSimulation = true;
    for (int d = 0; d < best; ++d) {
        const auto shot = Shots::Gunner(match, gunner.GetID(), d);
        const bool hits = !shot.Bullets.empty() && !shot.Bullets[0]->hittedUnits.empty();
        // The expected value is rebuilt by hand: ten times the damage plus the threat's 25, and 10
        // more for a perfect shot. A final damage of 10 would give 350, or 360 when perfect.
        EXPECT_FALSE(hits && gunner.GetScore() == 10 * (shot.Bullets[0]->hittedUnits[0].DamageData.FinalDamage + 25) +
                                                      (shot.IsPerfectShot ? 10 : 0))
            << "degree " << d;
    }
    match.simulation.IgnoreSimulation = false;

    Sent sent;
    gunner.Execute(5);
    EXPECT_EQ(sent.Last<GunnerShot>().Degree, best);
    engine::Random::Seed(3);
    // At level 3 the error is -10 to 9, so a stored degree of 2 can be sent as -8 to 11. A
    // negative result is not wrapped round to 350 and the like.
    gunner._bestDegree = 2;
    gunner.Execute(3);
    EXPECT_GE(sent.Last<GunnerShot>().Degree, -8);
    EXPECT_LE(sent.Last<GunnerShot>().Degree, 11);
    EXPECT_EQ(gunner._bestDegree, sent.Last<GunnerShot>().Degree) << "the sent degree is kept";
}

namespace {
/// A shot whose first bullet holds the given records at degree 0 and nothing elsewhere.
struct Scripted : CommandSystem::UnitCommand {
    explicit Scripted(int id) : UnitCommand("Test.Scripted+ShootCommand", id) {}
    int Degree = 0;
    // Static because the model creates its commands itself, so the test has no instance to fill.
    static inline std::vector<Logic::HitResult> records;
    UnitExecuteResult OnExecute(Logic::IMatch&) override {
        // Any other degree gives a shot without bullets, so only degree 0 can earn a score.
        if (Degree != 0) return {ShooterID, {}, false};
        auto bullet = std::make_shared<Logic::Bullet>("scripted", glm::ivec2{0, 0});
        bullet->hittedUnits = records;
        return {ShooterID, {bullet}, false};
    }
};
} // namespace

TEST_F(AiModels, AHitOnAFallenUnitResetsOrIsSkippedByTheModelsRule) {
    TestMatch match;
    auto& shooter = match.Add<Logic::Gunner>(Team::Opponent, 3, 3, 100, 10);
    match.Add<Logic::Gunner>(Team::Player, 1, 1, 0, 10); // fallen
    match.Add<Logic::Gunner>(Team::Player, 2, 2, 100, 10);
    // The index is the place in the player's deck: 0 is the fallen gunner, 1 the living one.
    const auto record = [&](int i) {
        auto* u = match.player.Deck()[static_cast<std::size_t>(i)];
        Logic::HitResult r(true, {0, 0});
        r.HittedUnit = u;
        r.DamageData.FinalDamage = 30;
        return r;
    };
    Models::Unit live(*match.player.Deck()[1], Board());
    Models::Unit dead(*match.player.Deck()[0], Board());
    const Models::List players{&dead, &live};
    // The live hit is worth 10 * (30 + 0) = 300. Under Reset a fallen unit sets the sum back to
    // zero: fallen then live ends at 300, live then fallen at 0. Under Skip the fallen unit adds
    // nothing, and both orders give 300.
    struct Row {
        std::vector<int> order;
        int expected;
        bool reset;
    } rows[] = {{{0, 1}, 300, true}, {{1, 0}, 0, true}, {{0, 1}, 300, false}, {{1, 0}, 300, false}};
    for (const auto& r : rows) {
        // The records are shared by all rows, so the previous row's must go first.
        Scripted::records.clear();
        for (int i : r.order)
            Scripted::records.push_back(record(i));
        // Both models are new in each row, so no best score is carried over from the row before.
        Models::DegreeModel<Scripted, Models::DeadHit::Reset> resetting(*match.opponent.Deck()[0], Board());
        Models::DegreeModel<Scripted, Models::DeadHit::Skip> skipping(*match.opponent.Deck()[0], Board());
        // The two models have unrelated types; casting one branch to the base reference gives the
        // conditional a common type.
        Models::IUnit& model = r.reset ? static_cast<Models::IUnit&>(resetting) : skipping;
        Models::Score(model, players, {&model});
        EXPECT_EQ(model.GetScore(), r.expected) << (r.reset ? "reset " : "skip ") << r.order[0] << r.order[1];
    }
    (void)shooter;
}

TEST_F(AiModels, PositionModelsSendTheirPointAndTheOverlordAndHelicopterNothingUntilTheyFoundOne) {
    TestMatch match;
    match.Add<Logic::Tank>(Team::Opponent, 3, 3, 100, 30);
    match.Add<Logic::OverlordTank>(Team::Opponent, 4, 4, 100, 30);
    match.Add<Logic::Helicopter>(Team::Opponent, 5, 5, 100, 30);
    Models::Tank<TankShot> tank(*match.opponent.Deck()[0], Board());
    Models::OverlordTank<OverlordShot> overlord(*match.opponent.Deck()[1], Board());
    Models::Helicopter<HelicopterShot> helicopter(*match.opponent.Deck()[2], Board());
    Sent sent;

    // Nothing to hit: nothing found, nothing stored.
    Models::Score(overlord, {}, {&overlord});
    Models::Score(helicopter, {}, {&helicopter});
    EXPECT_EQ(overlord.GetScore(), 0);
    overlord.Execute(5);
    EXPECT_TRUE(sent.commands.empty()) << "an overlord that never found a target sends nothing";
    helicopter.Execute(5);
    EXPECT_TRUE(sent.commands.empty()) << "nor a helicopter";

    match.Add<Logic::Gunner>(Team::Player, 2, 2, 100, 10);
    Models::Unit target(*match.player.Deck()[0], Board());
    Models::Score(tank, {&target}, {&tank});
    Models::Score(overlord, {&target}, {&overlord});
    ASSERT_GT(tank.GetScore(), 0);
    ASSERT_GT(overlord.GetScore(), 0);
    // The search tries points on a grid of 2500 logic units, so the stored point lies on it.
    EXPECT_EQ(tank._bestLocation.X % 2500, 0);
    // Copied before Execute, so the comparison doesn't depend on what sending does to the stored
    // point.
    const auto point = tank._bestLocation;
    tank.Execute(5);
    EXPECT_EQ(sent.Last<TankShot>().Position, point);

    engine::Random::Seed(11);
    const auto stored = overlord._bestLocations;
    overlord.Execute(0);
    const auto& pair = sent.Last<OverlordShot>().Position;
    ASSERT_EQ(pair.size(), 2u);
    // At level 0 the shift on an axis runs from -12500 to 12499.
    EXPECT_LE(std::abs(pair[0].X - stored[0].X), 12500);
    // The second point is the shifted first one turned by 20 about the tank's centre, not the
    // stored second point with an error of its own.
    EXPECT_EQ(pair[1], Extensions::Rotate(pair[0], match.opponent.Deck()[1]->LogicUnit->CenterPosition(), 20));
    EXPECT_EQ(overlord._bestLocations, stored) << "the stored pair is left as it was";
}

TEST_F(AiModels, DiverPicksTheBiggestThreatAndATrenchNeverActs) {
    TestMatch match;
    match.Add<Logic::Diver>(Team::Opponent, 3, 3, 100, 28);
    match.Add<Logic::Trench>(Team::Opponent, 2, 2, 100, 10);
    Fixed weak(40, 12), strong(41, 30);
    Models::Diver<DiverShot> diver(*match.opponent.Deck()[0], Board());
    Models::Trench trench(*match.opponent.Deck()[1], Board());
    Models::Score(diver, {&weak, &strong}, {&diver});
    EXPECT_EQ(diver._bestID, 41);
    // The diver's damage of 28 and the threat's 30 give 580; the weaker target would give only 10
    // * (28 + 12) = 400.
    EXPECT_EQ(diver.GetScore(), 10 * (28 + 30));
    Models::Score(trench, {&weak}, {&trench});
    EXPECT_EQ(trench.GetScore(), -100);
    match.opponent.Deck()[1]->LogicUnit->Health(0);
    Models::Score(trench, {&weak}, {&trench});
    // A living trench scores -100 whatever it faces, and a fallen one 0.
    EXPECT_EQ(trench.GetScore(), 0);
}
