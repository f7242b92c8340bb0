// One turn of the computer opponent: what it chooses, that the dry-run switch is on only while a model
// searches, and that it acts once in its own turn and never in another.
#include "AiFixture.h"
#include "ai/BotHelper.h"
#include "ai/RobotController.h"
#include "ai/StateService.h"
#include "battle/match/MatchFixture.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/Runtime.h"
#include "engine/tasks/Scheduler.h"

#include <stdexcept>

using namespace aitest;
namespace Models = Scripts::AI::Models;
using Scripts::AI::Services::StateService;

namespace {

/// A model with a set score that notes the dry-run switch while it searches, and may fail.
struct Fake : Models::Scored {
    Fake(int id, int score, bool canAct = true) : Scored(Board()), id(id), value(score), acts(canAct) {}
    int id, value;
    bool acts, used = false, fails = false;
    // Counts calls of CalculateScore, including those that throw, so a test can tell a model that
    // was never tried from one that scored 0.
    int searches = 0;
    std::vector<bool> switchSeen;
    std::string ToString() const override { return ""; }
    int GetID() const override { return id; }
    std::string GetUuid() const override { return ""; }
    // used stands for both a dead unit and a spent spell: it drives GetIsDead, IsAvailable and the
    // score together.
    bool GetIsDead() const override { return used; }
    bool CanAct() const override { return acts; }
    void CalculateScore(const Models::List&, const Models::List&) override {
        ++searches;
        // Noted before the possible throw, so a failing search still leaves its entry.
        switchSeen.push_back(Logic::LogicSimulation::DryRun());
        if (fails) throw std::runtime_error("search failed");
        _score = used ? 0 : value;
    }
    void Execute(int) override {}
    SerializeVector2Int GetPosition() const override { return {}; }
    bool IsAvailable() const override { return !used; }
};

/// Runs a task to its end on frames of 50 ms, noting the switch between frames.
template <typename T>
T RunTurn(engine::Task<T> task, bool* switchBetweenFrames = nullptr) {
    std::optional<T> out;
    // Starts as a task without a result and stores the awaited value in out, which also serves as
    // the sign that the task has ended. Task and pointer are passed as parameters because a
    // coroutine keeps those in its own frame.
    auto wrap = [](engine::Task<T> t, std::optional<T>* o) -> engine::Task<> { *o = co_await std::move(t); };
    engine::Scheduler::Main().Start(wrap(std::move(task), &out));
    // At most 2000 frames of 0.05 s, or 100 s of game time, so a task that never ends fails the
    // test and doesn't hang it.
    for (int i = 0; i < 2000 && !out; ++i) {
        // Looked at before Tick, when no task is running. A switch found on here was left on by a
        // search across a pause.
        if (switchBetweenFrames && Logic::LogicSimulation::DryRun()) *switchBetweenFrames = true;
        // Time moves first, so that waits resumed by the Tick below see the new frame's time.
        engine::Time::Advance(0.05f);
        engine::Scheduler::Main().Tick();
    }
    EXPECT_TRUE(out.has_value()) << "the evaluation never ended";
    // For a pointer result a run that didn't finish gives null, so the caller's own checks still
    // run after the failure above.
    return out.value_or(T{});
}

struct AiTurn : BattleTest {
    TestMatch match;
    void SetUp() override {
        BattleTest::SetUp();
        // Starts the clock afresh, so that waits in one test don't depend on the time that earlier
        // tests ran up.
        engine::Time::Reset();
        match.opponent.MaxFury = 100;
        match.player.MaxFury = 100;
    }
    void TearDown() override {
        // Drops tasks that are still waiting before the fixture's members go, or they could resume
        // in the next test with pointers to objects that are gone.
        engine::Scheduler::Main().Clear();
        BattleTest::TearDown();
    }
    // Takes the lists in another order than StateService does: the service wants the player's
    // models first, then the bot's units, an empty third list here, and the bot's spells last.
    StateService Service(Models::List bots, Models::List botSpells, Models::List players = {}) {
        return StateService(std::move(players), std::move(bots), {}, std::move(botSpells), match.player,
                            match.opponent);
    }
};

} // namespace

