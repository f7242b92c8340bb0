/*
 * The attack commands here carry an aim (a degree, a point, a unit ID or a list) and on execution
 * hand it with ShooterID to a rule function of Logic::Shots, returning that function's result
 * unchanged. Four templates take the rule function as a template argument, and the aliases below
 * them bind one function each, so every alias is a command type of its own. KindModels() then
 * pairs a logic type with a factory that builds the AI model over the matching command. A caller
 * sets the aim field after construction and before OnExecute or Write, since the constructors take
 * only the shooter's ID.
 */
#pragma once
// Attack commands that resolve their unit kind's shot (Logic::Shots) with the aim fields the unit types'
// commands have, so that the AI's models search and send through the real rules. Also the models of all
// fifteen kinds over these commands, by logic kind, for whole matches and the benchmark.
#include "ai/UnitModels.h"
#include "battle/logic/Shots.h"
#include "battle/logic/UnitKinds.h"
#include "battle/match/Commands.h"

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <typeindex>
#include <vector>

namespace aitest {

using CommandSystem::UnitExecuteResult;
namespace Shots = Logic::Shots;

// The two-number list becomes a JSON array, not an object: the point (3, 7) is written as [3,7].
inline nlohmann::json PointJson(SerializeVector2Int p) { return {p.X, p.Y}; }

// Shot is fixed at compile time, so two kinds that both aim by degree still get different types
// and can be told apart by type alone.
template <UnitExecuteResult (*Shot)(Logic::IMatch&, int, int)>
struct DegreeShot : CommandSystem::UnitCommand {
    explicit DegreeShot(int id) : UnitCommand("Test.Degree+ShootCommand", id) {}
    int Degree = 0;
    UnitExecuteResult OnExecute(Logic::IMatch& m) override { return Shot(m, ShooterID, Degree); }
    // The base writes its part first and the aim is added to the same object, so the base call
    // must stay in each override or the common fields are lost.
    void Write(nlohmann::json& out) const override {
        UnitCommand::Write(out);
        out["Degree"] = Degree;
    }
};
// Differs from LocationShot only in the name of the aim field. That name is both the member that a
// model templated on the command would set and the JSON key, so the two templates can't be merged.
template <UnitExecuteResult (*Shot)(Logic::IMatch&, int, glm::ivec2)>
struct PositionShot : CommandSystem::UnitCommand {
    explicit PositionShot(int id) : UnitCommand("Test.Position+ShootCommand", id) {}
    SerializeVector2Int Position;
    // The rule function works on glm vectors while the field keeps the serialized form, so the
    // point is converted at each execution.
    UnitExecuteResult OnExecute(Logic::IMatch& m) override { return Shot(m, ShooterID, Position.ToVector2Int()); }
    void Write(nlohmann::json& out) const override {
        UnitCommand::Write(out);
        out["Position"] = PointJson(Position);
    }
};
template <UnitExecuteResult (*Shot)(Logic::IMatch&, int, glm::ivec2)>
struct LocationShot : CommandSystem::UnitCommand {
    explicit LocationShot(int id) : UnitCommand("Test.Location+ShootCommand", id) {}
    SerializeVector2Int Location;
    UnitExecuteResult OnExecute(Logic::IMatch& m) override { return Shot(m, ShooterID, Location.ToVector2Int()); }
    void Write(nlohmann::json& out) const override {
        UnitCommand::Write(out);
        out["Location"] = PointJson(Location);
    }
};
// Aims at a unit by its ID; the ID is passed on unchecked, and what an ID with no unit means is
// left to the rule function.
template <UnitExecuteResult (*Shot)(Logic::IMatch&, int, int)>
struct TargetShot : CommandSystem::UnitCommand {
    explicit TargetShot(int id) : UnitCommand("Test.Target+ShootCommand", id) {}
    int SelectedUnitID = 0;
    UnitExecuteResult OnExecute(Logic::IMatch& m) override { return Shot(m, ShooterID, SelectedUnitID); }
    void Write(nlohmann::json& out) const override {
        UnitCommand::Write(out);
        out["SelectedUnitID"] = SelectedUnitID;
    }
};
struct HelicopterShot : CommandSystem::UnitCommand {
    explicit HelicopterShot(int id) : UnitCommand("Test.Helicopter+ShootCommand", id) {}
    std::vector<int> Directions;
    UnitExecuteResult OnExecute(Logic::IMatch& m) override { return Shots::Helicopter(m, ShooterID, Directions); }
    void Write(nlohmann::json& out) const override {
        UnitCommand::Write(out);
        // The vector is written whole, so an empty list still gives the key, with an empty array.
        out["Directions"] = Directions;
    }
};
struct OverlordShot : CommandSystem::UnitCommand {
    explicit OverlordShot(int id) : UnitCommand("Test.Overlord+ShootCommand", id) {}
    std::vector<SerializeVector2Int> Position;
    // Scratch copy of Position in the type that the rule function takes. It is rebuilt on each
    // execution and is not written to JSON.
    std::vector<glm::ivec2> points;
    UnitExecuteResult OnExecute(Logic::IMatch& m) override {
        // A command may be executed more than once, as in a search and then for real. Without the
        // clear, two positions would become four points on the second run.
        points.clear();
        for (const auto& p : Position)
            points.push_back(p.ToVector2Int());
        return Shots::OverlordTank(m, ShooterID, points);
    }
    void Write(nlohmann::json& out) const override {
        UnitCommand::Write(out);
        // push_back turns the null that operator[] creates into an array. With no positions the
        // loop never touches the key, so this override adds no "Position" at all.
        for (const auto& p : Position)
            out["Position"].push_back(PointJson(p));
    }
};
// Aims at a unit like TargetShot, but its field and JSON key are targetID, so it needs a type of
// its own.
struct DiverShot : CommandSystem::UnitCommand {
    explicit DiverShot(int id) : UnitCommand("Test.Diver+ShootCommand", id) {}
    int targetID = 0;
    UnitExecuteResult OnExecute(Logic::IMatch& m) override { return Shots::Diver(m, ShooterID, targetID); }
    void Write(nlohmann::json& out) const override {
        UnitCommand::Write(out);
        out["targetID"] = targetID;
    }
};

using GunnerShot = DegreeShot<&Shots::Gunner>;
using ElectricShot = DegreeShot<&Shots::ElectricTower>;
using TeslaShot = DegreeShot<&Shots::TeslaTower>;
using MachineShot = DegreeShot<&Shots::MachineGunner>;
using TankShot = PositionShot<&Shots::Tank>;
using MortarShot = PositionShot<&Shots::Mortar>;
using RpgShot = PositionShot<&Shots::RPGMan>;
using RocketShot = LocationShot<&Shots::RocketLauncher>;
using DomeShot = LocationShot<&Shots::IronDome>;
using JetShot = TargetShot<&Shots::Jet>;
using SniperShot = TargetShot<&Shots::Sniper>;

/// A kind's name and its model over the commands above.
struct KindModel {
    const char* name;
    // A type_index can be copied, compared and used as a map key, which a bare type_info can't.
    std::type_index kind;
    // Hides the model's concrete type behind IUnit, so that one table can hold factories for
    // unrelated model classes. The caller owns the model it gets.
    std::function<std::unique_ptr<Scripts::AI::Models::IUnit>(GameplaySystem::Data::UniversalUnitData&,
                                                              Scripts::AI::Blackboards::Unit)>
        make;
};

// Model is itself a template, so a row names the model and the command separately and they are
// joined here: Maker<M::Tank, TankShot>() builds an M::Tank<TankShot>.
template <template <typename> class Model, typename Command>
auto Maker() {
    return [](GameplaySystem::Data::UniversalUnitData& u, Scripts::AI::Blackboards::Unit b) {
        // The explicit conversion to the base pointer fixes the lambda's return type to the one
        // that KindModel::make declares.
        return std::unique_ptr<Scripts::AI::Models::IUnit>(std::make_unique<Model<Command>>(u, std::move(b)));
    };
}

// The table is built on the first call and shared by every later one. As the function is inline,
// all the sources that include this header see the same table, so references to its rows stay
// good.
inline const std::vector<KindModel>& KindModels() {
    namespace M = Scripts::AI::Models;
    static const std::vector<KindModel> table{
        {"Gunner", typeid(Logic::Gunner), Maker<M::Gunner, GunnerShot>()},
        {"RocketLauncher", typeid(Logic::RocketLauncher), Maker<M::RocketLauncher, RocketShot>()},
        {"Helicopter", typeid(Logic::Helicopter), Maker<M::Helicopter, HelicopterShot>()},
        {"Tank", typeid(Logic::Tank), Maker<M::Tank, TankShot>()},
        {"Sniper", typeid(Logic::Sniper), Maker<M::Sniper, SniperShot>()},
        {"Trench", typeid(Logic::Trench),
         [](GameplaySystem::Data::UniversalUnitData& u, Scripts::AI::Blackboards::Unit b) {
             // M::Trench is a plain class with no command parameter, so Maker can't take it and
             // the row spells out its own factory.
             return std::unique_ptr<M::IUnit>(std::make_unique<M::Trench>(u, std::move(b)));
         }},
        {"Mortar", typeid(Logic::Mortar), Maker<M::Mortar, MortarShot>()},
        {"MachineGunner", typeid(Logic::MachineGunner), Maker<M::MachineGunner, MachineShot>()},
        {"RPGMan", typeid(Logic::RPGMan), Maker<M::RpgMan, RpgShot>()},
        {"Jet", typeid(Logic::Jet), Maker<M::Jet, JetShot>()},
        {"Diver", typeid(Logic::Diver), Maker<M::Diver, DiverShot>()},
        {"IronDome", typeid(Logic::IronDome), Maker<M::IronDome, DomeShot>()},
        {"ElectricTower", typeid(Logic::ElectricTower), Maker<M::ElectricTower, ElectricShot>()},
        {"TeslaTower", typeid(Logic::TeslaTower), Maker<M::TeslaTower, TeslaShot>()},
        {"OverlordTank", typeid(Logic::OverlordTank), Maker<M::OverlordTank, OverlordShot>()},
    };
    return table;
}

} // namespace aitest
