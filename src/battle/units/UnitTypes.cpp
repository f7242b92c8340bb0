/*
 * Turns a finished aim into a command, carries that command over JSON, and gives the results and
 * status effects their visuals. An aim base collects degrees, a point or a target, MakeCommand
 * wraps it, and Send passes it to the running match; OnExecute later hands the aim to the matching
 * rule in Logic::Shots. GetVisual then builds the playback from the result. The buffs here only
 * show what the logic has decided: the two towers copy their logic half's buffs once the match is
 * set up and take them back when they die. RegisterUnitTypes has to run before commands can be
 * made by name.
 */
#include "battle/units/UnitTypes.h"

#include "battle/logic/BulletStrategies.h"
#include "battle/logic/LogicSimulation.h"
#include "battle/logic/MatchData.h"
#include "battle/logic/Shots.h"
#include "battle/logic/Unit.h"
#include "battle/logic/UnitKinds.h"
#include "battle/match/GamePlayManager.h"
#include "battle/match/UltimateUnit.h"
#include "battle/units/DeveloperTools.h"
#include "battle/units/Playback.h"
#include "battle/units/Projectiles.h"
#include "battle/units/UnitHUD.h"
#include "engine/assets/AssetLoader.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/LoadContext.h"
#include "engine/assets/ObjectFiles.h"
#include "engine/rendering/SpriteRenderer.h"
#include "engine/scene/Object.h"
#include "engine/tweens/Tweens.h"
#include "foundation/AssetManager.h"
#include "foundation/Extensions.h"
#include "foundation/GamePlayBalance.h"
#include "foundation/Sound.h"

#include <array>
#include <cmath>
#include <nlohmann/json.hpp>
#include <span>