TEST_F(AiTurn, FullFuryCastsTheBestSpellItCanElseTheUnitsChoose) {
    // a and b tie on purpose and c is clearly worse, so a unit turn may end with either of the
    // first two but never with c.
    Fake a(1, 40), b(2, 40), c(3, 10), threat(9, 5);
    Fake bomb(20, 0), shield(21, 0, false), usedHeal(22, 0);
    usedHeal.used = true;
    // Each row sets the fury and the spells on offer. The fakes are shared by the rows, so what a
    // row checks must be reset between them.
    struct Row {
        const char* what;
        int fury;
        Models::List spells;
        const Models::IUnit* expected; // null: one of the units
    } rows[] = {
        {"a spell not yet used is cast even when it hits nothing", 100, {&usedHeal, &bomb}, &bomb},
        {"one short of full fury: no spell is tried", 99, {&bomb}, nullptr},
        {"a spell without a model is passed over", 100, {&shield}, nullptr},
        {"every spell used", 100, {&usedHeal}, nullptr},
    };
    for (const auto& r : rows) {
        match.opponent.Fury(r.fury);
        // The counter would otherwise still hold the search of the first row, and the check at 99
        // fury would fail.
        bomb.searches = 0;
        auto service = Service({&a, &b, &c}, r.spells, {&threat});
        Models::IUnit* chosen = RunTurn(service.Simulate());
        if (r.expected) {
            EXPECT_EQ(chosen, r.expected) << r.what;
            // a has not been searched yet in this row, so a score other than 0 would mean that the
            // units were evaluated as well.
            EXPECT_EQ(a.GetScore(), 0) << r.what << ": no unit is scored on a spell turn";
        } else {
            EXPECT_TRUE(chosen == &a || chosen == &b) << r.what;
        }
        if (r.fury < 100) EXPECT_EQ(bomb.searches, 0) << r.what;
        // Every row but the first falls through to the units, and then the player's models are
        // searched too.
        if (&r != &rows[0]) EXPECT_EQ(threat.searches > 0, true) << r.what;
        a.SetScore(0);
    }
    // The fake itself gives 0 when used, so the -1 can only have been set by the service.
    EXPECT_EQ(usedHeal.GetScore(), -1) << "a used spell scores -1 in the spell step";
}

TEST_F(AiTurn, TiedBestUnitsAreChosenAlikeAndNoOtherIs) {
    Fake a(1, 40), b(2, 40), c(3, 10);
    // The scores are set by hand, as SelectRandom is called directly and no search runs before it.
    a.SetScore(40);
    b.SetScore(40);
    c.SetScore(10);
    engine::Random::Seed(5);
    int picks[3] = {};
    for (int i = 0; i < 400; ++i) {
        Models::IUnit* chosen = StateService::SelectRandom({&a, &b, &c});
        // Slot 2 collects everything other than a and b, so a null pick would also break the check
        // for zero below.
        ++picks[chosen == &a ? 0 : chosen == &b ? 1 : 2];
    }
    EXPECT_EQ(picks[2], 0);
    // 400 even draws give 200 on average with a standard deviation of 10, so the margin of 40 is
    // four deviations wide. It would still catch a choice that always favours one of the two.
    EXPECT_NEAR(picks[0], 200, 40);
    EXPECT_EQ(StateService::SelectRandom({}), nullptr);
}

TEST_F(AiTurn, TheDryRunSwitchIsOnOnlyWhileAModelSearchesAndOffAfterAFailure) {
    Fake a(1, 40), b(2, 30), threat(9, 5);
    auto service = Service({&a, &b}, {}, {&threat});
    bool onBetweenFrames = false;
    RunTurn(service.Simulate(), &onBetweenFrames);
    EXPECT_FALSE(onBetweenFrames) << "a turn change during a pause would run as a dry run";
    // The whole vector is compared, so this also proves that each model was searched exactly once.
    EXPECT_EQ(a.switchSeen, std::vector<bool>{true});
    EXPECT_EQ(threat.switchSeen, std::vector<bool>{true});

    b.fails = true;
    auto failing = Service({&a, &b}, {}, {&threat});
    // The exception must reach the caller, and the switch must be off again by then. If it stayed
    // on, later real commands in this match would run as dry runs.
    EXPECT_THROW(Models::Score(b, {}, {}), std::runtime_error);
    EXPECT_FALSE(match.simulation.IgnoreSimulation);
}

