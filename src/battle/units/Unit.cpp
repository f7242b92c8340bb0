/*
 * Shows on a scene unit what the logic has already decided. Setup binds the logic unit, finds the
 * rig, subscribes to match and unit events and then copies the current state with UpdateState.
 * Afterwards GetHit, GetHeal and GetShield change the shown values, raise events and await the
 * overridable On... tasks, so their caller waits as long as the animation holds. Touches go either
 * to the aiming hooks or to the ultimate, depending on UltimateState.
 */
#include "battle/units/Unit.h"

#include "battle/logic/KindPart.h"
#include "battle/logic/LogicSimulation.h"
#include "battle/logic/MatchData.h"
#include "battle/logic/Unit.h"
#include "battle/logic/UnitKinds.h"
#include "battle/match/GamePlayManager.h"
#include "battle/match/PopupManager.h"
#include "battle/match/UltimateUnit.h"
#include "battle/units/UnitHUD.h"
#include "battle/units/VisualBuffs.h"
#include "engine/assets/LoadContext.h"
#include "engine/assets/ObjectFiles.h"
#include "engine/rigs/Animator.h"
#include "engine/rigs/Rig.h"
#include "engine/scene/Object.h"
#include "engine/tasks/Scheduler.h"
#include "engine/text/Unicode.h"
#include "foundation/AssetManager.h"
#include "foundation/ColorManager.h"
#include "foundation/Extensions.h"
#include "foundation/GameDebug.h"
#include "foundation/Localization.h"
#include "foundation/Sound.h"
#include "server/ArmyBalance.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace Visual {

void PlaySound(const char* id) {
    if (id) SFXSystem::SoundManager::Instance().PlaySFX(id, 0);
}

// Compares the colours by squared distance over all four channels, with a limit near 1e-10, so
// rounding noise passes. A single channel off by 1/255 already gives about 1.5e-5 and counts as
// another colour.
bool DrawnBlue(::Team team) {
    const engine::Color a = Extensions::GetColor(team), b = ColorManager::Instance().blueColor;
    const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
    return dr * dr + dg * dg + db * db + da * da < 9.99999944e-11f;
}

SceneUnit::SceneUnit() = default;
// Defined here because the header only forward-declares BuffContainer, and the unique_ptr needs
// the complete type to delete it.
SceneUnit::~SceneUnit() = default;

// Null for a missing record, for a record without a visual unit and for a visual unit of another
// class.
SceneUnit* SceneUnit::Of(GameplaySystem::Data::UniversalUnitData* data) {
    return data ? dynamic_cast<SceneUnit*>(data->VisualUnit) : nullptr;
}

GameplaySystem::Data::UniversalUnitData* SceneUnit::Data() const {
    if (!LogicUnit) return nullptr;
    return LogicUnit->Match().GetUnitData(LogicUnit->EntityID);
}

// Each field passes its current value as the fallback, so the defaults in the header stand for
// keys the data leaves out.
void SceneUnit::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    bullet = engine::AssetRef::Parse(ctx.Get<std::string>(data, "bullet", bullet.ToString()));
    ctx.Ref(data, "shape", shape);
    ctx.Ref(data, "HUD", HUD);
    IKBoneName = ctx.Get<std::string>(data, "IKBoneName", IKBoneName);
    shootBoneName = ctx.Get<std::string>(data, "shootBoneName", shootBoneName);
    deathAnimationVisualDelay = ctx.Get<float>(data, "deathAnimationVisualDelay", deathAnimationVisualDelay);
    reviveAnimationVisualDelay = ctx.Get<float>(data, "reviveAnimationVisualDelay", reviveAnimationVisualDelay);
}

