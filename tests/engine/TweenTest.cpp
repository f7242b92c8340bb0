// Tweens: easing, timelines, sequences, control by target, and what happens when a target dies mid-flight.
#include "SceneFixture.h"
#include "engine/rendering/Renderable.h"
#include "engine/scene/Object.h"
#include "engine/tweens/Tweens.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

using namespace engine;

namespace {

using TweenTest = SceneFixture;

// The smallest component that has a colour: it draws nothing and serves as a target for colour
// tweens and as an owner of tasks.
struct Painted : Renderable {
    const char* TypeName() const override { return "Painted"; }
    void Draw(DrawContext&) override {}
};

// Not an Image, but it has the getter and setter that Tweens::Fill works through.
struct Gauge : Named<"Gauge"> {
    float fill = 0;
    float FillAmount() const { return fill; }
    void SetFillAmount(float v) { fill = v; }
};

float X(const Object& o) { return o.transform.LocalPosition().x; }

} // namespace

TEST(Easing, EveryEaseLandsExactlyOnItsEndsAndOutQuadIsTheDefault) {
    // Walks the enum by number from 0, so it covers every ease only as long as InOutBounce is the
    // last one. The ends are compared exactly because a tween has to land on its target without a
    // rounding error.
    for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
        const auto ease = static_cast<Ease>(i);
        EXPECT_EQ(Evaluate(ease, 0), 0.0f) << i;
        EXPECT_EQ(Evaluate(ease, 1), 1.0f) << i;
    }
    EXPECT_EQ(DefaultEase, Ease::OutQuad);
    struct Row {
        Ease ease;
        float t, expected;
    };
    // Easy to check by hand: InOutQuad is 2 * 0.25 * 0.25 = 0.125 in its first half, and 1 - 0.125
    // = 0.875 at the mirrored point 0.75. OutCubic is 1 - 0.5 * 0.5 * 0.5 = 0.875.
    for (const Row& r :
         {Row{Ease::Linear, 0.3f, 0.3f}, Row{Ease::InQuad, 0.5f, 0.25f}, Row{Ease::OutQuad, 0.5f, 0.75f},
          Row{Ease::InOutQuad, 0.25f, 0.125f}, Row{Ease::InOutQuad, 0.75f, 0.875f}, Row{Ease::OutCubic, 0.5f, 0.875f},
          Row{Ease::InOutSine, 0.5f, 0.5f}, Row{Ease::OutBounce, 0.5f, 0.765625f}})
        EXPECT_NEAR(Evaluate(r.ease, r.t), r.expected, 1e-5f) << static_cast<int>(r.ease);
    EXPECT_GT(Evaluate(Ease::OutBack, 0.7f), 1.0f); // overshoots
    EXPECT_EQ(ParseEase("InOutBack"), Ease::InOutBack);
    // Names are matched with their case, and an unknown one gives no value instead of a default.
    EXPECT_EQ(ParseEase("outquad"), std::nullopt);
}

TEST(Easing, CurvesPassThroughTheirKeysAndReportBadData) {
    std::string error;
    const auto bump = Curve::FromJson(nlohmann::json::parse("[[0, 0], [0.5, 1.2], [1, 1]]"), error);
    ASSERT_TRUE(bump);
    EXPECT_FLOAT_EQ(bump->Evaluate(0.5f), 1.2f);
    EXPECT_FLOAT_EQ(bump->Evaluate(1), 1);
    EXPECT_FLOAT_EQ(bump->Evaluate(2), 1); // held after the last key
    EXPECT_NEAR(Curve::Linear().Evaluate(0.3f), 0.3f, 1e-6f);
    const auto keyed = Curve::FromJson(
        nlohmann::json::parse(R"([{"time": 0, "value": 0, "out": 0}, {"time": 1, "value": 1, "in": 0}])"), error);
    ASSERT_TRUE(keyed);
    // 3 * 0.0625 - 2 * 0.015625 = 0.15625.
    EXPECT_NEAR(keyed->Evaluate(0.25f), 0.15625f, 1e-6f); // flat tangents: smoothstep
    // A failed parse gives an empty result and leaves its reason in `error`.
    EXPECT_FALSE(Curve::FromJson(nlohmann::json::parse(R"([[0, "a"]])"), error));
    EXPECT_FALSE(error.empty());
}

