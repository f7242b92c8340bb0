#pragma once
// The computer opponent's view of one deck unit or deck spell. An action model searches the unit's or
// spell's possible actions by dry-running the real commands (OnExecute alone, under the logic world's
// dry-run switch), keeps the best one and its value as its score, and sends it as a real command with
// the aim error of the bot level.
//
// Values are ints: a hit is worth weight x (damage + the target's own score). A player unit's score is
// the threat it poses, so hitting a threatening unit is worth more; a living trench scores -100, so
// hitting one is worth less. Scores feed each other from turn to turn and grow by about the weight at
// each step, so sums saturate at the int range instead of wrapping round to nonsense.
//
// "players" is always the list of models on the side a model would hit, "bots" its own side's.
#include "ai/Blackboards.h"
#include "battle/logic/Command.h"
#include "foundation/ValueTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace GameplaySystem::Data {
class UniversalUnitData;
}
namespace SpellSystem {
class Spell;
}
namespace Logic {
class IMatch;
struct HitResult;
} // namespace Logic

namespace Scripts::AI::Models {

class IUnit;
using List = std::vector<IUnit*>;

class IUnit {
public:
    virtual ~IUnit() = default;
    virtual std::string ToString() const = 0;
    virtual int GetID() const = 0;
    virtual std::string GetUuid() const = 0;
    virtual int GetScore() const = 0;
    virtual const Blackboards::Unit& GetBlackboard() const = 0;
    virtual void SetScore(int score) = 0;
    /// A dead unit, or a used spell.
    virtual bool GetIsDead() const = 0;
    /// Searches every candidate action, stores the best one and sets the score. Run under the dry-run
    /// switch (DryRunScope).
    virtual void CalculateScore(const List& players, const List& bots) = 0;
    /// Sends the stored action with the aim error of `level`, where the model has one.
    virtual void Execute(int level) = 0;
    /// Logic units; (0, 0) for a spell.
    virtual SerializeVector2Int GetPosition() const = 0;
    virtual bool IsAvailable() const = 0;
    /// False for a unit or spell type the AI has no model for: it never scores and never acts.
    virtual bool CanAct() const { return true; }
};

/// Sets the logic world's dry-run switch for its lifetime and restores the previous value on every way
/// out, so that nothing outside a model's search runs as a dry run.
class DryRunScope {
public:
    DryRunScope();
    ~DryRunScope();
    DryRunScope(const DryRunScope&) = delete;
    DryRunScope& operator=(const DryRunScope&) = delete;

private:
    bool previous = false;
};

/// `CalculateScore` under the dry-run switch.
void Score(IUnit& model, const List& players, const List& bots);

/// Where models send their commands: the match's SendCommand unless a test replaces it.
void Send(std::shared_ptr<CommandSystem::Command> command);
inline std::function<void(std::shared_ptr<CommandSystem::Command>)> CommandSink;

/// The match the dry runs go through (the logic world's).
Logic::IMatch& Match();

/// Every point (x, y) of a square lattice of `step` logic units from (0, 0) while x, y <= 149999, x the
/// outer loop: the candidate points of the models that aim at a place.
template <typename F>
void ForLattice(int step, F&& visit) {
    constexpr int Limit = 149999;
    for (int x = 0; x <= Limit; x += step)
        for (int y = 0; y <= Limit; y += step)
            visit(SerializeVector2Int{x, y});
}

/// a + b and a x b within the int range.
int SaturatedAdd(int a, int b);
int SaturatedMul(int a, int b);

/// What the shared hit value and scoring need of a model.
class Scored : public IUnit {
public:
    explicit Scored(Blackboards::Unit blackboard) : _blackBoard(std::move(blackboard)) {}
    int GetScore() const override { return _score; }
    void SetScore(int score) override { _score = score; }
    const Blackboards::Unit& GetBlackboard() const override { return _blackBoard; }

    int GetPerfectShotScore() const { return _blackBoard.Score.PerfectShotScore; }
    static bool IsFriendlyFire(int id, const List& bots);
    /// The value of doing `damage` to the unit `id`: FriendlyFireScore (a unit of `bots`) or HitScore
    /// times (damage + that unit's score).
    int GetHitScore(int id, const List& players, const List& bots, int damage) const;

    // A model without a search of its own scores 0, sends nothing and never acts.
    void CalculateScore(const List& players, const List& bots) override;
    void Execute(int level) override { (void)level; }
    bool IsAvailable() const override { return !GetIsDead(); }
    bool CanAct() const override { return false; }

protected:
    Blackboards::Unit _blackBoard;
    int _score = 0;
};

/// The base model of a deck unit: scores 0 and sends nothing. The unit types' models derive from it.
class Unit : public Scored {
public:
    Unit(GameplaySystem::Data::UniversalUnitData& universalUnitData, Blackboards::Unit blackboard)
        : Scored(std::move(blackboard)), _universalUnitData(&universalUnitData) {}

    std::string ToString() const override;
    int GetID() const override;
    std::string GetUuid() const override;
    bool GetIsDead() const override;
    SerializeVector2Int GetPosition() const override;

    int GetDamage() const;
    GameplaySystem::Data::UniversalUnitData& Data() const { return *_universalUnitData; }

protected:
    GameplaySystem::Data::UniversalUnitData* _universalUnitData;
};

/// The base model of a deck spell: scores 0 and sends nothing (the Shield spell, and any spell type
/// without a model).
class Spell : public Scored {
public:
    Spell(SpellSystem::Spell& spellData, Blackboards::Unit blackboard)
        : Scored(std::move(blackboard)), _spellData(&spellData) {}

    std::string ToString() const override;
    int GetID() const override;
    std::string GetUuid() const override;
    bool GetIsDead() const override;
    SerializeVector2Int GetPosition() const override { return {0, 0}; }

    ::Team GetTeam() const;
    int GetIndex() const;
    int GetDamage() const;
    SpellSystem::Spell& SpellData() const { return *_spellData; }

protected:
    SpellSystem::Spell* _spellData;
};

} // namespace Scripts::AI::Models

namespace Scripts::AI::Constants {

/// The aim error of a bot level (clamped to 0..5): none at 5, widest at 0, one unit wider below zero.
struct Store {
    /// One draw from [5L - 25, 25 - 5L).
    static int GetDegreeTolerance(int level);
    /// Two draws, X then Y, each from [2500L - 12500, 2500(5 - L)).
    static SerializeVector2Int GetPositionTolerance(int level);
    /// `point` moved by one position error of `level`.
    static SerializeVector2Int AddPositionTolerance(SerializeVector2Int point, int level);
};

} // namespace Scripts::AI::Constants
