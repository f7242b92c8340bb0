// The animator's state machine: triggers used once, flag conditions, any-state priority, exit back to idle,
// crossfades, and waiting for a one-shot to end.
#include "engine/rigs/Animator.h"

#include "RigFixture.h"
#include "engine/rigs/Rig.h"

using namespace engine;
using rigtest::RigTest;

namespace {

// A soldier in miniature: each animation turns the one bone to a telltale angle.
const char* SoldierRig = R"({
  "bones": [{"name": "root"}, {"name": "body"}],
  "animations": {
    "idle":     {"bones": {"body": {"rotate": [[0, 0], [1, 0]]}}},
    "shoot":    {"bones": {"body": {"rotate": [[0, 10], [0.5, 10]]}}},
    "bodyshot": {"bones": {"body": {"rotate": [[0, 20], [0.4, 20]]}}},
    "death":    {"bones": {"body": {"rotate": [[0, 90], [1, 90]]}}},
    "revive":   {"bones": {"body": {"rotate": [[0, 45], [0.5, 45]]}}}
  }
})";

// The top-level fade of 0 makes state changes instant, so a test can read an exact angle one frame
// after a trigger. Only the step from revive to idle overrides it, with 0.2 s. Bodyshot runs at
// double speed, so its 0.4 s animation lasts 0.2 s of game time.
const char* SoldierController = R"({
  "entry": "idle",
  "fade": 0,
  "states": {
    "idle": {"loop": true}, "shoot": {}, "bodyshot": {"speed": 2}, "death": {}, "revive": {}
  },
  "transitions": [
    {"from": "any", "to": "death", "trigger": "death"},
    {"from": "any", "to": "bodyshot", "trigger": "bodyshot", "when": {"IsDead": false}, "reenter": true},
    {"from": "idle", "to": "shoot", "trigger": "shoot"},
    {"from": "shoot", "to": "idle", "exitTime": 1},
    {"from": "bodyshot", "to": "idle", "exitTime": 1},
    {"from": "death", "to": "revive", "trigger": "revive", "when": {"IsDead": false}},
    {"from": "revive", "to": "idle", "exitTime": 1, "fade": 0.2}
  ]
})";

// Both pointers are borrowed from components of the scene object, so a Soldier is only usable
// while that object lives.
struct Soldier {
    Rig* rig;
    Animator* animator;
    float Body() { return rig->BoneRotation(rig->FindBone("body")); }
    const std::string& State() const { return animator->CurrentState(); }
};

// Parse errors are reported as non-fatal failures, so a mistake in the controller text shows up by
// name beside whatever it breaks later in the test.
Soldier MakeSoldier(const char* controller = SoldierController) {
    Object& o = Object::Create("soldier");
    Rig& rig = o.AddComponent<Rig>();
    rig.SetData(rigtest::Parse(SoldierRig));
    Animator& animator = o.AddComponent<Animator>();
    std::vector<std::string> errors;
    animator.SetController(AnimatorController::Parse(nlohmann::json::parse(controller), "test", errors));
    for (auto& e : errors)
        ADD_FAILURE() << e;
    return {&rig, &animator};
}

} // namespace

TEST_F(RigTest, ATriggerIsUsedOnceAndAOneShotExitsToIdle) {
    Soldier s = MakeSoldier();
    Frames(1);
    EXPECT_EQ(s.State(), "idle");
    s.animator->SetTrigger("shoot");
    Frames(1);
    EXPECT_EQ(s.State(), "shoot");
    EXPECT_FLOAT_EQ(s.Body(), 10);
    // 30 steps of 0.02 s make 0.6 s, enough to pass the exit at 0.5 s.
    Frames(30, 0.02f); // past the half-second shot
    EXPECT_EQ(s.State(), "idle");
    Frames(10);
    EXPECT_EQ(s.State(), "idle"); // the trigger was used up: no second shot
}

TEST_F(RigTest, AnUnusedTriggerWaitsForAStateThatUsesIt) {
    Soldier s = MakeSoldier();
    s.animator->SetTrigger("bodyshot");
    Frames(1);
    EXPECT_EQ(s.State(), "bodyshot");
    s.animator->SetTrigger("shoot"); // the flinch can't shoot; idle will
    Frames(15, 0.02f);               // 0.3 s at double speed ends the 0.4 s flinch
    // The flinch ends after about 0.2 s, so the shot has run for only about 0.1 s of its 0.5 s and
    // is still the current state here.
    EXPECT_EQ(s.State(), "shoot");
}

TEST_F(RigTest, FlagsGateTransitionsAndAResetTriggerNeverFires) {
    Soldier s = MakeSoldier();
    // The death transition has no flag condition, so it fires with IsDead set, while bodyshot and
    // revive both need it false.
    s.animator->SetBool("IsDead", true);
    EXPECT_TRUE(s.animator->GetBool("IsDead"));
    s.animator->SetTrigger("death");
    Frames(1);
    s.animator->SetTrigger("bodyshot"); // the dead don't flinch
    Frames(3);
    EXPECT_EQ(s.State(), "death");
    // The refused bodyshot is still pending. Left set, it would match from any state once IsDead
    // clears below, and compete with the revive.
    s.animator->ResetTrigger("bodyshot");
    s.animator->SetTrigger("revive"); // still flagged dead: stays down
    Frames(3);
    EXPECT_EQ(s.State(), "death");
    s.animator->SetBool("IsDead", false);
    Frames(1);
    EXPECT_EQ(s.State(), "revive");
}