TEST_F(TweenTest, TimelineOptionsGiveTheValueAtChosenTimes) {
    // `make` runs once the object stands at startX. The times in `expect` must rise, as the test
    // only steps forward from one to the next.
    struct Case {
        const char* name;
        float startX;
        std::function<Tween(Object&)> make;
        std::vector<std::pair<float, float>> expect; // (seconds after creation, local x)
        float endsAt;                                // when it stops being active
    };
    // Some of the numbers: out-quad is at 0.75 halfway, so 8 * 0.75 = 6. From starts at 2 and goes
    // back to 10, so halfway is 6. A relative 3 from 2 ends at 5. Speed-based reads the 5 as units
    // a second, so 10 units take 2 s. At exactly 1 s a restarting loop still shows its end, 10,
    // and not the next start.
    const std::vector<Case> cases = {
        {"default ease is out-quad", 0, [](Object& o) { return Tweens::LocalMoveX(o, 8, 1); }, {{0.5f, 6}, {1, 8}}, 1},
        {"linear",
         0,
         [](Object& o) { return Tweens::LocalMoveX(o, 10, 1).SetEase(Ease::Linear); },
         {{0.25f, 2.5f}, {1, 10}},
         1},
        {"from jumps now and returns",
         10,
         [](Object& o) { return Tweens::LocalMoveX(o, 2, 1).SetEase(Ease::Linear).From(); },
         {{0, 2}, {0.5f, 6}, {1, 10}},
         1},
        {"relative end",
         2,
         [](Object& o) { return Tweens::LocalMoveX(o, 3, 1).SetEase(Ease::Linear).SetRelative(); },
         {{0.5f, 3.5f}, {1, 5}},
         1},
        {"speed-based",
         0,
         [](Object& o) { return Tweens::LocalMoveX(o, 10, 5).SetEase(Ease::Linear).SetSpeedBased(); },
         {{1, 5}, {2, 10}},
         2},
        {"delay",
         0,
         [](Object& o) { return Tweens::LocalMoveX(o, 10, 1).SetEase(Ease::Linear).SetDelay(0.5f); },
         {{0.5f, 0}, {1, 5}, {1.5f, 10}},
         1.5f},
        {"restart loops",
         0,
         [](Object& o) { return Tweens::LocalMoveX(o, 10, 1).SetEase(Ease::Linear).SetLoops(2); },
         {{0.5f, 5}, {1, 10}, {1.25f, 2.5f}, {2, 10}},
         2},
        {"yoyo loops",
         0,
         [](Object& o) { return Tweens::LocalMoveX(o, 10, 1).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo); },
         {{1, 10}, {1.25f, 7.5f}, {2, 0}},
         2},
        {"incremental loops",
         0,
         [](Object& o) {
             // Each loop starts where the last one ended: at 1.5 s that is 10 + 5 = 15, and three
             // loops reach 30.
             return Tweens::LocalMoveX(o, 10, 1).SetEase(Ease::Linear).SetLoops(3, LoopType::Incremental);
         },
         {{1.5f, 15}, {3, 30}},
         3},
        {"endless",
         0,
         [](Object& o) { return Tweens::LocalMoveX(o, 10, 1).SetEase(Ease::Linear).SetLoops(-1); },
         {{10.5f, 5}},
         1e9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole test, not for each case, so the tweens and the clock are
        // reset here.
        Tweens::Clear();
        Time::Reset();
        Object& o = Object::Create(c.name);
        o.transform.SetLocalPosition({c.startX, 0});
        const Tween t = c.make(o);
        float now = 0;
        for (auto [at, x] : c.expect) {
            // The times are multiples of 1/8 s, so no wait is rounded. A time of 0 runs no frame
            // at all, which shows that From jumps at once.
            Seconds(at - now);
            now = at;
            EXPECT_NEAR(X(o), x, 1e-4f) << "at " << at;
        }
        // `now` is the last time checked. It equals endsAt where the tween should have finished,
        // and is far below it for the endless one.
        EXPECT_EQ(t.IsActive(), now < c.endsAt);
        Object::DestroyImmediate(&o);
    }
}