namespace Visual {

using CommandSystem::UnitExecuteResult;

namespace {

// Without a running match the command is dropped silently.
void Send(std::shared_ptr<CommandSystem::Command> command) {
    if (auto* match = GamePlayManager::Instance) match->SendCommand(std::move(command));
}

int MiddleX() { return Logic::LogicSimulation::Instance ? Logic::LogicSimulation::Instance->CurrentMiddleX : 0; }

nlohmann::json PointJson(const SerializeVector2Int& p) { return {{"X", p.X}, {"Y", p.Y}}; }

// Leaves each coordinate as it was when its member is missing or not a JSON integer; 2.0 counts as
// a float and is ignored too.
void ReadPoint(const nlohmann::json* in, SerializeVector2Int& out) {
    if (!in || !in->is_object()) return;
    if (const auto* x = CommandSystem::FindMember(*in, "X"); x && x->is_number_integer()) out.X = x->get<int>();
    if (const auto* y = CommandSystem::FindMember(*in, "Y"); y && y->is_number_integer()) out.Y = y->get<int>();
}

/// A playback that is over at once, for a unit without an ultimate component.
class NoPlayback : public VisualCommandItem {
public:
    // Done is set on the first tick, not on execution, so the playback still runs through the
    // usual cycle.
    void Tick() override { SetDone(true); }

protected:
    void OnExecute() override {}
    void OnExit() override {}
};

// Gives the caller a playback even when the unit has no ultimate component, so it need not handle
// null.
std::shared_ptr<IVisualCommand> UltimatePlayback(const SceneUnit& unit, const CommandSystem::UltimateExecuteResult& r) {
    if (unit.UltimateVisual) return unit.UltimateVisual->GetVisual(r);
    return std::make_shared<NoPlayback>();
}

template <typename T>
void RegisterCommand() {
    // A throwaway instance supplies the wire name, so the name is written only in the command's
    // constructor. The factory also passes 0 as the unit id, which has no meaning until the JSON
    // has been read.
    const std::string name = T(0).ClassType;
    CommandSystem::CommandConverter::Register(name, [] { return std::make_unique<T>(0); });
}

} // namespace

// ---- Commands ----

void AngleCommand::Write(nlohmann::json& out) const {
    UnitCommand::Write(out);
    out["Degree"] = Degree;
}

void AngleCommand::Read(const nlohmann::json& in) {
    UnitCommand::Read(in);
    if (const auto* v = CommandSystem::FindMember(in, "Degree"); v && v->is_number_integer()) Degree = v->get<int>();
}

// Mirrors around the current middle. With the middle at 50, x = 30 becomes 70 and y stays; doing
// it twice gives the first point back. Point() is the subclass's own field, so one body serves
// both Position and Location.
void PointCommand::ViseVersa() { Point() = Extensions::PositionViseVersa(Point(), MiddleX()); }

void PointCommand::Write(nlohmann::json& out) const {
    UnitCommand::Write(out);
    out[member] = PointJson(Point());
}

// The member name comes from the subclass and must be the same one Write uses, otherwise the aim
// silently keeps its old value.
void PointCommand::Read(const nlohmann::json& in) {
    UnitCommand::Read(in);
    ReadPoint(CommandSystem::FindMember(in, member), Point());
}

void TargetCommand::Write(nlohmann::json& out) const {
    UnitCommand::Write(out);
    out[member] = TargetValue();
}

void TargetCommand::Read(const nlohmann::json& in) {
    UnitCommand::Read(in);
    if (const auto* v = CommandSystem::FindMember(in, member); v && v->is_number_integer()) Target() = v->get<int>();
}

// Mirrors each angle left to right: 10, 0, -10 become 170, 180, 190. The results are not wrapped
// into a fixed range, and the order of the lines is kept.
void HelicopterUnit::ShootCommand::ViseVersa() {
    for (int& d : Directions)
        d = 180 - d;
}

void HelicopterUnit::ShootCommand::Write(nlohmann::json& out) const {
    UnitCommand::Write(out);
    out["Directions"] = Directions;
}

// A missing or non-array member leaves Directions untouched. Otherwise the list is replaced, and
// entries that are not integers are skipped, which makes it shorter than what was sent.
void HelicopterUnit::ShootCommand::Read(const nlohmann::json& in) {
    UnitCommand::Read(in);
    const auto* list = CommandSystem::FindMember(in, "Directions");
    if (!list || !list->is_array()) return;
    Directions.clear();
    for (const auto& d : *list)
        if (d.is_number_integer()) Directions.push_back(d.get<int>());
}

void OverlordTankUnit::ShootCommand::ViseVersa() {
    for (auto& p : Position)
        p = Extensions::PositionViseVersa(p, MiddleX());
}

void OverlordTankUnit::ShootCommand::Write(nlohmann::json& out) const {
    UnitCommand::Write(out);
    auto list = nlohmann::json::array();
    for (const auto& p : Position)
        list.push_back(PointJson(p));
    out["Position"] = std::move(list);
}

void OverlordTankUnit::ShootCommand::Read(const nlohmann::json& in) {
    UnitCommand::Read(in);
    const auto* list = CommandSystem::FindMember(in, "Position");
    if (!list || !list->is_array()) return;
    Position.clear();
    // Unlike the helicopter's angles, a malformed entry is not skipped: it becomes a default
    // point, so the list keeps its length and the later points keep their index.
    for (const auto& p : *list) {
        SerializeVector2Int point;
        ReadPoint(&p, point);
        Position.push_back(point);
    }
}

// The attacks' rules live with the other rules; a command only hands them its aim.
UnitExecuteResult HelicopterUnit::ShootCommand::OnExecute(Logic::IMatch& m) {
    return Logic::Shots::Helicopter(m, ShooterID, Directions);
}
UnitExecuteResult OverlordTankUnit::ShootCommand::OnExecute(Logic::IMatch& m) {
    // A search dry-runs this thousands of times: the two aim points of a real shot need no allocation.
    std::array<glm::ivec2, 2> two;
    // Stays empty, and so allocates nothing, unless there are more than two points.
    std::vector<glm::ivec2> more;
    std::span<glm::ivec2> points(two.data(), Position.size());
    if (Position.size() > two.size()) {
        more.resize(Position.size());
        points = more;
    }
    for (std::size_t i = 0; i < Position.size(); ++i)
        points[i] = Position[i].ToVector2Int();
    return Logic::Shots::OverlordTank(m, ShooterID, points);
}
// Returns a reason, or null when the command is plausible. The limit of 3 matches the three angles
// in HelicopterUnit::LineDegrees and must change with them. Fewer angles, even none, pass.
const char* HelicopterUnit::ShootCommand::Implausible(Logic::IMatch&) const {
    return Directions.size() > 3 ? "more angles than aim lines" : nullptr;
}
// The limit of 2 matches OverlordTankUnit::LineDegrees and must change with it.
const char* OverlordTankUnit::ShootCommand::Implausible(Logic::IMatch&) const {
    return Position.size() > 2 ? "more points than aim lines" : nullptr;
}
UnitExecuteResult DiverUnit::ShootCommand::OnExecute(Logic::IMatch& m) {
    return Logic::Shots::Diver(m, ShooterID, targetID);
}

// ---- Aim ----

void LineUnit::OnAction(std::vector<int> degrees) {
    // MakeCommand takes the front of the list, which an empty vector does not have.
    if (degrees.empty()) return;
    Send(MakeCommand(std::move(degrees)));
}

void HelicopterUnit::OnAction(std::vector<int> degrees) {
    auto command = std::make_shared<ShootCommand>(ID());
    command->Directions = std::move(degrees);
    Send(std::move(command));
}

// The order of the targets in the template matters: Marker(i) belongs to line i of LineDegrees, so
// the first target follows the -10 line and the second the 10 line.
void OverlordTankUnit::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    MarkerUnit::Load(data, ctx);
    ctx.RefList(data, "targets", targets);
}

