// Whole local matches without a scene: set-up order, the road of a command, turns, the end check and
// the tutorial's filter.
#include "MatchFixture.h"
#include "battle/abilities/Spells.h"
#include "foundation/FoundationFixture.h"
#include "foundation/GameDebug.h"

using namespace matchtest;
using GameplaySystem::Modes::DeckArmy;
using GameplaySystem::Modes::TestMatchMode;
using GameplaySystem::Modes::TrainMatchMode;
using GameplaySystem::Modes::TutorialMatchMode;
using State = GamePlayManager::GameState;

namespace {
// Changes nothing in the logic, so a test sees just what the match itself does with charges and
// playback.
struct Ultimate : CommandSystem::UltimateUnitCommand {
    explicit Ultimate(int shooter) : UltimateUnitCommand("Test.Shooter+UltimateCommand", shooter) {}
    CommandSystem::UltimateExecuteResult OnExecute(Logic::IMatch&) override { return {ShooterID, {}}; }
};
// Returns a null result, so the match can't learn from it which spell was cast; it has the team
// and index given here.
struct Cast : CommandSystem::SpellCommand {
    Cast(::Team team, int index) : SpellCommand("Test.Cast+ActionCommand", team, 20, index) {}
    std::shared_ptr<SpellSystem::SpellExecuteResult> OnExecute(Logic::IMatch&) override { return {}; }
};

// The deck is captured by value because the mode calls ActiveDeck later, during the set-up. A
// nullopt stands for having no active deck.
void Training(TrainMatchMode& mode, const std::optional<std::vector<DeckArmy>>& deck) {
    mode.ActiveDeck = [deck] { return deck; };
    mode.UserFlag = [] { return 12u; };
}
// The first field is the army id, the third the level and the last two the cell. The middle entry
// becomes the spell, so each side gets two units, and the last entry is Deck()[1], at level 2 in
// cell (1,2).
const std::vector<DeckArmy> TwoGunnersAndASpell{{1, 1, 1, 0, 0}, {20, 3, 1, 0, 0}, {1, 2, 2, 1, 2}};

// The third number of an entry is the army id, so {1, 0, 6, 1} is a unit of the kind the end check
// ignores.
void Sandbox(TestMatchMode& mode, std::vector<TestMatchMode::SpawnData::UnitData> player,
             std::vector<TestMatchMode::SpawnData::UnitData> opponent) {
    mode.playerData.unitData = std::move(player);
    mode.opponentData.unitData = std::move(opponent);
}
} // namespace

TEST_F(MatchTest, ATrainingMatchCopiesTheDeckAndPassesTheTurnAfterEachPlayback) {
    auto& mode = Mode<TrainMatchMode>();
    Training(mode, TwoGunnersAndASpell);
    ASSERT_TRUE(Open(mode));
    // The mode gives both sides the same deck, so one set of checks serves both.
    for (Team team : {Team::Player, Team::Opponent}) {
        const auto& side = match->GetPlayerData(team);
        EXPECT_EQ(side.Username, team == Team::Player ? "Player 1" : "Player 2");
        EXPECT_EQ(side.Flag, 12u);
        ASSERT_EQ(side.Deck().size(), 2u);
        EXPECT_EQ(side.Deck()[1]->X, 1);
        EXPECT_EQ(side.Deck()[1]->Y, 2);
        EXPECT_EQ(side.Deck()[1]->Level(), 2u);
        EXPECT_EQ(side.Spells().count(0), 1u);
    }
    // Each spell carries its running number over both sides, the key it is kept under.
    ASSERT_EQ(match->AllSpell.size(), 2u);
    for (const auto& [number, spell] : match->AllSpell)
        EXPECT_EQ(spell->SpellID, number);
    // Entity ids run on from one side to the other: with two units each, the player has 0 and 1
    // and the opponent 2 and 3.
    EXPECT_EQ(UnitAt(Team::Player, 0).EntityID(), 0); // the player's units are made first
    EXPECT_EQ(UnitAt(Team::Opponent, 1).EntityID(), 3);
    EXPECT_EQ(match->State, State::Playing);
    EXPECT_EQ(match->TurnManager.CurrentTeam, Team::Player);
    EXPECT_EQ(match->TurnManager.CurrentTurn(), 1);
    EXPECT_TRUE(match->InputManager.canTouch);

    // Entity 0 fires at the first living opponent, taking it from 100 to 70. Input and the turn
    // clock stop at once and come back after the playback.
    match->SendCommand(MakeShot(0, 30));
    EXPECT_FALSE(match->InputManager.canTouch);
    EXPECT_FALSE(match->TurnManager.IsCounting());
    EXPECT_EQ(UnitAt(Team::Opponent, 0).LogicUnit->Health(), 70); // the logic resolves at once
    EXPECT_EQ(match->TurnManager.CurrentTeam, Team::Player);      // the turn waits for the playback
    Play();
    EXPECT_EQ(match->TurnManager.CurrentTeam, Team::Opponent);
    EXPECT_EQ(match->TurnManager.CurrentTurn(), 2);
    EXPECT_TRUE(match->InputManager.canTouch) << "the user plays the other side too";
    EXPECT_TRUE(match->TurnManager.IsCounting());
}

