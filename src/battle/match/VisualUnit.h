#pragma once
// What the match asks of a unit's scene half: the playback step for what a command resolved. The scene
// halves themselves are built on this base; a unit hands its ultimate's playback to its UltimateUnit.
#include "battle/logic/Command.h"
#include "battle/match/Spell.h"
#include "battle/match/VisualSimulation.h"

#include <memory>

namespace Visual {

class Unit {
public:
    virtual ~Unit() = default;
    /// The playback of a normal shot.
    virtual std::shared_ptr<IVisualCommand> GetVisual(const CommandSystem::UnitExecuteResult& result) = 0;
    /// The playback of an ultimate.
    virtual std::shared_ptr<IVisualCommand> GetVisual(const CommandSystem::UltimateExecuteResult& result) = 0;
};

} // namespace Visual
