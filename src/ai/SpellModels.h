#pragma once
// The spell types' action models. Attack spells search a lattice of target points (or draw cells) and
// value the dry run's hits with the shared hit value; heal spells pick their own side's damaged units and
// value the heals, with the heal spell's blackboard giving healing its own side a positive weight. Spell
// models add no perfect-shot bonus. Commands and their result records are the spell types' own, given as
// template arguments: a command is built with (team, spell id, deck index) and holds its aim in Position
// (a logic point) or datas (cells, or the entity ids to heal).
#include "ai/Models.h"
#include "battle/logic/MatchData.h"
#include "battle/logic/Unit.h"
#include "battle/match/Commands.h"
#include "battle/match/Spell.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "foundation/GamePlayBalance.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace Scripts::AI::Models {

/// What every castable spell model shares.
class CastingSpell : public Spell {
public:
    using Spell::Spell;
    bool CanAct() const override { return true; }

protected:
    /// Runs the command's own logic and reads its record; null when it gave another kind of record.
    template <typename Result, typename Command>
    static std::shared_ptr<Result> DryRun(Command& command) {
        return std::dynamic_pointer_cast<Result>(command.OnExecute(Match()));
    }
    /// The spell type's command aimed at `aim` through `Field`.
    template <typename Command, auto Field, typename Aim>
    std::shared_ptr<Command> Aimed(const Aim& aim) const {
        auto command = std::make_shared<Command>(GetTeam(), GetID(), GetIndex());
        (*command).*Field = aim;
        return command;
    }
    /// Adds the hit records of living units to `value`.
    int AddHits(const std::vector<Logic::HitResult>& hits, const List& players, const List& bots, int value,
                bool skipFallen) const;
};

/// AtomicBomb, Grenade (Rays false: one list of hits) and FireCracker (Rays true: one list per ray, the
/// best running total after any ray): every point of a 60 x 60 lattice of step 2500, x the outer loop.
template <typename Command, typename Result, bool Rays = false>
class PointSpell : public CastingSpell {
public:
    using CastingSpell::CastingSpell;
    static constexpr int Step = 2500;
    int _bestScore = 0;
    SerializeVector2Int _bestLocation{0, 0};

    void CalculateScore(const List& players, const List& bots) override {
        _score = 0;
        _bestScore = 0;
        if (GetIsDead()) return;
        Command command(GetTeam(), GetID(), GetIndex());
        ForLattice(Step, [&](SerializeVector2Int p) {
            command.Position = p;
            const auto result = DryRun<Result>(command);
            if (!result) return;
            if constexpr (Rays) {
                int value = 0;
                for (const auto& ray : result->HitResults) {
                    value = AddHits(ray.HitResults, players, bots, value, false);
                    Offer(value, p);
                }
            } else {
                if (result->HitResults.empty()) return;
                Offer(AddHits(result->HitResults, players, bots, 0, true), p);
            }
        });
    }
    void Execute(int level) override {
        _bestLocation = Constants::Store::AddPositionTolerance(_bestLocation, level);
        Send(Aimed<Command, &Command::Position>(_bestLocation));
    }

private:
    void Offer(int value, SerializeVector2Int point) {
        if (value <= _bestScore) return;
        _bestScore = value;
        _bestLocation = point;
        _score = value;
    }
};

/// Draws up to 25 distinct cells of the enemy board at each scoring and values one dry run over them.
/// A board of fewer cells gives every cell once, in draw order, instead of drawing for ever.
template <typename Command, typename Result>
class Bomber : public CastingSpell {
public:
    using CastingSpell::CastingSpell;
    static constexpr std::size_t Cells = 25;
    std::vector<GridCoordination> _bestGrids;

    void CalculateScore(const List& players, const List& bots) override {
        _score = 0;
        if (GetIsDead()) return;
        _bestGrids = Draw();
        const auto result = DryRun<Result>(*Aimed<Command, &Command::datas>(_bestGrids));
        if (!result) return;
        int value = 0;
        for (const auto& cell : result->HitResults)
            value = AddHits(cell.HitResults, players, bots, value, true);
        _score = value;
    }
    void Execute(int level) override {
        (void)level;
        Send(Aimed<Command, &Command::datas>(_bestGrids));
    }
    static std::vector<GridCoordination> Draw() {
        const auto size = GamePlayBalance::Instance().GridSize;
        const std::size_t wanted = std::min<std::size_t>(Cells, static_cast<std::size_t>(std::max(0, size.x * size.y)));
        std::vector<GridCoordination> cells;
        while (cells.size() < wanted) {
            const int x = engine::Random::Range(0, size.x);
            const int y = engine::Random::Range(0, size.y);
            if (std::find(cells.begin(), cells.end(), GridCoordination(x, y)) == cells.end()) cells.emplace_back(x, y);
        }
        return cells;
    }
};

/// Engineer (Equipment) and Nurse (Human): its own side's damaged units of that type in list order, at
/// most the balance's heal count of them and at least one when any is damaged, valued by one dry run.
template <typename Command, typename Result, Logic::UnitType Healed>
class HealSpell : public CastingSpell {
public:
    /// `healCount` reads the spell's balance: how many units one cast heals.
    HealSpell(SpellSystem::Spell& spell, Blackboards::Unit blackboard, std::function<int()> healCount)
        : CastingSpell(spell, std::move(blackboard)), healCount(std::move(healCount)) {}
    std::vector<int> data;

    void CalculateScore(const List& players, const List& bots) override {
        _score = 0;
        if (GetIsDead()) return;
        data.clear();
        int count = healCount ? healCount() : 0;
        for (const IUnit* own : bots) {
            const auto* unit = Match().GetUnitData(own->GetID());
            if (!unit || unit->LogicUnit->Health() >= unit->LogicUnit->MaxHealth() || unit->UnitType() != Healed)
                continue;
            if constexpr (Healed == Logic::UnitType::Equipment) engine::log::Info("pass");
            data.push_back(own->GetID());
            if (--count <= 0) break;
        }
        const auto result = DryRun<Result>(*Aimed<Command, &Command::datas>(data));
        if (!result) return;
        if constexpr (Healed == Logic::UnitType::Human) engine::log::Info("N {0}", result->HealResults.size());
        int value = 0;
        for (const auto& heal : result->HealResults)
            value = SaturatedAdd(value, GetHitScore(heal.TargetID, players, bots, heal.FinalHealAmount));
        _score = value;
    }
    void Execute(int level) override {
        (void)level;
        Send(Aimed<Command, &Command::datas>(data));
    }

private:
    std::function<int()> healCount;
};

} // namespace Scripts::AI::Models
