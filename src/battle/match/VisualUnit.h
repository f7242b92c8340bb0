#pragma once
// What the match asks of a unit's scene half and of a spell: the playback step for what a command
// resolved. The scene halves themselves are built on these bases.
#include "battle/logic/Command.h"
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

namespace SpellSystem {

class Spell;

struct SpellExecuteResult {
    Spell* spell = nullptr;
    SpellExecuteResult() = default;
    explicit SpellExecuteResult(Spell* s) : spell(s) {}
};

class Spell {
public:
    virtual ~Spell() = default;
    bool IsUsed = false;
    virtual std::shared_ptr<IVisualCommand> GetVisual(const SpellExecuteResult& result) = 0;
};

/// A spell's button in its side's drawer.
class SpellUI {
public:
    virtual ~SpellUI() = default;
    virtual Spell* GetSpell() const = 0;
};

} // namespace SpellSystem
