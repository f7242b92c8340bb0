// Ultimates and spells fired by real gestures: pointer events go through the engine's input, the match's
// touch dispatcher and the scene halves to the ultimate components and spell buttons, on a training match
// whose two sides hold the same deck, at 60 and at 5 frames a second. Each fired command runs and plays
// back; each refused gesture sends nothing.
#include "../BattleFixture.h"
#include "battle/abilities/SpellButtons.h"
#include "battle/abilities/Spells.h"
#include "battle/abilities/UltimateBases.h"
#include "battle/abilities/UltimateUnits.h"
#include "battle/logic/Unit.h"
#include "battle/match/GamePlayManager.h"
#include "battle/match/LocalModes.h"
#include "battle/match/PlayerInGameHUD.h"
#include "battle/match/VisualUnit.h"
#include "engine/assets/Assets.h"
#include "engine/assets/LoadContext.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/rendering/Camera.h"
#include "engine/scene/Object.h"
#include "engine/scene/Runtime.h"
#include "engine/tasks/Scheduler.h"

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using GameplaySystem::Modes::DeckArmy;
using Visual::Ultimate::UltimateUnit;

constexpr std::array<const char*, 15> KindNames{"Gunner",   "Sniper", "RPGMan",       "Diver",      "ElectricTower",
                                                "IronDome", "Trench", "Helicopter",   "TeslaTower", "MachineGunner",
                                                "Mortar",   "Tank",   "OverlordTank", "Jet",        "RocketLauncher"};
constexpr std::array<const char*, 7> SpellNames{"AtomicBomb", "Grenade", "FireCracker", "Bomber",
                                                "Engineer",   "Nurse",   "Shield"};
std::uint32_t ArmyOf(std::string_view name) {
    for (std::size_t i = 0; i < KindNames.size(); ++i)
        if (name == KindNames[i]) return static_cast<std::uint32_t>(i + 1);
    for (std::size_t i = 0; i < SpellNames.size(); ++i)
        if (name == SpellNames[i]) return static_cast<std::uint32_t>(100 + i);
    return 0;
}

/// A unit's scene half as the touch reaches it: while its side is armed, touches go to its ultimate.
struct Half : Visual::Unit {
    glm::vec2 at{0, 0};
    UltimateUnit* ultimate = nullptr;
    int shown = 100; // the health the player sees
    int Health() const override { return shown; }
    bool CanSelect() const override { return true; }
    glm::vec2 Position() const override { return at; }
    void Select(const InputManager::StartTouchData& d) override {
        if (ultimate && ultimate->UltimateState) ultimate->Select(d);
    }
    void Drag(const InputManager::DragData& d) override {
        if (ultimate && ultimate->UltimateState) ultimate->OnDrag(d);
    }
    void Deselect(const InputManager::EndTouchData& d) override {
        if (ultimate && ultimate->UltimateState) ultimate->OnDeselect(d);
    }
    std::shared_ptr<IVisualCommand> GetVisual(const CommandSystem::UnitExecuteResult&) override { return nullptr; }
    std::shared_ptr<IVisualCommand> GetVisual(const CommandSystem::UltimateExecuteResult& r) override {
        return ultimate ? ultimate->GetVisual(r) : nullptr;
    }
    // A unit's reactions take a moment to play.
    engine::Task<> GetHit(Logic::HitResult) override { co_await engine::WaitForSeconds(0.5f); }
    engine::Task<> GetShield(int, int) override { co_await engine::WaitForSeconds(0.5f); }
};

