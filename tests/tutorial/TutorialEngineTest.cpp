// The lesson runner: which routes are offered, the order steps run and are saved in (against a loopback
// account server), branching, repeats and failures, and the scratch store and tag registry the steps share.
#include "../foundation/FoundationFixture.h"
#include "../server/LoopbackServer.h"
#include "engine/device/SecureStore.h"
#include "engine/network/HttpClient.h"
#include "engine/scene/Object.h"
#include "engine/tasks/Scheduler.h"
#include "foundation/Tag.h"
#include "server/RestfulManager.h"
#include "server/UserManager.h"
#include "tutorial/runner/TutorialManager.h"

#include <chrono>
#include <nlohmann/json.hpp>

namespace {

using Route = TutorialManager::Route;
using Step = TutorialManager::Step;

// A route "r" of steps 1..5, each done when its flag is up; step 3 may repeat itself once.
struct World {
    // Indexed by step id, so slot 0 goes unused and slots 1 to 5 match the ids.
    bool done[6] = {};
    // Ids in the order their set-ups ran; a step that repeats appears twice.
    std::vector<int> ran;
    int aborted = 0;
    bool repeatThree = false;
    bool renumberFour = false;
};
// The step callbacks outlive the call that builds them and reach the running test's state through
// this pointer. SetUp points it at the fixture's own World, and it must stay set for as long as a
// route can still run.
World* world = nullptr;

void BuildRoute(TutorialManager& manager) {
    Route route;
    route.routeName = "r";
    route.OnAbort = [] { ++world->aborted; };
    for (int id = 1; id <= 5; ++id) {
        Step step(id);
        step.OnSetup = [id](Step& s) {
            world->ran.push_back(id);
            // Changes the number on the step being run, not the captured id, so `ran` still
            // records 4 while the save says 1.
            if (id == 4 && world->renumberFour) s.StepID = 1; // saved as 1 in this run only
            // -1 ends the route. Steps 1, 2 and 4 leave nextStep alone and the runner goes on to
            // the following step.
            if (id == 5) s.nextStep = -1;
        };
        step.OnCondition = [id](Step&) { return world->done[id]; };
        // Step 3 picks its successor as it ends. On a repeat it names itself, lowers its own flag
        // so that the second pass has to wait again, and clears repeatThree so that the pass after
        // that goes on to 4. nextStep is worked out first because it reads the flag cleared last.
        step.OnDispose = [id](Step& s) {
            if (id != 3) return;
            s.nextStep = world->repeatThree ? 3 : 4;
            if (world->repeatThree) world->done[3] = false;
            world->repeatThree = false;
        };
        route.AddStep(std::move(step));
    }
    manager.AddRoute(std::move(route));

    Route other; // a route whose second step reaches for a tag nobody registered
    other.routeName = "broken";
    other.OnAbort = [] { ++world->aborted; };
    Step first(1);
    first.OnCondition = [](Step&) { return true; };
    Step second(2);
    // GetObject throws TagError for an unknown tag, so this step fails in its set-up, after step 1
    // has already ended and been saved.
    second.OnSetup = [](Step&) { Tag::GetObject("player-battery-button"); };
    second.OnCondition = [](Step&) { return true; };
    other.AddStep(std::move(first));
    other.AddStep(std::move(second));
    manager.AddRoute(std::move(other));
}

struct Tutorial : FoundationFixture {
    World w;
    LoopbackServer server;
    std::unique_ptr<engine::device::SecureStore> store;

    void SetUp() override {
        FoundationFixture::SetUp();
        world = &w;
        std::filesystem::create_directories(dataDir);
        store = std::make_unique<engine::device::SecureStore>(dataDir / "s.sealed", dataDir / "s.key", nullptr);
        auto& rest = ServerConnection::Restful::RestfulManager::Instance();
        rest.SetCredentialStore(store.get());
        rest.SetServer(server.Url("/"), "test");
        // The answer the server gives to the saves; without it a finished step's request would
        // have no reply to complete on.
        server.Reply(200, R"({"data": []})");
        Tag::Clear();
        // The scratch data is static and would otherwise carry over from one test to the next.
        Step::ClearData();
        TutorialManager::ResetForTests();
        // The builders survive a later ResetForTests: tests reset the manager again midway and
        // still find route "r" in the new one.
        TutorialManager::SetRouteBuilders({BuildRoute});
    }
    void TearDown() override {
        // Let the saves in flight land, so the server isn't left reading a request that never comes.
        auto& http = engine::network::HttpClient::Main();
        // At most 200 waits of 0.05 s, about 10 s, so a request that hangs can't hang the test
        // run.
        for (int i = 0; i < 200 && http.InFlight() > 0; ++i) {
            http.Wait(0.05);
            http.Poll();
        }
        Frames(1);
        // The manager and its routes go before `world` is cleared, because a step still running
        // would read through it.
        TutorialManager::ResetForTests();
        TutorialManager::SetRouteBuilders({});
        Tag::Clear();
        world = nullptr;
        FoundationFixture::TearDown();
    }
    static TutorialManager& Manager() { return TutorialManager::Instance(); }
    /// Frames of 50 ms until `done` holds (at most 200).
    static bool Until(const std::function<bool()>& done) {
        // Polls the client before each frame, so finished requests are handled while the route
        // advances. The limit comes to 10 s of game time, and the condition is checked once more
        // after the last frame.
        for (int i = 0; i < 200 && !done(); ++i) {
            engine::network::HttpClient::Main().Poll();
            Frames(1, 0.05f);
        }
        return done();
    }
    /// The steps saved so far, as "route:step", once the client has sent them.
    std::vector<std::string> Saved(std::size_t expected) const {
        // Waits on real time, not frames. `expected` counts requests of every kind, while the list
        // returned holds just the tutorial saves. If the deadline passes, the shorter list makes
        // the caller's comparison fail.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (server.Requests().size() < expected && std::chrono::steady_clock::now() < deadline) {
            engine::network::HttpClient::Main().Wait(0.05);
            engine::network::HttpClient::Main().Poll();
        }
        std::vector<std::string> out;
        for (const auto& raw : server.Requests()) {
            if (raw.find("tutorial/set") == std::string::npos) continue;
            // The JSON body starts after the blank line that ends the HTTP headers; 4 is the
            // length of that separator.
            auto body = nlohmann::json::parse(raw.substr(raw.find("\r\n\r\n") + 4));
            out.push_back(body["ID"].get<std::string>() + ":" + std::to_string(body["step"].get<int>()));
        }
        return out;
    }
};

} // namespace

