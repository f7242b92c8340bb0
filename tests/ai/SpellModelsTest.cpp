// The spell models against stand-in spell commands: a blast that hits the enemies near its point, a
// carpet of cells, and a heal of the listed units.
#include "ai/SpellModels.h"

#include "AiFixture.h"
#include "engine/core/Random.h"

#include <set>

using namespace aitest;
namespace Models = Scripts::AI::Models;

namespace {

// The spell that the models under test are built on. It belongs to the opponent, so a blast cast
// with its team looks for targets in the player's deck.
struct TestSpell : SpellSystem::Spell {
    TestSpell() {
        ID = 16;
        Index = 0;
        // The leading :: is needed because the member Team hides the enum of the same name inside
        // the class.
        Team = ::Team::Opponent;
    }
    std::shared_ptr<IVisualCommand> GetVisual(const SpellSystem::SpellExecuteResult&) override { return nullptr; }
};

// Goes with Blast as the second template argument of PointSpell, which names the result type for
// that command.
struct BlastResult : SpellSystem::SpellExecuteResult {
    std::vector<Logic::HitResult> HitResults;
};
/// Hits every living enemy whose centre is within 6000 of the point for 10.
struct Blast : CommandSystem::SpellCommand {
    Blast(::Team team, int id, int index) : SpellCommand("Test.Blast+ActionCommand", team, id, index) {}
    SerializeVector2Int Position;
    std::shared_ptr<SpellSystem::SpellExecuteResult> OnExecute(Logic::IMatch& m) override {
        auto result = std::make_shared<BlastResult>();
        // The deck is that of the side opposite the caster, so a blast never lists its own units.
        for (auto* unit : m.GetOpposidePlayerData(Team).Deck()) {
            const glm::ivec2 d = unit->LogicUnit->CenterPosition() - Position.ToVector2Int();
            // The reach is a square and not a circle, since each axis is tested alone: a unit 6000
            // off on both axes is hit, one 6001 off on a single axis is not.
            if (unit->IsDead() || std::abs(d.x) > 6000 || std::abs(d.y) > 6000) continue;
            Logic::HitResult hit(true, unit->LogicUnit->CenterPosition());
            hit.HittedUnit = unit;
            hit.DamageData.FinalDamage = 10;
            result->HitResults.push_back(hit);
        }
        return result;
    }
};

struct HealResult : SpellSystem::SpellExecuteResult {
    std::vector<Logic::HealResult> HealResults;
};
// Gives 20 for each listed ID without looking at the match, so an ID listed twice is healed twice
// and the choice of units rests wholly on the model.
struct Heal : CommandSystem::SpellCommand {
    Heal(::Team team, int id, int index) : SpellCommand("Test.Heal+ActionCommand", team, id, index) {}
    std::vector<int> datas;
    std::shared_ptr<SpellSystem::SpellExecuteResult> OnExecute(Logic::IMatch&) override {
        auto result = std::make_shared<HealResult>();
        for (int id : datas)
            result->HealResults.emplace_back(20, 0, id);
        return result;
    }
};

// Hits are grouped by cell here, unlike the flat list in BlastResult, so a model must go through
// two levels.
struct CellsResult : SpellSystem::SpellExecuteResult {
    struct Cell {
        std::vector<Logic::HitResult> HitResults;
    };
    std::vector<Cell> HitResults;
};
struct Carpet : CommandSystem::SpellCommand {
    Carpet(::Team team, int id, int index) : SpellCommand("Test.Carpet+ActionCommand", team, id, index) {}
    std::vector<GridCoordination> datas;
    std::shared_ptr<SpellSystem::SpellExecuteResult> OnExecute(Logic::IMatch&) override {
        // The result holds no cells; the carpet's test looks only at which cells are drawn.
        return std::make_shared<CellsResult>();
    }
};

using AiSpells = BattleTest;

} // namespace