struct Catalog : IUnitCatalog {
    std::map<std::uint32_t, std::unique_ptr<Logic::UnitKindBalance>> kinds;
    std::map<std::uint32_t, std::unique_ptr<SpellSystem::SpellKindBalance>> spellKinds;
    Logic::UnitBalance level{30, 40, 100, {}};
    std::vector<std::unique_ptr<Half>> halves;
    Catalog() {
        // The shipped entries: their circles, muzzles and ultimate constants.
        const auto shipped = engine::Assets::LoadJson("Managers/UnitBalanceManager.json");
        for (const char* name : KindNames) {
            auto kind = Logic::MakeKindBalance(name);
            engine::LoadContext ctx(name, nullptr);
            for (const auto& entry : shipped ? shipped->at("data") : nlohmann::json::array())
                if (entry.value("Key", "") == name) kind->Load(entry, ctx);
            kind->ID = ArmyOf(name);
            kinds[kind->ID] = std::move(kind);
        }
        for (const char* name : SpellNames)
            spellKinds[ArmyOf(name)] = SpellSystem::MakeSpellBalance(name);
    }
    const Logic::UnitKindBalance* GetBalance(std::uint32_t id) override {
        return kinds.contains(id) ? kinds[id].get() : nullptr;
    }
    const Logic::UnitBalance* GetServerBalance(std::uint32_t id, std::uint32_t) override {
        return kinds.contains(id) ? &level : nullptr;
    }
    const Logic::UnitBalance* GetUltimateServerBalance(std::uint32_t id, std::uint32_t l) override {
        return GetServerBalance(id, l);
    }
    Visual::Unit* MakeVisual(Logic::Unit& unit, glm::vec2 world) override {
        auto half = std::make_unique<Half>();
        half->at = world;
        engine::Object& object = engine::Object::Create(unit.Kind()->Key);
        object.transform.SetPosition(world);
        engine::Object::Create("Effect", &object).SetActive(false);
        if (auto made = Visual::Ultimate::MakeUltimateUnit(unit.Kind()->Key))
            half->ultimate = static_cast<UltimateUnit*>(&object.Attach(std::move(made)));
        halves.push_back(std::move(half));
        return halves.back().get();
    }
    SpellSystem::SpellUI* MakeSpell(const GameplaySystem::Data::DeckData::SpellData& entry, Team team) override {
        auto& button = engine::Object::Create(std::string("Button ") + std::to_string(entry.ID))
                           .AddComponent<SpellSystem::SpellButton>();
        const auto& kind = *spellKinds.at(static_cast<std::uint32_t>(entry.ID));
        button.ownedSpell = SpellSystem::MakeSpell(kind.Key());
        button.ownedSpell->Setup(kind, entry.ID, entry.UUID, entry.Index, team, entry.Level, 25);
        button.Setup(*button.ownedSpell);
        return &button;
    }
};

struct Gestures : BattleTest, ::testing::WithParamInterface<float> {
    Catalog catalog;
    GameplaySystem::Modes::TrainMatchMode mode;
    std::unique_ptr<GamePlayManager> match;
    engine::Camera* camera = nullptr;
    int sent = 0;

    void SetUp() override {
        BattleTest::SetUp();
        engine::Runtime::Main().Reset();
        engine::Time::Reset();
        engine::Input::Reset();
        Visual::Ultimate::RegisterUltimateCommands();
        SpellSystem::RegisterSpellCommands();
        Balance().turnTime = 1000;
        Balance().DragSensitivity = 2;
        engine::Input::SetScreenSize({1280, 720});
        engine::Camera::SetScreenSize({1280, 720});
        auto& eye = engine::Object::Create("Camera");
        eye.transform.SetPosition({7.5f, 3.8f});
        camera = &eye.AddComponent<engine::Camera>();
        camera->SetSize(5.5f);
    }
    void TearDown() override {
        match.reset();
        engine::Runtime::Main().Reset();
        engine::Scheduler::Main().Clear();
        GameplaySystem::Modes::MatchMode::CurrentGameMode = nullptr;
        BattleTest::TearDown();
    }