TEST_F(Tutorial, ARouteIsOfferedUntilItsLastStepIsSavedAndAlwaysStartsAtItsFirst) {
    struct Case {
        int saved;
        bool offered;
    } cases[] = {{0, true}, {3, true}, {5, false}, {9, false}};
    // The last step is 5, so 3 is still offered while 5 and anything beyond it, such as 9, count
    // as finished. Saved progress decides only whether the route is offered: with 3 saved, the run
    // still sets up step 1.
    for (auto c : cases) {
        TutorialManager::ResetForTests();
        // Assigns in place, so `world` goes on pointing at the same object.
        w = {};
        Manager().Routes["r"].PlayerReachedStep = c.saved;
        // HasTutorial also starts the route it offers. One frame then sets up step 1, which stays
        // there because its flag is down.
        EXPECT_EQ(Manager().HasTutorial("r"), c.offered) << c.saved;
        Frames(1);
        EXPECT_EQ(w.ran, c.offered ? std::vector<int>{1} : std::vector<int>{}) << c.saved;
    }

    LogCapture log;
    EXPECT_FALSE(Manager().HasTutorial("no-such-route"));
    EXPECT_NE(log.Take().find("TUTORIAL: no route found with name no-such-route"), std::string::npos);

    TutorialManager::ResetForTests();
    // With this set, even a route with no progress is withheld.
    Manager().IsFullUnlocked = true;
    EXPECT_FALSE(Manager().HasTutorial("r"));
}

TEST_F(Tutorial, StepsRunInTurnAndEachIsSavedAfterItEnds) {
    w.repeatThree = true;
    ASSERT_TRUE(Manager().HasTutorial("r"));
    EXPECT_TRUE(Manager().HasTutorial("r")); // running already: it goes on, and no second run starts
    for (int id = 1; id <= 5; ++id) {
        // Waits for the step's set-up before raising its flag, so each step is seen to stop and
        // wait for its own condition.
        ASSERT_TRUE(Until([&] { return !w.ran.empty() && w.ran.back() == id; })) << id;
        w.done[id] = true;
        if (id == 3) { // it asked to run again: once more from its set-up
            // The last id is 3 in both passes, so the count tells them apart: 1, 2, 3, 3 makes
            // four. The flag may go up again only after that, since the first pass lowers it while
            // ending.
            ASSERT_TRUE(Until([&] { return w.ran.size() == 4; }));
            w.done[3] = true;
        }
    }
    ASSERT_TRUE(Until([&] { return Manager().Routes["r"].IsFinished() && !Manager().Routes["r"].IsRunning(); }));
    EXPECT_EQ(w.ran, (std::vector<int>{1, 2, 3, 3, 4, 5}));
    // Five steps and one repeat make six saves, and the repeated step is saved both times.
    EXPECT_EQ(Saved(6), (std::vector<std::string>{"r:1", "r:2", "r:3", "r:3", "r:4", "r:5"}));
    EXPECT_FALSE(Manager().HasTutorial("r"));
    EXPECT_EQ(w.aborted, 0);
}

