// Training matches of the real game played by hand: drags on the board aim and fire, each shot plays
// back, the turn passes to the other side, and the last shot opens the end panel. Then twenty matches in
// a row, some left in the middle of a playback, with nothing of an old match still running.
#include "app/BattleCatalog.h"
#include "app/Boot.h"
#include "battle/logic/Unit.h"
#include "battle/match/Commands.h"
#include "battle/match/EndMatchPanelManager.h"
#include "battle/match/GamePlayScene.h"
#include "battle/match/LocalModes.h"
#include "battle/match/PlayerInGameHUD.h"
#include "engine/device/DataDirectory.h"
#include "engine/rendering/Camera.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/tasks/Scheduler.h"
#include "engine/testing/Harness.h"
#include "foundation/ColorManager.h"
#include "foundation/Icons.h"
#include "foundation/LoadScreen.h"
#include "foundation/Localization.h"
#include "foundation/Preferences.h"
#include "server/ArmyBalance.h"
#include "server/UserManager.h"

#include <filesystem>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using GameplaySystem::Modes::MatchMode;
using GameplaySystem::Modes::MatchModeContainer;

/// Steps of playback that are still alive, and ticks that reached a step of a match already gone.
int liveSteps = 0;
// Both counters are globals because a step has no link to the fixture. SetUp zeroes them so that
// one test's leftovers don't count in the next.
int staleTicks = 0;

// Stands in for a shot's animation. It remembers the match that was current when it was built and
// finishes on its 20th tick, so a match left earlier leaves a step half done, which the two
// counters then expose.
struct Playback : Visual::VisualCommandItem {
    GamePlayManager* owner = GamePlayManager::Instance;
    int frames = 20;
    Playback() { ++liveSteps; }
    ~Playback() override { --liveSteps; }
    // A copy would be counted out by the destructor without having been counted in.
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;
    void OnExecute() override {}
    void Tick() override {
        if (owner != GamePlayManager::Instance) ++staleTicks;
        if (--frames <= 0) SetDone(true);
    }
    void OnExit() override {}
};

/// Hits the first living unit of the other side.
struct Shot : CommandSystem::UnitCommand {
    explicit Shot(int shooter) : UnitCommand("Test.Gunner+ShootCommand", shooter) {}
    CommandSystem::UnitExecuteResult OnExecute(Logic::IMatch& match) override {
        auto* shooter = match.GetUnitData(ShooterID);
        for (auto* target : match.GetOpposidePlayerData(shooter->Team()).Deck()) {
            if (target->IsDead()) continue;
            // The damage of 60 is the test's own, not the 20 of Gunner's level: against 110 health
            // the first hit leaves 50 and the second kills.
            Logic::DamageData hit(ShooterID, target->EntityID(), Logic::UnitType::Human, Logic::HitTypes::Body, 60,
                                  shooter->LogicUnit->UUID, target->LogicUnit->UUID);
            target->LogicUnit->GetHit(
                Logic::HitRequest(shooter, target, hit, target->LogicUnit->Position, Logic::BulletType::Ground));
            break;
        }
        return {ShooterID, {}, 0};
    }
};

/// Drag back from the unit and let go to fire; a short drag is a change of mind.
struct Shooter : Visual::Unit {
    // Borrowed from the match, so it must not be read once the scene has closed.
    Logic::Unit* logic;
    glm::vec2 at;
    int selects = 0;
    Shooter(Logic::Unit& unit, glm::vec2 world) : logic(&unit), at(world) {}
    bool CanSelect() const override { return logic->Health() > 0; }
    glm::vec2 Position() const override { return at; }
    void Select(const InputManager::StartTouchData&) override { ++selects; }
    void Deselect(const InputManager::EndTouchData& end) override {
        // A release within a distance of 1 sends nothing and the turn stays, which is how a plain
        // tap ends.
        if (end.distance > 1) GamePlayManager::Instance->SendCommand(std::make_shared<Shot>(logic->EntityID));
    }
    std::shared_ptr<IVisualCommand> GetVisual(const CommandSystem::UnitExecuteResult&) override {
        return std::make_shared<Playback>();
    }
    std::shared_ptr<IVisualCommand> GetVisual(const CommandSystem::UltimateExecuteResult&) override {
        return std::make_shared<Playback>();
    }
};

ServerConnection::Army Gunner() {
    ServerConnection::ArmyData level;
    level.Level = 1;
    level.Health = 110;
    level.Damage = 20;
    ServerConnection::Army army;
    army.ID = 1;
    army.Type = 1;
    army.Name = "Gunner";
    army.Data = std::vector{level};
    army.UltraPowerData = std::vector{level};
    return army;
}