TEST_F(AiSpells, ABlastTakesTheFirstBestPointAndIsCastThereWithItsError) {
    TestMatch match;
    match.Add<Logic::Gunner>(Team::Player, 1, 1, 100, 10);
    match.Add<Logic::Gunner>(Team::Player, 5, 5, 100, 10);
    Models::Unit a(*match.player.Deck()[0], Board()), b(*match.player.Deck()[1], Board());
    TestSpell spell;
    Models::PointSpell<Blast, BlastResult> bomb(spell, Board());
    Models::Score(bomb, {&a, &b}, {});
    EXPECT_EQ(bomb.GetScore(), 100);
    const glm::ivec2 first = match.player.Deck()[0]->LogicUnit->CenterPosition();
    // Of the equal points the one with the smallest x, then y, near the first unit.
    EXPECT_LE(bomb._bestLocation.X, first.x);
    EXPECT_GE(bomb._bestLocation.X, first.x - 6000);
    EXPECT_GE(bomb._bestLocation.Y, first.y - 6000);
    // The window for y is narrower: only the lowest 2500 of the reach will do, which shows that
    // ties go to the smallest y and not to just any point that hits.
    EXPECT_LT(bomb._bestLocation.Y, first.y - 6000 + 2500);

    Sent sent;
    // Copied before casting, so that both casts are compared with the point the search chose.
    const auto point = bomb._bestLocation;
    // Level 5 must land exactly on the chosen point, while level 0 below may miss by up to 12500
    // on x. The seed makes that miss the same on every run.
    bomb.Execute(5);
    EXPECT_EQ(sent.Last<Blast>().Position, point);
    EXPECT_EQ(sent.Last<Blast>().Team, Team::Opponent);
    engine::Random::Seed(2);
    bomb.Execute(0);
    EXPECT_LE(std::abs(sent.Last<Blast>().Position.X - point.X), 12500);

    spell.IsUsed(true);
    Models::Score(bomb, {&a, &b}, {});
    EXPECT_EQ(bomb.GetScore(), 0) << "a used spell is worth nothing";
}

TEST_F(AiSpells, TheCarpetDrawsDistinctCellsEvenOnASmallBoard) {
    TestMatch match;
    // The draw stops at 25 cells: a 5x6 board has 30 and gives 25, a 4x4 board has only 16 and
    // must give each of them once.
    for (auto [w, h, expected] : {std::tuple{5, 6, 25u}, std::tuple{4, 4, 16u}}) {
        Balance().GridSize = {w, h};
        const auto cells = Models::Bomber<Carpet, CellsResult>::Draw();
        EXPECT_EQ(cells.size(), expected) << w << "x" << h;
        // A cell drawn twice would be stored once, leaving the set smaller than the list.
        std::set<std::pair<int, int>> distinct;
        for (const auto& c : cells) {
            EXPECT_TRUE(c.x >= 0 && c.x < w && c.y >= 0 && c.y < h);
            distinct.insert({c.x, c.y});
        }
        EXPECT_EQ(distinct.size(), cells.size());
    }
}

TEST_F(AiSpells, AHealPicksTheFirstDamagedUnitsOfItsKindAndValuesHealingThem) {
    TestMatch match;
    auto& human = match.Add<Logic::Gunner>(Team::Opponent, 0, 0, 100, 10);
    auto& tank1 = match.Add<Logic::Tank>(Team::Opponent, 1, 1, 100, 10);
    auto& tank2 = match.Add<Logic::Tank>(Team::Opponent, 2, 2, 100, 10);
    auto& tank3 = match.Add<Logic::Tank>(Team::Opponent, 3, 3, 100, 10);
    match.Add<Logic::Tank>(Team::Opponent, 4, 4, 100, 10); // whole
    // Raising the maximum to 150 over a health of 100 makes these four count as damaged. The fifth
    // unit is left out of the loop and stays whole.
    for (Logic::Unit* u : std::initializer_list<Logic::Unit*>{&human, &tank1, &tank2, &tank3}) {
        u->Stats.maxHealth = 150;
        if (u != &human) u->UnitType = Logic::UnitType::Equipment;
    }
    // own keeps the models alive while bots holds plain pointers to them. The models are on the
    // heap, so the pointers survive the vector's growth.
    std::vector<std::unique_ptr<Models::Unit>> own;
    Models::List bots;
    for (auto* unit : match.opponent.Deck()) {
        own.push_back(std::make_unique<Models::Unit>(*unit, Board()));
        bots.push_back(own.back().get());
    }
    // Index 1 is tank1, as the human was added first. Its score of 5 must show up in the value of
    // healing it.
    own[1]->SetScore(5);
    auto heals = Board("Engineer");
    heals.Score.FriendlyFireScore = 10;
    TestSpell spell;
    Models::HealSpell<Heal, HealResult, Logic::UnitType::Equipment> engineer(spell, heals, [] { return 2; });
    Models::Score(engineer, {}, bots);
    // tank3 is damaged too, but the limit of 2 is used up by the two tanks before it.
    EXPECT_EQ(engineer.data, (std::vector<int>{tank1.EntityID, tank2.EntityID}));
    // Each healed unit counts as FriendlyFireScore times the healing plus the unit's own score: 10
    // * 25 for tank1 and 10 * 20 for tank2, 450 in all.
    EXPECT_EQ(engineer.GetScore(), 10 * (20 + 5) + 10 * 20) << "healing its own side is worth casting";

    Models::HealSpell<Heal, HealResult, Logic::UnitType::Human> nurse(spell, heals, [] { return 2; });
    // At 150 of 150 the only human is whole, so the nurse has nobody to heal and must score 0.
    human.Stats.health = 150;
    Models::Score(nurse, {}, bots);
    EXPECT_TRUE(nurse.data.empty());
    EXPECT_EQ(nurse.GetScore(), 0);
}
