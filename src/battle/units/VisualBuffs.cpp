/*
 * Keeps one scene unit's visual buffs and drives them through adding, ticking and removal. AddBuff
 * and RemoveBuff change the list before raising their event, and a turn change in the logic match
 * starts one task per held buff on the owner.
 */
#include "battle/units/VisualBuffs.h"

#include "battle/logic/LogicSimulation.h"
#include "battle/logic/Unit.h"
#include "battle/units/Unit.h"
#include "engine/tasks/Scheduler.h"
#include "foundation/GameDebug.h"

#include <algorithm>
#include <string>

namespace Visual::BuffSystem {

BuffContainer::BuffContainer(SceneUnit& owner) : Owner(owner) {
    if (owner.LogicUnit)
        owner.LogicUnit->Match().SubscribeTurnChanged(life,
                                                      [this](const Logic::TurnData& turn) { OnTurnChanged(turn); });
}

BuffContainer::~BuffContainer() = default;

Buff* BuffContainer::Find(const std::type_info& type) const {
    for (const auto& held : buffs) {
        const Buff& buff = *held;
        // Compares the exact dynamic class, so a buff derived from the requested one doesn't
        // match; the unchecked cast in HasBuff relies on this.
        if (typeid(buff) == type) return held.get();
    }
    return nullptr;
}

void BuffContainer::AddBuff(std::shared_ptr<Buff> buff, SceneUnit* applier) {
    if (Logic::LogicSimulation::DryRun() || !buff) return;
    Buff& added = *buff;
    const std::type_info& type = typeid(added);
    // The held buff decides, not the new one. A refresh ignores the new applier and raises no
    // event.
    if (Buff* held = Find(type); held && held->IsRefreshable()) {
        held->Refresh();
        return;
    }
    // Runs before the buff joins the list, so a lookup from its OnAdd can't find it yet.
    added.Add(applier, &Owner);
    buffs.push_back(std::move(buff));
    OnBuffAdd.Invoke(added);
}

void BuffContainer::RemoveBuff(Buff* buff, SceneUnit* remover) {
    if (Logic::LogicSimulation::DryRun()) return;
    const auto it = std::find_if(buffs.begin(), buffs.end(), [buff](const auto& held) { return held.get() == buff; });
    if (it == buffs.end()) {
        GameDebug::Log("Buff Hasent found in unit " + std::to_string(Owner.ID()), GameDebug::Buff);
        return;
    }
    std::shared_ptr<Buff> removed = std::move(*it); // alive until its removal has been told
    buffs.erase(it);
    // By now the list lacks the buff, so OnRemove and the event's listeners see the container
    // without it.
    removed->Remove(remover);
    OnBuffRemove.Invoke(*removed);
}

void BuffContainer::OnTurnChanged(Logic::TurnData turn) {
    const auto held = buffs; // a buff that removes itself leaves the list, the rest are still ticked
    for (const auto& buff : held)
        Owner.StartTask(buff->Turn(turn));
}

} // namespace Visual::BuffSystem