namespace {

/// The bot's stand-in unit model: it shoots the first living enemy through the match, and notes whose
/// turn it was each time it sent.
struct Shooter : Models::Unit {
    using Unit::Unit;
    // Static because the controller makes the models itself and the test holds none of them. It
    // outlives a test, so SetUp clears it.
    static inline std::vector<Team> sentIn;
    bool CanAct() const override { return true; }
    // Living units tie at 10, so which of them shoots is left to the random choice; the tests
    // therefore check the turn and the number of shots, not the shooter.
    void CalculateScore(const Models::List&, const Models::List&) override { _score = GetIsDead() ? 0 : 10; }
    void Execute(int) override {
        // Read before sending, because the shot can pass the turn and the team would then be the
        // wrong one.
        sentIn.push_back(GamePlayManager::Instance->TurnManager.CurrentTeam);
        Models::Send(matchtest::MakeShot(GetID(), 40));
    }
};

struct AiMatch : matchtest::MatchTest {
    GameplaySystem::Modes::TestMatchMode* mode = nullptr;
    Scripts::AI::Blackboards::Config config;
    std::unique_ptr<Scripts::AI::Controllers::RobotController> bot;

    void SetUp() override {
        MatchTest::SetUp();
        Shooter::sentIn.clear();
        // The units of these matches have the logic type SceneHalf, so the controller finds its
        // model by that type. This must be done before a controller is built.
        Scripts::AI::Controllers::RobotController::RegisterUnitModel(
            typeid(matchtest::SceneHalf), [](GameplaySystem::Data::UniversalUnitData& u, auto board) {
                return std::make_unique<Shooter>(u, std::move(board));
            });
        mode = &Mode<GameplaySystem::Modes::TestMatchMode>();
        // Two units for the human and three for the bot, which makes five models for an
        // evaluation.
        mode->playerData.unitData = {{0, 0, 1, 1}, {1, 1, 1, 1}};
        mode->opponentData.unitData = {{0, 0, 1, 1}, {1, 1, 1, 1}, {2, 2, 1, 1}};
    }
    void TearDown() override {
        // The controller was built on the match's player data, so it goes before the base fixture
        // tears down.
        bot.reset();
        MatchTest::TearDown();
    }
    // The order matters: the mode is current before Setup, the controller is built after Setup
    // because it needs the match's player data, and StartMatch comes last so that the bot is there
    // for the first turn.
    void Start(bool testMode = false) {
        GameplaySystem::Modes::MatchMode::CurrentGameMode = mode;
        match = std::make_unique<GamePlayManager>(catalog);
        ASSERT_TRUE(match->Setup());
        bot = std::make_unique<Scripts::AI::Controllers::RobotController>(std::vector<Scripts::AI::Blackboards::Unit>{},
                                                                          config, Board(), *match->PlayerData,
                                                                          *match->OpponentData, testMode);
        match->StartMatch();
    }
    /// Runs the match for the given time in frames of an eighth of a second.
    void Frames(float seconds) {
        // Eight frames to a second: Frames(0.5f) runs 4 and Frames(2.5f) runs 20. An eighth is
        // exact in binary, so the time adds up without rounding.
        for (int frame = 0; static_cast<float>(frame) < seconds * 8; ++frame) {
            engine::Time::Advance(0.125f);
            // The match moves before the tasks, so a bot task that wakes in this frame sees a turn
            // change made in the same frame.
            match->Tick(0.125f);
            engine::Scheduler::Main().Tick();
        }
    }
};

} // namespace