    /// One kind in front, gunners behind it, and every spell, on both sides.
    void Open(const char* kind) {
        mode.ActiveDeck = [kind] {
            std::vector<DeckArmy> deck{{ArmyOf(kind), 2, 1, 2, 3}, {1, 1, 1, 0, 1}, {1, 1, 1, 1, 5}, {1, 1, 1, 3, 6}};
            for (const char* spell : SpellNames)
                deck.push_back({ArmyOf(spell), 3, 1, 0, 0});
            return std::optional(deck);
        };
        GameplaySystem::Modes::MatchMode::CurrentGameMode = &mode;
        match = std::make_unique<GamePlayManager>(catalog);
        ASSERT_TRUE(match->Setup());
        // The player's HUD, for its ultimate button.
        hud = &engine::Object::Create("HUD").AddComponent<PlayerInGameHUD>();
        hud->Setup(*match->PlayerData, match->TurnManager);
        // The scene half sets its ultimate up once its unit stands.
        for (auto& [id, pair] : match->AllData)
            if (auto* ultimate = static_cast<Half*>(pair->VisualUnit)->ultimate)
                ultimate->Setup(*pair->VisualUnit, id, pair->Team());
        match->StartMatch();
        Frames(0.1f);
    }

    float Dt() const { return GetParam(); }
    /// The frame loop of the match scene.
    void Frame() {
        InputManager::PointerFrame pointer;
        pointer.down = engine::Input::GetMouseButtonDown(0);
        pointer.held = engine::Input::GetMouseButton(0);
        pointer.up = engine::Input::GetMouseButtonUp(0);
        pointer.world = camera->ScreenToWorld(engine::Input::MousePosition());
        if (pointer.down) pointer.uiTouchable = ui;
        match->InputManager.Update(pointer);
        engine::Runtime::Main().Frame(Dt());
        match->Tick(Dt());
        engine::Input::BeginFrame();
    }
    void Frames(float seconds) {
        const int frames = static_cast<int>(std::ceil(seconds / Dt()));
        for (int i = 0; i < frames; ++i)
            Frame();
    }
    glm::vec2 Screen(glm::vec2 world) const { return camera->WorldToScreen(world); }
    /// A press, a hold that moves in a straight line over `seconds`, and a release.
    void Gesture(glm::vec2 from, glm::vec2 to, float seconds = 0.4f, InputSystem::ITouchable* onUI = nullptr) {
        ui = onUI;
        engine::Input::InjectPress(Screen(from));
        Frame();
        ui = nullptr;
        const int steps = std::max(1, static_cast<int>(seconds / Dt()));
        for (int i = 1; i <= steps; ++i) {
            engine::Input::InjectMove(Screen(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps))));
            Frame();
        }
        engine::Input::InjectRelease(Screen(to));
        Frame();
        Frames(3); // the command runs and plays back
    }
    void Tap(glm::vec2 at, InputSystem::ITouchable* onUI = nullptr) { Gesture(at, at, 0, onUI); }

    GameplaySystem::Data::UniversalUnitData& Front(Team team) { return *match->GetPlayerData(team).Deck().front(); }
    glm::vec2 At(const GameplaySystem::Data::UniversalUnitData& pair) const {
        return static_cast<const Half*>(pair.VisualUnit)->at;
    }
    int EnemyHealth() {
        int sum = 0;
        for (auto* pair : match->GetPlayerData(Team::Opponent).Deck())
            sum += pair->LogicUnit->Health();
        return sum;
    }
    void Arm(Team team) {
        auto& side = match->GetPlayerData(team);
        side.Battery(GamePlayBalance::Instance().maxBattery);
        side.UltimateState(true);
    }
    SpellSystem::SpellButton& Button(Team team, const char* spell) {
        for (auto [index, button] : match->GetPlayerData(team).Spells())
            if (button->GetSpell()->SpellName == spell) return *static_cast<SpellSystem::SpellButton*>(button);
        throw std::out_of_range(spell);
    }
    /// Passes the turn to a side and lets the change play.
    void TurnTo(Team team) {
        if (match->TurnManager.CurrentTeam == team) return;
        match->TurnManager.ChangeCurrentTeam(team);
        Frames(0.5f);
    }
    InputSystem::ITouchable* ui = nullptr;
    PlayerInGameHUD* hud = nullptr;
};

} // namespace

