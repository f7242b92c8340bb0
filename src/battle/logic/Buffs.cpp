#include "battle/logic/Buffs.h"

#include "battle/logic/LogicSimulation.h"
#include "battle/logic/Unit.h"
#include "foundation/GameDebug.h"

#include <algorithm>
#include <string>

namespace Logic::BuffSystem {

BuffContainer::BuffContainer(Unit& owner) : Owner(&owner) {
    owner.Match().SubscribeTurnChanged(owner.Life(), [this](const TurnData& turn) { OnTurnChanged(turn); });
}

void BuffContainer::AddBuffOfType(std::shared_ptr<Buff> buff, const std::type_info& type, Unit* bufferUnit) {
    if (LogicSimulation::DryRun()) return;
    if (Buff* existing = HasBuff(type); existing && existing->IsRefreshable()) {
        existing->Refresh();
        return;
    }
    buff->Add(bufferUnit, Owner);
    buffs.push_back(std::move(buff));
}

void BuffContainer::RemoveBuff(Buff* buff, Unit* remover) {
    if (LogicSimulation::DryRun()) return;
    auto it = std::find_if(buffs.begin(), buffs.end(), [buff](const auto& held) { return held.get() == buff; });
    if (it == buffs.end()) {
        if (GameDebug::HasTag(GameDebug::Buff))
            GameDebug::Log("Buff doesnt found in unit " + std::to_string(Owner->EntityID), GameDebug::Buff);
        return;
    }
    // A copy, not a reference: the entry is erased next and the buff must live through its OnRemove.
    const std::shared_ptr<Buff> keep = *it; // NOLINT(performance-unnecessary-copy-initialization)
    buffs.erase(it);
    keep->Remove(remover);
}

Buff* BuffContainer::HasBuff(const std::type_info& type) const {
    for (const auto& held : buffs) {
        const Buff& buff = *held;
        if (typeid(buff) == type) return held.get();
    }
    return nullptr;
}

void BuffContainer::OnTurnChanged(const TurnData& turn) {
    // The walk works on the list as it stood: buffs added meanwhile wait for the next turn, and one that
    // an earlier buff has removed (a bomb breaking a shield) is not turned any more.
    const std::vector<std::shared_ptr<Buff>> walk = buffs;
    for (const auto& buff : walk) {
        if (std::find(buffs.begin(), buffs.end(), buff) == buffs.end()) continue;
        buff->Turn(turn);
    }
}

} // namespace Logic::BuffSystem
