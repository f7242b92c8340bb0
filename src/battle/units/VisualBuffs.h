#pragma once
// The scene side of status effects. The logic keeps its own buffs and decides every number; a visual
// buff only shows an effect from the moment the playback reaches it. Every scene unit owns one container;
// the container ticks its buffs at every turn change without holding the turn up, and during the computer
// opponent's dry runs it takes no buff in and lets none go.
#include "battle/logic/Match.h"
#include "engine/scene/Handle.h"
#include "engine/tasks/Event.h"
#include "engine/tasks/Task.h"

#include <memory>
#include <typeinfo>
#include <vector>

namespace Visual {
class SceneUnit;
}

namespace Visual::BuffSystem {

class Buff {
public:
    virtual ~Buff() = default;
    SceneUnit* BufferUnit = nullptr; // who applied it; may be none
    SceneUnit* BuffedUnit = nullptr; // who carries it

    /// A second buff of the same class refreshes this one instead of being added beside it.
    virtual bool IsRefreshable() const = 0;
    virtual void OnAdd(SceneUnit* bufferUnit, SceneUnit* buffedUnit) = 0;
    virtual engine::Task<> OnTurn(Logic::TurnData turn) = 0;
    virtual void OnRemove(SceneUnit* remover) = 0;
    virtual void OnRefersh() = 0;

    void Add(SceneUnit* buffer, SceneUnit* buffed) {
        BufferUnit = buffer;
        BuffedUnit = buffed;
        OnAdd(buffer, buffed);
    }
    engine::Task<> Turn(Logic::TurnData turn) { return OnTurn(turn); }
    void Remove(SceneUnit* remover) { OnRemove(remover); }
    void Refresh() { OnRefersh(); }
};

class BuffContainer {
public:
    /// Subscribes to the owner's match's turn changes for the rest of the match.
    explicit BuffContainer(SceneUnit& owner);
    ~BuffContainer();

    SceneUnit& Owner;
    engine::Event<Buff&> OnBuffAdd;
    engine::Event<Buff&> OnBuffRemove;

    /// Adds the buff, or refreshes a held refreshable one of the same class and drops the new one.
    void AddBuff(std::shared_ptr<Buff> buff, SceneUnit* applier);
    /// The first held buff of exactly this class, or null.
    template <typename T>
    T* HasBuff() const {
        return static_cast<T*>(Find(typeid(T)));
    }
    /// Takes a held buff out; one not held is logged.
    void RemoveBuff(Buff* buff, SceneUnit* remover);
    /// Ticks every held buff, each up to its first wait; the turn does not wait for them.
    void OnTurnChanged(Logic::TurnData turn);
    const std::vector<std::shared_ptr<Buff>>& Buffs() const { return buffs; }

private:
    Buff* Find(const std::type_info& type) const;
    std::vector<std::shared_ptr<Buff>> buffs; // in order of addition
    engine::LifeToken life = engine::MakeLifeToken();
};

} // namespace Visual::BuffSystem