// LogicUnit is assigned first because Team, ID and Data all read it. Calling this twice on one
// unit would apply the mirroring and the subscriptions twice.
void SceneUnit::Setup(Logic::Unit& logicUnit) {
    LogicUnit = &logicUnit;
    ShootPos = glm::vec2(GetTransform().Position());

    // Without a separate shape the unit's own object is searched for the rig and mirrored.
    engine::Object& body = shape ? *shape : GetObject();
    if (auto* rig = body.GetComponentInChildren<engine::Rig>(true)) {
        Skeleton = rig->GetHandle<engine::Rig>();
        // A negative index means that there is no such bone; ShootPosition and SetIKTarget test
        // for that before using it.
        IKBone = rig->FindBone(IKBoneName);
        Shootbone = rig->FindBone(shootBoneName);
        if (auto* animator = rig->GetObject().GetComponent<engine::Animator>())
            Animator = animator->GetHandle<engine::Animator>();
        rig->SetSkin(Extensions::GetColorID(Team())); // a rig without that skin keeps its own
    }
    BuffContainer = std::make_unique<BuffSystem::BuffContainer>(*this);

    auto scale = body.transform.LocalScale();
    // Multiplying keeps the width the template was given and changes only the facing: 0.8 with a
    // direction of -1 becomes -0.8.
    scale.x *= static_cast<float>(Extensions::GetDirection(Team()));
    body.transform.SetLocalScale(scale);

    if (HUD) HUD->Setup(*this);

    // The event is static and reports both sides, so the handler sorts out the other team itself.
    GameplaySystem::Data::PlayerData::OnPlayerUltimateStateChanged.Subscribe(
        subscriptions, [this](bool state, ::Team team) { OnPlayerUltimateChanged(state, team); });
    OnPlayerUltimateChanged(false, Team());
    if (auto* ultimate = GetObject().GetComponent<Ultimate::UltimateUnit>()) {
        UltimateVisual = ultimate->GetHandle<Ultimate::UltimateUnit>();
        ultimate->Setup(*this, ID(), Team());
    } else
        GameDebug::LogFormat("Unit {0} ID {1} has no UltimateUnit", GameDebug::Visual, TypeName(), ID());

    // Every hit shown on a unit charges its side's fury.
    OnGotHitAction.Subscribe(subscriptions, [this](const Logic::HitResult& hit) {
        if (LogicUnit) LogicUnit->Match().GetPlayerData(Team()).OnUnitHitShown(hit);
    });
    OnDieAction.Subscribe(subscriptions, [this](const Logic::HitResult& hit) { OnUnitDie(hit); });
    LogicUnit->Match().SubscribeTurnChanged(subscriptions, [this](const Logic::TurnData&) { OnTurnChanged(); });
    // The template loads in the background, so BulletTemplate() stays null until then. The handle
    // is tested after the wait because the unit may be gone by that time.
    if (!bullet.Empty()) {
        engine::Handle<SceneUnit> self = GetHandle<SceneUnit>();
        StartTask([](engine::Handle<SceneUnit> unit, engine::AssetRef ref) -> engine::Task<> {
            auto loaded = co_await engine::LoadTemplateAsync(ref);
            if (unit) unit->bulletTemplate = std::move(loaded);
        }(self, bullet));
    }
    OnSetup();

    // Comes after the subscriptions and OnSetup, so that a unit that starts dead raises
    // OnDieAction with its listeners in place. Selection is allowed only after that.
    UpdateState();
    canSelect = true;
}

void SceneUnit::OnDestroy() {
    subscriptions = engine::MakeLifeToken(); // ends every subscription, the static ultimate event's too
}

glm::vec2 SceneUnit::Position() const { return glm::vec2(GetTransform().Position()); }
int SceneUnit::ID() const { return LogicUnit ? LogicUnit->EntityID : 0; }
::Team SceneUnit::Team() const { return LogicUnit ? LogicUnit->Team : ::Team::Player; }

// Falls back to the unit's position when it has no rig or no muzzle bone.
glm::vec2 SceneUnit::ShootPosition() const {
    if (Skeleton && Shootbone >= 0) return Skeleton->BonePosition(Shootbone);
    return Position();
}

// The event is raised even when the value stays the same. With 10 shown, Health(-15) stores 0 and
// reports (10, 0).
void SceneUnit::Health(int value) {
    const int previous = health;
    health = value < 0 ? 0 : value;
    onHealthChanged.Invoke(previous, health);
}

// Stored as given, without the floor at zero that Health has.
void SceneUnit::Shield(int value) {
    const int previous = shield;
    shield = value;
    onShieldChanged.Invoke(previous, value);
}

// ---- Touch ----

// While its side's ultimate is armed a unit's touches aim the ultimate, never the normal shot.
void SceneUnit::Select(const InputManager::StartTouchData& start) {
    // Only the start of a touch checks for death; Drag and Deselect still reach the unit if it
    // dies while being aimed. With the ultimate armed but no UltimateVisual, touches do nothing.
    auto* data = Data();
    if (!data || data->IsDead()) return;
    if (!UltimateState) return OnSelect(start);
    if (UltimateVisual) UltimateVisual->Select(start);
}

