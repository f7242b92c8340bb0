#pragma once
// A unit's status effects. Its container turns them at every turn change, in the order they were added;
// a buff may remove itself or another buff of the unit during that walk. A second buff of the exact same
// class refreshes the first instead of stacking when the first says so. In a dry run the container adds
// and removes nothing. Buffs are shared: a tower keeps the ones it handed out, even a dropped one.
#include "battle/logic/Match.h"

#include <memory>
#include <typeinfo>
#include <vector>

namespace Logic {
class Unit;
}

namespace Logic::BuffSystem {

class Buff {
public:
    virtual ~Buff() = default;

    Unit* BufferUnit = nullptr; // who applied it; may be null
    Unit* BuffedUnit = nullptr; // who carries it

    virtual bool IsRefreshable() const = 0;
    virtual void OnAdd(Unit* bufferUnit, Unit* buffedUnit) = 0;
    virtual void OnTurn(const TurnData& turn) = 0;
    virtual void OnRemove(Unit* remover) = 0;
    virtual void OnRefersh() = 0;

    void Add(Unit* bufferUnit, Unit* buffedUnit) {
        BufferUnit = bufferUnit;
        BuffedUnit = buffedUnit;
        OnAdd(bufferUnit, buffedUnit);
    }
    void Turn(const TurnData& turn) { OnTurn(turn); }
    void Remove(Unit* remover) { OnRemove(remover); }
    void Refresh() { OnRefersh(); }
};

class BuffContainer {
public:
    /// Hooks the container to the owner's turn changes.
    explicit BuffContainer(Unit& owner);

    Unit* Owner;
    std::vector<std::shared_ptr<Buff>> buffs; // in order of addition

    /// T is the class compared with what the container holds.
    template <typename T>
    void AddBuff(std::shared_ptr<T> buff, Unit* bufferUnit) {
        AddBuffOfType(std::move(buff), typeid(T), bufferUnit);
    }
    /// Removes that very buff and runs its OnRemove; a buff not held is logged.
    void RemoveBuff(Buff* buff, Unit* remover);
    template <typename T>
    T* HasBuff() const {
        return static_cast<T*>(HasBuff(typeid(T)));
    }
    Buff* HasBuff(const std::type_info& type) const;
    void OnTurnChanged(const TurnData& turn);
    void Destroy() {}

private:
    void AddBuffOfType(std::shared_ptr<Buff> buff, const std::type_info& type, Unit* bufferUnit);
};

} // namespace Logic::BuffSystem
