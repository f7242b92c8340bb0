// The sending side of each ultimate: what the player's touch turns into, and the command sent for it.
#include "battle/abilities/Targeting.h"
#include "battle/abilities/UltimatePlayback.h"
#include "battle/abilities/UltimateUnits.h"
#include "battle/logic/BulletStrategies.h"
#include "battle/logic/Directions.h"
#include "battle/logic/MatchData.h"
#include "battle/logic/UnitKinds.h"
#include "battle/match/GamePlayManager.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "foundation/GamePlayBalance.h"

#include <array>

namespace Visual::Ultimate {

namespace {

// Null while no match manager is set, so callers check it before use.
GamePlayManager* Match() { return GamePlayManager::Instance; }

// Without a match the command is dropped and the caller is not told.
void Send(std::shared_ptr<CommandSystem::Command> command) {
    if (auto* match = Match()) match->SendCommand(std::move(command));
}

// Reads the balance constants from the unit's logic half, which has to be a T, since the
// dynamic_cast gives null for any other kind. A missing match or unit, or another kind, falls back
// to a default-constructed Balance; it is static, so the returned reference stays valid after the
// call.
template <typename T>
const typename T::Balance& ConstantsOf(int entityID) {
    auto* match = Match();
    auto* pair = match ? match->GetUnitData(entityID) : nullptr;
    if (const auto* kind = pair ? dynamic_cast<const T*>(pair->LogicUnit) : nullptr) return kind->Constants();
    static const typename T::Balance defaults;
    return defaults;
}

// C is the command type; it is built from the shooter's id and must have a targets list. The
// targets are drawn before sending and travel inside the command, so the pick is settled by then.
// The callers here pass the shooter's own side as team.
template <typename C>
void SendTargets(int shooterID, ::Team team, int count, bool distinct) {
    auto* match = Match();
    if (!match) return;
    auto command = std::make_shared<C>(shooterID);
    command->targets = DrawTargets(*match, team, count, distinct);
    Send(std::move(command));
}

/// A world point to the logic point a shell is aimed at: each coordinate scaled and rounded half to even.
SerializeVector2Int ToLogic(glm::vec2 world) {
    // If logicGridSize were 100, 0.125 would scale to 12.5 and round to 12, while 0.375 would
    // scale to 37.5 and round to 38: ties go to the even neighbour.
    const auto l = static_cast<float>(GamePlayBalance::Instance().logicGridSize);
    return {Logic::RoundHalfEven(world.x * l), Logic::RoundHalfEven(world.y * l)};
}

// Angle offsets in degrees, one per aim line, so the array's length also sets how many lines
// DragableUnit::OnSetup makes. LineDegrees returns spans over these arrays, which works because
// they have static storage and outlive the call.
constexpr std::array<int, 3> HelicopterLines{10, 0, -10};
constexpr std::array<int, 2> TeslaLines{10, -10};
constexpr std::array<int, 2> OverlordLines{-10, 10};
constexpr std::array<int, 1> OneLine{0};

} // namespace

void GunnerUltimateUnit::OnAction(const ActionResult&) {
    // The draw is not distinct, so one target may be picked for several bullets.
    SendTargets<UltimateCommand>(ID(), Team(), ConstantsOf<Logic::Gunner>(ID()).UltimateBulletCount, false);
}

void SniperUltimateUnit::OnAction(const ActionResult&) {
    // Distinct here: the bullets are meant for different targets.
    SendTargets<UltimateCommand>(ID(), Team(), ConstantsOf<Logic::Sniper>(ID()).UltimateBulletCount, true);
}

void RPGManUltimateUnit::OnAction(const ActionResult&) {
    SendTargets<UltimateCommand>(ID(), Team(), ConstantsOf<Logic::RPGMan>(ID()).UltimateBulletCount, true);
}

void DiverUltimateUnit::OnAction(const ActionResult&) {
    // The number of targets comes from UltimateCount, as this kind's constants are not read for a
    // bullet count here.
    SendTargets<UltimateCommand>(ID(), Team(), ConstantsOf<Logic::Diver>(ID()).UltimateCount, true);
}

void IronDomeUltimateUnit::OnAction(const ActionResult&) {
    auto* match = Match();
    if (!match) return;
    // With 3 shots and a LivingCount of 3, 3 <= 3 asks for distinct targets; with a count of 2 the
    // test fails and repeats are allowed.
    const int shots = ConstantsOf<Logic::IronDome>(ID()).UltimateBulletCount;
    // Distinct targets while there are enough of them; with fewer, some are shot twice.
    SendTargets<UltimateCommand>(ID(), Team(), shots, shots <= LivingCount(*match, Team()));
}

void ElectricTowerUltimateUnit::OnAction(const ActionResult&) {
    auto* match = Match();
    auto* pair = match ? match->GetUnitData(ID()) : nullptr;
    // The count comes from the tower's current buffs, not from its balance constants, so the logic
    // unit itself is needed and there is no default to fall back on. An empty list still sends a
    // command, drawn for a count of 0.
    auto* tower = pair ? dynamic_cast<Logic::ElectricTower*>(pair->LogicUnit) : nullptr;
    if (!tower) return;
    SendTargets<ShootCommand>(ID(), Team(), static_cast<int>(tower->buffs.size()), false);
}

// Looks up the heal for the trench's kind and current level. The records are reached through
// GamePlayManager, so any other IMatch gives no value, just as a missing unit or record does. No
// value is different from a heal of 0, which is still sent.
std::optional<std::uint32_t> TrenchUltimateUnit::HealAmount(Logic::IMatch& match, int trenchID) {
    auto* game = dynamic_cast<GamePlayManager*>(&match);
    auto* pair = match.GetUnitData(trenchID);
    if (!game || !pair || !pair->LogicUnit) return std::nullopt;
    const auto* record = game->GetUnitUltimateData(pair->UnitID(), pair->Level());
    if (!record) return std::nullopt;
    // Clamped before the cast, because a negative int would wrap: -1 would turn into 4294967295.
    return static_cast<std::uint32_t>(std::max(0, record->ultimateDamage));
}

void TrenchUltimateUnit::OnAction(const ActionResult&) {
    auto* match = Match();
    if (!match) return;
    engine::log::Info("trench ultimate action");
    const auto heal = HealAmount(*match, ID());
    if (!heal) return; // no record of the level: the ultimate stays armed
    auto command = std::make_shared<UltimateCommand>(ID());
    // The amount is fixed on the sending side and carried by the command.
    command->healAmount = *heal;
    Send(std::move(command));
}

std::span<const int> HelicopterUltimateUnit::LineDegrees() const { return HelicopterLines; }
std::span<const int> TeslaTowerUltimateUnit::LineDegrees() const { return TeslaLines; }
std::span<const int> MachineGunnerUltimateUnit::LineDegrees() const { return OneLine; }
std::span<const int> MortarUltimateUnit::LineDegrees() const { return OneLine; }
std::span<const int> TankUltimateUnit::LineDegrees() const { return OneLine; }
std::span<const int> OverlordTankUltimateUnit::LineDegrees() const { return OverlordLines; }

void HelicopterUltimateUnit::OnAction(std::span<const int> degrees) {
    auto command = std::make_shared<ShootCommand>(ID());
    // Copied, because the span views a local of DragableUnit::OnDeselect that is gone once that
    // call returns. Only angles are sent; the drag distance plays no part in this command.
    command->Directions.assign(degrees.begin(), degrees.end());
    Send(std::move(command));
}

void TeslaTowerUltimateUnit::OnAction(std::span<const int> degrees) {
    auto command = std::make_shared<ShootCommand>(ID());
    // Sent the same way as the helicopter's, with the angles of its own lines.
    command->Directions.assign(degrees.begin(), degrees.end());
    Send(std::move(command));
}

void MachineGunnerUltimateUnit::OnAction(std::span<const int> degrees) {
    auto command = std::make_shared<ShootCommand>(ID());
    // One line needs one angle, so it goes into Degree instead of the list; an empty span gives 0.
    command->Degree = degrees.empty() ? 0 : degrees.front();
    Send(std::move(command));
}

void MortarUltimateUnit::OnAction(std::span<const int> degrees) {
    auto command = std::make_shared<ShootCommand>(ID());
    // AimPoint joins the released angle with the distance of the last drag into a world point, and
    // ToLogic turns that into logic units. front() needs at least one angle, which OneLine's
    // single entry accounts for.
    command->points = {ToLogic(AimPoint(static_cast<float>(degrees.front())))};
    Send(std::move(command));
}

void TankUltimateUnit::OnAction(std::span<const int> degrees) {
    auto command = std::make_shared<ShootCommand>(ID());
    // Uses the mortar's conversion, so the distance of the drag matters here as well as its angle.
    command->points = {ToLogic(AimPoint(static_cast<float>(degrees.front())))};
    Send(std::move(command));
}

void OverlordTankUltimateUnit::OnAction(std::span<const int> degrees) {
    auto command = std::make_shared<ShootCommand>(ID());
    for (int d : degrees)
        command->points.push_back(ToLogic(AimPoint(static_cast<float>(d))));
    Send(std::move(command));
}

// SelectableUnit::OnPress hands the answer to IsSelected: true leaves the selection open for
// another press, false closes it. Paths that send nothing therefore answer true.
bool JetUltimateUnit::OnAction(const ActionResult& result) {
    auto* match = Match();
    if (!match) return true;
    auto* enemy = InputManager::ClosestToTouch(*match, result.Position,
                                               Team() == ::Team::Player ? ::Team::Opponent : ::Team::Player);
    if (!enemy) return true; // the selection stays open
    // Closed before sending: closing afterwards would give touch back while the command runs.
    IsSelected(false);
    auto command = std::make_shared<ShootCommand>(ID());
    // The target travels as an entity id, not as a pointer into this match.
    command->SelectedUnitID = enemy->EntityID();
    Send(std::move(command));
    return false;
}

// Aims at a grid cell, not a unit, so an empty cell is accepted too.
bool RocketLauncherUltimateUnit::OnAction(const ActionResult& result) {
    auto* simulation = Logic::LogicSimulation::Instance;
    if (!simulation) return true;
    // Rounded before the grid test, so the cell that is checked is exactly the one that is sent.
    const glm::ivec2 p = Logic::bulletLogics::BulletStrategies::RoundToGrid(result.Position);
    // The cell must lie in the opposing side's grid; a press elsewhere keeps the selection open.
    if (!simulation->IsInGrid(Team() == ::Team::Player ? ::Team::Opponent : ::Team::Player, p)) return true;
    // Closed before sending, as for the jet. The second IsSelected(false), made by OnPress with
    // the answer, then finds no change and leaves canTouch alone.
    IsSelected(false);
    auto command = std::make_shared<ShootCommand>(ID());
    command->points = {{p.x, p.y}};
    Send(std::move(command));
    return false;
}

// Each ultimate's playback.
#define ZELKORA_ULTIMATE_VISUAL(Type)                                                                                  \
    std::shared_ptr<IVisualCommand> Type##UltimateUnit::GetVisual(                                                     \
        const CommandSystem::UltimateExecuteResult& result) {                                                          \
        return std::make_shared<UltimateVisuals::Type##UltimateVisualCommand>(result);                                 \
    }
