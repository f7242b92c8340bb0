// The online tick log: only the next tick is admitted, a gap asks the server, and its answer hands the
// newer ticks over in order, to run as live ones do.
#include "battle/match/OnlineTurnQueue.h"

#include "../BattleFixture.h"

#include <vector>

namespace {

struct Recorder : OnlineTurnQueue::Host, OnlineTurnQueue::Channel {
    std::vector<std::uint32_t> handed;
    std::vector<TurnTick> requests;
    void OnTickReplayed(const TurnTick& tick) override { handed.push_back(tick.TurnNumber); }
    std::string UserID() const override { return "user-7"; }
    void RequestTicks(const TurnTick& tick) override { requests.push_back(tick); }
};

TurnTick MakeTick(std::uint32_t number) {
    TurnTick tick;
    tick.TurnNumber = number;
    tick.UserID = "other";
    return tick;
}

struct Ticks : BattleTest {
    Recorder recorder;
    OnlineTurnQueue queue{recorder, recorder};
};
} // namespace

TEST_F(Ticks, AGapAsksTheServerAndItsAnswerHandsOverOnlyTheMissingTicks) {
    for (std::uint32_t n = 1; n <= 3; ++n)
        EXPECT_TRUE(queue.Add(MakeTick(n))) << n;

    EXPECT_FALSE(queue.Add(MakeTick(5)));
    ASSERT_EQ(recorder.requests.size(), 1u);
    EXPECT_EQ(recorder.requests[0].TurnNumber, 5u);
    EXPECT_EQ(recorder.requests[0].UserID, "user-7");
    EXPECT_EQ(queue.TurnNumber, 3u);

    // The server's answer in any order: only what is newer than 3, in number order.
    queue.OnGetTicks({MakeTick(1), MakeTick(2), MakeTick(5), MakeTick(3), MakeTick(4), MakeTick(6)});
    EXPECT_EQ(recorder.handed, (std::vector<std::uint32_t>{4, 5, 6}));
    EXPECT_EQ(queue.TurnNumber, 6u);
    EXPECT_EQ(queue.LastTick().TurnNumber, 6u);
    EXPECT_TRUE(queue.Add(MakeTick(7)));
}

TEST_F(Ticks, ADuplicateOrOlderTickIsNotAdmittedAgainAndAsksNothing) {
    EXPECT_TRUE(queue.Add(MakeTick(1)));
    EXPECT_TRUE(queue.Add(MakeTick(2)));
    EXPECT_FALSE(queue.Add(MakeTick(2)));
    EXPECT_FALSE(queue.Add(MakeTick(1)));
    EXPECT_TRUE(recorder.requests.empty()) << "a duplicate is no gap";
    queue.OnGetTicks({MakeTick(1), MakeTick(2)});
    EXPECT_TRUE(recorder.handed.empty());
    EXPECT_EQ(queue.TurnNumber, 2u);
}