TEST_F(TweenTest, SequencesAppendJoinInsertAndCallBackInOrder) {
    Object& a = Object::Create("a");
    Object& b = Object::Create("b");
    std::vector<std::string> log;
    // On the timeline, a moves in x from 0 to 1 s and in y from 0 to 0.5 s. The interval lasts
    // until 1.5 s, where the callback stands. b waits out its delay until 2 s and moves until 3 s.
    // The inserted move runs from 0.25 to 0.5 s, whatever was appended before it.
    const Sequence s = Tweens::NewSequence()
                           .Append(Tweens::LocalMoveX(a, 8, 1).SetEase(Ease::Linear))
                           .Join(Tweens::LocalMoveY(a, 4, 0.5f).SetEase(Ease::Linear))
                           .AppendInterval(0.5f)
                           .AppendCallback([&] { log.push_back("callback"); })
                           .Append(Tweens::LocalMoveX(b, 2, 1).SetEase(Ease::Linear).SetDelay(0.5f).OnStart([&] {
                               // Called when b's own delay is over, at 2 s, and not at 1.5 s where
                               // the tween was appended.
                               log.push_back("b starts");
                           }))
                           .Insert(0.25f, Tweens::LocalMoveY(b, 1, 0.25f).SetEase(Ease::Linear))
                           .OnComplete([&] { log.push_back("done"); });
    EXPECT_FLOAT_EQ(s.Duration(), 3);
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(X(a), 4);
    EXPECT_FLOAT_EQ(a.transform.LocalPosition().y, 4); // the join ran alongside and is done
    EXPECT_FLOAT_EQ(b.transform.LocalPosition().y, 1); // inserted at 0.25
    // 1.5 s in, just at the callback.
    Seconds(1);
    EXPECT_FLOAT_EQ(X(a), 8);
    EXPECT_EQ(log, std::vector<std::string>{"callback"}); // after the interval
    Seconds(0.5f);                                        // b's delay has passed
    EXPECT_EQ(log, (std::vector<std::string>{"callback", "b starts"}));
    EXPECT_FLOAT_EQ(X(b), 0);
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(X(b), 1);
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(X(b), 2);
    EXPECT_EQ(log.back(), "done");
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, LoopingSequencesRewindTheirChildrenAndReplayTheirCallbacks) {
    // A hint going to and fro without end, showing a pose at each end.
    Object& finger = Object::Create("finger");
    std::vector<std::string> poses;
    // Callbacks take no time, so one loop lasts 2 s.
    const Sequence s = Tweens::NewSequence()
                           .Append(Tweens::LocalMoveX(finger, 4, 1).SetEase(Ease::Linear))
                           .AppendCallback([&] { poses.push_back("up"); })
                           .Append(Tweens::LocalMoveX(finger, 0, 1).SetEase(Ease::Linear))
                           .AppendCallback([&] { poses.push_back("down"); })
                           .SetLoops(-1);
    // Half a second into the second loop: both poses were shown once, and the finger, rewound to
    // 0, is halfway up again.
    Seconds(2.5f);
    EXPECT_EQ(poses, (std::vector<std::string>{"up", "down"}));
    EXPECT_FLOAT_EQ(X(finger), 2);
    // At 3.5 s the third pose came at 3 s, and the finger is halfway back down.
    Seconds(1);
    EXPECT_EQ(poses.size(), 3u);
    EXPECT_FLOAT_EQ(X(finger), 2);

    // A yoyo sequence with a nested sequence plays the whole of it backwards.
    Object& glass = Object::Create("glass");
    // A sequence can be appended to another like a tween. Its second of rotation takes up a second
    // of the outer one.
    const Sequence inner =
        Tweens::NewSequence().Append(Tweens::LocalRotate(glass, 180, 1, RotateMode::Beyond360).SetEase(Ease::Linear));
    // One pass is 0.5 s of waiting and 1 s of turning, so both passes take 3 s.
    Tweens::NewSequence().AppendInterval(0.5f).Append(inner).SetLoops(2, LoopType::Yoyo);
    // Half a second of turning gives 90. At 2 s the way back has undone half a second of the turn,
    // so it is 90 again. At 2.5 s the whole turn is undone, and only the wait is left to play
    // backwards.
    Seconds(1);
    EXPECT_FLOAT_EQ(glass.transform.LocalRotation(), 90);
    Seconds(1); // on the way back
    EXPECT_FLOAT_EQ(glass.transform.LocalRotation(), 90);
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(glass.transform.LocalRotation(), 0);
    // The finger's sequence has no end of its own, and its callbacks write to a local of this
    // test.
    s.Kill();
}