TEST_F(MatchTest, OnTheRightSideThePlayersUnitsStandOnTheRightBoard) {
    // Has to come before Open, because the units get their places when the match is set up.
    Preferences::SetSide(Side::Right);
    auto& mode = Mode<TrainMatchMode>();
    Training(mode, TwoGunnersAndASpell);
    ASSERT_TRUE(Open(mode));
    EXPECT_GT(UnitAt(Team::Player, 0).LogicUnit->Position.x, match->LogicSimulation->CurrentMiddleX);
    EXPECT_LT(UnitAt(Team::Opponent, 0).LogicUnit->Position.x, match->LogicSimulation->CurrentMiddleX);
}

TEST_F(MatchTest, ADeckThatCannotBeBuiltFailsTheSetUp) {
    struct Case {
        const char* name;
        std::optional<std::vector<DeckArmy>> deck;
    };
    // Each deck has one thing wrong with it. Level 9 has no balance at all, while level 3 has one
    // but gets null for its ultimate, so the two reach different lookups.
    const Case cases[] = {
        {"no active deck", std::nullopt},
        {"unknown army", std::vector<DeckArmy>{{99, 1, 1, 0, 0}}},
        {"unknown level", std::vector<DeckArmy>{{1, 1, 9, 0, 0}}},
        {"no ultimate at its level", std::vector<DeckArmy>{{1, 1, 3, 0, 0}}},
        {"off the board", std::vector<DeckArmy>{{1, 1, 1, 40, 0}}},
    };
    for (const Case& c : cases) {
        auto& mode = Mode<TrainMatchMode>();
        Training(mode, c.deck);
        std::string reported;
        // Done by hand instead of through Open, since the handler must be subscribed before Setup
        // runs or the reason would be missed.
        GameplaySystem::Modes::MatchMode::CurrentGameMode = &mode;
        match = std::make_unique<GamePlayManager>(catalog);
        match->OnSetupFailed.Subscribe([&](const std::string& why) { reported = why; });
        EXPECT_FALSE(match->Setup()) << c.name;
        EXPECT_FALSE(reported.empty()) << c.name;
        EXPECT_EQ(match->State, State::Loading) << c.name;
    }
}

