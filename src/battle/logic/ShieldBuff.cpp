/*
 * Raises a unit's shield by a fixed amount and takes it back when the turn count runs out or the
 * buff is removed.
 */
#include "battle/logic/ShieldBuff.h"

#include "battle/logic/Unit.h"
#include "foundation/GameDebug.h"

#include <algorithm>

namespace SpellSystem {

void ShieldLogicBuff::OnAdd(Logic::Unit*, Logic::Unit* buffedUnit) {
    Refresh();
    buffedUnit->Stats.shield += shieldNumber;
}

void ShieldLogicBuff::OnTurn(const Logic::TurnData&) {
    if (--turn <= 0) BuffedUnit->BuffContainer->RemoveBuff(this, BufferUnit);
}

void ShieldLogicBuff::OnRemove(Logic::Unit*) {
    // With 30 of 50 points left the difference is -20; the floor keeps the shield from going
    // negative.
    BuffedUnit->Stats.shield = std::max(0, BuffedUnit->Stats.shield - shieldNumber);
    if (GameDebug::HasTag(GameDebug::Buff)) GameDebug::Log("ShieldLogic Buff Removed", GameDebug::Buff);
}

} // namespace SpellSystem
