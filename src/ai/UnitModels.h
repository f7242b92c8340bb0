#pragma once
// The unit types' action models. Each tries every candidate aim of its unit's normal shot in a fixed
// order, dry-runs it through the unit type's real attack command, values the hits and keeps the first
// best aim worth more than 0. A model is one search over its candidates with a row of rules:
//
// - which bullets are read: the first, or every bullet in turn (then the best running total counts);
// - a hit record on an already dead unit either resets the value so far to 0 or adds nothing;
// - the perfect-shot bonus counts once, or once per bullet with hits;
// - the stored aim is reset at the start of a search, or kept from the last search that found one.
//
// Commands are the unit types' own, given as the template argument; each holds its aim in the field
// that the unit type's command has (Degree, Directions, Position, SelectedUnitID, Location, targetID).
// Angles are whole degrees and points logic units.
#include "ai/Models.h"
#include "battle/logic/Bullet.h"
#include "battle/logic/Unit.h"
#include "foundation/Extensions.h"

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace Scripts::AI::Models {

enum class DeadHit { Reset, Skip };

/// The search every unit-type model runs; the type gives its candidates and its command.
class Searching : public Unit {
public:
    using Unit::Unit;
    bool CanAct() const override { return true; }
    int BestScore() const { return _bestScore; }

protected:
    struct Reading {
        DeadHit dead = DeadHit::Reset;
        bool everyBullet = false;
    };
    /// Starts a search: score and best 0. False when the unit is dead.
    bool Begin();
    /// Values a dry run's result and answers whether it beat the best so far (then it is the best and
    /// the score). `players` and `bots` as for CalculateScore.
    bool Offer(const CommandSystem::UnitExecuteResult& result, Reading reading, const List& players, const List& bots);
    /// Adds the records of one bullet to `value` by the dead-hit rule.
    int AddHits(const std::vector<Logic::HitResult>& hits, DeadHit dead, const List& players, const List& bots,
                int value) const;
    bool Better(int value);
    /// Sends the unit type's command with `aim` in its aim field.
    template <typename Command, auto Field, typename Aim>
    void SendAim(const Aim& aim) const {
        auto command = std::make_shared<Command>(GetID());
        (*command).*Field = aim;
        Send(std::move(command));
    }

    int _bestScore = 0;
};

/// Gunner, ElectricTower, TeslaTower, MachineGunner: degrees 0..359, the stored degree reset to 0.
template <typename Command, DeadHit Dead, bool EveryBullet = false>
class DegreeModel : public Searching {
public:
    using Searching::Searching;
    int _bestDegree = 0;

    void CalculateScore(const List& players, const List& bots) override {
        _bestDegree = 0;
        if (!Begin()) return;
        auto command = std::make_shared<Command>(GetID());
        for (int d = 0; d < 360; ++d) {
            command->Degree = d;
            if (Offer(command->OnExecute(Match()), {Dead, EveryBullet}, players, bots)) _bestDegree = d;
        }
    }
    void Execute(int level) override {
        _bestDegree += Constants::Store::GetDegreeTolerance(level);
        SendAim<Command, &Command::Degree>(_bestDegree);
    }
};

template <typename Command>
using Gunner = DegreeModel<Command, DeadHit::Reset>;
template <typename Command>
using ElectricTower = DegreeModel<Command, DeadHit::Reset>;
template <typename Command>
using TeslaTower = DegreeModel<Command, DeadHit::Skip>;
template <typename Command>
using MachineGunner = DegreeModel<Command, DeadHit::Skip, true>;

/// Three directions d, d + 10, d + 20 for d = 0..359, valued along d. Like the overlord tank, it sends
/// nothing until a search has found a target: a shot without directions fires nothing.
template <typename Command>
class Helicopter : public Searching {
public:
    using Searching::Searching;
    std::vector<int> _bestDirections;

    void CalculateScore(const List& players, const List& bots) override {
        if (!Begin()) return;
        auto command = std::make_shared<Command>(GetID());
        command->Directions = {0, 10, 20};
        for (int d = 0; d < 360; ++d) {
            command->Directions[0] = d;
            command->Directions[1] = d + 10;
            command->Directions[2] = d + 20;
            if (Offer(command->OnExecute(Match()), {DeadHit::Skip, false}, players, bots))
                _bestDirections = {d, d + 10, d + 20};
        }
    }
    void Execute(int level) override {
        if (_bestDirections.empty()) return;
        const int error = Constants::Store::GetDegreeTolerance(level);
        for (int& d : _bestDirections)
            d += error;
        SendAim<Command, &Command::Directions>(_bestDirections);
    }
};

/// Tank, Mortar, RpgMan: every point of a 60 x 60 lattice of step 2500 from (0, 0), x the outer loop.
template <typename Command>
class LatticeModel : public Searching {
public:
    using Searching::Searching;
    static constexpr int Step = 2500;
    SerializeVector2Int _bestLocation{0, 0};

    void CalculateScore(const List& players, const List& bots) override {
        if (!Begin()) return;
        auto command = std::make_shared<Command>(GetID());
        ForLattice(Step, [&](SerializeVector2Int p) {
            command->Position = p;
            if (Offer(command->OnExecute(Match()), {DeadHit::Reset, false}, players, bots)) _bestLocation = p;
        });
    }
    void Execute(int level) override {
        _bestLocation = Constants::Store::AddPositionTolerance(_bestLocation, level);
        SendAim<Command, &Command::Position>(_bestLocation);
    }
};

template <typename Command>
using Tank = LatticeModel<Command>;
template <typename Command>
using Mortar = LatticeModel<Command>;
template <typename Command>
using RpgMan = LatticeModel<Command>;

/// Point pairs [P, P turned 20 degrees about the tank]: P on a 120 x 120 lattice of step 1250, valued
/// at P. It sends nothing until a search has found a target.
template <typename Command>
class OverlordTank : public Searching {
public:
    using Searching::Searching;
    static constexpr int Step = 1250;
    static constexpr float Turn = 20;
    std::vector<SerializeVector2Int> _bestLocations;

    void CalculateScore(const List& players, const List& bots) override {
        if (!Begin()) return;
        const glm::ivec2 centre = Data().LogicUnit->CenterPosition();
        const Extensions::Rotation turn(Turn);
        auto command = std::make_shared<Command>(GetID());
        command->Position = {{0, 0}, {0, 0}};
        ForLattice(Step, [&](SerializeVector2Int p) {
            command->Position[0] = p;
            command->Position[1] = turn(p, centre);
            if (Offer(command->OnExecute(Match()), {DeadHit::Reset, false}, players, bots))
                _bestLocations = command->Position;
        });
    }
    void Execute(int level) override {
        if (_bestLocations.empty()) return;
        const SerializeVector2Int p = Constants::Store::AddPositionTolerance(_bestLocations[0], level);
        SendAim<Command, &Command::Position>(
            std::vector<SerializeVector2Int>{p, Extensions::Rotate(p, Data().LogicUnit->CenterPosition(), Turn)});
    }
};

inline int IdOf(const IUnit& unit) { return unit.GetID(); }
inline SerializeVector2Int CentreOf(const IUnit& unit) { return unit.GetPosition(); }

/// One dry run per model of `players`, dead ones included, aimed at what `AimOf` gives of it: Jet and
/// Sniper its id (the stored id reset to 0 at each search), IronDome and RocketLauncher its logic centre
/// (kept).
template <typename Command, auto Field, auto AimOf, bool ResetEachSearch>
class PerTargetModel : public Searching {
public:
    using Searching::Searching;
    using Aim = std::decay_t<decltype(AimOf(std::declval<const IUnit&>()))>;
    Aim _best{};

    void CalculateScore(const List& players, const List& bots) override {
        if (ResetEachSearch) _best = Aim{};
        if (!Begin()) return;
        auto command = std::make_shared<Command>(GetID());
        for (const IUnit* target : players) {
            (*command).*Field = AimOf(*target);
            if (Offer(command->OnExecute(Match()), {DeadHit::Reset, false}, players, bots)) _best = AimOf(*target);
        }
    }
    void Execute(int level) override {
        (void)level;
        SendAim<Command, Field>(_best);
    }
};

template <typename Command>
using Jet = PerTargetModel<Command, &Command::SelectedUnitID, IdOf, true>;
template <typename Command>
using Sniper = PerTargetModel<Command, &Command::SelectedUnitID, IdOf, true>;
template <typename Command>
using IronDome = PerTargetModel<Command, &Command::Location, CentreOf, false>;
template <typename Command>
using RocketLauncher = PerTargetModel<Command, &Command::Location, CentreOf, false>;

/// No dry run: the player unit whose hit by the diver's own damage is worth most, the first of equals.
template <typename Command>
class Diver : public Searching {
public:
    using Searching::Searching;
    int _bestID = 0;

    void CalculateScore(const List& players, const List& bots) override {
        if (!Begin()) return;
        for (const IUnit* target : players)
            if (Better(GetHitScore(target->GetID(), players, bots, GetDamage()))) _bestID = target->GetID();
    }
    void Execute(int level) override {
        (void)level;
        SendAim<Command, &Command::targetID>(_bestID);
    }
};

/// Never acts: -100 while it stands, which makes hitting it worth less; 0 once it has fallen.
class Trench : public Searching {
public:
    using Searching::Searching;
    bool CanAct() const override { return false; }
    void CalculateScore(const List& players, const List& bots) override;
    void Execute(int level) override { (void)level; }
};

} // namespace Scripts::AI::Models