TEST_F(AiMatch, AQuickHumanGetsOneBotShotInTheBotsTurnOnly) {
    Start();
    ASSERT_EQ(match->TurnManager.CurrentTeam, Team::Player);
    // Half a second into the human's turn, the run that the bot started for this turn is still
    // waiting. The shot below ends the turn under it, and that run must not fire later.
    Frames(0.5f);
    match->SendCommand(matchtest::MakeShot(UnitAt(Team::Player, 0).EntityID(), 10)); // long before the bot woke
    Frames(8);
    EXPECT_EQ(Shooter::sentIn, std::vector<Team>{Team::Opponent}) << "the human's turn's run never fires";
    EXPECT_EQ(match->TurnManager.CurrentTeam, Team::Player) << "the bot's shot passed the turn";
    // Ten more seconds without a human shot show that the bot doesn't shoot a second time.
    Frames(10);
    EXPECT_EQ(Shooter::sentIn.size(), 1u);
}

TEST_F(AiMatch, AnEvaluationOverrunningItsTurnSendsNothing) {
    // Set before Start, so that the first turn already has the short clock.
    Balance().turnTime = 2; // shorter than the wait and the evaluation of five models
    Start();
    match->SendCommand(matchtest::MakeShot(UnitAt(Team::Player, 0).EntityID(), 10));
    Frames(1); // the bot's turn begins
    ASSERT_EQ(match->TurnManager.CurrentTeam, Team::Opponent);
    // 2.5 s is longer than the turn of 2 s, so the bot's turn ends while its evaluation is still
    // going on.
    Frames(2.5f); // the clock ran out: the human's turn
    ASSERT_EQ(match->TurnManager.CurrentTeam, Team::Player);
    Frames(5);
    // Turns of 2 s change hands again in these 5 s, so the bot may get another turn. An empty list
    // passes as well: what is ruled out is a shot sent in the human's turn.
    for (Team t : Shooter::sentIn)
        EXPECT_EQ(t, Team::Opponent);
}

TEST_F(AiMatch, InTestModeTheMatchPlaysItselfToTheEnd) {
    engine::Random::Seed(9);
    Start(true);
    // 200 s are 1600 frames. The test sends no command itself, so the shots counted below came
    // from the controller's models.
    Frames(200);
    EXPECT_EQ(match->State, GamePlayManager::GameState::Ended) << Shooter::sentIn.size() << " shots";
    EXPECT_GT(Shooter::sentIn.size(), 4u);
}

namespace {
// Differs from the fixture's mode only in IsBot, which marks a match that is to be played against
// the bot.
struct BotMode : GameplaySystem::Modes::TestMatchMode {
    bool IsBot() const override { return true; }
};
} // namespace

TEST_F(AiMatch, ABotModesMatchStartsTheSceneBotAtTheSavedLevel) {
    auto& object = engine::Object::Create("Bot Helper");
    // The component is in place before the match is opened; the test builds no controller itself,
    // so the one checked below comes from the helper.
    auto& helper = object.AddComponent<Scripts::AI::Helpers::BotHelper>();
    auto& botMode = Mode<BotMode>();
    // The same decks as in the fixture's mode, hence the three bot units expected below.
    botMode.playerData = mode->playerData;
    botMode.opponentData = mode->opponentData;
    ASSERT_TRUE(Open(botMode));
    ASSERT_TRUE(helper.Controller());
    EXPECT_EQ(helper._config.BotLevel, 3) << "a new install's bot level";
    EXPECT_EQ(helper.Controller()->BotUnits().size(), 3u);
    match->SendCommand(matchtest::MakeShot(UnitAt(Team::Player, 0).EntityID(), 10));
    Frames(8);
    EXPECT_EQ(Shooter::sentIn, std::vector<Team>{Team::Opponent});
    engine::Object::Destroy(&object);
    engine::Runtime::Main().Reset();
    // StartBot is static and outlives the helper, so it must be empty once the helper is gone, or
    // the next match would call into a destroyed object.
    EXPECT_FALSE(GamePlayManager::StartBot);
}
