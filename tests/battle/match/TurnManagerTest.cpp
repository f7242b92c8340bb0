// The turn clock and the turn changes: numbering, the awaited last hook, time-outs and the end of a match.
#include "battle/match/TurnManager.h"

#include "../BattleFixture.h"
#include "engine/core/Time.h"
#include "engine/tasks/Scheduler.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {
// Suspends until the next frame, so its line reaches the journal only after a test ticks the main
// scheduler. The coroutine owns its copy of the line but keeps just a pointer to the journal,
// which must outlive the wait.
engine::Task<> WaitAFrame(std::vector<std::string>* journal, std::string line) {
    co_await engine::NextFrame{};
    journal->push_back(line);
}

struct Turns : BattleTest {
    TurnManager turns;
    bool playing = true;
    engine::LifeToken life = engine::MakeLifeToken();
    std::vector<std::string> journal;

    void SetUp() override {
        BattleTest::SetUp();
        engine::Time::Reset();
        Localization::LocalizationManager::Instance().SetLanguage(Localization::Language::EN);
        // The clock expectations build on these 20 seconds: 5 elapsed leaves 00:15, and 19.5 then
        // 1 more runs past the end.
        Balance().turnTime = 20;
    }
    void TearDown() override {
        // A hook still waiting for its frame points into this fixture's journal, so pending tasks
        // go before the fixture does.
        engine::Scheduler::Main().Clear();
        BattleTest::TearDown();
    }
    void Start(bool canChangeTurn, bool hasTimer = true) {
        // The lambda reads the flag at each call, so a test ends the match by flipping `playing`,
        // with no second Setup.
        turns.Setup(canChangeTurn, hasTimer, [this] { return playing; });
        turns.OnAfterTurnChanged.Subscribe(life, [this](const Logic::TurnData& t) {
            journal.push_back("after " + std::to_string(t.Turn) + (t.Team == Team::Player ? " player" : " opponent"));
        });
    }
};
} // namespace

TEST_F(Turns, EachChangeNumbersTheTurnRunsTheHooksAndRestartsTheClock) {
    Start(true);
    // Subscribed before the match starts, so that the hook hears turn 1 as well.
    turns.SubscribeTurnChangedAtOnce(
        life, [this](const Logic::TurnData& t) { journal.push_back("hook " + std::to_string(t.Turn)); });
    turns.OnMatchStarted({Team::Player});
    EXPECT_EQ(turns.CurrentTeam, Team::Player);
    EXPECT_TRUE(turns.IsCounting());
    EXPECT_FLOAT_EQ(turns.RemainingTime, 20.f);
    turns.Tick(5.f);
    EXPECT_EQ(turns.RemainingText(), "00:15");
    // The pass comes with 15 seconds left; the new turn gets the full 20 again rather than the
    // rest.
    turns.DefaultChangeCurrentTeam();
    EXPECT_EQ(turns.CurrentTeam, Team::Opponent);
    EXPECT_EQ(turns.CurrentTurn(), 2);
    EXPECT_FLOAT_EQ(turns.RemainingTime, 20.f);
    const std::vector<std::string> expected{"hook 1", "after 1 player", "hook 2", "after 2 opponent"};
    EXPECT_EQ(journal, expected);
}

TEST_F(Turns, TheChangeWaitsForTheLastHookOnly) {
    Start(true);
    // The first hook waits a frame but is not awaited; the last one waits a frame and is.
    turns.SubscribeTurnChanged(life, [this](Logic::TurnData) { return WaitAFrame(&journal, "first resumed"); });
    turns.SubscribeTurnChanged(life, [this](Logic::TurnData) { return WaitAFrame(&journal, "last resumed"); });
    turns.ChangeCurrentTeam(Team::Opponent);
    // Both hooks are suspended here. The change stays open, the clock stands still and the "after"
    // event has not been sent.
    EXPECT_TRUE(turns.IsChanging());
    EXPECT_FALSE(turns.IsCounting());
    EXPECT_TRUE(journal.empty());
    engine::Time::Advance(0.125f);
    engine::Scheduler::Main().Tick();
    // The two hooks resume in the scheduler's order; the change goes on right after the last one.
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_NE(std::find(journal.begin(), journal.end(), "first resumed"), journal.end());
    const auto last = std::find(journal.begin(), journal.end(), "last resumed");
    ASSERT_NE(last, journal.end());
    EXPECT_EQ(*std::next(last), "after 1 opponent");
    EXPECT_TRUE(turns.IsCounting());
}

TEST_F(Turns, ATimeOutPassesTheTurnOnlyWhenTheMatchNumbersTurns) {
    struct Case {
        bool canChangeTurn;
        Team teamAfter;
        int turnAfter;
    };
    // Giving the player the turn makes it number 1, and the time-out passes it on as number 2.
    // Without numbering, the team stays and the number remains 0 throughout.
    for (const Case c : {Case{true, Team::Opponent, 2}, Case{false, Team::Player, 0}}) {
        journal.clear();
        Start(c.canChangeTurn);
        turns.ChangeCurrentTeam(Team::Player);
        // Leaves half a second, so the clock must still run; the next full second takes it past
        // zero.
        turns.Tick(19.5f);
        EXPECT_TRUE(turns.IsCounting());
        turns.Tick(1.f);
        EXPECT_EQ(turns.CurrentTeam, c.teamAfter) << c.canChangeTurn;
        EXPECT_EQ(turns.CurrentTurn(), c.turnAfter) << c.canChangeTurn;
        EXPECT_EQ(turns.IsCounting(), c.canChangeTurn) << "without numbering the clock only stops";
    }
}

TEST_F(Turns, AfterTheEndNothingCountsAndNoDefaultChangeHappens) {
    Start(true);
    turns.ChangeCurrentTeam(Team::Player);
    playing = false;
    EXPECT_FALSE(turns.IsCounting());
    // Longer than a whole turn: if the clock still counted, this would use up the 20 seconds and
    // pass the turn.
    turns.Tick(30.f);
    EXPECT_FLOAT_EQ(turns.RemainingTime, 20.f);
    turns.DefaultChangeCurrentTeam();
    EXPECT_EQ(turns.CurrentTeam, Team::Player);
    EXPECT_EQ(turns.CurrentTurn(), 1);
}

TEST_F(Turns, AnInstalledActionReplacesTheDefaultPass) {
    Start(true);
    int calls = 0;
    // The overload without a team runs this action instead of the default pass. The action only
    // counts, so the turn number stays 0.
    turns.changeCurrentTeam = [&] { ++calls; };
    turns.ChangeCurrentTeam();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(turns.CurrentTurn(), 0);
}

TEST_F(Turns, AHookEndsWithItsOwner) {
    Start(true);
    int calls = 0;
    {
        // The token dies with this block and takes the subscription with it, so only the first of
        // the two changes is counted.
        auto owner = engine::MakeLifeToken();
        turns.SubscribeTurnChangedAtOnce(owner, [&](const Logic::TurnData&) { ++calls; });
        turns.ChangeCurrentTeam(Team::Player);
    }
    turns.ChangeCurrentTeam(Team::Opponent);
    EXPECT_EQ(calls, 1);
}
