/*
 * Fills the RobotController's tables with one factory for each unit class and spell class, keyed
 * by the C++ type. The templates Unit, Casting and Heal each register a captureless function that
 * builds a model from the live unit or spell and a blackboard, and hands it back as the common
 * IUnit. RegisterBotModels then names the pairs. Nothing is built at registration: a model comes
 * into being only when its factory is called.
 */
#include "app/BotModels.h"

#include "ai/RobotController.h"
#include "ai/SpellModels.h"
#include "ai/UnitModels.h"
#include "battle/abilities/Spells.h"
#include "battle/units/UnitTypes.h"

#include <memory>
#include <typeindex>

namespace app {

namespace {

namespace Models = Scripts::AI::Models;
using Scripts::AI::Controllers::RobotController;

// The key is the exact class, so a class derived from Visual has a key of its own and needs its
// own line. Model must be constructible from the unit data and a blackboard. Inside this template
// Visual means the parameter, not the namespace.
template <typename Visual, typename Model>
void Unit() {
    RobotController::RegisterUnitModel(
        typeid(Visual), [](GameplaySystem::Data::UniversalUnitData& unit, Scripts::AI::Blackboards::Unit board) {
            // The lambda's return type is deduced from here, so the conversion to the base pointer
            // is spelled out; otherwise each model would give a different type.
            return std::unique_ptr<Models::IUnit>(std::make_unique<Model>(unit, std::move(board)));
        });
}

template <typename Spell, typename Model>
void Casting() {
    RobotController::RegisterSpellModel(
        typeid(Spell), [](SpellSystem::Spell& spell, Scripts::AI::Blackboards::Unit board) {
            return std::unique_ptr<Models::IUnit>(std::make_unique<Model>(spell, std::move(board)));
        });
}

/// How many units one cast of the heal spell heals, from its balance entry.
int HealCount(const SpellSystem::Spell& spell) {
    const auto* base = dynamic_cast<const SpellSystem::SpellBase*>(&spell);
    // The cast from a null kind, or from a balance of another class, gives null, and the count
    // then comes from a default-built Engineer::Balance.
    const auto* balance = base ? dynamic_cast<const SpellSystem::HealSpell::Balance*>(base->kind) : nullptr;
    return balance ? balance->HealCount : SpellSystem::Engineer::Balance().HealCount;
}

template <typename Spell, Logic::UnitType Healed>
void Heal() {
    using Model = Models::HealSpell<typename Spell::ActionCommand, SpellSystem::HealExecuteResult, Healed>;
    RobotController::RegisterSpellModel(
        typeid(Spell), [](SpellSystem::Spell& spell, Scripts::AI::Blackboards::Unit board) {
            // The count is read through a callback, so each ask sees the spell's present balance
            // entry. The callback holds the spell by reference, so the model must not outlive the
            // spell.
            return std::unique_ptr<Models::IUnit>(
                std::make_unique<Model>(spell, std::move(board), [&spell] { return HealCount(spell); }));
        });
}

} // namespace

void RegisterBotModels() {
    using namespace Visual;
    Unit<GunnerUnit, Models::Gunner<GunnerUnit::ShootCommand>>();
    Unit<SniperUnit, Models::Sniper<SniperUnit::ShootCommand>>();
    Unit<MachineGunnerUnit, Models::MachineGunner<MachineGunnerUnit::ShootCommand>>();
    Unit<TankUnit, Models::Tank<TankUnit::ShootCommand>>();
    Unit<OverlordTankUnit, Models::OverlordTank<OverlordTankUnit::ShootCommand>>();
    Unit<RPGManUnit, Models::RpgMan<RPGManUnit::ShootCommand>>();
    Unit<DiverUnit, Models::Diver<DiverUnit::ShootCommand>>();
    Unit<TeslaTowerUnit, Models::TeslaTower<TeslaTowerUnit::ShootCommand>>();
    Unit<IronDomeUnit, Models::IronDome<IronDomeUnit::ShootCommand>>();
    Unit<ElectricTowerUnit, Models::ElectricTower<ElectricTowerUnit::ShootCommand>>();
    Unit<MortarUnit, Models::Mortar<MortarUnit::ShootCommand>>();
    Unit<RocketLauncherUnit, Models::RocketLauncher<RocketLauncherUnit::ShootCommand>>();
    Unit<HelicopterUnit, Models::Helicopter<HelicopterUnit::ShootCommand>>();
    // Trench takes no command type, unlike the other unit models here.
    Unit<TrenchUnit, Models::Trench>();
    Unit<JetUnit, Models::Jet<JetUnit::ShootCommand>>();

    using namespace SpellSystem;
    Casting<AtomicBomb, Models::PointSpell<AtomicBomb::ActionCommand, AreaExecuteResult>>();
    Casting<Grenade, Models::PointSpell<Grenade::ActionCommand, AreaExecuteResult>>();
    // This line alone passes a third argument to PointSpell; the two above use its default.
    Casting<FireCracker, Models::PointSpell<FireCracker::ActionCommand, LandingExecuteResult, true>>();
    Casting<Bomber, Models::Bomber<Bomber::ActionCommand, LandingExecuteResult>>();
    Heal<Engineer, Logic::UnitType::Equipment>();
    Heal<Nurse, Logic::UnitType::Human>();
}

} // namespace app