// Besides returning the angles, this records the drag distance that AimPoint needs later, since
// OnAction receives only degrees. An override that skips this body would leave AimPoint with an
// old distance. The markers follow the angles as they are here, while the command is built from
// whole degrees.
std::vector<float> MarkerUnit::GetDegrees(const InputManager::DragData& drag) {
    auto degrees = DragableUnit::GetDegrees(drag);
    distance = drag.distance;
    const glm::vec2 origin = GetTransform().Position();
    for (std::size_t i = 0; i < degrees.size(); ++i)
        if (auto* marker = Marker(i); marker && *marker)
            (*marker)->GetTransform().SetPosition(origin + Extensions::DegreeToVector2(degrees[i]) * distance *
                                                               DragSensitivity());
    return degrees;
}

void MarkerUnit::SetLine(bool active) {
    // Two kinds of nothing are told apart: a null pointer from Marker ends the loop, while an
    // empty handle is a marker the template left out and is passed over.
    for (std::size_t i = 0; auto* marker = Marker(i); ++i)
        if (*marker) {
            (*marker)->SetColor(Extensions::GetColor(Team()));
            (*marker)->GetObject().SetActive(active);
        }
    DragableUnit::SetLine(active);
}

// Works in world units first and scales to logic units last, so rounding happens once, on the
// final grid. For example, a unit at x = 1 aiming along +x with distance x sensitivity = 2 and a
// grid size of 10 gives (1 + 2) x 10 = 30.
SerializeVector2Int MarkerUnit::AimPoint(int degree) const {
    const glm::vec2 origin = GetTransform().Position();
    const float scale = static_cast<float>(GamePlayBalance::Instance().logicGridSize);
    const glm::vec2 p = (origin + Extensions::DegreeToVector2(degree) * distance * DragSensitivity()) * scale;
    return {static_cast<int>(std::nearbyint(p.x)), static_cast<int>(std::nearbyint(p.y))}; // halves to even
}

void MarkerUnit::OnAction(std::vector<int> degrees) {
    std::vector<SerializeVector2Int> points;
    points.reserve(degrees.size());
    for (int d : degrees)
        points.push_back(AimPoint(d));
    if (points.empty()) return;
    Send(MakeCommand(std::move(points)));
}

