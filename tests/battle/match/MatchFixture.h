/*
 * Runs a match manager against a made-up catalog, so that a test can send commands and step the
 * playback by hand. A test makes its mode with Mode, fills it in and passes it to Open, which puts
 * the mode in a static pointer, builds the manager on the catalog and starts it. Play then moves
 * the clock, the match and the scheduler together until the playback ends. The catalog and the
 * mode list own objects the match is given by pointer, so both must outlive it, and TearDown drops
 * the match before it clears the shared statics.
 */
#pragma once
// A match without a scene: a catalog of gunners (army id 1, and id 6 for the kind the end check ignores)
// at levels 1 to 3, whose ultimates have levels 1 and 2; scene halves whose playback lasts two frames; and
// a shot that hits one enemy unit for a fixed damage.
#include "../BattleFixture.h"
#include "battle/logic/Unit.h"
#include "battle/match/Commands.h"
#include "battle/match/GamePlayManager.h"
#include "battle/match/LocalModes.h"
#include "engine/core/Time.h"
#include "engine/tasks/Scheduler.h"

#include <memory>
#include <string>
#include <vector>

namespace matchtest {

struct Step : Visual::VisualCommandItem {
    int frames = 2;
    void OnExecute() override {}
    void Tick() override {
        // The count drops before the test: from 2, the first Tick leaves 1 and the second reaches
        // 0 and reports done.
        if (--frames <= 0) SetDone(true);
    }
    void OnExit() override {}
};

/// Stands where the match placed it and notes every touch call it gets.
struct SceneHalf : Visual::Unit {
    // Counts requests through both GetVisual overloads, so a shot and then an ultimate by the same
    // unit give 2.
    int playbacks = 0;
    glm::vec2 at{0, 0};
    bool selectable = true;
    std::vector<std::string> calls;
    bool CanSelect() const override { return selectable; }
    glm::vec2 Position() const override { return at; }
    void Select(const InputManager::StartTouchData&) override { calls.emplace_back("select"); }
    void Drag(const InputManager::DragData&) override { calls.emplace_back("drag"); }
    void Deselect(const InputManager::EndTouchData&) override { calls.emplace_back("deselect"); }
    void CancelTouch() override { calls.emplace_back("cancel"); }
    std::shared_ptr<IVisualCommand> GetVisual(const CommandSystem::UnitExecuteResult&) override {
        ++playbacks;
        return std::make_shared<Step>();
    }
    std::shared_ptr<IVisualCommand> GetVisual(const CommandSystem::UltimateExecuteResult&) override {
        ++playbacks;
        return std::make_shared<Step>();
    }
};

struct TestSpell : SpellSystem::Spell, SpellSystem::SpellUI {
    std::shared_ptr<IVisualCommand> GetVisual(const SpellSystem::SpellExecuteResult&) override {
        return std::make_shared<Step>();
    }
    // One object is both the spell and its UI, so it hands back itself; the cast is needed because
    // this method is const and the pointer it returns is not.
    SpellSystem::Spell* GetSpell() const override { return const_cast<TestSpell*>(this); }
};

struct Catalog : IUnitCatalog {
    std::map<std::uint32_t, std::unique_ptr<Logic::GunnerBalance>> kinds;
    // One record answers for both kinds and for their ultimates. Tests count on a unit starting
    // with 100 health: a shot for 30 leaves 70.
    Logic::UnitBalance level{40, 60, 100, {}};
    // Kept in the order the units are made. The raw pointers given out survive the vector's growth
    // because it holds the halves by unique_ptr.
    std::vector<std::unique_ptr<SceneHalf>> halves;
    std::vector<std::unique_ptr<TestSpell>> spells;
    Catalog() {
        for (std::uint32_t id : {1u, 6u}) {
            auto kind = std::make_unique<Logic::GunnerBalance>();
            kind->ID = id;
            kind->colliders = {{{0, 0}, 3000, RaycastSystem::ColliderType::Body}};
            kinds[id] = std::move(kind);
        }
    }
    const Logic::UnitKindBalance* GetBalance(std::uint32_t unitID) override {
        auto it = kinds.find(unitID);
        return it == kinds.end() ? nullptr : it->second.get();
    }
    const Logic::UnitBalance* GetServerBalance(std::uint32_t unitID, std::uint32_t lvl) override {
        return kinds.contains(unitID) && lvl >= 1 && lvl <= 3 ? &level : nullptr;
    }
    /// Level 3 has no ultimate.
    const Logic::UnitBalance* GetUltimateServerBalance(std::uint32_t unitID, std::uint32_t lvl) override {
        // Level 0 passes this test but is refused by GetServerBalance, as is an unknown id.
        return lvl < 3 ? GetServerBalance(unitID, lvl) : nullptr;
    }
    Visual::Unit* MakeVisual(Logic::Unit&, glm::vec2 world) override {
        halves.push_back(std::make_unique<SceneHalf>());
        halves.back()->at = world;
        return halves.back().get();
    }
    SpellSystem::SpellUI* MakeSpell(const GameplaySystem::Data::DeckData::SpellData&, Team) override {
        spells.push_back(std::make_unique<TestSpell>());
        return spells.back().get();
    }
};

/// Hits the first living unit of the other team for `damage`, and reports `perfect` batteries.
struct Shot : CommandSystem::UnitCommand {
    Shot(int shooter, int damage, int perfect = 0)
        : UnitCommand("Test.Shooter+ShootCommand", shooter), damage(damage), perfect(perfect) {}
    int damage;
    int perfect;
    // The damage lands here, before any playback. With no living target nothing is hit, yet the
    // result still reports the batteries.
    CommandSystem::UnitExecuteResult OnExecute(Logic::IMatch& match) override {
        auto* shooter = match.GetUnitData(ShooterID);
        for (auto* target : match.GetOpposidePlayerData(shooter->Team()).Deck()) {
            if (target->IsDead()) continue;
            Logic::DamageData hit(ShooterID, target->EntityID(), Logic::UnitType::Human, Logic::HitTypes::Body, damage,
                                  shooter->LogicUnit->UUID, target->LogicUnit->UUID);
            target->LogicUnit->GetHit(
                Logic::HitRequest(shooter, target, hit, target->LogicUnit->Position, Logic::BulletType::Ground));
            break;
        }
        return {ShooterID, {}, perfect};
    }
};

inline std::shared_ptr<Shot> MakeShot(int shooter, int damage, int perfect = 0) {
    return std::make_shared<Shot>(shooter, damage, perfect);
}

struct MatchTest : BattleTest {
    Catalog catalog;
    std::vector<std::unique_ptr<GameplaySystem::Modes::MatchMode>> modes; // live for the program in the game
    std::unique_ptr<GamePlayManager> match;

