/*
 * Adds up what a spell's hits are worth, on top of a starting value.
 */
#include "ai/SpellModels.h"

namespace Scripts::AI::Models {

int CastingSpell::AddHits(const std::vector<Logic::HitResult>& hits, const List& players, const List& bots, int value,
                          bool skipFallen) const {
    for (const auto& hit : hits) {
        // Misses and hits without a unit count nothing; skipFallen also leaves out units already
        // dead.
        if (!hit.IsHit || !hit.HittedUnit || (skipFallen && hit.HittedUnit->IsDead())) continue;
        value = SaturatedAdd(value, GetHitScore(hit.HittedUnit->EntityID(), players, bots, hit.DamageData.FinalDamage));
    }
    return value;
}

} // namespace Scripts::AI::Models