TEST_F(MatchTest, ASideWithoutALivingCountedUnitLoses) {
    struct Case {
        const char* name;
        std::vector<int> killPlayer, killOpponent; // positions in each deck
        bool finished;
        Team winner;
    };
    // The opponent's second unit is of the ignored kind, so killing position 0 alone already
    // empties that side. The last case fixes the order of the checks: with both sides empty, the
    // player's loss decides.
    const Case cases[] = {
        {"both still have units", {0}, {}, false, Team::Player},
        {"opponent wiped out", {}, {0, 1}, true, Team::Player},
        {"only an ignored unit left", {}, {0}, true, Team::Player},
        {"both wiped out at once: the opponent wins", {0, 1}, {0, 1}, true, Team::Opponent},
    };
    for (const Case& c : cases) {
        auto& mode = Mode<TestMatchMode>();
        Sandbox(mode, {{0, 0, 1, 1}, {1, 0, 1, 1}}, {{0, 0, 1, 1}, {1, 0, 6, 1}});
        ASSERT_TRUE(Open(mode));
        // Health is set directly, with no command and no playback, so the mode's check is called
        // here by itself on a known state.
        for (int i : c.killPlayer)
            UnitAt(Team::Player, i).LogicUnit->Health(0);
        for (int i : c.killOpponent)
            UnitAt(Team::Opponent, i).LogicUnit->Health(0);
        const auto end = mode.CheckEndData(*match->PlayerData, *match->OpponentData);
        EXPECT_EQ(end.IsFinishd, c.finished) << c.name;
        // The winner is compared just for finished matches; in the first case that field plays no
        // part.
        if (c.finished) EXPECT_EQ(end.Winner, c.winner) << c.name;
    }
}

TEST_F(MatchTest, TheLastShotEndsTheMatchAndNoTurnFollows) {
    auto& mode = Mode<TestMatchMode>();
    Sandbox(mode, {{0, 0, 1, 1}}, {{0, 0, 1, 1}});
    ASSERT_TRUE(Open(mode));
    std::vector<GameplaySystem::Data::EndMatchData> ends;
    // Collects every report, so that a second one for the same match would show in the count.
    match->OnMatchEnded.Subscribe([&](const auto& end) { ends.push_back(end); });
    match->SendCommand(MakeShot(0, 500));
    Play();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].Winner, Team::Player);
    EXPECT_EQ(match->State, State::Ended);
    // The player fired and is still on turn: the end check has to come before the turn passes.
    EXPECT_EQ(match->TurnManager.CurrentTeam, Team::Player);
    EXPECT_FALSE(match->TurnManager.IsCounting());
}

TEST_F(MatchTest, ADeathAtATurnChangeEndsTheMatchButAnEmptySideAloneDoesNot) {
    // A bomb going off at the turn change kills the opponent's last unit.
    auto& mode = Mode<TestMatchMode>();
    Sandbox(mode, {{0, 0, 1, 1}}, {{0, 0, 1, 1}});
    ASSERT_TRUE(Open(mode));
    auto bomb = engine::MakeLifeToken();
    match->SubscribeTurnChanged(bomb, [this](const Logic::TurnData& turn) {
        // The match starts at turn 1, so the first change brings turn 2 and the bomb goes off
        // there and on no other turn.
        if (turn.Turn != 2) return;
        auto& target = UnitAt(Team::Opponent, 0);
        Logic::DamageData hit(0, target.EntityID(), Logic::UnitType::Human, Logic::HitTypes::Body, 500, {}, {});
        // A bomb has no shooter, so the request carries null in its place.
        target.LogicUnit->GetHit(Logic::HitRequest(nullptr, &target, hit, {}, Logic::BulletType::Ground));
    });
    int afterHooks = 0;
    match->TurnManager.OnAfterTurnChanged.Subscribe([&](const Logic::TurnData&) { ++afterHooks; });
    // The bomb's hook runs inside this call, and no playback is involved. The end check must
    // therefore follow the turn hooks and come before OnAfterTurnChanged, or the counter would
    // reach 1.
    match->TurnManager.DefaultChangeCurrentTeam();
    EXPECT_EQ(match->State, State::Ended);
    EXPECT_EQ(afterHooks, 0) << "the computer opponent must not start thinking in an ended match";

    // The tutorial passes turns with both sides empty: no death, no end.
    auto& tutorial = Mode<TutorialMatchMode>();
    ASSERT_TRUE(Open(tutorial));
    match->TurnManager.DefaultChangeCurrentTeam();
    EXPECT_EQ(match->State, State::Playing);
    EXPECT_EQ(match->TurnManager.CurrentTeam, Team::Opponent);
}