TEST_F(TweenTest, CallbacksCompleteAndKill) {
    Object& o = Object::Create("o");
    std::vector<std::string> log;
    int updates = 0;
    // Makes a callback that logs one word. The word is copied into it as a pointer, which is fine
    // for string literals, while the log is held by reference.
    const auto record = [&](const char* what) { return [&log, what] { log.push_back(what); }; };
    Tween t = Tweens::LocalMoveX(o, 10, 1)
                  .SetLoops(2)
                  .OnStart(record("start"))
                  .OnUpdate([&] { ++updates; })
                  .OnStepComplete(record("step"))
                  .OnComplete(record("complete"))
                  .OnKill(record("kill"));
    Seconds(2);
    // A step is reported for each loop, the last one included. Completion follows it, and the kill
    // comes last, since a finished tween is killed by default.
    EXPECT_EQ(log, (std::vector<std::string>{"start", "step", "step", "complete", "kill"}));
    // One update a frame: 2 s at 8 frames a second.
    EXPECT_EQ(updates, 16);

    log.clear();
    t = Tweens::LocalMoveX(o, 3, 1).OnComplete(record("complete")).OnKill(record("kill"));
    Seconds(0.25f);
    // Jumps to the end value and still runs the callbacks, in the same order as a natural end.
    t.Complete();
    EXPECT_FLOAT_EQ(X(o), 3);
    EXPECT_EQ(log, (std::vector<std::string>{"complete", "kill"}));
    EXPECT_FALSE(t.IsActive());

    log.clear();
    t = Tweens::LocalMoveX(o, 9, 1).OnComplete(record("complete")).OnKill(record("kill"));
    // With false the value still jumps to its end, but neither callback runs.
    t.Complete(false);
    EXPECT_FLOAT_EQ(X(o), 9);
    EXPECT_TRUE(log.empty());

    t = Tweens::LocalMoveX(o, 0, 1).OnComplete(record("complete")).OnKill(record("kill"));
    Seconds(0.5f);
    const float stopped = X(o);
    // Killing leaves the value where it is and reports only the kill, not a completion.
    t.Kill();
    Seconds(1);
    EXPECT_FLOAT_EQ(X(o), stopped);
    EXPECT_EQ(log, (std::vector<std::string>{"kill"}));

    // An endless tween completes at the end of the loop it is in.
    t = Tweens::LocalRotate(o, 360, 2, RotateMode::Beyond360).SetEase(Ease::Linear).SetLoops(-1);
    // A second into the second loop of 2 s. Completing goes to the end of that loop, 360.
    Seconds(3);
    t.Complete();
    EXPECT_FLOAT_EQ(o.transform.LocalRotation(), 360);
}

TEST_F(TweenTest, PauseRestartAndAutoKill) {
    Object& o = Object::Create("o");
    // Without auto-kill the tween outlives its completion, so the handle can still restart it.
    const Tween t = Tweens::LocalMoveX(o, 8, 1).SetEase(Ease::Linear).SetAutoKill(false);
    Seconds(0.5f);
    t.Pause();
    // Time passes while the tween is paused, but it must go on from 4 and not from where it would
    // have been.
    Seconds(1);
    EXPECT_FLOAT_EQ(X(o), 4);
    EXPECT_FALSE(t.IsPlaying());
    t.Play();
    Seconds(0.5f);
    EXPECT_TRUE(t.IsComplete());
    EXPECT_TRUE(t.IsActive()); // kept for a restart
    t.Restart();
    // Back at the start at once, before any frame has run.
    EXPECT_FLOAT_EQ(X(o), 0);
    Seconds(0.25f);
    EXPECT_FLOAT_EQ(X(o), 2);
}

TEST_F(TweenTest, CompleteAndKillByTarget) {
    Object& a = Object::Create("a");
    Object& b = Object::Create("b");
    Painted& paint = b.AddComponent<Painted>();
    Object& owner = Object::Create("owner");
    int completions = 0;
    // The target is what Complete and Kill look up: the object itself for moves and scales, the
    // component for the fade, and `owner` for the bare number.
    Tweens::LocalMoveX(a, 5, 1).OnComplete([&] { ++completions; });
    Tweens::Scale(a, 2, 1);
    Tweens::LocalMoveX(b, 5, 1);
    Tweens::Fade(paint, 0, 1);
    float counted = 0;
    Tweens::To(owner, [&] { return counted; }, [&](float v) { counted = v; }, 100, 1);
    Seconds(0.25f);
    EXPECT_TRUE(Tweens::IsTweening(a));

    // Finishes both of a's tweens and runs the callback of the move, without a frame.
    Tweens::Complete(a);
    EXPECT_FLOAT_EQ(X(a), 5);
    EXPECT_FLOAT_EQ(a.transform.LocalScale().x, 2);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(Tweens::IsTweening(a));

    Tweens::Kill(b);
    const float stopped = X(b);
    Seconds(1);
    EXPECT_FLOAT_EQ(X(b), stopped);         // the move stopped
    EXPECT_FLOAT_EQ(paint.GetColor().a, 0); // the fade is the component's, not the object's
    EXPECT_FLOAT_EQ(counted, 100);

    Tweens::LocalMoveX(a, 0, 1);
    // Passing true completes before killing. No frame has run since the tween was made, so without
    // it x would still be 5.
    Tweens::Kill(a, true);
    EXPECT_FLOAT_EQ(X(a), 0);
}

