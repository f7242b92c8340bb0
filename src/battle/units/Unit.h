#pragma once
// The scene half of every unit in a match. The logic half resolves a shot at once; this half shows the
// result at the pace of the playback: it mirrors health and shield, plays hit, heal, shield, revive and
// death feedback (animator triggers, sounds, popups, the fire on a wreck), receives the touches that aim
// the unit (handing them to the unit's ultimate while its side has it armed) and makes the playback of
// the unit's shots. The aiming styles derive from it, and the unit types from those.
//
// Positions are world units (a board cell is one unit). The shown health lags the logic's until the
// playback reaches a hit; after every playback both are equal.
#include "battle/logic/Records.h"
#include "battle/match/PopupManager.h"
#include "battle/match/VisualUnit.h"
#include "engine/assets/AssetLoader.h"
#include "engine/assets/AssetRef.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/tasks/Event.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {
class Rig;
class Animator;
class Object;
} // namespace engine
namespace Logic {
class Unit;
}
namespace GameplaySystem::Data {
class UniversalUnitData;
}

namespace Visual {

/// Plays a sound effect by its id; nothing for none.
void PlaySound(const char* id);
/// Whether the team is drawn in the blue team colour; each colour has its own electricity.
bool DrawnBlue(::Team team);

namespace Ultimate {
class UltimateUnit;
}
namespace BuffSystem {
class BuffContainer;
}
class UnitHUD;

class SceneUnit : public engine::Component, public Unit {
public:
    SceneUnit();
    ~SceneUnit() override;

    // ---- Editor ----
    engine::AssetRef bullet;                 // the projectile template of the normal shot
    engine::Handle<engine::Object> shape;    // the drawn body: mirrored by team, holds the rig
    engine::Handle<UnitHUD> HUD;             //
    std::string IKBoneName = "gun";          // the bone that aims
    std::string shootBoneName = "muzzle";    // the bone at the muzzle
    float deathAnimationVisualDelay = 1.5f;  // seconds the death holds the playback
    float reviveAnimationVisualDelay = 1.5f; // seconds a revival holds it

    // ---- Set up ----
    Logic::Unit* LogicUnit = nullptr;
    engine::Handle<Ultimate::UltimateUnit> UltimateVisual; // on the same object; empty when it has none
    std::unique_ptr<BuffSystem::BuffContainer> BuffContainer;
    engine::Handle<engine::Rig> Skeleton;
    engine::Handle<engine::Animator> Animator;
    int IKBone = -1;
    int Shootbone = -1;
    glm::vec2 ShootPos{0, 0}; // where the unit stood at set-up: the pivot of drag aiming
    bool UltimateState = false;

    engine::Event<int, int> onHealthChanged; // (previous, current)
    engine::Event<int, int> onShieldChanged;
    engine::Event<const Logic::HitResult&> OnGotHitAction;
    engine::Event<const Logic::HealResult&> OnGotReviveAction;
    engine::Event<const Logic::HealResult&> OnGotHealAction;
    engine::Event<const Logic::ShieldResult&> OnGotShieldAction;
    engine::Event<const Logic::HitResult&> OnDieAction;

    /// The unit's own pair record.
    GameplaySystem::Data::UniversalUnitData* Data() const;
    /// The projectile template, read once the unit is set up.
    const engine::TemplateAsset* BulletTemplate() const { return bulletTemplate.get(); }
    /// The scene unit of a pair, when it has one of this layer.
    static SceneUnit* Of(GameplaySystem::Data::UniversalUnitData* data);

    // ---- Visual::Unit ----
    void Setup(Logic::Unit& logicUnit) override;
    void OnTurnChanged() override {}
    /// A touch held when the turn passed: the aim is dropped as at any turn change.
    void CancelTouch() override { OnTurnChanged(); }
    bool CanSelect() const override { return canSelect; }
    void CanSelect(bool value) { canSelect = value; }
    glm::vec2 Position() const override;
    void Select(const InputManager::StartTouchData& start) override;
    void Drag(const InputManager::DragData& drag) override;
    void Deselect(const InputManager::EndTouchData& end) override;
    int ID() const override;
    ::Team Team() const override;
    int Health() const override { return health; }
    /// Stores max(value, 0) and raises onHealthChanged.
    void Health(int value) override;
    int Shield() const override { return shield; }
    void Shield(int value) override;
    glm::vec2 ShootPosition() const override;
    engine::Task<> GetHit(Logic::HitResult result) override;
    engine::Task<> GetHeal(Logic::HealResult result) override;
    engine::Task<> GetShield(Logic::ShieldResult result);
    engine::Task<> GetShield(int remainedShield, int targetID) override {
        return GetShield(Logic::ShieldResult(remainedShield, targetID));
    }
    engine::Task<> GetRevive(Logic::HealResult result);
    engine::Task<> Die(Logic::HitResult result);
    void UpdateState() override;
    void GetElectrified() override;
    void SetAnimationTrigger(std::string_view key) override;
    void SetIKTarget(glm::vec2 worldPoint) override;
    void OnPlayerUltimateChanged(bool state, ::Team team);
    /// A shot is starting along a world direction; a type whose look changes with it overrides this.
    virtual void ShowShootAnimation(glm::vec2 direction) { (void)direction; }

    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;
    void OnDestroy() override;

protected:
    virtual void OnSetup() {}
    virtual void OnSelect(const InputManager::StartTouchData& start) = 0;
    virtual void OnDrag(const InputManager::DragData& drag) = 0;
    virtual void OnDeselect(const InputManager::EndTouchData& end) = 0;
    virtual engine::Task<> OnGetHit(Logic::HitResult result);
    virtual engine::Task<> OnGetHeal(Logic::HealResult result);
    virtual engine::Task<> OnGetShield(Logic::ShieldResult result);
    virtual engine::Task<> OnGetRevive(Logic::HealResult result);
    virtual engine::Task<> OnDie(Logic::HitResult result);
    /// A popup of that kind over the unit, 1.25 below its position, for 1 s.
    void Popup(PopupManager::PopupType kind, const std::string& text) const;

private:
    void OnUnitDie(const Logic::HitResult& result);
    int health = 0;
    int shield = 0;
    bool canSelect = false;
    std::shared_ptr<const engine::TemplateAsset> bulletTemplate;
    engine::LifeToken subscriptions = engine::MakeLifeToken();
};

} // namespace Visual