// Gunner expands to GunnerUltimateUnit::GetVisual, which builds a new GunnerUltimateVisualCommand
// from the result, so both class names must follow this pattern.
ZELKORA_ULTIMATE_VISUAL(Gunner)
ZELKORA_ULTIMATE_VISUAL(Sniper)
ZELKORA_ULTIMATE_VISUAL(RPGMan)
ZELKORA_ULTIMATE_VISUAL(Diver)
ZELKORA_ULTIMATE_VISUAL(ElectricTower)
ZELKORA_ULTIMATE_VISUAL(IronDome)
ZELKORA_ULTIMATE_VISUAL(Trench)
ZELKORA_ULTIMATE_VISUAL(Helicopter)
ZELKORA_ULTIMATE_VISUAL(TeslaTower)
ZELKORA_ULTIMATE_VISUAL(MachineGunner)
ZELKORA_ULTIMATE_VISUAL(Mortar)
ZELKORA_ULTIMATE_VISUAL(Tank)
ZELKORA_ULTIMATE_VISUAL(OverlordTank)
ZELKORA_ULTIMATE_VISUAL(Jet)
ZELKORA_ULTIMATE_VISUAL(RocketLauncher)
#undef ZELKORA_ULTIMATE_VISUAL

void RegisterUltimateUnits() {
    using engine::ComponentRegistry;
    // The same fifteen types appear in the macro list above, here and in MakeUltimateUnit; a new
    // ultimate has to be added to all three.
    ComponentRegistry::Register<GunnerUltimateUnit>();
    ComponentRegistry::Register<SniperUltimateUnit>();
    ComponentRegistry::Register<RPGManUltimateUnit>();
    ComponentRegistry::Register<DiverUltimateUnit>();
    ComponentRegistry::Register<ElectricTowerUltimateUnit>();
    ComponentRegistry::Register<IronDomeUltimateUnit>();
    ComponentRegistry::Register<TrenchUltimateUnit>();
    ComponentRegistry::Register<HelicopterUltimateUnit>();
    ComponentRegistry::Register<TeslaTowerUltimateUnit>();
    ComponentRegistry::Register<MachineGunnerUltimateUnit>();
    ComponentRegistry::Register<MortarUltimateUnit>();
    ComponentRegistry::Register<TankUltimateUnit>();
    ComponentRegistry::Register<OverlordTankUltimateUnit>();
    ComponentRegistry::Register<JetUltimateUnit>();
    ComponentRegistry::Register<RocketLauncherUltimateUnit>();
    // The commands are registered along with the units, so one call covers both.
    RegisterUltimateCommands();
}