// Boots the real app on an empty data directory and gives the user a deck of one Gunner. Open
// starts a match, Fire plays one shot for whichever side is on turn, and HalfOf reaches the visual
// unit made by the factory that SetUp registers.
struct MatchPlay : ::testing::Test {
    std::filesystem::path dataDir =
        std::filesystem::temp_directory_path() / ("zelkora-play-" + std::to_string(getpid()));
    std::unique_ptr<engine::Harness> h;
    std::vector<std::unique_ptr<Shooter>> halves; // a scene half lives as long as its scene in the game

    void SetUp() override {
        std::filesystem::remove_all(dataDir);
        engine::device::SetDataDirectory(dataDir);
        Preferences::ResetForTests();
        Localization::LocalizationManager::ResetForTests();
        LoadScreenManager::ResetForTests();
        h = std::make_unique<engine::Harness>();
        ASSERT_TRUE(h->Ready());
        ASSERT_TRUE(app::Boot());
        h->Step(2);
        UnitBalanceManager::Instance().RepaintData({Gunner()});
        auto& user = UserManager::Instance().UserData.emplace();
        user.ID = 41;
        ServerConnection::UserArmy owned;
        owned.ID = 1;
        owned.Army = Gunner();
        owned.Level = 1;
        // One gunner a side, on the same cell of each board.
        user.Decks =
            std::vector{ServerConnection::UserDeck(7, 0, std::vector{ServerConnection::DeckArmy(3, 3, owned)}, true)};
        // The factory holds this fixture, so TearDown puts an empty one in its place. The match
        // gets a bare pointer while halves owns the unit; the unique_ptr keeps that pointer valid
        // when the vector grows.
        app::BattleCatalog::Instance().RegisterUnit("Gunner", [this](Logic::Unit& unit, glm::vec2 world) {
            halves.push_back(std::make_unique<Shooter>(unit, world));
            return halves.back().get();
        });
        liveSteps = staleTicks = 0;
    }
    void TearDown() override {
        MatchMode::CurrentGameMode = nullptr;
        // The app goes first, while the singletons it uses still stand; the resets below then
        // clear what they kept.
        h.reset();
        engine::Scheduler::Main().Clear();
        app::BattleCatalog::Instance().RegisterUnit("Gunner", {});
        UserManager::ResetForTests();
        UnitBalanceManager::ResetForTests();
        IconSystem::IconManager::ResetForTests();
        ColorManager::ResetForTests();
        LoadScreenManager::ResetForTests();
        Preferences::ResetForTests();
        Localization::LocalizationManager::ResetForTests();
        std::filesystem::remove_all(dataDir);
        engine::device::SetDataDirectory({});
    }
    // Needs an open match scene: outside one, Instance() is null.
    GamePlayManager& Match() { return *GamePlayScene::Instance()->Match(); }
    void Open() {
        // The mode is chosen before the scene opens, because the scene sets its match up from it.
        MatchMode::CurrentGameMode = MatchModeContainer::Instance().trainMatchMode;
        LoadScreenManager::OpenScene(LoadScreenManager::SceneName::GamePlay);
        h->StepSeconds(0.5f);
        ASSERT_NE(GamePlayScene::Instance(), nullptr);
        ASSERT_TRUE(Match().IsPlaying());
    }
    glm::vec2 Screen(glm::vec2 world) { return engine::Camera::Main()->WorldToScreen(world); }
    // The cast holds because the one registered army makes Shooters, and index 0 because each deck
    // has one unit.
    Shooter& HalfOf(Team team) { return static_cast<Shooter&>(*Match().GetPlayerData(team).Deck().at(0)->VisualUnit); }
    /// Drags back from the unit of the side on turn, away from the other board, and lets go.
    void Fire() {
        const Team team = Match().TurnManager.CurrentTeam;
        const glm::vec2 from = HalfOf(team).at;
        // The line x = 7.5 parts the two boards. A unit left of it is pulled 2 to the left, one
        // right of it 2 to the right, both half a unit down: from (3, 3) to (1, 2.5), a pull of
        // about 2.06 world units, far more than a tap.
        const glm::vec2 back = from + glm::vec2(HalfOf(team).at.x < 7.5f ? -2.0f : 2.0f, -0.5f);
        h->DragAt(Screen(from), Screen(back), 8);
    }
    static std::string SceneName() { return engine::Runtime::Main().ActiveScene().Name(); }
};

} // namespace

