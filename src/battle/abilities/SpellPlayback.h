#pragma once
// The playback of a spell. Its objects fly or fall in from the caster's side (bombs, a grenade, a fire
// cracker's sparks, an aircraft, engineers, nurses, a shield) and, as each one arrives, the units it
// reaches show their hit, heal or shield; the shown hits are what charge the hit side's fury. Playback
// never changes the logic, which resolved everything when the command ran.
//
// Every member counts its arrivals: the step is done once every object it sent has arrived and every
// reaction it started has played, so each hit is shown exactly once, before the step ends, at any frame
// rate. An object whose template can't be made arrives at once, where it was going.
//
// Positions are world units. C0 and C6 are the centres of cells (0, 0) and (0, 6) of the caster's board;
// dir is the caster's facing, +1 or -1.
#include "battle/abilities/Spells.h"
#include "battle/match/VisualSimulation.h"
#include "engine/scene/Handle.h"
#include "engine/tasks/Scheduler.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Object;
}

namespace SpellSystem::VisualCommand {

class SpellVisualCommand : public IVisualCommand, public std::enable_shared_from_this<SpellVisualCommand> {
public:
    explicit SpellVisualCommand(const SpellExecuteResult& result) : spell(result.spell) {}
    bool IsDone() const override { return isDone; }
    void Execute() override;
    /// Finishes the step once its done test holds.
    void Tick() override;
    void Exit() override {}
    SpellSystem::Spell* Spell() const { return spell; }
    int SpellID() const { return spell ? spell->SpellID : 0; }

    std::vector<engine::TaskId> hitTasks; // the units' reactions started so far
    int hitCount = 0;                     // arrivals so far
    int totalHitCount = 0;                // arrivals expected
    bool isExecuting = false;             // every object is on its way

protected:
    virtual void OnExecute() = 0;
    virtual bool Finished() const;
    void ShowHit(const Logic::HitResult& hit);
    /// An object has come down at `at` (where it is, if it still exists): the arrival counts, its hits show,
    /// it explodes at `scale` and is gone.
    void Land(const engine::Handle<engine::Object>& object, const std::vector<Logic::HitResult>& hits, glm::vec2 at,
              float scale);
    void ShowHeal(const Logic::HealResult& heal);
    void ShowShield(const Logic::ShieldResult& shield);
    /// Runs a flow of the step; it keeps the step alive until it ends.
    void Run(engine::Task<> flow);
    template <typename T>
    std::shared_ptr<T> Self() {
        return std::static_pointer_cast<T>(shared_from_this());
    }

    ::Team Team() const { return spell ? spell->Team : ::Team::Player; }
    float Dir() const;
    glm::vec2 Cell(::Team board, int x, int y) const;
    glm::vec2 C0() const { return Cell(Team(), 0, 0); }
    glm::vec2 C6() const { return Cell(Team(), 0, 6); }
    /// The shown position of a unit by entity id, or `fallback`.
    glm::vec2 UnitPosition(int entityID, glm::vec2 fallback) const;
    /// A copy of a template at a world point, or null when there is none to make.
    static engine::Object* Make(const std::string& file, glm::vec2 at);
    static void Destroy(const engine::Handle<engine::Object>& object);
    static void Sound(const char* id, int delayMs = 0);
    static void Explode(glm::vec2 at, float scale);

    bool isDone = false;

private:
    SpellSystem::Spell* spell;
};

/// AtomicBomb and Grenade: one object to the point, one explosion, every unit in range hit together.
class AtomicBombVisualCommand : public SpellVisualCommand {
public:
    explicit AtomicBombVisualCommand(const SpellExecuteResult& result);
    AreaExecuteResult executeResult;

protected:
    void OnExecute() override;

private:
    static engine::Task<> Fall(std::shared_ptr<AtomicBombVisualCommand> self);
};

class GrenadeVisualCommand : public SpellVisualCommand {
public:
    explicit GrenadeVisualCommand(const SpellExecuteResult& result);
    AreaExecuteResult executeResult;

protected:
    void OnExecute() override;

private:
    static engine::Task<> Throw(std::shared_ptr<GrenadeVisualCommand> self);
};

/// The cracker lands, spins, and fires one spark along each ray.
class FireCrackerVisualCommand : public SpellVisualCommand {
public:
    explicit FireCrackerVisualCommand(const SpellExecuteResult& result);
    LandingExecuteResult executeResult;
    engine::Handle<engine::Object> full; // the cracker

protected:
    void OnExecute() override;
    bool Finished() const override;

private:
    static engine::Task<> Burst(std::shared_ptr<FireCrackerVisualCommand> self);
    static engine::Task<> Spark(std::shared_ptr<FireCrackerVisualCommand> self, engine::Handle<engine::Object> spark,
                                std::size_t ray, float delay);
};

/// The aircraft crosses from the caster's board to the enemy's and drops a bomb over every listed cell.
class BomberVisualCommand : public SpellVisualCommand {
public:
    explicit BomberVisualCommand(const SpellExecuteResult& result);
    LandingExecuteResult executeResult;
    engine::Handle<engine::Object> airCrafter;

protected:
    void OnExecute() override;

private:
    static engine::Task<> Fly(std::shared_ptr<BomberVisualCommand> self);
    static engine::Task<> Drop(std::shared_ptr<BomberVisualCommand> self, std::size_t cell, float fromY);
    std::vector<bool> released;
};

/// Engineer and Nurse: one helper to each healed unit, setting off 0.2 s apart in heal order.
class HealPlayback : public SpellVisualCommand {
public:
    explicit HealPlayback(const SpellExecuteResult& result);
    HealExecuteResult executeResult;

protected:
    void OnExecute() override;
    /// Sends one helper on its way to its unit.
    virtual void Send(std::size_t heal, glm::vec2 target) = 0;
    /// The helper has reached its unit: the heal shows and the helper is gone.
    static void Arrive(const std::shared_ptr<HealPlayback>& self, std::size_t heal, engine::Object* helper,
                       const char* sound);
    std::string Healer() const;
};

/// Engineers fly in, spinning.
class EngineerVisualCommand : public HealPlayback {
public:
    using HealPlayback::HealPlayback;

protected:
    void Send(std::size_t heal, glm::vec2 target) override;

private:
    static engine::Task<> Fly(std::shared_ptr<EngineerVisualCommand> self, std::size_t heal, glm::vec2 target);
};

/// Nurses jump in from the caster's edge, leaning into the leap.
class NurseVisualCommand : public HealPlayback {
public:
    using HealPlayback::HealPlayback;

protected:
    void Send(std::size_t heal, glm::vec2 target) override;

private:
    static engine::Task<> Leap(std::shared_ptr<NurseVisualCommand> self, std::size_t heal, glm::vec2 target);
};

/// A shield drops onto the unit, shaking, and settles into its bubble.
class ShieldVisualCommand : public SpellVisualCommand {
public:
    explicit ShieldVisualCommand(const SpellExecuteResult& result);
    ShieldExecuteResult executeResult;

protected:
    void OnExecute() override;

private:
    static engine::Task<> Drop(std::shared_ptr<ShieldVisualCommand> self, std::size_t index);
};

} // namespace SpellSystem::VisualCommand