TEST_F(Tutorial, ARenumberedStepIsForgottenByTheNextRun) {
    w.renumberFour = true;
    // With every flag up, no step waits and the route runs through by itself.
    std::fill(std::begin(w.done), std::end(w.done), true);
    Manager().HasTutorial("r");
    ASSERT_TRUE(Until([&] { return !Manager().Routes["r"].IsRunning(); }));
    // The fourth save carries the changed number, yet the run goes on to 5 and not back to 2: the
    // successor doesn't follow from the altered StepID.
    EXPECT_EQ(Saved(5), (std::vector<std::string>{"r:1", "r:2", "r:3", "r:1", "r:5"}));

    // Step 4 now carries 1; a new run must still find steps 1 to 5 as they were built.
    w = {};
    std::fill(std::begin(w.done), std::end(w.done), true);
    // Back to 0, because the first run left the route finished and it wouldn't be offered again.
    Manager().Routes["r"].PlayerReachedStep = 0;
    Manager().HasTutorial("r");
    ASSERT_TRUE(Until([&] { return !Manager().Routes["r"].IsRunning(); }));
    EXPECT_EQ(w.ran, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(Tutorial, AStepThatFailsEndsTheRouteUnfinishedAndItIsntOfferedAgain) {
    LogCapture log;
    ASSERT_TRUE(Manager().HasTutorial("broken"));
    ASSERT_TRUE(Until([&] { return w.aborted == 1; }));
    EXPECT_NE(log.Take().find("player-battery-button"), std::string::npos);
    EXPECT_FALSE(Manager().Routes["broken"].IsFinished());
    // Its progress is short of its last step, so it is the failure that keeps it from being
    // offered.
    EXPECT_FALSE(Manager().HasTutorial("broken"));
    EXPECT_EQ(Saved(1), (std::vector<std::string>{"broken:1"}));

    // A step that names a step the route lacks ends it the same way.
    auto& r = Manager().Routes["r"];
    // steps[0] is the step with id 1. The bad number is set here but matters only once the step
    // ends, which the raised flag below allows.
    r.steps[0].OnSetup = [](Step& s) { s.nextStep = 40; };
    w.done[1] = true;
    Manager().HasTutorial("r");
    // Both routes add to the same counter, so the second abort brings it to 2.
    ASSERT_TRUE(Until([&] { return w.aborted == 2; }));
    EXPECT_NE(log.Take().find("Tutorial r has no stepID 40"), std::string::npos);
}

TEST_F(Tutorial, TestModeShowsItsOneRouteWhateverItsProgressAndSavesNothing) {
    Manager().IsTesting = true;
    Manager().testRoute = "r";
    Manager().Routes["r"].PlayerReachedStep = 5;
    // "broken" has no progress and would normally be offered; "r" is finished and normally
    // wouldn't be. Test mode turns both answers round.
    EXPECT_FALSE(Manager().HasTutorial("broken"));
    ASSERT_TRUE(Manager().HasTutorial("r"));
    std::fill(std::begin(w.done), std::end(w.done), true);
    ASSERT_TRUE(Until([&] { return !Manager().Routes["r"].IsRunning(); }));
    EXPECT_EQ(w.ran.size(), 5u);
    EXPECT_TRUE(Saved(0).empty());
}

TEST_F(Tutorial, ProgressComesFromTheAccountAndUnknownRoutesAreSkipped) {
    ServerConnection::User user;
    user.Tutorial.emplace();
    user.Tutorial->Datas = std::vector<ServerConnection::TutorialData::Data>{{"r", 5}, {"gone", 3}, {"broken", 1}};
    UserManager::Instance().SetUser(std::move(user));
    engine::Scheduler::Main().Start(Manager().GetTutorialState());
    Frames(1);
    EXPECT_EQ(Manager().Routes["r"].PlayerReachedStep, 5);
    EXPECT_EQ(Manager().Routes["broken"].PlayerReachedStep, 1);
    // Looked up with count, because indexing a map would add the very entry that should be absent.
    EXPECT_EQ(Manager().Routes.count("gone"), 0u);
    // The user manager is shared, so the account set here must not reach later tests.
    UserManager::ResetForTests();
}

TEST_F(Tutorial, TheScratchStoreAndTheTagRegistry) {
    // A key that was never stored reads as the type's default: false or 0.
    EXPECT_FALSE(Step::GetData<bool>("shot"));
    EXPECT_EQ(Step::GetData<int>("count"), 0);
    Step::AddData("count", 2);
    // AddData keeps the value already there, so the count stays 2; SetData replaces it.
    Step::AddData("count", 3);
    EXPECT_EQ(Step::GetData<int>("count"), 2);
    Step::SetData("count", 4);
    Step::SetData("shot", true);
    EXPECT_EQ(Step::GetData<int>("count"), 4);
    EXPECT_TRUE(Step::GetData<bool>("shot"));
    Step::ClearData();
    EXPECT_FALSE(Step::GetData<bool>("shot"));

    auto& tutor = engine::Object::Create("tutor");
    Tag::AddTag("tutor", tutor);
    // A tag in use is refused even for the object that already holds it.
    EXPECT_THROW(Tag::AddTag("tutor", tutor), TagError);
    EXPECT_EQ(&Tag::GetObject("tutor"), &tutor);
    Tag::RemoveTag("finger"); // no error
    EXPECT_THROW(Tag::GetObject("finger"), TagError);
    engine::Object::DestroyImmediate(&tutor);
    // No RemoveTag was called: destroying the object is enough to make its tag unknown.
    EXPECT_FALSE(Tag::HasTag("tutor")); // its object went
}