    template <typename T>
    T& Mode() {
        // Earlier modes stay in the list, so opening another match in the same test does not
        // destroy the mode of the one before.
        modes.push_back(std::make_unique<T>());
        return static_cast<T&>(*modes.back());
    }

    void SetUp() override {
        BattleTest::SetUp();
        engine::Time::Reset();
        Balance().turnTime = 20;
    }
    void TearDown() override {
        // The match goes first, while the catalog and modes still exist. The modes die with the
        // fixture, so the static pointer below must not keep naming one.
        match.reset();
        engine::Scheduler::Main().Clear();
        GameplaySystem::Modes::MatchMode::CurrentGameMode = nullptr;
        GameplaySystem::Modes::TutorialMatchMode::OnSendCommand = nullptr;
        GameplaySystem::Modes::TutorialMatchMode::HoldEndCheck = false;
        BattleTest::TearDown();
    }
    /// Sets the match up with `mode` and starts it; false when the set-up failed.
    bool Open(GameplaySystem::Modes::MatchMode& mode) {
        GameplaySystem::Modes::MatchMode::CurrentGameMode = &mode;
        // On a second call the new manager is built before the old one is destroyed.
        match = std::make_unique<GamePlayManager>(catalog);
        if (!match->Setup()) return false;
        match->StartMatch();
        return true;
    }
    /// Frames of 1/8 s until the playback is over.
    void Play() {
        // At most 100 frames, or 12.5 s, so a playback that does not finish can't hang the test.
        // Nothing runs when no playback is under way.
        for (int i = 0; i < 100 && match->VisualSimulation->IsExecuting; ++i) {
            engine::Time::Advance(0.125f);
            match->Tick(0.125f);
            engine::Scheduler::Main().Tick();
        }
    }
    GameplaySystem::Data::UniversalUnitData& UnitAt(Team team, std::size_t i) {
        return *match->GetPlayerData(team).Deck().at(i);
    }
};

} // namespace matchtest
