#pragma once
// What the match asks of a unit's scene half: the playback step for what a command resolved. The scene
// halves themselves are built on this base; a unit hands its ultimate's playback to its UltimateUnit.
#include "battle/logic/Command.h"
#include "battle/logic/Records.h"
#include "battle/match/InputManager.h"
#include "battle/match/Spell.h"
#include "battle/match/VisualSimulation.h"
#include "engine/tasks/Task.h"

#include <glm/vec2.hpp>
#include <memory>
#include <string_view>

namespace Visual {

/// A unit's scene half is what a touch on the board selects: its aiming style answers Select, Drag,
/// Deselect and CancelTouch. By default it can't be selected and stands at the origin.
class Unit : public InputSystem::ITouchable {
public:
    ~Unit() override = default;
    bool CanSelect() const override { return false; }
    glm::vec2 Position() const override { return {0, 0}; }
    void Select(const InputManager::StartTouchData& data) override { (void)data; }
    void Drag(const InputManager::DragData& data) override { (void)data; }
    void Deselect(const InputManager::EndTouchData& data) override { (void)data; }

    /// Once, after the unit pair is registered and the logic half is set up.
    virtual void Setup(Logic::Unit& logicUnit) { (void)logicUnit; }
    /// A turn change: an aim in progress or an armed unit lets go without touching InputManager::canTouch,
    /// so that nothing aimed in one turn can fire in the next.
    virtual void OnTurnChanged() {}

    // ---- What is shown: health and shield lag the logic half's until the playback reaches a hit ----
    virtual int ID() const { return 0; }
    virtual ::Team Team() const { return ::Team::Player; }
    virtual int Health() const { return 0; }
    virtual void Health(int value) { (void)value; }
    virtual int Shield() const { return 0; }
    virtual void Shield(int value) { (void)value; }
    bool IsDead() const { return Health() <= 0; }
    /// World position of the muzzle, or of the unit when it has none.
    virtual glm::vec2 ShootPosition() const { return Position(); }

    /// Health and shield from the logic half; a dead unit plays its death again.
    virtual void UpdateState() {}
    /// The tesla's electricity on the unit for half a second.
    virtual void GetElectrified() {}
    virtual void SetAnimationTrigger(std::string_view key) { (void)key; }
    /// Turns the aiming bone toward a world point.
    virtual void SetIKTarget(glm::vec2 worldPoint) { (void)worldPoint; }

    /// The playback of a normal shot.
    virtual std::shared_ptr<IVisualCommand> GetVisual(const CommandSystem::UnitExecuteResult& result) = 0;
    /// The playback of an ultimate.
    virtual std::shared_ptr<IVisualCommand> GetVisual(const CommandSystem::UltimateExecuteResult& result) = 0;

    // What a playback shows on the unit; each task ends when the unit's reaction has played. The shown
    // health and shield follow what is shown. A shown hit charges the hit side's fury once: a scene unit's
    // hit event does it, and for any other half the playback's hit display does.
    /// One hit: the shown shield absorbs what the hit's shield part says, the shown health becomes the
    /// hit's remaining health.
    virtual engine::Task<> GetHit(Logic::HitResult hit) {
        (void)hit;
        co_return;
    }
    /// A heal or a revival: the shown health becomes the heal's remaining health.
    virtual engine::Task<> GetHeal(Logic::HealResult heal) {
        (void)heal;
        co_return;
    }
    /// A shield: the shown shield becomes the amount.
    virtual engine::Task<> GetShield(int remainedShield, int targetID) {
        (void)remainedShield;
        (void)targetID;
        co_return;
    }
};

} // namespace Visual