TEST_F(MatchTest, ALessonThatHoldsTheEndCheckKeepsItsMatchThroughAnEmptySide) {
    // The first lesson fells the enemy's only unit, then brings in the next ones: the fall's playback may be
    // over first. Held, the match plays on; let go, the next playback's check ends it.
    auto& mode = Mode<TutorialMatchMode>();
    ASSERT_TRUE(Open(mode));
    // The tutorial opens with an empty board, so units are added after Open. The player's is made
    // first and gets entity id 0, the shooter named below.
    match->MakeUnit({1, "", 1, 0, 0}, Team::Player);
    match->MakeUnit({1, "", 1, 0, 0}, Team::Opponent);
    TutorialMatchMode::HoldEndCheck = true;
    match->SendCommand(MakeShot(0, 500));
    Play();
    EXPECT_EQ(match->State, State::Playing);

    TutorialMatchMode::HoldEndCheck = false;
    // With no living enemy left this shot hits nothing. It is sent for its playback, whose end
    // runs the check again, now no longer held.
    match->SendCommand(MakeShot(0, 10));
    Play();
    EXPECT_EQ(match->State, State::Ended);
}

TEST_F(MatchTest, TheUnitAndSpellFactoriesLogTheClassTheyFound) {
    auto& mode = Mode<TutorialMatchMode>();
    ASSERT_TRUE(Open(mode));
    // The catalog still finds this kind, so MakeUnit gets past the balance lookup and fails at the
    // search for the class.
    catalog.kinds[6]->Key = "Nobody"; // an entry whose key names no class
    GamePlayBalance::Instance().debug = GameDebug::Logic;
    // Starts after Open, so lines from the set-up can't satisfy the search below.
    LogCapture log;
    EXPECT_NE(match->MakeUnit({1, "", 1, 0, 0}, Team::Player), nullptr);
    EXPECT_EQ(match->MakeUnit({6, "", 1, 0, 1}, Team::Player), nullptr);
    EXPECT_NE(SpellSystem::MakeSpell("Grenade"), nullptr);
    EXPECT_EQ(SpellSystem::MakeSpell("Nobody"), nullptr);
    // The balance is shared by the whole program, so the flag is cleared before the checks.
    GamePlayBalance::Instance().debug = 0;
    const std::string said = log.Take();
    // A failed search logs an empty name. The line break in each expected text matters: without
    // it, the empty-name line would also match the successful one.
    for (const char* line :
         {"Logic Simulation: Unit Type Found Logic.Gunner\n", "Logic Simulation: Unit Type Found \n",
          "Logic Simulation: Spell Type Found SpellSystem.Grenade\n", "Logic Simulation: Spell Type Found \n"})
        EXPECT_NE(said.find(line), std::string::npos) << line << said;
}

