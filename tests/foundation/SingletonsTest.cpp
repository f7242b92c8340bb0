// Managers made on first use, set up once even when they reach each other during set-up; the log gate.
#include "FoundationFixture.h"
#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "foundation/GameDebug.h"
#include "foundation/GamePlayBalance.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <sstream>

namespace {

// Declared ahead because the two managers refer to each other: First's set-up reaches Second, and
// Second's reads First.
struct Second;
struct First : SingletonScriptableObject<First, ICreationMethodRealtime> {
    static constexpr const char* FullName = "Test.First";
    int setups = 0;
    void OnSetup() override;
};
struct Second : SingletonScriptableObject<Second, ICreationMethodRealtime> {
    static constexpr const char* FullName = "Test.Second";
    int setups = 0;
    // Starts at -1, a value no count of set-ups can take, so a set-up that never ran can't pass
    // for one that saw 0.
    int sawFirstSetups = -1;
    void OnSetup() override {
        ++setups;
        sawFirstSetups = First::Instance().setups; // First is mid set-up: returned as it stands
    }
};
// Defined out here because the body needs Second to be a complete type.
void First::OnSetup() {
    // Counted before Second is reached: Second's set-up then reads 1, where the opposite order
    // would give it 0.
    ++setups;
    Second::Instance();
}

struct Located : SingletonScriptableObject<Located, ICreationMethodLocated> {
    static constexpr const char* FullName = "Test.NoSuchManager";
};

} // namespace

TEST(Singletons, MadeOnceAndSetUpOnceEvenWhenReachedBackDuringSetUp) {
    First& a = First::Instance();
    EXPECT_EQ(&a, &First::Instance());
    EXPECT_EQ(a.setups, 1);
    EXPECT_EQ(Second::Instance().setups, 1);
    EXPECT_EQ(Second::Instance().sawFirstSetups, 1);
}

TEST(Singletons, ALocatedManagerWithoutAnAssetStopsTheProgram) {
    // Earlier tests leave threads running (the mixer's, the log's); a bare fork could inherit a held lock.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The call runs in a child process, which must end with the failure code and have the message
    // on its standard error; the test process itself carries on.
    EXPECT_EXIT(Located::Instance(), ::testing::ExitedWithCode(EXIT_FAILURE),
                "No Test.NoSuchManager Manager Found in Resources/Manager");
}

TEST(Singletons, TheShippedBalanceLoads) {
    const auto& b = GamePlayBalance::Instance();
    EXPECT_EQ(b.GridSize, (Vector2Int{7, 7}));
    EXPECT_EQ(b.logicGridSize, 10000);
    EXPECT_EQ(b.maxBattery, 4);
    EXPECT_EQ(b.debug, 0u);
}

TEST(GameDebug, TheGateAndThePrefixes) {
    LogCapture log;
    auto& balance = GamePlayBalance::Instance();
    // The balance is one shared instance, so the word changed below is put back at the end for
    // later tests.
    const std::uint32_t saved = balance.debug;
    struct Row {
        std::uint32_t word;
        std::uint32_t category;
        const char* want; // empty: dropped
    };
    // The last row shows that sharing one bit is not enough: a word of Match alone drops a message
    // marked Match and Logic.
    const Row rows[] = {
        {0, GameDebug::Logic, ""},
        {GameDebug::Logic, GameDebug::Logic, "info|Logic Simulation: hello\n"},
        {GameDebug::Custom, GameDebug::Logic, ""},
        {0xFFFFFFFF, GameDebug::Buff, "info|hello\n"},
        {0xFFFFFFFF, GameDebug::StartUp, "info|Start Up: hello\n"},
        {GameDebug::Match, GameDebug::Match | GameDebug::Logic, ""},
    };
    for (const auto& r : rows) {
        balance.debug = r.word;
        GameDebug::Log("hello", r.category);
        EXPECT_EQ(log.Take(), r.want) << r.word << " " << r.category;
    }
    balance.debug = GameDebug::Custom;
    // The tag fills {0}, so the numbers that follow it start at {1}; the 2 has no placeholder here
    // and the expected text comes from the log's own layout.
    GameDebug::LogErrorFormat("{0} of {1}", "Tag", 1, 2);
    EXPECT_EQ(log.Take(), "error|Tag 1 of 2\n");
    balance.debug = saved;
}

namespace {
struct Boss : SingletonBehaviour<Boss, "Boss"> {};
} // namespace

TEST(Singletons, ASecondSceneSingletonDestroysItself) {
    engine::Runtime::Main().Reset();
    auto& first = engine::Object::Create("a").AddComponent<Boss>();
    auto& second = engine::Object::Create("b").AddComponent<Boss>();
    engine::Runtime::Main().Frame(0.016f);
    EXPECT_EQ(Boss::Instance(), &first);
    // Object b is still found after the frame; only its component is gone.
    EXPECT_EQ(engine::Runtime::Main().ActiveScene().Find("b")->GetComponent<Boss>(), nullptr);
    (void)second;
    engine::Runtime::Main().Reset();
}
