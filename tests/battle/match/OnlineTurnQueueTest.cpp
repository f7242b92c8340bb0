// The online tick log: only the next tick is applied, a gap asks the server, and its answer is replayed
// without playback, newer ticks only.
#include "battle/match/OnlineTurnQueue.h"

#include "../BattleFixture.h"

#include <vector>

namespace {
struct Shot : CommandSystem::Command {
    explicit Shot(int id) : Command("Test.Shot+Command"), ID(id) {}
    CommandSystem::CommandType Type() const override { return CommandSystem::CommandType::UnitAction; }
    void Execute(Logic::IMatch&) override {}
    int ID;
};

struct Recorder : OnlineTurnQueue::Host, OnlineTurnQueue::Channel {
    std::vector<std::string> journal;
    std::vector<TurnTick> requests;
    std::uint32_t currentTurn = 0;
    bool ignoreVisual = false;
    void RecieveCommand(std::shared_ptr<CommandSystem::Command> command) override {
        journal.push_back("run " + std::to_string(static_cast<Shot&>(*command).ID) +
                          (ignoreVisual ? " silent" : " shown"));
    }
    void OnTickReplayed(const TurnTick& tick) override { journal.push_back("pass " + std::to_string(tick.TurnNumber)); }
    void SetCurrentTurn(std::uint32_t turn) override { currentTurn = turn; }
    void SetIgnoreVisual(bool ignore) override { ignoreVisual = ignore; }
    void StartPlayback() override { journal.emplace_back(ignoreVisual ? "playback while silent" : "playback"); }
    std::string UserID() const override { return "user-7"; }
    void RequestTicks(const TurnTick& tick) override { requests.push_back(tick); }
};

TurnTick MakeTick(std::uint32_t number) {
    return {number, "other", CommandSystem::CommandType::UnitAction, std::make_shared<Shot>(static_cast<int>(number))};
}

struct Ticks : BattleTest {
    Recorder recorder;
    std::vector<std::uint32_t> mirrored;
    OnlineTurnQueue queue{recorder, recorder, [this](TurnTick& t) { mirrored.push_back(t.TurnNumber); }};
};
} // namespace

TEST_F(Ticks, AGapAsksTheServerAndItsAnswerReplaysOnlyTheMissingTicks) {
    for (std::uint32_t n = 1; n <= 3; ++n)
        EXPECT_TRUE(queue.Add(MakeTick(n))) << n;
    EXPECT_EQ(recorder.currentTurn, 3u);

    EXPECT_FALSE(queue.Add(MakeTick(5)));
    ASSERT_EQ(recorder.requests.size(), 1u);
    EXPECT_EQ(recorder.requests[0].TurnNumber, 5u);
    EXPECT_EQ(recorder.requests[0].UserID, "user-7");
    EXPECT_EQ(queue.TurnNumber, 3u);

    std::vector<TurnTick> answer;
    for (std::uint32_t n = 1; n <= 5; ++n)
        answer.push_back(MakeTick(n));
    answer.push_back({6, "other", CommandSystem::CommandType::TimeUp, nullptr}); // a time-up has no command
    queue.OnGetTicks(answer);
    const std::vector<std::string> expected{"run 4 silent", "pass 4", "run 5 silent",
                                            "pass 5",       "pass 6", "playback while silent"};
    EXPECT_EQ(recorder.journal, expected);
    EXPECT_EQ(mirrored, (std::vector<std::uint32_t>{4, 5, 6}));
    EXPECT_FALSE(recorder.ignoreVisual);
    EXPECT_EQ(queue.TurnNumber, 6u);
    EXPECT_EQ(recorder.currentTurn, 6u);
    EXPECT_EQ(queue.LastTick().TurnNumber, 6u);
    EXPECT_TRUE(queue.Add(MakeTick(7)));
}

TEST_F(Ticks, ADuplicateOrOlderTickIsNotAppliedAgain) {
    EXPECT_TRUE(queue.Add(MakeTick(1)));
    EXPECT_TRUE(queue.Add(MakeTick(2)));
    EXPECT_FALSE(queue.Add(MakeTick(2)));
    EXPECT_TRUE(recorder.requests.empty()) << "a duplicate is no gap";
    queue.OnGetTicks({MakeTick(1), MakeTick(2)});
    EXPECT_EQ(recorder.journal, (std::vector<std::string>{"playback while silent"}));
    EXPECT_EQ(queue.TurnNumber, 2u);
}