TEST_F(TweenTest, ATargetDestroyedMidTweenIsNeverTouchedAgain) {
    int calls = 0;
    {
        Object& o = Object::Create("o");
        // Even OnKill must stay silent, because a callback may well use the object that is gone.
        Tweens::LocalMoveX(o, 5, 1).OnUpdate([&] { ++calls; }).OnComplete([&] { ++calls; }).OnKill([&] { ++calls; });
        Tweens::PunchScale(o, {1, 1}, 1);
        Seconds(0.5f);
        // The updates of the first half second were rightful. Only calls after the destruction
        // count.
        calls = 0;
        Object::DestroyImmediate(&o);
    }
    {
        // Destroyed by a callback of its own tween, and at the end of the frame.
        Object& o = Object::Create("p");
        // Destroy only queues the object, so the tween is still in the middle of its own update
        // when its target is condemned. OnKill would show up in `calls`.
        Tweens::LocalMoveX(o, 5, 1).OnUpdate([&o] { Object::Destroy(&o); }).OnKill([&] { ++calls; });
    }
    Seconds(2);
    EXPECT_EQ(calls, 0);
    // The tweens of dead targets are removed, not just skipped.
    EXPECT_EQ(Tweens::Count(), 0u);
}

TEST_F(TweenTest, ATargetDestroyedMidSequenceIsSkippedAndAnOwnerlessCompletionDoesNotRun) {
    Object& a = Object::Create("a");
    Object& b = Object::Create("b");
    Object& owner = Object::Create("owner");
    std::vector<std::string> log;
    // Lasts 2 s because of b's joined move. a dies at 0.5 s, so its completion is not logged,
    // while b's move and the sequence itself run to the end.
    Tweens::NewSequence()
        .Append(Tweens::LocalMoveX(a, 4, 1).OnComplete([&] { log.push_back("a"); }))
        .Join(Tweens::LocalMoveX(b, 4, 2).SetEase(Ease::Linear))
        .OnComplete([&] { log.push_back("sequence"); });
    // Moves b, which lives on, but is linked to `owner`: the link alone must end it, and without a
    // completion.
    const Sequence linked = Tweens::NewSequence().Append(Tweens::LocalMoveY(b, 1, 1)).SetLink(owner).OnComplete([&] {
        log.push_back("owner");
    });
    Seconds(0.5f);
    Object::DestroyImmediate(&a);
    Object::DestroyImmediate(&owner);
    // Holds at once, before another frame.
    EXPECT_FALSE(linked.IsActive());
    Seconds(2);
    EXPECT_FLOAT_EQ(X(b), 4);
    EXPECT_EQ(log, std::vector<std::string>{"sequence"});
}

namespace {
// Waits on the tween directly, as a button does that plays its punch before it acts.
Task<> AwaitPunch(Object* o, std::vector<std::string>* log) {
    log->push_back("punch");
    co_await Tweens::PunchScale(*o, {-0.1f, -0.1f}, 0.5f, 1);
    log->push_back("action");
}
} // namespace

TEST_F(TweenTest, TasksAwaitTweensHoweverTheyEnd) {
    Object& button = Object::Create("button");
    auto& owner = button.AddComponent<Painted>();
    std::vector<std::string> log;
    owner.StartTask(AwaitPunch(&button, &log));
    Seconds(0.25f);
    EXPECT_EQ(log.size(), 1u);
    // 0.75 s in all, past the half-second punch.
    Seconds(0.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"punch", "action"}));

    // A killed tween ends the wait as well.
    const Tween spin = Tweens::LocalRotate(button, 90, 10);
    bool resumed = false;
    // The tween is passed by value, so the task has a handle of its own and needs no capture.
    owner.StartTask([](Tween t, bool* r) -> Task<> {
        co_await t.WaitForCompletion();
        *r = true;
    }(spin, &resumed));
    // One second of ten, so the tween can't have ended by itself.
    Seconds(1);
    EXPECT_FALSE(resumed);
    spin.Kill();
    // The waiting task gets a frame in which to resume after the kill.
    Frames(1);
    EXPECT_TRUE(resumed);
}