TEST_P(Gestures, EachUltimateFiresFromItsGestureAndSpendsTheBattery) {
    for (const char* kind : KindNames) {
        SCOPED_TRACE(kind);
        Open(kind);
        auto& unit = Front(Team::Player);
        const int before = EnemyHealth();
        const int ownBefore = unit.LogicUnit->Health() + unit.LogicUnit->Stats.shield;

        // Not armed: the touch is a normal aim, which this scene half ignores.
        Tap(At(unit));
        EXPECT_EQ(match->PlayerData->Battery(), 0);

        // The HUD's button: refused short of a full battery and on the other side's turn, then armed.
        auto& mine = *match->PlayerData;
        mine.Battery(GamePlayBalance::Instance().maxBattery - 1);
        hud->OnUltimateClicked();
        EXPECT_FALSE(mine.UltimateState()) << "armed without a full battery";
        mine.Battery(GamePlayBalance::Instance().maxBattery);
        TurnTo(Team::Opponent);
        hud->OnUltimateClicked();
        EXPECT_FALSE(mine.UltimateState()) << "armed on the other side's turn";
        TurnTo(Team::Player);
        hud->OnUltimateClicked();
        auto* ultimate = static_cast<Half*>(unit.VisualUnit)->ultimate;
        ASSERT_TRUE(ultimate->UltimateState);
        const glm::vec2 me = At(unit);
        const glm::vec2 enemy = At(Front(Team::Opponent));
        if (dynamic_cast<Visual::Ultimate::DragableUnit*>(ultimate)) {
            // Too short a pull sends nothing and stays armed.
            Gesture(me, me + glm::vec2(-0.3f, 0));
            EXPECT_TRUE(match->PlayerData->UltimateState());
            // Back from the enemy through the unit, far enough for the shells to reach the other board.
            const glm::vec2 away = glm::normalize(me - enemy);
            Gesture(me, me + away * (glm::length(enemy - me) / Balance().DragSensitivity));
        } else if (auto* selectable = dynamic_cast<Visual::Ultimate::SelectableUnit*>(ultimate)) {
            Tap(me);
            ASSERT_TRUE(selectable->IsSelected());
            EXPECT_FALSE(match->InputManager.canTouch);
            // Off target: the own board (or an own unit) keeps the selection open.
            Tap(At(*match->PlayerData->Deck()[1]));
            EXPECT_TRUE(selectable->IsSelected());
            Tap(enemy);
            EXPECT_FALSE(selectable->IsSelected());
        } else {
            Tap(me);
        }
        Frames(4);
        EXPECT_FALSE(match->PlayerData->UltimateState());
        EXPECT_EQ(match->PlayerData->Battery(), 0) << "the ultimate was not fired";
        if (std::string_view(kind) == "Trench")
            EXPECT_GE(unit.LogicUnit->Health() + unit.LogicUnit->Stats.shield, ownBefore);
        else if (std::string_view(kind) != "Diver" && std::string_view(kind) != "ElectricTower")
            EXPECT_LT(EnemyHealth(), before) << "nothing was hit";

        // Used: the spent battery refuses the button, and the same gesture again fires nothing.
        TurnTo(Team::Player);
        hud->OnUltimateClicked();
        EXPECT_FALSE(mine.UltimateState()) << "armed again with a spent battery";
        const int spent = EnemyHealth();
        Tap(me);
        EXPECT_EQ(EnemyHealth(), spent);
        EXPECT_EQ(mine.Battery(), 0);
        match.reset();
        engine::Runtime::Main().Reset();
        engine::Scheduler::Main().Clear();
        SetUp();
    }
}