TEST_F(MatchTest, TheTutorialFilterCanDropOrReplaceACommandAndTheTurnStays) {
    auto& mode = Mode<TutorialMatchMode>();
    ASSERT_TRUE(Open(mode));
    match->MakeUnit({1, "", 1, 0, 0}, Team::Player);
    match->MakeUnit({1, "", 1, 0, 0}, Team::Opponent);
    // The starting state is asserted first, so that finding input still on after the dropped
    // command means it was left alone.
    ASSERT_TRUE(match->InputManager.canTouch);

    TutorialMatchMode::OnSendCommand = [](const std::shared_ptr<CommandSystem::Command>&) { return nullptr; };
    match->SendCommand(MakeShot(0, 30));
    EXPECT_EQ(UnitAt(Team::Opponent, 0).LogicUnit->Health(), 100);
    EXPECT_TRUE(match->InputManager.canTouch);
    EXPECT_TRUE(match->TurnManager.IsCounting());

    // The replacement runs instead of the sent command, not besides it: 100 - 45 = 55, where the
    // original would leave 70 and both together 25.
    TutorialMatchMode::OnSendCommand = [](const std::shared_ptr<CommandSystem::Command>&) { return MakeShot(0, 45); };
    match->SendCommand(MakeShot(0, 30));
    EXPECT_EQ(UnitAt(Team::Opponent, 0).LogicUnit->Health(), 55);
    Play();
    EXPECT_EQ(match->TurnManager.CurrentTeam, Team::Player) << "the tutorial passes the turn itself";
}

TEST_F(MatchTest, EachCommandKindSettlesItsSidesChargesAndQueuesOnePlayback) {
    // The range is wide enough that no gain here is cut off: from 0, a shot with 2 perfect
    // batteries gives 2.
    Balance().minBattery = 0;
    Balance().maxBattery = 10;
    auto& mode = Mode<TestMatchMode>();
    // Entity ids are 0 for the player and 1 and 2 for the opponent, so shooter 1 below is the
    // opponent's first unit.
    Sandbox(mode, {{0, 0, 1, 1}}, {{0, 0, 1, 1}, {1, 1, 1, 1}});
    mode.playerData.spellData = {{0, 20, 1}};
    mode.isInfiniteFury = true;
    ASSERT_TRUE(Open(mode));
    auto& player = *match->PlayerData;
    EXPECT_EQ(player.Fury(), player.MaxFury);

    match->SendCommand(MakeShot(0, 10, 2));
    EXPECT_EQ(player.Battery(), 2);
    EXPECT_EQ(catalog.halves[0]->playbacks, 1);
    Play();

    match->SendCommand(MakeShot(1, 10, 0));
    EXPECT_EQ(match->OpponentData->Battery(), 0) << "a shot that is not perfect earns nothing";
    Play();

    // Switched on by hand; the ultimate must then use up the 2 batteries and switch the state off
    // again.
    player.UltimateState(true);
    match->SendCommand(std::make_shared<Ultimate>(0));
    EXPECT_EQ(player.Battery(), 0);
    EXPECT_FALSE(player.UltimateState());
    // The first shot and this ultimate make 2. The opponent's shot in between was counted on its
    // own unit's half.
    EXPECT_EQ(catalog.halves[0]->playbacks, 2);
    Play();

    // Three playbacks have passed the turn three times, so the opponent is on turn here. The
    // charge still falls on the team the command names.
    match->SendCommand(std::make_shared<Cast>(Team::Player, 0));
    EXPECT_TRUE(catalog.spells[0]->IsUsed());
    EXPECT_EQ(player.Fury(), player.MaxFury) << "endless fury refills at once";
    EXPECT_EQ(match->VisualSimulation->Count(), 1u);
    Play();

    // Commands naming a spell or a unit the match does not have run nothing but still end their turn.
    const int fury = match->OpponentData->Fury();
    // The opponent was given no spells, so any index is unknown. Charges are compared afterwards
    // to show that none of the three commands touched them.
    match->SendCommand(std::make_shared<Cast>(Team::Opponent, 3));
    match->SendCommand(MakeShot(42, 10));
    match->SendCommand(std::make_shared<Ultimate>(42));
    EXPECT_EQ(match->OpponentData->Fury(), fury);
    EXPECT_EQ(match->PlayerData->Battery(), 0);
}

