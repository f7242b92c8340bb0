// Objects, components, tasks and events: lifetimes, and what happens when an owner dies mid-flight.
#include "engine/core/Time.h"
#include "engine/scene/Object.h"
#include "engine/scene/Runtime.h"
#include "engine/tasks/Dispatcher.h"
#include "engine/tasks/Event.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace engine;

namespace {

// The runtime and the clock are shared by the whole process, so both are reset before a test. The
// runtime is reset again afterwards, so nothing created by one test runs on into the next.
struct RuntimeTest : ::testing::Test {
    void SetUp() override {
        Runtime::Main().Reset();
        Time::Reset();
    }
    void TearDown() override { Runtime::Main().Reset(); }
    // Steps the runtime by hand, so waits are counted in frames: at the default step 30 frames are
    // half a second, whatever the real time taken.
    static void Frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i)
            Runtime::Main().Frame(dt);
    }
};

// Shared by the whole file and not emptied by SetUp, so a test that reads it clears it first.
std::vector<std::string> journal;

// Writes "tag.Hook" to the journal for each lifecycle hook. Update only counts, so the journal
// stays the same however many frames a test runs.
struct Recorder : Named<"Recorder"> {
    std::string tag;
    explicit Recorder(std::string t = "r") : tag(std::move(t)) {}
    void Awake() override { journal.push_back(tag + ".Awake"); }
    void OnEnable() override { journal.push_back(tag + ".OnEnable"); }
    void OnDisable() override { journal.push_back(tag + ".OnDisable"); }
    void Start() override { journal.push_back(tag + ".Start"); }
    void Update() override { ++updates; }
    void OnDestroy() override { journal.push_back(tag + ".OnDestroy"); }
    int updates = 0;
};

} // namespace

TEST_F(RuntimeTest, HooksRunInOrderAndOnlyWhileActive) {
    journal.clear();
    Object& root = Object::Create("root");
    Object& child = Object::Create("child", &root);
    auto& rec = child.AddComponent<Recorder>("c");
    // Awake and OnEnable have already run inside AddComponent, before any frame. Start is not
    // there yet, as it waits for the first frame.
    EXPECT_EQ(journal, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    Frames(2);
    EXPECT_EQ(rec.updates, 2);
    // The parent is switched off, not the child, so this also checks that the state reaches
    // components further down.
    root.SetActive(false);
    Frames(3);
    EXPECT_EQ(rec.updates, 2);
    EXPECT_FALSE(child.ActiveInHierarchy());
    root.SetActive(true);
    Frames(1);
    EXPECT_EQ(rec.updates, 3);
    // Start stands there once: switching the object back on repeats OnEnable but not Start.
    EXPECT_EQ(journal, (std::vector<std::string>{"c.Awake", "c.OnEnable", "c.Start", "c.OnDisable", "c.OnEnable"}));
}

TEST_F(RuntimeTest, DestroyWaitsForTheEndOfTheFrameAndExpiresHandles) {
    journal.clear();
    Object& o = Object::Create("o");
    o.AddComponent<Recorder>("a");
    Handle<Object> h = o.GetHandle();
    // The component has a handle of its own, which must expire together with its object's.
    Handle<Recorder> hc = o.GetComponent<Recorder>()->GetHandle<Recorder>();
    Object::Destroy(&o);
    Object::Destroy(&o); // twice is harmless
    EXPECT_TRUE(h);      // still there until the frame ends
    Frames(1);
    EXPECT_FALSE(h);
    EXPECT_FALSE(hc);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "a.OnDestroy"), 1);
}

TEST_F(RuntimeTest, ChildrenFollowTheirParentsTransformAndMirror) {
    Object& parent = Object::Create("p");
    Object& child = Object::Create("c", &parent);
    parent.transform.SetLocalPosition({10, 0});
    parent.transform.SetLocalScale({-1, 1});
    child.transform.SetLocalPosition({2, 3});
    // The parent's mirror turns the child's 2 into -2, so x = 10 - 2 = 8. The y scale is 1, so y
    // stays 3.
    EXPECT_FLOAT_EQ(child.transform.Position().x, 8);
    EXPECT_FLOAT_EQ(child.transform.Position().y, 3);
    // Passing true keeps the child where it is in the world. With no parent left to mirror it, the
    // -1 has to move into the child's own scale.
    child.SetParent(nullptr, true);
    EXPECT_FLOAT_EQ(child.transform.Position().x, 8);
    EXPECT_FLOAT_EQ(child.transform.LossyScale().x, -1);
    EXPECT_EQ(Runtime::Main().ActiveScene().Find("c"), &child);
}