void SceneUnit::Drag(const InputManager::DragData& drag) {
    if (!UltimateState) return OnDrag(drag);
    if (UltimateVisual) UltimateVisual->OnDrag(drag);
}

void SceneUnit::Deselect(const InputManager::EndTouchData& end) {
    if (!UltimateState) return OnDeselect(end);
    if (UltimateVisual) UltimateVisual->OnDeselect(end);
}

void SceneUnit::OnPlayerUltimateChanged(bool state, ::Team team) {
    auto* data = Data();
    // A dead unit ignores the change and keeps the UltimateState it had.
    if (team != Team() || !data || data->IsDead()) return;
    UltimateState = state;
}

// ---- Feedback ----

// Numbers go in isolated left to right, so that a Persian screen keeps the sign in front ("-20", not "20-").
void SceneUnit::Popup(PopupManager::PopupType kind, const std::string& text) const {
    auto* popup = PopupManager::Instance().Make(kind);
    if (!popup) return;
    const glm::vec2 at = Position();
    popup->SetText(text).SetPosition({at.x, at.y - 1.25f}).SetDestroyTime(1).Show();
}

// A shielded hit lowers only the shield: with 30 health and 10 shield, a hit of 4 leaves 30 and 6
// and shows -4. Otherwise the popup shows FinalDamage while health drops by UnitSubtractedHealth,
// which is a separate number. The result is taken by value, so it stays valid across the waits.
engine::Task<> SceneUnit::GetHit(Logic::HitResult result) {
    OnGotHitAction.Invoke(result);
    if (result.ShieldHitResult.IsHit) {
        Shield(Shield() - result.ShieldHitResult.HitValue);
        Popup(PopupManager::PopupType::Shield, engine::IsolateLtr(std::to_string(-result.ShieldHitResult.HitValue)));
    } else {
        Popup(PopupManager::PopupType::Damage, engine::IsolateLtr(std::to_string(-result.DamageData.FinalDamage)));
        Health(Health() - result.UnitSubtractedHealth);
    }
    // Tested after both kinds of hit, so any further hit on a unit already shown at zero plays the
    // death again instead of a hit reaction.
    if (Health() <= 0)
        co_await Die(result);
    else
        co_await OnGetHit(result);
}

// Unit types other than human and equipment show no reaction here, and a head hit sets its trigger
// without playing a sound.
engine::Task<> SceneUnit::OnGetHit(Logic::HitResult result) {
    if (!LogicUnit) co_return;
    if (LogicUnit->UnitType == Logic::UnitType::Human) {
        if (result.HitType == Logic::HitTypes::Head) {
            SetAnimationTrigger("headshot");
        } else {
            SetAnimationTrigger("bodyshot");
            PlaySound("human-gethit");
        }
    } else if (LogicUnit->UnitType == Logic::UnitType::Equipment) {
        SetAnimationTrigger("bodyshot");
        PlaySound("equipment-gethit");
    }
    co_return;
}

// Listeners hear of the death before the animation starts, so the fire on a wreck is requested
// without waiting for deathAnimationVisualDelay.
engine::Task<> SceneUnit::Die(Logic::HitResult result) {
    OnDieAction.Invoke(result);
    co_await OnDie(result);
}

// Lowers the shown health but never raises it: with 0 shown and a late result that still reports
// 15 left, the minimum keeps 0. The closing wait is what holds GetHit, and so the playback, during
// the death.
engine::Task<> SceneUnit::OnDie(Logic::HitResult result) {
    if (Animator) {
        Animator->SetBool("IsDead", true);
        Animator->SetTrigger("death");
    }
    if (LogicUnit && LogicUnit->UnitType == Logic::UnitType::Human) PlaySound("human-death");
    if (LogicUnit && LogicUnit->UnitType == Logic::UnitType::Equipment) PlaySound("equipment-death");
    // Projectiles of one shot may land out of the order the logic resolved them in; the health left after
    // an earlier hit must not bring a unit shown dead back to life.
    Health(std::min(Health(), result.RemainedHealth));
    co_await engine::WaitForSeconds(deathAnimationVisualDelay);
}

// Only equipment burns. For a trench the callback of the first fire asks for a second one, 1 unit
// higher. It captures copies and neither the unit nor LogicUnit, so it doesn't depend on them when
// it runs.
void SceneUnit::OnUnitDie(const Logic::HitResult&) {
    if (!LogicUnit || LogicUnit->UnitType != Logic::UnitType::Equipment) return;
    auto* assets = &AssetManager::Instance();
    const glm::vec2 at = Position();
    const bool trench = dynamic_cast<Logic::Trench*>(LogicUnit) != nullptr;
    const engine::AssetRef fire = assets->FireObject;
    assets->InstantiateAsset(fire, at, [trench, fire, at](engine::Object&) {
        if (trench) AssetManager::Instance().InstantiateAsset(fire, {at.x, at.y + 1});
    });
}