TEST_F(RigTest, AnyStateDeathBeatsTheStatesOwnTransitions) {
    Soldier s = MakeSoldier();
    // Both triggers are pending in the same frame, and shoot was set first, so the order of the
    // calls doesn't decide the winner.
    s.animator->SetTrigger("shoot");
    s.animator->SetTrigger("death");
    Frames(1);
    EXPECT_EQ(s.State(), "death");
    EXPECT_FLOAT_EQ(s.Body(), 90);
    // Death again while dying doesn't restart it, nor linger to strike after a revive.
    Frames(10);
    const float played = s.animator->StateTime();
    s.animator->SetTrigger("death");
    Frames(1);
    // A restart would drop the time back to about one frame, below what ten frames had reached.
    EXPECT_GT(s.animator->StateTime(), played);
    // IsDead was never set in this test, so the revive also relies on an unset flag counting as
    // false.
    s.animator->SetTrigger("revive");
    Frames(60);
    EXPECT_EQ(s.State(), "idle");
    Frames(60);
    EXPECT_EQ(s.State(), "idle"); // the shot asked for as he fell was cancelled
}

TEST_F(RigTest, ARepeatedHitReplaysTheFlinch) {
    Soldier s = MakeSoldier();
    s.animator->SetTrigger("bodyshot");
    Frames(5);
    s.animator->SetTrigger("bodyshot");
    Frames(1);
    EXPECT_EQ(s.State(), "bodyshot");
    // The state's name is the same with or without a replay, so only its clock can show that
    // "reenter" took effect.
    EXPECT_LT(s.animator->StateTime(), 0.05f);
}

TEST_F(RigTest, ACrossfadeBlendsTheLastStateIntoTheNext) {
    Soldier s = MakeSoldier();
    s.animator->SetTrigger("death");
    Frames(1);
    s.animator->SetTrigger("revive");
    Frames(1);
    Frames(2, 0.25f); // revive ends; fades over 0.2 s into idle
    EXPECT_EQ(s.State(), "idle");
    // The frame that ends revive starts the fade with idle at no weight yet, so the body still
    // holds revive's 45 degrees.
    EXPECT_FLOAT_EQ(s.Body(), 45);
    Frames(1, 0.1f);
    // 0.1 s of the 0.2 s fade is half way from 45 to 0.
    EXPECT_NEAR(s.Body(), 22.5f, 0.01f);
    Frames(1, 0.1f);
    EXPECT_NEAR(s.Body(), 0, 0.01f);
}

TEST_F(RigTest, TheGameCanAwaitOrHearTheEndOfAOneShot) {
    Soldier s = MakeSoldier();
    std::vector<std::string> heard;
    s.animator->Finished.Subscribe([&](const std::string& state) { heard.push_back(state); });
    bool done = false;
    // The task and the flag are passed as parameters because a coroutine keeps those in its own
    // frame. Lambda captures would stay in the closure and be lost with it.
    struct Waiter {
        static Task<> Run(Task<> wait, bool* flag) {
            co_await std::move(wait);
            *flag = true;
        }
    };
    s.animator->SetTrigger("shoot");
    // The wait begins before any frame has run, so shoot is only requested, not yet current, and
    // the task must not count as done.
    Scheduler::Main().Start(Waiter::Run(s.animator->WhenFinished("shoot"), &done));
    // 0.4 s is short of the 0.5 s shot; the ten steps after it bring the total to 0.6 s.
    Frames(20, 0.02f);
    EXPECT_FALSE(done);
    Frames(10, 0.02f);
    EXPECT_TRUE(done);
    EXPECT_EQ(heard, std::vector<std::string>{"shoot"});
    // Awaiting a name the controller lacks completes at once instead of hanging the waiter
    // forever.
    EXPECT_TRUE(s.animator->WhenFinished("no such state").Done());
}

TEST_F(RigTest, BadControllersNameTheFieldAtFault) {
    // In order: a target that isn't a state, an entry that isn't a state, a transition with
    // nothing to set it off, and a number where a bool belongs.
    struct Case {
        const char* json;
        const char* field;
    } cases[] = {
        {R"({"entry": "idle", "states": {"idle": {}}, "transitions": [{"from": "idle", "to": "run", "trigger": "t"}]})",
         "transitions[0].to"},
        {R"({"entry": "walk", "states": {"idle": {}}})", "entry"},
        {R"({"entry": "idle", "states": {"idle": {}, "b": {}}, "transitions": [{"from": "idle", "to": "b"}]})",
         "transitions[0]"},
        {R"({"entry": "idle", "states": {"idle": {"loop": 1}}})", "states.idle.loop"},
    };
    for (auto& c : cases) {
        std::vector<std::string> errors;
        AnimatorController::Parse(nlohmann::json::parse(c.json), "rigs/bad.controller.json", errors);
        // This has to be fatal, as the next line reads errors[0].
        ASSERT_FALSE(errors.empty()) << c.json;
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test. The closing colon makes the field exact: "transitions[0]:" doesn't accept an error
        // about "transitions[0].to:".
        EXPECT_EQ(errors[0].rfind(std::string("rigs/bad.controller.json: ") + c.field + ":", 0), 0u) << errors[0];
    }
}