TEST_F(MatchPlay, ATrainingMatchIsPlayedToItsEndPanelByDragsOnEitherBoardSide) {
    for (Side side : {Side::Left, Side::Right}) {
        // Set before Open, since the units are placed while the scene sets up.
        Preferences::SetSide(side);
        Open();
        Shooter& mine = HalfOf(Team::Player);
        Shooter& theirs = HalfOf(Team::Opponent);
        EXPECT_EQ(mine.at.x < 7.5f, side == Side::Left) << "the player's units stand on the chosen side";
        // So do the player's panel and spell drawer.
        GamePlayScene& scene = *GamePlayScene::Instance();
        // The HUDs belong to screen sides, not to teams: playerHUD carries the player's data only
        // when the player is on the left; on the right opponentHUD does.
        EXPECT_EQ(scene.playerHUD->data == Match().PlayerData.get(), side == Side::Left);
        EXPECT_EQ(scene.opponentHUD->data == Match().PlayerData.get(), side == Side::Right);
        EXPECT_EQ(scene.SpellDrawerOf(Team::Player) == scene.playerSpellContainer.Get(), side == Side::Left);
        EXPECT_EQ(scene.SpellDrawerOf(Team::Opponent) == scene.playerSpellContainer.Get(), side == Side::Right);
        engine::Object* glow = engine::Runtime::Main().ActiveScene().Find(
            side == Side::Left ? "Battlefield/Boards/LeftTurn" : "Battlefield/Boards/RightTurn");
        ASSERT_NE(glow, nullptr);
        EXPECT_TRUE(glow->ActiveSelf()) << "the board of the side on turn glows";

        // A tap on the board is no shot, and the other side's unit can't be pressed on the player's turn.
        h->TapAt(Screen(theirs.at));
        // CanSelect would allow it, as the unit is alive; it is the turn that refuses the press.
        EXPECT_EQ(theirs.selects, 0);
        h->TapAt(Screen(mine.at));
        EXPECT_EQ(mine.selects, 1);
        EXPECT_EQ(Match().TurnManager.CurrentTeam, Team::Player);

        // Both sides start at 110. The first shot leaves the opponent 50, the second leaves the
        // player 50, and the third takes the opponent past zero, where health stops at 0 and the
        // match ends.
        for (Team turn : {Team::Player, Team::Opponent, Team::Player}) {
            ASSERT_EQ(Match().TurnManager.CurrentTeam, turn);
            Fire();
            EXPECT_FALSE(Match().InputManager.canTouch) << "no touches while a shot plays";
            h->StepUntil([&] { return !Match().VisualSimulation->IsExecuting; });
            // The turn passes after the playback, so the check at the top of the next round needs
            // these frames.
            h->Step(2);
        }
        EXPECT_EQ(theirs.logic->Health(), 0);
        EXPECT_EQ(mine.logic->Health(), 50);
        EXPECT_EQ(Match().State, GamePlayManager::GameState::Ended);
        // The player had the last turn, so his board would still glow if the end of the match
        // hadn't switched it off.
        EXPECT_FALSE(glow->ActiveSelf());
        h->StepSeconds(1);
        auto& panel = *GamePlayScene::Instance()->endMatchPanelManager;
        EXPECT_TRUE(panel.GetObject().ActiveInHierarchy());
        EXPECT_EQ(panel.Shown(), EndMatchPanelManager::State::Winner);
        EXPECT_TRUE(h->Tap("EndCanvas/EndPanel/Card/Exit"));
        h->StepSeconds(0.2f);
        EXPECT_EQ(SceneName(), "MainMenu");
        LoadScreenManager::Disappear();
    }
}

TEST_F(MatchPlay, TwentyMatchesInARowLeaveNothingOfTheOldOnesRunning) {
    for (int i = 0; i < 20; ++i) {
        Open();
        const int firstID = Match().PlayerData->Deck().at(0)->EntityID();
        EXPECT_EQ(firstID, 0) << "a fresh logic world numbers its units from the start";
        Fire();
        // Three frames of the step's 20, so the playback is still going when the match is left.
        h->Step(3);
        ASSERT_TRUE(Match().VisualSimulation->IsExecuting);
        // True for i = 0, 3, ... 18: seven matches are left early and thirteen run their playback
        // out.
        if (i % 3 == 0) {
            EXPECT_TRUE(h->Tap("HUDCanvas/Quit")); // left in the middle of the playback
        } else {
            h->StepUntil([&] { return !Match().VisualSimulation->IsExecuting; });
            // One hit leaves the target at 50 health, so the match has to be ended by hand to
            // bring up the end panel.
            Match().EndMatch({true, Team::Player, Team::Opponent});
            h->Step();
            EXPECT_TRUE(h->Tap("EndCanvas/EndPanel/Card/Exit"));
        }
        ASSERT_TRUE(h->StepUntil([] { return SceneName() == "MainMenu"; }, 60));
        h->Step(2);
        EXPECT_EQ(GamePlayScene::Instance(), nullptr);
        LoadScreenManager::Disappear();
        // The match held bare pointers to these units, so they may go only after it.
        halves.clear(); // their scene is gone
    }
    EXPECT_EQ(staleTicks, 0);
    EXPECT_EQ(liveSteps, 0) << "the playback of a match ends with it";
}