TEST_F(TweenTest, PunchAndShakeReturnExactlyToTheStartAndShakesReplayFromASeed) {
    Object& o = Object::Create("o");
    o.transform.SetLocalScale({-1, 1}); // a mirrored object
    o.transform.SetLocalPosition({3, 2});
    o.transform.SetLocalRotation(10);
    // Three effects at once on scale, position and rotation, so they don't write over one another.
    Tweens::PunchScale(o, {-0.5f, 0.5f}, 0.5f, 10);
    Tweens::ShakePosition(o, {1, 2}, 1, 10);
    Tweens::PunchRotation(o, 30, 1, 4, 0.5f);
    bool moved = false;
    // 0.875 s, still inside the one-second shake. The offset must not exceed its strength of 1 in
    // x and 2 in y.
    for (int i = 0; i < 7; ++i) {
        Frames(1);
        const auto p = o.transform.LocalPosition();
        EXPECT_LE(std::abs(p.x - 3), 1.0001f);
        EXPECT_LE(std::abs(p.y - 2), 2.0001f);
        // Without this the limits would also hold for an object that stood still.
        moved = moved || p != glm::vec2(3, 2);
    }
    EXPECT_TRUE(moved);
    Seconds(1);
    // Exact comparisons: the start values have to be put back as they were, since offsets added
    // and taken away again could leave a rounding error.
    EXPECT_EQ(o.transform.LocalScale(), glm::vec2(-1, 1));
    EXPECT_EQ(o.transform.LocalPosition(), glm::vec2(3, 2));
    EXPECT_EQ(o.transform.LocalRotation(), 10);

    // The seed is set before the shake is made. Twelve frames cover its 1.5 s, and the extra
    // second makes sure that each run starts from rest at 10 degrees.
    const auto shakeRun = [&](std::uint64_t seed) {
        Random::Seed(seed);
        Tweens::ShakeRotation(o, 90, 1.5f, 10, 90);
        std::vector<float> angles;
        for (int i = 0; i < 12; ++i) {
            Frames(1);
            angles.push_back(o.transform.LocalRotation());
        }
        Seconds(1);
        return angles;
    };
    const auto first = shakeRun(3);
    EXPECT_EQ(first, shakeRun(3));
    EXPECT_NE(first, shakeRun(4));
    EXPECT_EQ(o.transform.LocalRotation(), 10);
}