namespace {
// Waits a frame before answering, so that the caller is really suspended on a nested task.
Task<int> Twice(int v) {
    co_await NextFrame();
    co_return v * 2;
}

// The arguments are pointers because the task outlives the call that creates it. What they point
// at must live until the task has ended.
Task<> Flow(std::vector<std::string>* log, int* result) {
    log->push_back("begin");
    co_await WaitForSeconds(0.5f);
    log->push_back("waited");
    *result = co_await Twice(21);
    // The result is 42, so this wait doesn't end. It keeps the task alive until its owner is
    // destroyed.
    co_await WaitUntil([result] { return *result > 100; });
    log->push_back("never");
}

// The wait comes first so that the throw happens while the scheduler resumes the task, and not
// inside the call that starts it.
Task<> Fails() {
    co_await NextFrame();
    throw std::runtime_error("boom");
}

// Counts how often the coroutine frame holding it is torn down.
struct Guard {
    int* destroyed;
    ~Guard() { ++*destroyed; }
};

// The two counters tell the endings apart: a task that runs through raises both, one that is
// destroyed while waiting raises only `destroyed`.
Task<> HoldsGuard(int* destroyed, int* resumed) {
    Guard g{destroyed};
    co_await WaitForSeconds(1);
    ++*resumed;
}
} // namespace

TEST_F(RuntimeTest, TasksWaitOnGameTimeAndDieWithTheirOwner) {
    std::vector<std::string> log;
    int result = 0;
    Object& o = Object::Create("owner");
    auto& rec = o.AddComponent<Recorder>();
    const TaskId id = rec.StartTask(Flow(&log, &result));
    EXPECT_EQ(log, std::vector<std::string>{"begin"}); // runs at once to its first wait
    Frames(20);                                        // 0.33 s
    EXPECT_EQ(log.size(), 1u);
    // 40 frames make 0.67 s, past the half second that 20 frames (0.33 s) had not reached.
    Frames(20);
    EXPECT_EQ(log.size(), 2u);
    Frames(2);
    EXPECT_EQ(result, 42);
    EXPECT_TRUE(Scheduler::Main().Running(id));
    // Destroy only queues the object, so the task is checked after one more frame.
    Object::Destroy(&o);
    Frames(1);
    EXPECT_FALSE(Scheduler::Main().Running(id));
    EXPECT_EQ(Scheduler::Main().Count(), 0u);
}

TEST_F(RuntimeTest, ATaskDestroyedMidWaitUnwindsNestedFramesOnce) {
    int destroyed = 0, resumed = 0;
    Object& o = Object::Create("owner");
    auto& rec = o.AddComponent<Recorder>();
    // The pointers are passed as parameters, not captured. Parameters are copied into the
    // coroutine frame, while captures stay in the lambda object, which is gone at the end of this
    // statement.
    rec.StartTask([](int* d, int* r) -> Task<> { co_await HoldsGuard(d, r); }(&destroyed, &resumed));
    Frames(5);
    Object::DestroyImmediate(&o);
    // Checked before the next frame: destroying the owner must unwind both the outer task and the
    // nested one at once.
    EXPECT_EQ(destroyed, 1);
    // 1.67 s, well past the one-second wait, to show that nothing resumes the dead task or tears
    // it down twice.
    Frames(100);
    EXPECT_EQ(resumed, 0);
    EXPECT_EQ(destroyed, 1);
}

TEST_F(RuntimeTest, AFailingTaskIsLoggedAndStopsNothingElse) {
    int destroyed = 0, resumed = 0;
    // Started on the scheduler itself, with no owner. The failing task goes first, so the other
    // one is still waiting when it throws.
    Scheduler::Main().Start(Fails());
    Scheduler::Main().Start(HoldsGuard(&destroyed, &resumed));
    // 70 frames are 1.17 s, just past the one-second wait.
    Frames(70);
    EXPECT_EQ(resumed, 1);
    EXPECT_EQ(Scheduler::Main().Count(), 0u);
}

TEST_F(RuntimeTest, WhenAllEndsAfterItsLastChild) {
    int destroyed = 0, resumed = 0;
    bool done = false;
    std::vector<Task<>> list;
    list.push_back(HoldsGuard(&destroyed, &resumed));
    list.push_back(Fails());
    // The list is taken by value and so lives in the coroutine frame for as long as the task does.
    Scheduler::Main().Start([](std::vector<Task<>> l, bool* d) -> Task<> {
        co_await WhenAll(std::move(l));
        *d = true;
    }(std::move(list), &done));
    // After half a second the failing child is long over and the other still waits. One failure
    // must neither end WhenAll early nor keep it from finishing.
    Frames(30);
    EXPECT_FALSE(done);
    Frames(40);
    EXPECT_TRUE(done);
    EXPECT_EQ(resumed, 1);
}

