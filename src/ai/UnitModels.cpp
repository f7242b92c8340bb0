/*
 * Holds the scoring rules that the unit searches share: a search begins at 0, each dry run is
 * offered with its aim, and the caller stores the aim only when told it was better. Score and best
 * value move together.
 */
#include "ai/UnitModels.h"

#include "battle/logic/MatchData.h"

namespace Scripts::AI::Models {

bool Searching::Begin() {
    _score = 0;
    _bestScore = 0;
    return !GetIsDead();
}

bool Searching::Better(int value) {
    // Strictly greater, so the first of equal aims stays and an aim worth 0 is never stored.
    if (value <= _bestScore) return false;
    _bestScore = value;
    _score = value;
    return true;
}

int Searching::AddHits(const std::vector<Logic::HitResult>& hits, DeadHit dead, const List& players, const List& bots,
                       int value) const {
    for (const auto& hit : hits) {
        if (!hit.HittedUnit) continue; // a bare record: a point without a unit
        if (hit.HittedUnit->IsDead()) {
            // Drops the bonus passed in as well. Hits worth 30, a dead unit, then 20 give 20 here,
            // but 50 under Skip.
            if (dead == DeadHit::Reset) value = 0;
            continue;
        }
        if (hit.IsHit)
            value =
                SaturatedAdd(value, GetHitScore(hit.HittedUnit->EntityID(), players, bots, hit.DamageData.FinalDamage));
    }
    return value;
}

bool Searching::Offer(const CommandSystem::UnitExecuteResult& result, Reading reading, const List& players,
                      const List& bots) {
    const int bonus = result.IsPerfectShot ? GetPerfectShotScore() : 0;
    if (!reading.everyBullet) {
        if (result.Bullets.empty() || !result.Bullets[0] || result.Bullets[0]->hittedUnits.empty()) return false;
        return Better(AddHits(result.Bullets[0]->hittedUnits, reading.dead, players, bots, bonus));
    }
    // The best running total after any bullet.
    bool better = false;
    int value = 0;
    for (const auto& bullet : result.Bullets) {
        if (!bullet || bullet->hittedUnits.empty()) continue;
        value = AddHits(bullet->hittedUnits, reading.dead, players, bots, SaturatedAdd(value, bonus));
        // Better must stand first: after one success, the short circuit would otherwise skip the
        // later bullets.
        better = Better(value) || better;
    }
    return better;
}

void Trench::CalculateScore(const List&, const List&) {
    const bool standing = !GetIsDead();
    // Set directly, since Better would refuse a negative value.
    _bestScore = standing ? -100 : 0;
    _score = _bestScore;
}

} // namespace Scripts::AI::Models
