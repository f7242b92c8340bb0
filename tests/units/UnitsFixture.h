#pragma once
// A real match scene, drawn offscreen: the sandbox mode, the kinds' balance entries as the designers set
// them (Managers/UnitBalanceManager.json), every unit made from its template, and a camera over both
// boards. Units are aimed by the gestures a finger makes on them; a frame is a real App frame.
#include "battle/logic/KindPart.h"
#include "battle/logic/LogicSimulation.h"
#include "battle/logic/MatchData.h"
#include "battle/logic/Unit.h"
#include "battle/logic/UnitKinds.h"
#include "battle/match/GamePlayManager.h"
#include "battle/match/LocalModes.h"
#include "battle/match/PopupManager.h"
#include "battle/units/UnitTypes.h"
#include "engine/assets/Assets.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/LoadContext.h"
#include "engine/assets/ObjectFiles.h"
#include "engine/core/Time.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/Sprite.h"
#include "engine/rendering/SpriteRenderer.h"
#include "engine/rigs/Animator.h"
#include "engine/rigs/Rig.h"
#include "engine/rigs/RigData.h"
#include "engine/scene/Runtime.h"
#include "engine/tasks/Scheduler.h"
#include "engine/testing/Harness.h"
#include "engine/text/Text.h"
#include "engine/tweens/Tweens.h"
#include "foundation/GamePlayBalance.h"
#include "foundation/Localization.h"
#include "foundation/Preferences.h"
#include "server/ArmyBalance.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace unitstest {

using GameplaySystem::Data::UniversalUnitData;
using GameplaySystem::Modes::TestMatchMode;

/// The kinds in the order of Managers/UnitBalanceManager.json; a kind's army id is its place there + 1.
struct Kinds {
    std::vector<std::unique_ptr<Logic::UnitKindBalance>> entries;
    std::map<std::string, std::string> shapes; // key -> template
    Kinds() {
        std::ifstream in(engine::Assets::PathOf("Managers/UnitBalanceManager.json"));
        const auto json = nlohmann::json::parse(in);
        for (const auto& item : json["data"]) {
            auto entry = Logic::MakeKindBalance(item["Key"].get<std::string>());
            engine::LoadContext ctx("UnitBalanceManager.json", nullptr);
            entry->Load(item, ctx);
            entry->ID = static_cast<std::uint32_t>(entries.size() + 1);
            shapes[entry->Key] = item["shape"].get<std::string>();
            entries.push_back(std::move(entry));
        }
    }
    std::uint32_t Id(const std::string& key) const {
        for (const auto& e : entries)
            if (e->Key == key) return e->ID;
        ADD_FAILURE() << "no kind " << key;
        return 0;
    }
};

struct Catalog : IUnitCatalog {
    Kinds kinds;
    Logic::UnitBalance level{60, 80, 100, {}};
    const Logic::UnitKindBalance* GetBalance(std::uint32_t id) override {
        return id >= 1 && id <= kinds.entries.size() ? kinds.entries[id - 1].get() : nullptr;
    }
    const Logic::UnitBalance* GetServerBalance(std::uint32_t id, std::uint32_t) override {
        return GetBalance(id) ? &level : nullptr;
    }
    const Logic::UnitBalance* GetUltimateServerBalance(std::uint32_t id, std::uint32_t lvl) override {
        return GetServerBalance(id, lvl);
    }
    Visual::Unit* MakeVisual(Logic::Unit& logic, glm::vec2 at) override {
        return Visual::InstantiateUnit(kinds.shapes.at(std::string(Visual::KindKeyOf(logic))), at);
    }
    /// Spell buttons, for a scene that casts spells; none by default.
    std::function<SpellSystem::SpellUI*(const GameplaySystem::Data::DeckData::SpellData&, Team)> spells;
    SpellSystem::SpellUI* MakeSpell(const GameplaySystem::Data::DeckData::SpellData& entry, Team team) override {
        return spells ? spells(entry, team) : nullptr;
    }
};

/// Ticks the match once a frame, as the match scene does.
class MatchDriver : public engine::Named<"MatchDriver"> {
public:
    GamePlayManager* match = nullptr;
    void Update() override {
        if (match) match->Tick(engine::Time::DeltaTime());
    }
};

struct Placed {
    std::string kind;
    int x = 0;
    int y = 0;
};

