#pragma once
// The shield spell's effect on a logic unit: it adds its amount to the unit's shield for a number of turn
// changes. A hit that breaks the shield removes it at once. Shielding a shielded unit only restarts the count.
#include "battle/logic/Buffs.h"

namespace SpellSystem {

class ShieldLogicBuff : public Logic::BuffSystem::Buff {
public:
    /// `buffTurns`: the spell's BuffTurns, the turn changes it lasts.
    ShieldLogicBuff(int shieldAmount, int turns) : shieldNumber(shieldAmount), buffTurns(turns) {}

    int shieldNumber;
    int turn = 0;

    bool IsRefreshable() const override { return true; }
    void OnAdd(Logic::Unit* bufferUnit, Logic::Unit* buffedUnit) override;
    void OnTurn(const Logic::TurnData& turnData) override;
    void OnRemove(Logic::Unit* remover) override;
    void OnRefersh() override { turn = buffTurns; }

private:
    int buffTurns;
};

} // namespace SpellSystem