// Returns true with nothing sent when no enemy unit is found near the touch, and false once the
// command has gone out.
bool UnitTargetUnit::OnAction(ActionResult result) {
    const ::Team enemy = Extensions::GetOppositeTeam(Team());
    auto* target = ClosestToTouch(result.Position, enemy);
    if (!target) return true;
    IsSelected(false); // touch input comes back before the mode takes the command and closes it again
    Send(MakeCommand(target->EntityID()));
    return false;
}

// Rounds the touch to the logic grid before testing it, so the point that is checked is exactly
// the point that is sent. A point outside the enemy's grid, or a missing simulation, returns true
// and sends nothing.
bool PointTargetUnit::OnAction(ActionResult result) {
    const glm::ivec2 p = Logic::bulletLogics::BulletStrategies::RoundToGrid(result.Position);
    auto* simulation = Logic::LogicSimulation::Instance;
    if (!simulation || !simulation->IsInGrid(Extensions::GetOppositeTeam(Team()), p)) return true;
    IsSelected(false);
    Send(MakeCommand(SerializeVector2Int(p)));
    return false;
}

// Keeps all points, where the WithPosition helper would take only the first.
std::shared_ptr<CommandSystem::UnitCommand> OverlordTankUnit::MakeCommand(std::vector<SerializeVector2Int> p) {
    auto c = std::make_shared<ShootCommand>(ID());
    c->Position = std::move(p);
    return c;
}
// The diver has its own command because its aim travels as "targetID", not as the "SelectedUnitID"
// of SelectedUnitShot.
std::shared_ptr<CommandSystem::UnitCommand> DiverUnit::MakeCommand(int target) {
    auto c = std::make_shared<ShootCommand>(ID());
    c->targetID = target;
    return c;
}

// ---- Playbacks ----

#define ZELKORA_VISUALS(Type, Playback)                                                                                \
    std::shared_ptr<IVisualCommand> Type::GetVisual(const CommandSystem::UnitExecuteResult& result) {                  \
        return std::make_shared<BulletVisuals::Playback>(result);                                                      \
    }                                                                                                                  \
    std::shared_ptr<IVisualCommand> Type::GetVisual(const CommandSystem::UltimateExecuteResult& result) {              \
        return UltimatePlayback(*this, result);                                                                        \
    }
// Each line defines both GetVisual overloads that the class declares through ZELKORA_UNIT_VISUALS.
// A new unit type needs its line here too, or the program will not link.
ZELKORA_VISUALS(GunnerUnit, GunnerVisualCommand)
ZELKORA_VISUALS(MachineGunnerUnit, MachineGunnerVisualCommand)
ZELKORA_VISUALS(TeslaTowerUnit, TeslaTowerVisualCommand)
ZELKORA_VISUALS(ElectricTowerUnit, ElectricTowerVisualCommand)
ZELKORA_VISUALS(HelicopterUnit, HelicopterVisualCommand)
ZELKORA_VISUALS(MortarUnit, MortarVisualCommand)
ZELKORA_VISUALS(RPGManUnit, RPGManVisualCommand)
ZELKORA_VISUALS(TankUnit, TankVisualCommand)
ZELKORA_VISUALS(OverlordTankUnit, OverlordTankVisualCommand)
ZELKORA_VISUALS(DiverUnit, DiverVisualCommand)
ZELKORA_VISUALS(JetUnit, JetVisualCommand)
ZELKORA_VISUALS(SniperUnit, SniperVisualCommand)
ZELKORA_VISUALS(RocketLauncherUnit, RocketLauncherVisualCommand)
ZELKORA_VISUALS(IronDomeUnit, IronDomeVisualCommand)
ZELKORA_VISUALS(TrenchUnit, TrenchVisualCommand)
#undef ZELKORA_VISUALS

// ---- Status effects ----

DiverUnit::DiverBombBuff::DiverBombBuff(const engine::TemplateAsset* bombTemplate) : bomb(bombTemplate) {}