TEST_F(TweenTest, JumpsRotationsColoursFillsAndNumbers) {
    Object& o = Object::Create("o");
    // One jump of height 5 in one second: halfway along it is at x = 2 and at its highest.
    Tweens::LocalJump(o, {4, 0}, 5, 1, 1).SetEase(Ease::Linear);
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(o.transform.LocalPosition().x, 2);
    EXPECT_FLOAT_EQ(o.transform.LocalPosition().y, 5); // the top of the arc
    Seconds(0.5f);
    EXPECT_EQ(o.transform.LocalPosition(), glm::vec2(4, 0));

    o.transform.SetLocalRotation(350);
    // The short way from 350 to 10 is 20 degrees forward, so the tween ends at 370 and passes 360
    // halfway. The angle isn't wrapped.
    Tweens::LocalRotate(o, 10, 1).SetEase(Ease::Linear); // the short way, through 360
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(o.transform.LocalRotation(), 360);
    Seconds(0.5f);
    // Relative to the 370 it stands at, so it ends at 245.
    Tweens::LocalRotate(o, -125, 1).SetRelative().SetEase(Ease::Linear);
    Seconds(1);
    EXPECT_FLOAT_EQ(o.transform.LocalRotation(), 370 - 125);

    auto& paint = o.AddComponent<Painted>();
    auto& gauge = o.AddComponent<Gauge>();
    int shown = 0;
    // Half as long as the two tweens after it: at 0.25 s green is halfway from 1 to 0, while the
    // fill has done a quarter of its 0.6, which is 0.15.
    Tweens::ToColor(paint, Color(1, 0, 0, 1), 0.5f).SetEase(Ease::Linear);
    Tweens::Fill(gauge, 0.6f, 1).SetEase(Ease::Linear);
    Tweens::To(gauge, [&] { return shown; }, [&](int v) { shown = v; }, 10, 1).SetEase(Ease::Linear);
    Seconds(0.25f);
    EXPECT_FLOAT_EQ(paint.GetColor().g, 0.5f);
    EXPECT_FLOAT_EQ(gauge.FillAmount(), 0.15f);
    EXPECT_EQ(shown, 3); // 2.5, rounded half away from zero
    Seconds(0.75f);
    EXPECT_EQ(paint.GetColor(), Color(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(gauge.FillAmount(), 0.6f);
    EXPECT_EQ(shown, 10);
}

TEST_F(TweenTest, CanvasRectanglesAndImagesTween) {
    // A toast: slides in, waits, slides back to where it was when the motion was built, and is then gone.
    Object& toast = Object::Create("toast");
    auto& rect = toast.AddComponent<RectTransform>();
    // Set before the sequence is built, because the second slide reads its end value, 80, at that
    // moment.
    rect.anchoredPosition = {0, 80};
    float endY = 0;
    // 0.5 s in, 2 s of delay and 0.5 s out: 3 s in all.
    Tweens::NewSequence()
        .Append(Tweens::AnchorPosY(rect, -10, 0.5f))
        .Append(Tweens::AnchorPosY(rect, rect.anchoredPosition.y, 0.5f).SetDelay(2))
        .OnComplete([&] {
            // Read before the object is destroyed, as `rect` can't be used after that.
            endY = rect.anchoredPosition.y;
            Object::Destroy(&toast);
        });
    const Handle<Object> alive = toast.GetHandle();
    Seconds(0.5f);
    EXPECT_EQ(rect.anchoredPosition, glm::vec2(0, -10));
    Seconds(2);
    EXPECT_EQ(rect.anchoredPosition, glm::vec2(0, -10));
    Seconds(0.5f);
    EXPECT_EQ(endY, 80);
    EXPECT_FALSE(alive);

    Object& bar = Object::Create("bar");
    bar.AddComponent<RectTransform>();
    auto& image = bar.AddComponent<Image>();
    // Checked by the compiler: an Image has what Tweens::Fill asks of its target.
    static_assert(Fillable<Image>);
    // From turns the direction round: 0.6 is the start, and the image's own fill of 1 is the end.
    Tweens::Fill(image, 0.6f, 1).From(false);
    Seconds(1);
    EXPECT_FLOAT_EQ(image.fillAmount, 1);
    Tweens::SizeDelta(*bar.GetComponent<RectTransform>(), {40, 10}, 1);
    // The size tween belongs to the RectTransform, so it is completed through the component and
    // not through its object.
    Tweens::Complete(*bar.GetComponent<RectTransform>());
    EXPECT_EQ(bar.GetComponent<RectTransform>()->sizeDelta, glm::vec2(40, 10));
}

TEST_F(TweenTest, SteadyFramesAndRecycledTweensAllocateNothing) {
    Object& o = Object::Create("o");
    int done = 0;
    // Half a second in which everything it starts also ends, so tweens don't pile up from one
    // cycle to the next. It adds 2 to `done`: the callback at 0.25 s and the rotation at 0.5 s.
    const auto cycle = [&] {
        Tweens::NewSequence()
            .Append(Tweens::LocalMoveX(o, 1, 0.25f))
            .Join(Tweens::PunchScale(o, {0.2f, 0.2f}, 0.25f))
            .AppendCallback([&done] { ++done; });
        Tweens::LocalRotate(o, 30, 0.5f).OnComplete([&done] { ++done; });
        Seconds(0.5f);
    };
    // Keeps one tween alive through the whole count, so plain running frames are measured as well
    // as the making and ending of tweens.
    Tweens::LocalMoveY(o, 100, 1000).SetLoops(-1); // runs throughout
    // Two cycles to warm up, so that storage for tweens and callbacks exists and is only reused
    // from here on.
    cycle();
    cycle();
    const std::size_t before = AllocationCount();
    for (int i = 0; i < 20; ++i)
        cycle();
    EXPECT_EQ(AllocationCount(), before);
    // 22 cycles of 2, the warm-up included: the tweens really ran while nothing was allocated.
    EXPECT_EQ(done, 44);
}
