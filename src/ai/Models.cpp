/*
 * Holds what the AI's unit and spell models share: the dry-run switch, the way out for commands,
 * the hit value and the aim error. A search runs inside Score, where hits are priced from the
 * blackboard weights and the target's current score. Later the chosen model's command leaves
 * through Send, and the aim helpers supply random offsets that shrink as the bot level rises.
 */
#include "ai/Models.h"

#include "battle/logic/LogicSimulation.h"
#include "battle/logic/MatchData.h"
#include "battle/logic/Unit.h"
#include "battle/match/GamePlayManager.h"
#include "battle/match/Spell.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

#include <algorithm>
#include <climits>
#include <fmt/format.h>

namespace Scripts::AI::Models {

DryRunScope::DryRunScope() {
    if (auto* world = Logic::LogicSimulation::Instance) {
        // The old value is kept so that scopes can nest: an inner one puts back true, and the
        // outer search goes on as a dry run.
        previous = world->IgnoreSimulation;
        world->IgnoreSimulation = true;
    }
}

DryRunScope::~DryRunScope() {
    if (auto* world = Logic::LogicSimulation::Instance) world->IgnoreSimulation = previous;
}

void Score(IUnit& model, const List& players, const List& bots) {
    DryRunScope dryRun;
    model.CalculateScore(players, bots);
}

// A set CommandSink takes the command instead of the match. With neither a sink nor a match, the
// command is dropped.
void Send(std::shared_ptr<CommandSystem::Command> command) {
    if (CommandSink) return CommandSink(std::move(command));
    if (GamePlayManager::Instance) GamePlayManager::Instance->SendCommand(std::move(command));
}

// Needs a living logic world; there is no null check here.
Logic::IMatch& Match() { return *Logic::LogicSimulation::Instance->Match(); }

namespace {
// Callers compute in 64 bits, where a sum or product of two ints fits, and narrow here: 2000000000
// + 2000000000 gives 2147483647.
int Clamp(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }
} // namespace

int SaturatedAdd(int a, int b) { return Clamp(static_cast<long long>(a) + b); }
int SaturatedMul(int a, int b) { return Clamp(static_cast<long long>(a) * b); }

bool Scored::IsFriendlyFire(int id, const List& bots) {
    return std::any_of(bots.begin(), bots.end(), [id](const IUnit* m) { return m->GetID() == id; });
}

// With default weights, 30 damage to a player unit scoring 20 is worth 10 x (30 + 20) = 500, and
// to an own unit -10 x 50 = -500. A target scoring -100 makes the same hit worth 10 x -70 = -700.
// An id in neither list is weighed as an enemy with score 0.
int Scored::GetHitScore(int id, const List& players, const List& bots, int damage) const {
    const bool friendly = IsFriendlyFire(id, bots);
    const List& side = friendly ? bots : players;
    const auto target = std::find_if(side.begin(), side.end(), [id](const IUnit* m) { return m->GetID() == id; });
    const int targetScore = target == side.end() ? 0 : (*target)->GetScore();
    const int weight = friendly ? _blackBoard.Score.FriendlyFireScore : _blackBoard.Score.HitScore;
    return SaturatedMul(weight, SaturatedAdd(damage, targetScore));
}

void Scored::CalculateScore(const List&, const List&) { _score = 0; }

std::string Unit::ToString() const {
    return fmt::format("[id:{0}, name:{1}, uuid:{2}, score:{3}, isDead:{4}]", GetID(), _blackBoard.Name, GetUuid(),
                       _score, GetIsDead() ? "True" : "False");
}
// Hits are matched to models by this entity id, so it must be the one that hit results carry.
int Unit::GetID() const { return _universalUnitData->EntityID(); }
std::string Unit::GetUuid() const { return _universalUnitData->UUID(); }
bool Unit::GetIsDead() const { return _universalUnitData->IsDead(); }
SerializeVector2Int Unit::GetPosition() const {
    return SerializeVector2Int(_universalUnitData->LogicUnit->CenterPosition());
}
int Unit::GetDamage() const { return _universalUnitData->LogicUnit->Damage(); }

// The id printed is SpellID, a different field from the ID that GetID returns.
std::string Spell::ToString() const {
    return fmt::format("[id:{0}, name:{1}, uuid:{2}, score:{3}]", _spellData->SpellID, _blackBoard.Name,
                       _spellData->UUID.str(), _score);
}
int Spell::GetID() const { return _spellData->ID; }
std::string Spell::GetUuid() const { return _spellData->UUID.str(); }
bool Spell::GetIsDead() const { return _spellData->IsUsed(); }
::Team Spell::GetTeam() const { return _spellData->Team; }
int Spell::GetIndex() const { return _spellData->Index; }
int Spell::GetDamage() const { return _spellData->Damage; }

} // namespace Scripts::AI::Models

namespace Scripts::AI::Constants {

namespace {
int Level(int level) { return std::clamp(level, 0, 5); }
} // namespace

// Level 2 draws from -15 up to 15; at level 5 both bounds are 0.
int Store::GetDegreeTolerance(int level) {
    const int l = Level(level);
    return engine::Random::Range(5 * l - 25, 25 - 5 * l);
}

// The axes are drawn independently, so the error fills a square, not a circle. Level 3 gives -5000
// up to 5000 on each axis.
SerializeVector2Int Store::GetPositionTolerance(int level) {
    const int l = Level(level);
    const int x = engine::Random::Range(2500 * l - 12500, 2500 * (5 - l));
    const int y = engine::Random::Range(2500 * l - 12500, 2500 * (5 - l));
    return {x, y};
}

// The sum is not clamped, so a point near the edge of the field may be moved past it.
SerializeVector2Int Store::AddPositionTolerance(SerializeVector2Int point, int level) {
    const SerializeVector2Int e = GetPositionTolerance(level);
    return {point.X + e.X, point.Y + e.Y};
}

} // namespace Scripts::AI::Constants
