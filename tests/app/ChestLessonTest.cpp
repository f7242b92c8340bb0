// The chest lesson on the real main menu against the game's own server: each state of the tutorial chest
// takes its own path to the end, a slot that goes away ends the lesson unfinished until the next start, and
// an impatient player still finishes it.
#include "LessonFixture.h"
#include "menu/chests/TimeChestHolder.h"

using ServerConnection::ChestStates;

namespace {

// One start of the lesson and the tutor lines it must produce, in order. The name goes into the
// picture file names and the test's name, always with the language's suffix, because two rows are
// both called "locked".
struct ChestRow {
    const char* name;
    std::optional<ChestStates> chest; // none: the account holds no tutorial chest
    LessonFixture::Language language;
    std::vector<std::string> said;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in its messages
// instead of the struct's bytes.
void PrintTo(const ChestRow& row, std::ostream* out) { *out << row.name; }

struct ChestLesson : LessonFixture {
    ChestLesson() : LessonFixture("chest-basics") {}

    /// The tutorial chest in the state asked for, held by the account as a fresh sign-in sees it.
    void HoldTutorialChest(ChestStates state) {
        bool done = false;
        // Both callbacks set the flag, so a refusal ends the wait as well; the assertions on the
        // account below decide whether the chest is really there.
        Rest::Instance().GetTutorialChest([&](const auto&) { done = true; }, [&](const auto&) { done = true; }, false);
        ASSERT_TRUE(Wait([&] { return done; }));
        UserManager::Instance().SetUser(SignInAgain());
        ASSERT_EQ(Account().Chests.size(), 1u);
        // A new chest starts out locked, so only the other two states need the unlock call.
        if (state != ChestStates::LOCK) {
            done = false;
            Rest::Instance().UnlockChest(
                Account().Chests.front().ID, [&](const auto&) { done = true; }, [&](const auto&) { done = true; },
                false);
            ASSERT_TRUE(Wait([&] { return done; }));
            // The clock moves before the sign-in, so the account read back already shows the
            // unlock as over. For UNLOCKING it stays put and the chest is read back while still
            // opening.
            if (state == ChestStates::UNLOCKED) clock.Advance(2 * 3600);
            UserManager::Instance().SetUser(SignInAgain());
        }
        // A fatal assertion leaves only this helper: the calling test is marked failed but runs
        // on.
        ASSERT_EQ(Account().Chests.front().State, state);
    }
    void ExpectTheMenuBack(MainMenuManager& menu) {
        EXPECT_FALSE(Tag::HasTag("tutor"));
        EXPECT_FALSE(Tag::HasTag("finger"));
        auto* touches = MenuTouches();
        // Checked first because the comparison below would also hold if both pointers were null.
        ASSERT_NE(touches, nullptr) << "the menu takes touches again";
        EXPECT_EQ(menu.graphicRaycaster.Get(), touches) << "and its lock reaches them";
    }
};

// Only the table test takes a row; the TEST_F cases use ChestLesson directly and set up their own
// chest.
struct ChestStatesLesson : ChestLesson, ::testing::WithParamInterface<ChestRow> {};

} // namespace

TEST_P(ChestStatesLesson, TakesThePathOfTheChestsStateToTheEnd) {
    const ChestRow& row = GetParam();
    Speak(row.language);
    // The chest has to be in place before the menu opens, as the lesson picks its path from the
    // chest's state.
    if (row.chest) HoldTutorialChest(*row.chest);
    auto& menu = OpenMenu();
    EXPECT_TRUE(FollowToTheEnd(std::string("lesson-chest-") + row.name + "-" + Suffix(row.language) + "-"));
    // The whole sequence is compared, so a skipped, repeated or reordered line fails. Without a
    // chest the list is empty, yet the lesson must still count as finished.
    EXPECT_EQ(said, row.said);
    EXPECT_TRUE(Lesson().IsFinished());
    EXPECT_EQ(Saved(), 7) << "done for good on the server";
    if (row.chest) {
        EXPECT_TRUE(Account().Chests.empty()) << "the chest was opened";
        h->StepSeconds(1);
        Shot(std::string("lesson-chest-") + row.name + "-" + Suffix(row.language) + "-end.png");
    }
    ExpectTheMenuBack(menu);

    // Not offered again, after a new start either.
    StartAgain();
    OpenMenu();
    // Time has to pass before the checks below, or they would hold merely because a lesson had no
    // chance to begin.
    h->StepSeconds(1.5f);
    EXPECT_FALSE(Lesson().IsRunning());
    EXPECT_FALSE(Tag::HasTag("tutor"));
}

// A locked chest gets all six lines. One already unlocking joins at step 5, and an unlocked one
// hears step 3 and goes straight to step 6.
INSTANTIATE_TEST_SUITE_P(Chests, ChestStatesLesson,
                         ::testing::Values(ChestRow{"locked",
                                                    ChestStates::LOCK,
                                                    Localization::Language::EN,
                                                    {"chest-tutor-step1", "chest-tutor-step2", "chest-tutor-step3",
                                                     "chest-tutor-step4", "chest-tutor-step5", "chest-tutor-step6"}},
                                           ChestRow{"locked",
                                                    ChestStates::LOCK,
                                                    Localization::Language::FA,
                                                    {"chest-tutor-step1", "chest-tutor-step2", "chest-tutor-step3",
                                                     "chest-tutor-step4", "chest-tutor-step5", "chest-tutor-step6"}},
                                           ChestRow{"unlocking",
                                                    ChestStates::UNLOCKING,
                                                    Localization::Language::FA,
                                                    {"chest-tutor-step5", "chest-tutor-step6"}},
                                           ChestRow{"unlocked",
                                                    ChestStates::UNLOCKED,
                                                    Localization::Language::EN,
                                                    {"chest-tutor-step3", "chest-tutor-step6"}},
                                           ChestRow{"none", std::nullopt, Localization::Language::EN, {}}),
                         [](const ::testing::TestParamInfo<ChestRow>& info) {
                             return std::string(info.param.name) + "_" + LessonFixture::Suffix(info.param.language);
                         });

TEST_F(ChestLesson, ASlotThatGoesAwayEndsTheLessonUnfinishedUntilTheNextStart) {
    HoldTutorialChest(ChestStates::LOCK);
    auto& menu = OpenMenu();
    ASSERT_TRUE(Follow()); // the first word
    ASSERT_TRUE(h->StepUntil([] { return Said() == "chest-tutor-step2"; }, 300));
    // Only the client's copy is emptied. The repaint then makes the holders show it.
    UserManager::Instance().UserData->Chests.clear(); // the slot shows nothing now
    menu.RepaintChestHolders();
    Follow();
    ASSERT_TRUE(Wait([&] { return !Lesson().IsRunning(); }, 600));
    EXPECT_FALSE(Lesson().IsFinished());
    h->Step(2);
    ExpectTheMenuBack(menu);
    // Progress stays at 2, short of the 7 of a finished lesson. After the restart the tutor still
    // begins with its first line, not where it left off.
    EXPECT_EQ(Saved(), 2);
    EXPECT_FALSE(TutorialManager::Instance().HasTutorial("chest-basics")) << "not again before the next start";

    StartAgain(); // the server still holds the chest
    OpenMenu();
    EXPECT_TRUE(h->StepUntil([] { return Said() == "chest-tutor-step1"; }, 300));
}

TEST_F(ChestLesson, ARefusedUnlockEndsTheLessonUnfinishedInsteadOfPointingAtAHiddenSkip) {
    HoldTutorialChest(ChestStates::LOCK);
    auto& menu = OpenMenu();
    for (const char* key : {"chest-tutor-step1", "chest-tutor-step2", "chest-tutor-step3"}) {
        ASSERT_TRUE(Follow());
        ASSERT_EQ(said.back(), key);
    }
    // Another device started the unlock meanwhile: the server refuses this one, and the chest shown stays
    // locked, so its details offer the start again and no skip.
    bool done = false;
    // This goes straight to the server with no new sign-in afterwards, unlike in
    // HoldTutorialChest, so the client's chest stays LOCK while the server's is unlocking.
    Rest::Instance().UnlockChest(
        Account().Chests.front().ID, [&](const auto&) { done = true; }, [&](const auto&) { done = true; }, false);
    ASSERT_TRUE(Wait([&] { return done; }));
    // The results of these moves are ignored, since the lesson may end during any of them; the
    // wait below decides.
    for (int move = 0; move < 3 && Lesson().IsRunning(); ++move)
        Follow();
    ASSERT_TRUE(Wait([&] { return !Lesson().IsRunning(); }, 600));
    EXPECT_FALSE(Lesson().IsFinished());
    EXPECT_EQ(Saved(), 5);
    h->Step(2);
    ExpectTheMenuBack(menu);
}

struct ImpatientChestLesson : ChestLesson, ::testing::WithParamInterface<unsigned> {};

TEST_P(ImpatientChestLesson, AnImpatientPlayerStillFinishesIt) {
    HoldTutorialChest(ChestStates::LOCK);
    Speak(Language::FA);
    // A fixed seed gives the same draws on each run, so a failing case can be repeated. Adding or
    // moving a draw changes all later moves.
    std::mt19937 rng(GetParam());
    OpenMenu();
    // The remainder is 0 to 3, so the restart falls on move 2 to 5; a remainder of 3 gives move 5.
    const int restartAt = 2 + static_cast<int>(rng() % 4);
    for (int move = 0; move < 40 && Lesson().IsRunning(); ++move) {
        Fidget(rng, 1 + static_cast<int>(rng() % 4));
        // Fidgeting alone can finish the lesson, and then there is nothing left to restart or
        // follow.
        if (!Lesson().IsRunning()) break;
        // Happens at most once, and uses up one of the 40 moves without following the tutor.
        if (move == restartAt) {
            StartAgain();
            OpenMenu();
            continue;
        }
        Follow();
    }
    // The loop also stops after 40 moves, so this tells a finished lesson from one that ran out of
    // moves.
    EXPECT_FALSE(Lesson().IsRunning());
    EXPECT_TRUE(Lesson().IsFinished());
    EXPECT_EQ(Saved(), 7);
    EXPECT_NE(MenuTouches(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ImpatientChestLesson, ::testing::Values(12u, 77u, 5u));