// Takes the countdown from the planting diver's own balance and keeps the default of 4 if that
// cannot be found. The bomb object is made as a child of the target, so it moves with it.
void DiverUnit::DiverBombBuff::OnAdd(SceneUnit* bufferUnit, SceneUnit* buffedUnit) {
    if (bufferUnit && bufferUnit->LogicUnit)
        if (const auto* diver = bufferUnit->LogicUnit->KindBalance<Logic::DiverBalance>())
            turns = diver->TurnsToExplode;
    if (bomb && buffedUnit) {
        engine::Object* made = engine::Instantiate(*bomb, &buffedUnit->GetObject());
        if (made) {
            spawnedObject = made->GetHandle();
            // A planted bomb does not fly: its arc's drawing stays where it was made.
            if (auto* projectile = made->GetComponent<Bullet>()) projectile->SetEnabled(false);
        }
    }
    // Takes the corner opposite to the first other bomb held by the unit. A first bomb gets 1 and
    // sits at (0.25, 0.25); a second finds it, gets -1 and sits at (-0.25, -0.25). The check
    // against this matters if the container already lists the new buff.
    top = 1;
    if (buffedUnit && buffedUnit->BuffContainer)
        for (const auto& held : buffedUnit->BuffContainer->Buffs())
            if (auto* other = dynamic_cast<DiverBombBuff*>(held.get()); other && other != this) {
                top = -other->top;
                break;
            }
    if (spawnedObject) spawnedObject->transform.SetLocalPosition({0.25f * top, 0.25f * top});
    SFXSystem::SoundManager::Instance().PlaySFX("diver-plant", 0);
}

// Counts one turn change per call. With turns = 4, three calls only count down and the fourth sets
// the bomb off. The explosion effect itself comes from OnRemove, which RemoveBuff leads to.
engine::Task<> DiverUnit::DiverBombBuff::OnTurn(Logic::TurnData) {
    if (--turns != 0) co_return;
    if (!BuffedUnit) co_return;
    BuffedUnit->UpdateState(); // the logic's bomb has dealt its damage earlier in this turn change
    SFXSystem::SoundManager::Instance().PlaySFX("diver-explosion", 0);
    BuffedUnit->BuffContainer->RemoveBuff(this, BufferUnit);
}

// Shows the explosion on every removal while the unit is still known, not just when the countdown
// runs out.
void DiverUnit::DiverBombBuff::OnRemove(SceneUnit*) {
    if (BuffedUnit) AssetManager::Instance().MakeExplosion(BuffedUnit->Position(), 1);
    if (spawnedObject) engine::Object::Destroy(spawnedObject.Get());
}

// The shield object is made up front and kept inactive, so a hit only has to move and show it. An
// empty reference or a failed load leaves the handle empty, and the buff then works without a
// visual.
IronDomeUnit::ShieldBuff::ShieldBuff(const engine::AssetRef& shieldTemplate) {
    if (shieldTemplate.Empty()) return;
    if (engine::Object* made = engine::ObjectFiles::Instantiate(shieldTemplate.path, nullptr)) {
        made->SetActive(false);
        shield = made->GetHandle();
    }
}

IronDomeUnit::ShieldBuff::~ShieldBuff() = default;

void IronDomeUnit::ShieldBuff::OnAdd(SceneUnit*, SceneUnit* buffedUnit) {
    if (buffedUnit)
        buffedUnit->OnGotHitAction.Subscribe(subscription, [this](const Logic::HitResult& hit) { OnHitVisual(hit); });
}

void IronDomeUnit::ShieldBuff::OnHitVisual(const Logic::HitResult& hit) {
    if (hit.DidKill() || !shield || !BuffedUnit) return;
    // A punch still running from an earlier hit is finished first. Done after SetActive(true), its
    // completion could hide the new flash, and a new punch could start from a half-changed scale.
    engine::Tweens::Complete(*shield);
    shield->transform.SetPosition(BuffedUnit->Position());
    shield->SetActive(true);
    // The completion callback holds its own handle instead of this, because the buff may be gone
    // before the punch ends.
    engine::Handle<engine::Object> marker = shield;
    engine::Tweens::PunchScale(*shield, {0.5f, 0.5f}, 0.5f, 4, 1).OnComplete([marker] {
        if (marker) marker->SetActive(false);
    });
}