TEST_F(MatchTest, ACommandThatShowsNothingStillPassesTheTurn) {
    auto& mode = Mode<TestMatchMode>();
    Sandbox(mode, {{0, 0, 1, 1}}, {{0, 0, 1, 1}});
    ASSERT_TRUE(Open(mode));
    // The logic half stays in place, so the shot can still hurt its target while there is nothing
    // to play.
    UnitAt(Team::Player, 0).VisualUnit = nullptr; // a kind without a scene half
    struct Case {
        const char* name;
        int shooter;
        Team next;
    };
    // Both cases run in one match, so their order matters: the first passes the turn to the
    // opponent and the second passes it back.
    for (const Case& c : {Case{"no scene half", 0, Team::Opponent}, Case{"unknown shooter", 42, Team::Player}}) {
        match->SendCommand(MakeShot(c.shooter, 10));
        // Input is off even with nothing to show, and the turn passes during Play, which runs no
        // frame unless a playback is executing. An empty command must therefore still go through
        // the playback.
        EXPECT_FALSE(match->InputManager.canTouch) << c.name;
        Play();
        EXPECT_FALSE(match->VisualSimulation->IsExecuting) << c.name;
        EXPECT_EQ(match->TurnManager.CurrentTeam, c.next) << c.name;
        EXPECT_TRUE(match->InputManager.canTouch) << c.name;
        EXPECT_TRUE(match->TurnManager.IsCounting()) << c.name;
    }
    // One loss of 10 over two commands: the shot without a scene half counted, the one from the
    // unknown shooter did not.
    EXPECT_EQ(UnitAt(Team::Opponent, 0).LogicUnit->Health(), 90);
}

TEST_F(MatchTest, APerfectShotsPopupWaitsForTheNextTurn) {
    Balance().maxBattery = 10;
    auto& mode = Mode<TutorialMatchMode>(); // the turn passes only when asked
    ASSERT_TRUE(Open(mode));
    match->MakeUnit({1, "", 1, 0, 0}, Team::Player);
    match->MakeUnit({1, "", 1, 0, 0}, Team::Opponent);
    std::vector<int> shown;
    match->OnPerfectShot.Subscribe([&](Logic::Unit& unit) { shown.push_back(unit.EntityID); });

    // The turn stays with the player through all three shots, so two perfect ones and a plain one
    // gather in a single turn and the battery ends at 2.
    match->SendCommand(MakeShot(0, 10, 1));
    Play();
    match->SendCommand(MakeShot(0, 10, 1));
    Play();
    match->SendCommand(MakeShot(0, 10, 0));
    Play();
    EXPECT_TRUE(shown.empty()) << "nothing before the turn passes";
    EXPECT_EQ(match->PlayerData->Battery(), 2);

    match->TurnManager.DefaultChangeCurrentTeam();
    EXPECT_EQ(shown, (std::vector<int>{0, 0})) << "one popup for each perfect shot";
    // A second change must add nothing: the list shown has to be emptied once its popups are out.
    match->TurnManager.DefaultChangeCurrentTeam();
    EXPECT_EQ(shown.size(), 2u) << "each shows once";
}

TEST_F(MatchTest, WithoutAChosenModeTheDefaultOneOpensAnEmptyBoard) {
    // Mode adds it to the list without making it current, so the match has to fall back on the
    // container's default.
    auto& fallback = Mode<GameplaySystem::Modes::DefaultMatchMode>();
    GameplaySystem::Modes::MatchModeContainer::Instance().defaultMatchMode = &fallback;
    match = std::make_unique<GamePlayManager>(catalog);
    ASSERT_TRUE(match->Setup());
    match->StartMatch();
    // TearDown does not reset this pointer, and the mode dies with the fixture. The match already
    // holds its own, as the next line checks.
    GameplaySystem::Modes::MatchModeContainer::Instance().defaultMatchMode = nullptr;
    EXPECT_EQ(match->CurrentGameMode, &fallback);
    EXPECT_TRUE(match->AllData.empty());
    EXPECT_EQ(match->TurnManager.CurrentTeam, Team::Player);
    // An id that no unit has gives null, also on an empty board.
    EXPECT_EQ(match->GetUnitData(5), nullptr);
}
