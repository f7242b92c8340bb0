#pragma once
// A spell of one player in a match, and the button that owns it. The spell holds the numbers (its kind,
// deck index, level and the level's Damage: damage per hit, heal or shield amount) and turns touches
// into its command; the button is what the touch dispatcher selects, and it forwards to its spell. Each
// spell can be cast once per match, on its owner's turn, with a full fury.
#include "battle/logic/Command.h"
#include "battle/logic/Records.h"
#include "battle/match/VisualSimulation.h"
#include "engine/tasks/Event.h"
#include "foundation/Types.h"

#include <memory>
#include <string>

namespace SpellSystem {

class Spell;

/// What a spell's command resolved; each spell derives its own record from it.
struct SpellExecuteResult {
    Spell* spell = nullptr;
    SpellExecuteResult() = default;
    explicit SpellExecuteResult(Spell* s) : spell(s) {}
    virtual ~SpellExecuteResult() = default;
};

class Spell {
public:
    virtual ~Spell() = default;

    int ID = 0;      // the army id of the spell's kind, the key of its balance entry
    int SpellID = 0; // running number within the match, over both players
    std::string SpellName;
    Logic::Uuid UUID;
    int Index = 0; // deck index: the key of its button in its owner's PlayerData::Spells
    int Damage = 0;
    int Level = 0;
    ::Team Team = ::Team::Player;
    /// Raised by every write of IsUsed, with the new value.
    engine::Event<bool> IsUsedChanged;
    /// The spell stopped being pressed or armed without a cast.
    engine::Event<> IsUnSelected;

    bool IsUsed() const { return isUsed; }
    void IsUsed(bool value) {
        isUsed = value;
        IsUsedChanged.Invoke(value);
    }
    void SetSpellID(int id) { SpellID = id; }

    /// The record of one hit of this spell on `target`: no shooter, damager id = Index, Body, Spell.
    Logic::DamageData GetDamage(int targetID, const Logic::Uuid& targetUuid) const {
        return {Index, targetID, Logic::UnitType::Spell, Logic::HitTypes::Body, Damage, UUID, targetUuid};
    }

    /// The playback of what its command resolved.
    virtual std::shared_ptr<IVisualCommand> GetVisual(const SpellExecuteResult& result) = 0;

private:
    bool isUsed = false;
};

/// A spell's button in its side's drawer.
class SpellUI {
public:
    virtual ~SpellUI() = default;
    virtual Spell* GetSpell() const = 0;
};

} // namespace SpellSystem