// The hit subscription is tied to the old token; replacing it lets that token go, so later hits no
// longer reach this buff.
void IronDomeUnit::ShieldBuff::OnRemove(SceneUnit*) {
    subscription = engine::MakeLifeToken();
    if (shield) engine::Object::Destroy(shield.Get());
}

// Sets the full duration instead of adding to it: with a duration of 2 and 1 turn left, another
// hit brings it back to 2, not 3. The default balance is used if the debuff's source has no logic
// unit or no dome balance.
void IronDomeUnit::DamageDebuff::Restart() {
    static const Logic::IronDomeBalance defaults;
    const Logic::IronDomeBalance* balance = &defaults;
    if (BufferUnit && BufferUnit->LogicUnit)
        if (const auto* own = BufferUnit->LogicUnit->KindBalance<Logic::IronDomeBalance>()) balance = own;
    turn = balance->DamageDebuffTurns;
}

// A duration of 2 goes to 1 on the first turn change and to 0 on the second, which removes the
// debuff.
engine::Task<> IronDomeUnit::DamageDebuff::OnTurn(Logic::TurnData) {
    if (--turn <= 0 && BuffedUnit) BuffedUnit->BuffContainer->RemoveBuff(this, BufferUnit);
    co_return;
}

// Waits for the whole match to be set up, since MirrorAuras reads the logic tower's buffs and
// skips units that have no scene unit or buff container yet.
void ElectricTowerUnit::OnSetup() {
    if (LogicUnit) LogicUnit->Match().OnSetupDone().Subscribe(Life(), [this] { AddBuffs(); });
    LineUnit::OnSetup();
}

namespace {
/// A tower's visual buff on every unit its logic half covers, recorded in the tower's map.
template <typename LogicTower, typename VisualBuff, typename Make>
void MirrorAuras(SceneUnit& tower, std::vector<std::pair<SceneUnit*, std::shared_ptr<VisualBuff>>>& out, Make make) {
    auto* logic = dynamic_cast<LogicTower*>(tower.LogicUnit);
    if (!logic) return;
    for (const auto& [unit, buff] : logic->buffs) {
        // The logic knows units by entity id, so the id is used to reach the scene unit that shows
        // the same one.
        auto* scene = SceneUnit::Of(tower.LogicUnit->Match().GetUnitData(unit->EntityID));
        if (!scene || !scene->BuffContainer) continue;
        auto visual = make();
        scene->BuffContainer->AddBuff(visual, &tower);
        out.emplace_back(scene, visual);
    }
}

/// A fallen tower takes back what it gave; the map keeps its entries.
template <typename VisualBuff>
void TakeBackAuras(SceneUnit& tower, const std::vector<std::pair<SceneUnit*, std::shared_ptr<VisualBuff>>>& given) {
    // Removes exactly the buff object this tower handed out, so the stored pointers must match
    // those given to AddBuff.
    for (const auto& [unit, buff] : given)
        unit->BuffContainer->RemoveBuff(buff.get(), &tower);
}
} // namespace

void ElectricTowerUnit::AddBuffs() {
    MirrorAuras<Logic::ElectricTower>(*this, buffs, [] { return std::make_shared<DamageBuff>(); });
}

// The buffs are taken back before the first co_await, so the neighbours lose their icon without
// waiting for the tower's death to play out.
engine::Task<> ElectricTowerUnit::OnDie(Logic::HitResult result) {
    TakeBackAuras(*this, buffs);
    co_await SceneUnit::OnDie(result);
}

void IronDomeUnit::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    PointTargetUnit::Load(data, ctx);
    // The current value is passed as the fallback for a template that does not set the member.
    shieldObject = engine::AssetRef::Parse(ctx.Get<std::string>(data, "shieldObject", shieldObject.ToString()));
}