TEST_P(Gestures, EachSpellCastsFromItsButtonOnlyWithFullFuryOnceOnItsTurn) {
    Open("Tank");
    auto& mine = *match->PlayerData;
    for (const char* spell : SpellNames) {
        SCOPED_TRACE(spell);
        auto& button = Button(Team::Player, spell);
        auto* selectable = dynamic_cast<SpellSystem::SelectableSpell*>(button.GetSpell());
        const glm::vec2 enemy = At(Front(Team::Opponent));
        const glm::vec2 target = std::string_view(spell) == "Shield" ? At(Front(Team::Player)) : enemy;

        // No fury: refused.
        mine.Fury(mine.MaxFury - 1);
        Tap(button.Position(), &button);
        EXPECT_FALSE(button.IsPressed());
        EXPECT_FALSE(button.GetSpell()->IsUsed());

        // The other side's button on this side's turn: ignored.
        match->OpponentData->Fury(match->OpponentData->MaxFury);
        auto& theirs = Button(Team::Opponent, spell);
        Tap(theirs.Position(), &theirs);
        EXPECT_FALSE(theirs.GetSpell()->IsUsed());
        match->OpponentData->Fury(0);

        mine.Fury(mine.MaxFury);
        Tap(button.Position(), &button);
        if (selectable) {
            ASSERT_TRUE(selectable->IsSelected());
            if (std::string_view(spell) != "Shield") {
                Tap(At(*mine.Deck()[1])); // the own board: stays armed
                EXPECT_TRUE(selectable->IsSelected());
            } else {
                Tap(enemy); // an enemy unit: stays armed
                EXPECT_TRUE(selectable->IsSelected());
            }
            Tap(target);
            EXPECT_FALSE(selectable->IsSelected());
        }
        Frames(3);
        EXPECT_TRUE(button.GetSpell()->IsUsed());
        EXPECT_EQ(mine.Fury(), 0);

        // Used: refused from now on.
        mine.Fury(mine.MaxFury);
        Tap(button.Position(), &button);
        EXPECT_FALSE(button.IsPressed());
        EXPECT_EQ(mine.Fury(), mine.MaxFury);
        mine.Fury(0);
        // The training match passes the turn after every playback; bring it back to this side.
        if (match->TurnManager.CurrentTeam != Team::Player) {
            match->TurnManager.ChangeCurrentTeam(Team::Player);
            Frames(0.5f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FrameRates, Gestures, ::testing::Values(1.0f / 60.0f, 1.0f / 5.0f),
                         [](const auto& info) { return info.param > 0.1f ? "At5fps" : "At60fps"; });

TEST_P(Gestures, AnArmedSpellOrSelectionClosesAtTheTurnChangeAndBeforeItsCommandIsSent) {
    Open("Jet");
    auto& mine = *match->PlayerData;
    const glm::vec2 enemy = At(Front(Team::Opponent));

    // Armed when the turn passes: closed, and a tap in the other side's turn casts nothing.
    mine.Fury(mine.MaxFury);
    auto& grenade = Button(Team::Player, "Grenade");
    Tap(grenade.Position(), &grenade);
    auto* armed = dynamic_cast<SpellSystem::SelectableSpell*>(grenade.GetSpell());
    ASSERT_TRUE(armed->IsSelected());
    auto& jet =
        *static_cast<Visual::Ultimate::SelectableUnit*>(static_cast<Half*>(Front(Team::Player).VisualUnit)->ultimate);
    Arm(Team::Player);
    match->TurnManager.ChangeCurrentTeam(Team::Opponent);
    Frames(0.5f);
    EXPECT_FALSE(armed->IsSelected());
    EXPECT_FALSE(grenade.IsPulsing());
    EXPECT_FALSE(mine.UltimateState());
    Tap(enemy);
    EXPECT_FALSE(grenade.GetSpell()->IsUsed());

    // The jet's selection and the shield close before sending: touch stays off while the command plays.
    match->TurnManager.ChangeCurrentTeam(Team::Player);
    Frames(0.5f);
    Arm(Team::Player);
    Tap(At(Front(Team::Player)));
    ASSERT_TRUE(jet.IsSelected());
    // Disarming from the HUD closes the selection too.
    mine.UltimateState(false);
    EXPECT_FALSE(jet.IsSelected());
    EXPECT_TRUE(match->InputManager.canTouch);
    // So does the turn passing with the selection open: a press in the other side's turn fires nothing.
    Arm(Team::Player);
    Tap(At(Front(Team::Player)));
    ASSERT_TRUE(jet.IsSelected());
    match->TurnManager.ChangeCurrentTeam(Team::Opponent);
    Frames(0.5f);
    EXPECT_FALSE(jet.IsSelected());
    Tap(enemy);
    EXPECT_EQ(mine.Battery(), Balance().maxBattery);
    match->TurnManager.ChangeCurrentTeam(Team::Player);
    Frames(0.5f);
    Arm(Team::Player);
    Tap(At(Front(Team::Player)));
    ui = nullptr;
    engine::Input::InjectPress(Screen(enemy));
    Frame();
    EXPECT_EQ(mine.Battery(), 0);
    EXPECT_FALSE(match->InputManager.canTouch) << "touch came back while the ultimate plays";
    engine::Input::InjectRelease(Screen(enemy));
    Frames(3);
    if (match->TurnManager.CurrentTeam != Team::Player) {
        match->TurnManager.ChangeCurrentTeam(Team::Player);
        Frames(0.5f);
    }
    auto& shield = Button(Team::Player, "Shield");
    mine.Fury(mine.MaxFury);
    Tap(shield.Position(), &shield);
    engine::Input::InjectPress(Screen(At(Front(Team::Player))));
    Frame();
    EXPECT_TRUE(shield.GetSpell()->IsUsed());
    EXPECT_FALSE(match->InputManager.canTouch) << "touch came back while the shield plays";
    engine::Input::InjectRelease(Screen(At(Front(Team::Player))));
    Frames(3);
}

TEST_P(Gestures, AnUltimateGoesByTheShownHealthAndAimsWithTheLastDrag) {
    // Shown dead while its logic half still lives: a touch on it fires nothing.
    Open("Gunner");
    auto& gunner = Front(Team::Player);
    static_cast<Half*>(gunner.VisualUnit)->shown = 0;
    Arm(Team::Player);
    Tap(At(gunner));
    EXPECT_TRUE(match->PlayerData->UltimateState());
    EXPECT_EQ(match->PlayerData->Battery(), Balance().maxBattery);

    // A release farther out than the last drag lands the shell where the drag aimed it.
    match.reset();
    engine::Runtime::Main().Reset();
    engine::Scheduler::Main().Clear();
    SetUp();
    Open("Tank");
    auto& tank = Front(Team::Player);
    Arm(Team::Player);
    auto& drag = dynamic_cast<Visual::Ultimate::DragableUnit&>(*static_cast<Half*>(tank.VisualUnit)->ultimate);
    const glm::vec2 me = drag.ShootPos;
    drag.Select({me, 0});
    drag.OnDrag({me + glm::vec2(-2, 0), 2});
    drag.OnDeselect({me + glm::vec2(-3, 0), 3});
    Frames(0.1f);
    auto* sent = dynamic_cast<Visual::Ultimate::PointsCommand*>(match->LogicSimulation->CurrentCommand.get());
    ASSERT_NE(sent, nullptr);
    ASSERT_EQ(sent->points.size(), 1u);
    const glm::vec2 aimed = me + glm::vec2(2 * Balance().DragSensitivity, 0);
    const float grid = Balance().logicGridSize;
    EXPECT_NEAR(sent->points[0].X, aimed.x * grid, 2);
    EXPECT_NEAR(sent->points[0].Y, aimed.y * grid, 2);
}