// The shown health, not the logic's, decides between heal and revival. It is overwritten with the
// remaining amount only after the animation: a unit at 0 healed to 12 stays at 0 through
// reviveAnimationVisualDelay, then shows its popup and jumps to 12. OnGotHealAction follows in
// both cases, after OnGotReviveAction for a revival.
engine::Task<> SceneUnit::GetHeal(Logic::HealResult result) {
    if (health <= 0) {
        co_await GetRevive(result);
        Popup(PopupManager::PopupType::Revive, Localization::LocalizationManager::Instance().GetText("revive-text"));
    } else {
        Popup(PopupManager::PopupType::Heal, engine::IsolateLtr("+" + std::to_string(result.FinalHealAmount)));
        co_await OnGetHeal(result);
    }
    Health(result.RemainedHealthAmount);
    OnGotHealAction.Invoke(result);
}

engine::Task<> SceneUnit::OnGetHeal(Logic::HealResult) { co_return; }
engine::Task<> SceneUnit::OnGetShield(Logic::ShieldResult) { co_return; }

engine::Task<> SceneUnit::GetRevive(Logic::HealResult result) {
    OnGotReviveAction.Invoke(result);
    co_await OnGetRevive(result);
}

engine::Task<> SceneUnit::OnGetRevive(Logic::HealResult) {
    if (Animator) {
        Animator->SetBool("IsDead", false);
        Animator->SetTrigger("revive");
    }
    co_await engine::WaitForSeconds(reviveAnimationVisualDelay);
}

// The result carries the new total, so it replaces the shield instead of being added to it.
engine::Task<> SceneUnit::GetShield(Logic::ShieldResult result) {
    Shield(result.RemainedShieldAmount);
    OnGotShieldAction.Invoke(result);
    co_await OnGetShield(result);
}

// Jumps straight to the logic's values, without popups or hit reactions.
void SceneUnit::UpdateState() {
    if (!LogicUnit) return;
    Health(LogicUnit->Health());
    Shield(LogicUnit->Stats.shield);
    if (Health() <= 0) {
        const Logic::HitResult none;
        OnDieAction.Invoke(none);
        // Started as a separate task, so the caller doesn't wait for the death animation. The
        // blank result can't alter the health: the minimum with 0 is at most 0, and Health stores
        // that as 0.
        StartTask(OnDie(none));
    }
}

void SceneUnit::GetElectrified() {
    // The electricity is the tesla tower's: its balance entry names one template per team colour.
    const Logic::TeslaTowerBalance* tesla = nullptr;
    // The first entry whose rules are a tesla tower's supplies the effect; without one nothing is
    // shown.
    for (const auto& entry : UnitBalanceManager::Instance().data) {
        tesla = dynamic_cast<const Logic::TeslaTowerBalance*>(Logic::RulesOf(entry.Kind.get()));
        if (tesla) break;
    }
    if (!tesla) return;
    const bool blue = DrawnBlue(Team());
    const engine::AssetRef& effect = blue ? tesla->BlueElectricity : tesla->RedElectricity;
    if (effect.Empty()) return;
    const glm::vec2 at = shape ? glm::vec2(shape->transform.Position()) : Position();
    // The task takes copies of the template reference and the point and never touches the unit, so
    // the spark finishes its 0.5 s even if the unit is destroyed.
    StartTask([](engine::AssetRef ref, glm::vec2 where) -> engine::Task<> {
        engine::Handle<engine::Object> spark = co_await engine::InstantiateAsync(ref, {});
        if (!spark) co_return;
        spark->transform.SetPosition({where.x, where.y});
        co_await engine::WaitForSeconds(0.5f);
        if (spark) engine::Object::Destroy(spark.Get());
    }(effect, at));
}

void SceneUnit::SetAnimationTrigger(std::string_view key) {
    if (Animator) Animator->SetTrigger(key);
}

void SceneUnit::SetIKTarget(glm::vec2 worldPoint) {
    // Units without a rig or without the aiming bone ignore the target.
    if (Skeleton && IKBone >= 0) Skeleton->AimAt(worldPoint);
}

} // namespace Visual
