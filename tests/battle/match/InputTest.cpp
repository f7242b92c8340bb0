// Touches on a training match without a scene: which unit a press selects, the order of the three calls,
// releases while input is off, UI touchables, and a held touch when the turn passes.
#include "MatchFixture.h"

using namespace matchtest;
using GameplaySystem::Modes::TrainMatchMode;
using Frame = InputManager::PointerFrame;

namespace {

struct Button : InputSystem::ITouchable {
    std::vector<std::string> calls;
    bool CanSelect() const override { return true; }
    glm::vec2 Position() const override { return {0, 0}; }
    void Select(const InputManager::StartTouchData&) override { calls.emplace_back("select"); }
    void Drag(const InputManager::DragData&) override { calls.emplace_back("drag"); }
    void Deselect(const InputManager::EndTouchData&) override { calls.emplace_back("deselect"); }
};

struct InputTest : MatchTest {
    using Calls = std::vector<std::string>;
    InputManager* input = nullptr;

    void SetUp() override {
        MatchTest::SetUp();
        auto& mode = Mode<TrainMatchMode>();
        // Two gunners a side, at cells (0,0) and (0,1).
        mode.ActiveDeck = [] {
            return std::optional(std::vector<GameplaySystem::Modes::DeckArmy>{{1, 1, 1, 0, 0}, {1, 1, 1, 0, 1}});
        };
        ASSERT_TRUE(Open(mode));
        input = &match->InputManager;
    }
    SceneHalf& Half(Team team, std::size_t i) { return static_cast<SceneHalf&>(*UnitAt(team, i).VisualUnit); }
    void Press(glm::vec2 at, InputSystem::ITouchable* ui = nullptr) { input->Update({true, true, false, at, ui}); }
    void Hold(glm::vec2 at) { input->Update({false, true, false, at, nullptr}); }
    void Release(glm::vec2 at) { input->Update({false, false, true, at, nullptr}); }
};

} // namespace

TEST_F(InputTest, APressSelectsTheFirstUnitOfTheSideOnTurnStrictlyWithinHalfAUnit) {
    const glm::vec2 first = Half(Team::Player, 0).at;
    struct Case {
        glm::vec2 offset;
        bool selects;
    };
    for (const Case& c :
         {Case{{0.49f, 0}, true}, Case{{0, -0.49f}, true}, Case{{0.5f, 0}, false}, Case{{0.36f, 0.36f}, false}}) {
        Half(Team::Player, 0).calls.clear();
        Press(first + c.offset);
        EXPECT_EQ(input->selectedObject == &Half(Team::Player, 0), c.selects) << c.offset.x << "," << c.offset.y;
        Release(first + c.offset);
    }

    // Both within reach: the unit added first wins, though the other is nearer.
    Half(Team::Player, 1).at = first + glm::vec2(0.3f, 0);
    Press(first + glm::vec2(0.25f, 0));
    EXPECT_EQ(input->selectedObject, &Half(Team::Player, 0));
    Release(first);

    // The other side's units, and units that refuse, can't be pressed.
    Press(Half(Team::Opponent, 0).at);
    EXPECT_EQ(input->selectedObject, nullptr);
    Half(Team::Player, 0).selectable = false;
    Half(Team::Player, 1).selectable = false;
    Press(first);
    EXPECT_EQ(input->selectedObject, nullptr);
}

TEST_F(InputTest, ABoardUnitIsDraggedInItsPressFrameAndAUITouchableFromTheNext) {
    SceneHalf& unit = Half(Team::Player, 0);
    Press(unit.at);
    Hold(unit.at + glm::vec2(-1, 0));
    Hold(unit.at + glm::vec2(-1, 0)); // holding still keeps dragging
    Release(unit.at + glm::vec2(-2, 0));
    EXPECT_EQ(unit.calls, (Calls{"select", "drag", "drag", "drag", "deselect"}));
    EXPECT_EQ(input->endTouchData.position, unit.at + glm::vec2(-2, 0));
    EXPECT_FLOAT_EQ(input->endTouchData.distance, 2);
    EXPECT_EQ(input->selectedObject, nullptr);

    Button spell;
    Press(unit.at, &spell); // over the UI: the button, not the unit under it
    Hold(unit.at);
    Release(unit.at);
    EXPECT_EQ(spell.calls, (Calls{"select", "drag", "deselect"}));
    EXPECT_EQ(unit.calls.size(), 5u);
}

TEST_F(InputTest, AReleaseWhileInputIsOffIsNotDeliveredAndTheNextPressReplacesTheSelection) {
    SceneHalf& first = Half(Team::Player, 0);
    SceneHalf& second = Half(Team::Player, 1);
    Press(first.at);
    input->canTouch = false;
    Hold(first.at);
    Release(first.at);
    Press(second.at); // not accepted, but the held button drags what is still selected
    EXPECT_EQ(input->selectedObject, &first) << "presses need input";
    input->canTouch = true;
    Press(second.at);
    EXPECT_EQ(first.calls, (Calls{"select", "drag", "drag", "drag"}));
    EXPECT_EQ(input->selectedObject, &second);

    match->EndMatch({true, Team::Player, Team::Opponent});
    Hold(second.at); // a hold still reaches what is selected
    Release(second.at);
    EXPECT_EQ(second.calls, (Calls{"select", "drag", "drag"}));
}

TEST_F(InputTest, ATouchStillHeldWhenTheTurnPassesIsCancelledAndSendsNothing) {
    SceneHalf& unit = Half(Team::Player, 0);
    Press(unit.at);
    Hold(unit.at + glm::vec2(-1, 0));
    match->TurnManager.ChangeCurrentTeam(Team::Opponent); // the clock ran out
    engine::Scheduler::Main().Tick();
    ASSERT_EQ(match->TurnManager.CurrentTeam, Team::Opponent);
    EXPECT_EQ(input->selectedObject, nullptr);
    Hold(unit.at + glm::vec2(-2, 0));
    Release(unit.at + glm::vec2(-2, 0));
    EXPECT_EQ(unit.calls, (Calls{"select", "drag", "drag", "cancel"}));

    // A selection whose button is already up is not a drag: it stays until the next press.
    SceneHalf& enemy = Half(Team::Opponent, 0);
    Press(enemy.at);
    input->canTouch = false;
    Release(enemy.at);
    input->canTouch = true;
    match->TurnManager.ChangeCurrentTeam(Team::Player);
    engine::Scheduler::Main().Tick();
    EXPECT_EQ(input->selectedObject, &enemy);
    EXPECT_EQ(enemy.calls, (Calls{"select", "drag"}));
}