class UnitsScene {
public:
    explicit UnitsScene(float frameSeconds = 1.0f / 60) : harness({1280, 720}, 1, frameSeconds), frame(frameSeconds) {
        using engine::ComponentRegistry;
        ComponentRegistry::Register<engine::Camera>();
        ComponentRegistry::Register<engine::SpriteRenderer>();
        ComponentRegistry::Register<engine::Text>();
        ComponentRegistry::Register<engine::Rig>();
        ComponentRegistry::Register<engine::Animator>();
        ComponentRegistry::Register<engine::ParticleSystem>();
        ComponentRegistry::Register<PopupSystem::PopupObject>();
        ComponentRegistry::Register<Localization::LocalizationText>();
        Visual::RegisterUnitTypes();
        // The unit balance manager reads its entries with the rules' kinds, as the program registers them.
        Logic::RegisterKindParts(UnitBalanceManager::Kinds());
        UnitBalanceManager::ResetForTests();
        engine::RigLibrary::Clear();
        if (harness.Ready()) engine::Sprites::Load(engine::Assets::PathOf("atlas/index.json").string());
        auto& camera = engine::Object::Create("Main Camera");
        camera.AddComponent<engine::Camera>().SetSize(4.8f);
        camera.transform.SetPosition({7.5f, 3.6f});
        driver = &engine::Object::Create("Driver").AddComponent<MatchDriver>();
    }
    ~UnitsScene() {
        match.reset();
        engine::Tweens::Clear();
        engine::Scheduler::Main().Clear();
        engine::Runtime::Main().Reset();
        engine::RigLibrary::Clear();
        engine::Sprites::Clear();
        GameplaySystem::Modes::MatchMode::CurrentGameMode = nullptr;
    }

    engine::Harness harness;
    float frame;
    Catalog catalog;
    TestMatchMode mode;
    std::unique_ptr<GamePlayManager> match;
    MatchDriver* driver = nullptr;
    std::vector<UniversalUnitData*> players, opponents;

    bool Open(const std::vector<Placed>& player, const std::vector<Placed>& opponent) {
        for (const auto& p : player)
            mode.playerData.unitData.push_back({p.x, p.y, catalog.kinds.Id(p.kind), 1});
        for (const auto& p : opponent)
            mode.opponentData.unitData.push_back({p.x, p.y, catalog.kinds.Id(p.kind), 1});
        GameplaySystem::Modes::MatchMode::CurrentGameMode = &mode;
        match = std::make_unique<GamePlayManager>(catalog);
        if (!match->Setup()) return false;
        match->StartMatch();
        driver->match = match.get();
        players = match->GetPlayerData(Team::Player).Deck();
        opponents = match->GetPlayerData(Team::Opponent).Deck();
        harness.StepSeconds(1.5f); // templates load, numbers count up, the first turn shows
        return true;
    }

    static Visual::SceneUnit& Scene(UniversalUnitData* unit) { return *Visual::SceneUnit::Of(unit); }

    /// Gives the turn to the unit's side, as a touch only picks a unit of the side on turn.
    void TurnOf(UniversalUnitData* unit) {
        for (int i = 0; i < 240 && match->TurnManager.CurrentTeam != unit->Team(); ++i) {
            if (!match->TurnManager.IsChanging()) match->TurnManager.ChangeCurrentTeam();
            harness.Step();
        }
    }
    /// A finger down on the unit, pulled to `to` over a few frames and lifted there, through the match's
    /// input.
    void Pull(UniversalUnitData* unit, glm::vec2 to, int frames = 6) {
        TurnOf(unit);
        auto& input = match->InputManager;
        const glm::vec2 from = Scene(unit).Position();
        input.Update({.down = true, .held = true, .world = from});
        for (int i = 1; i <= frames; ++i) {
            const glm::vec2 at = from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames));
            input.Update({.held = true, .world = at});
            harness.Step();
        }
        input.Update({.up = true, .world = to});
    }
    /// A pull that aims the unit's shot at a world point: DragSensitivity times shorter than the way there.
    void AimAt(UniversalUnitData* unit, glm::vec2 target) {
        const glm::vec2 from = Scene(unit).Position();
        Pull(unit, from - (target - from) / GamePlayBalance::Instance().DragSensitivity);
    }
    /// A tap on the unit through the match's input, then a finger down and up on the screen over `target`.
    void TapThenTap(UniversalUnitData* unit, glm::vec2 target) {
        TurnOf(unit);
        const glm::vec2 at = Scene(unit).Position();
        match->InputManager.Update({.down = true, .held = true, .world = at});
        match->InputManager.Update({.up = true, .world = at});
        harness.Step();
        const glm::vec2 screen = engine::Camera::Main()->WorldToScreen(target);
        harness.PressAt(screen);
        harness.Step();
        harness.ReleaseAt(screen);
        harness.Step();
    }
    /// Frames until the playback has ended; false when it is still running after `seconds`. Nothing is
    /// drawn meanwhile: the game's frames alone run.
    bool PlayOut(float seconds = 12) {
        const int frames = static_cast<int>(seconds / frame);
        for (int i = 0; i < frames; ++i) {
            if (!match->VisualSimulation->IsExecuting && match->VisualSimulation->Count() == 0) return true;
            engine::Runtime::Main().Frame(frame);
        }
        return !match->VisualSimulation->IsExecuting;
    }
    glm::vec2 Cell(Team team, int x, int y) const {
        return match->LogicSimulation->GetGrid(team).GetCenterVisual(x, y);
    }
};

} // namespace unitstest
