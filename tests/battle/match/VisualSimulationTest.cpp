// The playback queue: steps play strictly in order, each ticked at least once, with one start and one
// end event per run.
#include "battle/match/VisualSimulation.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {
/// A step that lasts `frames` ticks and writes what happens to it into a shared journal.
struct Step : Visual::VisualCommandItem {
    // The journal is held by reference and shared by the steps of a test, which is what makes
    // their relative order visible. It must outlive each call into the step.
    Step(std::string name, int frames, std::vector<std::string>& journal)
        : name(std::move(name)), frames(frames), journal(journal) {}
    void OnExecute() override {
        journal.push_back(name + " start");
        // Done before the first tick. The queue still ticks such a step once, which the "b tick"
        // entry of the first test pins down.
        if (frames == 0) SetDone(true);
    }
    void Tick() override {
        journal.push_back(name + " tick");
        // Counts down before it compares: 2 frames take two ticks, while 0 goes to -1 and ends on
        // its first tick.
        if (--frames <= 0) SetDone(true);
    }
    void OnExit() override { journal.push_back(name + " exit"); }
    std::string name;
    int frames;
    std::vector<std::string>& journal;
};

struct Playback : ::testing::Test {
    Visual::VisualSimulation queue;
    std::vector<std::string> journal;
    engine::LifeToken life = engine::MakeLifeToken();
    void SetUp() override {
        queue.Setup();
        queue.OnSimulationStarted.Subscribe(life, [this] { journal.emplace_back("started"); });
        queue.OnSimulationEnded.Subscribe(life, [this] { journal.emplace_back("ended"); });
    }
    // Hands the step back as well as queueing it, so a test can install actions on it or call Exit
    // after the queue is through with it.
    std::shared_ptr<Step> Add(const std::string& name, int frames) {
        auto step = std::make_shared<Step>(name, frames, journal);
        queue.AddCommand(step);
        return step;
    }
};
} // namespace

TEST_F(Playback, StepsPlayInOrderBetweenOneStartAndOneEnd) {
    EXPECT_EQ(Visual::VisualSimulation::Instance, &queue);
    Add("a", 2);
    Add("b", 0); // done at its start: still ticked once
    Add("c", 1);
    queue.StartSimulate();
    // Four ticks are enough: "a" takes two, "b" and "c" one each, and a step starts in the tick
    // that ends the one before. The two spare ticks show that the end event is not repeated.
    for (int frame = 0; frame < 6; ++frame)
        queue.Tick();
    const std::vector<std::string> expected{"a start", "started", "a tick", "a tick", "b start",
                                            "b tick",  "c start", "c tick", "ended"};
    EXPECT_EQ(journal, expected);
    EXPECT_FALSE(queue.IsExecuting);
    EXPECT_EQ(queue.Count(), 0u);
}

TEST_F(Playback, AStepAddedWhilePlayingFollowsInTheSameRun) {
    Add("a", 2);
    queue.StartSimulate();
    queue.Tick();
    Add("b", 1);
    queue.StartSimulate(); // running already: neither restarts nor re-executes "a"
    queue.Tick();          // "a" ends and "b" starts in this frame
    queue.Tick();
    const std::vector<std::string> expected{"a start", "started", "a tick", "a tick", "b start", "b tick", "ended"};
    EXPECT_EQ(journal, expected);
}

TEST_F(Playback, AnEmptyQueueStartsNothing) {
    queue.StartSimulate();
    queue.Tick();
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(queue.IsExecuting);
}

TEST_F(Playback, ExecuteAndExitRunTheirActionsAfterTheStep) {
    // The actions must be in place before StartSimulate, because that call already executes the
    // first step, ahead of the "started" event.
    auto step = Add("a", 1);
    step->OnExecuteAction = [this] { journal.emplace_back("on execute"); };
    step->OnExitAction = [this] { journal.emplace_back("on exit"); };
    queue.StartSimulate();
    queue.Tick();
    step->Exit(); // the queue never calls it; its owner does
    const std::vector<std::string> expected{"a start", "on execute", "started", "a tick", "ended", "a exit", "on exit"};
    EXPECT_EQ(journal, expected);
}

TEST_F(Playback, AStepThatNeverEndsIsGivenUpAfterItsLimitAndTheNextOnePlays) {
    // Far more ticks than the loop below can give, so only the time limit can end this step.
    Add("stuck", 1 << 30);
    Add("next", 1);
    queue.StartSimulate();
    constexpr float frame = 1.0f / 5;
    int frames = 0;
    // The frame cap, 200 seconds at 0.2 each, makes a step that is never given up fail the checks
    // instead of hanging the test.
    while (queue.ActiveCommand() && frames < 1000) {
        queue.Tick(frame);
        ++frames;
    }
    // The one extra frame is the single tick of "next". The tolerance of two frames, 0.4 seconds,
    // absorbs rounding and the frame in which the limit is noticed.
    EXPECT_NEAR(static_cast<float>(frames) * frame, Visual::VisualSimulation::StepLimitSeconds + frame, 2 * frame);
    ASSERT_FALSE(queue.IsExecuting) << "the queue ran empty";
    EXPECT_EQ(journal.back(), "ended");
    EXPECT_NE(std::find(journal.begin(), journal.end(), "next start"), journal.end()) << "the next step played";
}