TEST_F(RuntimeTest, EventSubscriptionsEndWithTheirOwnerAndSurviveChangesDuringInvoke) {
    Event<int> event;
    int sum = 0;
    Object& o = Object::Create("owner");
    event.Subscribe(o.Life(), [&](int v) { sum += v; });
    // Declared before the subscription because the handler reads its own id through the reference,
    // when it is called.
    SubscriptionId self = 0;
    self = event.Subscribe([&](int v) {
        sum += 10 * v;
        event.Unsubscribe(self);
        event.Subscribe([&](int w) { sum += 100 * w; }); // first called next time
    });
    // The owner's handler adds 1 and the second one 10. The handler added during the call would
    // add 100, so 11 shows it was left out.
    event.Invoke(1);
    EXPECT_EQ(sum, 11);
    Object::DestroyImmediate(&o);
    // The owner is dead and the second handler has removed itself, so only the newest one runs: 11
    // + 100 = 111.
    event.Invoke(1);
    EXPECT_EQ(sum, 111);
    EXPECT_EQ(event.Count(), 1u);
}

TEST_F(RuntimeTest, PostedWorkRunsOnTheMainThreadInOrder) {
    std::vector<int> order;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i)
            Dispatcher::Main().Post([&order, i] { order.push_back(i); });
    });
    // After the join all three posts are in the queue and no other thread touches `order`, so it
    // needs no lock. It is still empty because posting runs nothing by itself.
    worker.join();
    EXPECT_TRUE(order.empty());
    Frames(1);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST_F(RuntimeTest, SceneChangeKeepsOnlyPersistentObjects) {
    Runtime::Main().SetSceneList({"A", "B"});
    int loaded = 0;
    Runtime::Main().SetSceneLoader([&](Scene& s) {
        ++loaded;
        Object::Create(s.Name() + "-root");
    });
    Object& keep = Object::Create("keep");
    Object::DontDestroyOnLoad(keep);
    Handle<Object> gone = Object::Create("gone").GetHandle();
    // Index 1 in the scene list is "B". The change is checked after the next frame.
    Runtime::Main().LoadScene(1);
    Frames(1);
    EXPECT_FALSE(gone);
    // Exactly one call: setting the list and the loader loads nothing by itself.
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(Runtime::Main().ActiveScene().Name(), "B");
    EXPECT_NE(Runtime::Main().ActiveScene().Find("B-root"), nullptr);
    EXPECT_EQ(Runtime::Main().PersistentScene().Find("keep"), &keep);
}

TEST_F(RuntimeTest, AnOwnerDestroyedDuringAnEventIsNotCalledAndAThrowingHandlerStopsNoOther) {
    Event<> event;
    Object& victim = Object::Create("victim");
    int victimCalls = 0, lastCalls = 0;
    // The order of subscribing is the test: the victim dies before its turn comes, and the
    // throwing handler stands before the last one.
    event.Subscribe([h = victim.GetHandle()] { Object::DestroyImmediate(h.Get()); });
    event.Subscribe(victim.Life(), [&] { ++victimCalls; });
    event.Subscribe([] { throw std::runtime_error("handler failed"); });
    event.Subscribe([&] { ++lastCalls; });
    event.Invoke();
    event.Invoke();
    EXPECT_EQ(victimCalls, 0);
    EXPECT_EQ(lastCalls, 2);
    // Of four subscriptions only the victim's is gone. The handler that throws stays subscribed.
    EXPECT_EQ(event.Count(), 3u);
}

namespace {
// Creates an object at an awkward moment, while its own is being destroyed.
struct SpawnsOnDestroy : Named<"SpawnsOnDestroy"> {
    void OnDestroy() override { Object::Create("debris").AddComponent<Recorder>("debris"); }
};
} // namespace

TEST_F(RuntimeTest, DestructionOrdersThatMeetInOneFrameAndHooksThatSpawnDuringASceneChange) {
    journal.clear();
    Object& o = Object::Create("o");
    auto& c = o.AddComponent<Recorder>("c");
    Object::Destroy(&c);          // queued
    Object::DestroyImmediate(&o); // frees the component before the queue runs
    Frames(1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "c.OnDestroy"), 1);

    Runtime::Main().SetSceneList({"A", "B"});
    Runtime::Main().SetSceneLoader([](Scene&) {});
    // The debris is born while the old scene is being torn down. Its Recorder shows that it was
    // destroyed as well and not merely left out of the new scene.
    Object::Create("dying").AddComponent<SpawnsOnDestroy>();
    Runtime::Main().LoadScene(1);
    Frames(1);
    EXPECT_EQ(Runtime::Main().ActiveScene().Name(), "B");
    EXPECT_EQ(Runtime::Main().ActiveScene().Find("debris"), nullptr); // went with the old scene
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "debris.OnDestroy"), 1);
}