void IronDomeUnit::OnSetup() {
    if (LogicUnit) LogicUnit->Match().OnSetupDone().Subscribe(Life(), [this] { AddBuffs(); });
    PointTargetUnit::OnSetup();
}

void IronDomeUnit::AddBuffs() {
    // Each covered unit gets its own ShieldBuff and with it its own shield object, so two
    // neighbours can flash at the same time.
    MirrorAuras<Logic::IronDome>(*this, buffs, [this] { return std::make_shared<ShieldBuff>(shieldObject); });
}

// Taking back the buffs also ends their hit subscriptions and destroys the shield objects, through
// ShieldBuff::OnRemove.
engine::Task<> IronDomeUnit::OnDie(Logic::HitResult result) {
    TakeBackAuras(*this, buffs);
    co_await SceneUnit::OnDie(result);
}

// ---- Making and registering ----

SceneUnit* InstantiateUnit(std::string_view templateFile, glm::vec2 position) {
    engine::Object* made = engine::ObjectFiles::Instantiate(templateFile, nullptr);
    if (!made) return nullptr;
    made->transform.SetPosition(position);
    auto* unit = made->GetComponent<SceneUnit>();
    // An object without a SceneUnit is destroyed here, since the caller gets only null and could
    // not clean it up.
    if (!unit) engine::Object::Destroy(made);
    return unit;
}

std::string_view KindKeyOf(const Logic::Unit& unit) { return Logic::KindNameOf(unit); }

void RegisterUnitTypes() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<UnitHUD>();
    ComponentRegistry::Register<AimingLine>();
    ComponentRegistry::Register<DestinationalBullet>();
    ComponentRegistry::Register<DirectionalBullet>();
    ComponentRegistry::Register<ExplosionAnimationController>();
    ComponentRegistry::Register<AnimationTestController>();
    ComponentRegistry::Register<Test>();
    ComponentRegistry::Register<UnitBalanceEditor::UnitBalanceController>();
    ComponentRegistry::Register<DiverUnit>();
    ComponentRegistry::Register<ElectricTowerUnit>();
    ComponentRegistry::Register<GunnerUnit>();
    ComponentRegistry::Register<HelicopterUnit>();
    ComponentRegistry::Register<IronDomeUnit>();
    ComponentRegistry::Register<JetUnit>();
    ComponentRegistry::Register<MachineGunnerUnit>();
    ComponentRegistry::Register<MortarUnit>();
    ComponentRegistry::Register<OverlordTankUnit>();
    ComponentRegistry::Register<RocketLauncherUnit>();
    ComponentRegistry::Register<RPGManUnit>();
    ComponentRegistry::Register<SniperUnit>();
    ComponentRegistry::Register<TankUnit>();
    ComponentRegistry::Register<TeslaTowerUnit>();
    ComponentRegistry::Register<TrenchUnit>();

    // Each command is registered under its ClassType, such as "Visual.GunnerUnit+ShootCommand".
    // TrenchUnit is absent because it has no ShootCommand; a new shooting type needs a line here
    // as well as its component line above.
    RegisterCommand<DiverUnit::ShootCommand>();
    RegisterCommand<ElectricTowerUnit::ShootCommand>();
    RegisterCommand<GunnerUnit::ShootCommand>();
    RegisterCommand<HelicopterUnit::ShootCommand>();
    RegisterCommand<IronDomeUnit::ShootCommand>();
    RegisterCommand<JetUnit::ShootCommand>();
    RegisterCommand<MachineGunnerUnit::ShootCommand>();
    RegisterCommand<MortarUnit::ShootCommand>();
    RegisterCommand<OverlordTankUnit::ShootCommand>();
    RegisterCommand<RocketLauncherUnit::ShootCommand>();
    RegisterCommand<RPGManUnit::ShootCommand>();
    RegisterCommand<SniperUnit::ShootCommand>();
    RegisterCommand<TankUnit::ShootCommand>();
    RegisterCommand<TeslaTowerUnit::ShootCommand>();
}

} // namespace Visual