// Matches the kind exactly, including case, and gives null for an unknown name, so the caller must
// check. The caller owns the new object and still has to run Setup on it, which binds it to a unit
// and side.
std::unique_ptr<UltimateUnit> MakeUltimateUnit(std::string_view kind) {
    if (kind == "Gunner") return std::make_unique<GunnerUltimateUnit>();
    if (kind == "Sniper") return std::make_unique<SniperUltimateUnit>();
    if (kind == "RPGMan") return std::make_unique<RPGManUltimateUnit>();
    if (kind == "Diver") return std::make_unique<DiverUltimateUnit>();
    if (kind == "ElectricTower") return std::make_unique<ElectricTowerUltimateUnit>();
    if (kind == "IronDome") return std::make_unique<IronDomeUltimateUnit>();
    if (kind == "Trench") return std::make_unique<TrenchUltimateUnit>();
    if (kind == "Helicopter") return std::make_unique<HelicopterUltimateUnit>();
    if (kind == "TeslaTower") return std::make_unique<TeslaTowerUltimateUnit>();
    if (kind == "MachineGunner") return std::make_unique<MachineGunnerUltimateUnit>();
    if (kind == "Mortar") return std::make_unique<MortarUltimateUnit>();
    if (kind == "Tank") return std::make_unique<TankUltimateUnit>();
    if (kind == "OverlordTank") return std::make_unique<OverlordTankUltimateUnit>();
    if (kind == "Jet") return std::make_unique<JetUltimateUnit>();
    if (kind == "RocketLauncher") return std::make_unique<RocketLauncherUltimateUnit>();
    return nullptr;
}

} // namespace Visual::Ultimate
