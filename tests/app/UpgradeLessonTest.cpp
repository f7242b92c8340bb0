// The upgrade lesson on the real main menu against the game's own server, played by pressing only where
// the finger points and anywhere when the tutor just speaks.
#include "LessonFixture.h"
#include "engine/widgets/ScrollView.h"
#include "menu/upgrade/UpgradeRows.h"

namespace {

struct UpgradeLesson : LessonFixture {
    UpgradeLesson() : LessonFixture("upgrade-basics") {}
    /// The upgrade screen on the menu's canvas, opened as the menu opens it.
    UpgradePanel* Open(MainMenuManager& menu) {
        auto* made = engine::ObjectFiles::Instantiate("templates/menu/upgrade-panel.json", &menu.GetObject());
        auto* panel = made ? made->GetComponentInChildren<UpgradePanel>(true) : nullptr;
        if (!panel) return nullptr;
        h->Step();
        panel->Setup();
        panel->Open();
        return panel;
    }
    /// Waits for the tutor to say `key`, then presses where the finger is, or in the middle of the screen.
    void Answer(const std::string& key, const std::string& shot) {
        ASSERT_TRUE(h->StepUntil([&] { return Said() == key; }, 2000)) << "waiting for " << key << ", saw " << Said();
        h->StepSeconds(0.3f);
        Shot(shot);
        if (Pointing()) tutor_bubble::ExpectClearOf(Finger());
        h->TapAt(Pointing() ? Finger() : glm::vec2(640, 360));
        h->Step(2);
    }
};

struct UpgradeLessonIn : UpgradeLesson, ::testing::WithParamInterface<Localization::Language> {};

} // namespace

TEST_F(UpgradeLesson, FollowsTheFingerAndEndsUnfinishedWhenTheFirstUnitHasNoRowGivingTheMenuBack) {
    auto& menu = OpenMenu();
    auto* upgrade = Open(menu);
    ASSERT_NE(upgrade, nullptr);
    Answer("upgrade-tutor-step1", "lesson-upgrade-1.png");

    // Pointing at the first card, nothing else takes a press: the spell tab stays closed.
    ASSERT_TRUE(h->StepUntil([&] { return Said() == "upgrade-tutor-step2" && Tag::HasTag("finger"); }, 2000));
    auto& card = upgrade->unitSelectionsManager->unitSelection.front()->clickButton->GetObject();
    EXPECT_LT(glm::distance(Tag::GetObject("finger").transform.Position(), card.transform.Position()), 0.05f)
        << "the finger points at the card";
    ASSERT_GE(upgrade->tabButtons.size(), 2u);
    h->TapAt(engine::Canvas::WorldToScreen(upgrade->tabButtons[1]->GetObject().transform.Position()));
    h->Step(3);
    EXPECT_EQ(Said(), "upgrade-tutor-step2");
    Answer("upgrade-tutor-step2", "lesson-upgrade-2.png");

    // This account owns no copy of the first kind, so there is no upgrade button to point at: the lesson
    // ends unfinished and takes everything it put on the screen away.
    ASSERT_TRUE(upgrade->unitSelectionsManager->detailList.empty()) << "the case needs a first kind without copies";
    auto& route = TutorialManager::Instance().Routes.at("upgrade-basics");
    ASSERT_TRUE(Wait([&] { return !route.IsRunning(); }));
    EXPECT_FALSE(route.IsFinished());
    h->Step(2);
    EXPECT_FALSE(Tag::HasTag("tutor"));
    EXPECT_FALSE(Tag::HasTag("finger"));
    auto* raycaster = Tag::GetObject<engine::Raycaster>("main-canvas");
    ASSERT_NE(raycaster, nullptr) << "the menu takes touches again";
    EXPECT_TRUE(raycaster->Enabled());
    EXPECT_EQ(menu.graphicRaycaster.Get(), raycaster) << "and its lock reaches them";
    EXPECT_EQ(card.GetComponent<engine::Raycaster>(), nullptr);
    auto* list = upgrade->unitSelectionsManager->cardParent->Parent()->GetComponent<engine::ScrollView>();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->Enabled()) << "the card list scrolls again";

    // Not offered again until the next start.
    upgrade->Close();
    h->Step(2);
    upgrade->Open();
    h->StepSeconds(0.5f);
    EXPECT_FALSE(Tag::HasTag("tutor"));
}

TEST_P(UpgradeLessonIn, UpgradesTheFirstUnitAndGivesTheMenuBack) {
    const auto language = GetParam();
    Speak(language);
    JoinBalance();
    auto& menu = OpenMenu();
    auto* upgrade = Open(menu);
    ASSERT_NE(upgrade, nullptr);
    const std::string tag = std::string("-") + Suffix(language) + ".png";
    Answer("upgrade-tutor-step1", "lesson-upgrade-1" + tag);
    Answer("upgrade-tutor-step2", "lesson-upgrade-2" + tag);
    ASSERT_FALSE(upgrade->unitSelectionsManager->detailList.empty()) << "the first kind has a copy to upgrade";
    auto* row = dynamic_cast<UnitDetail*>(upgrade->unitSelectionsManager->detailList.front().Get());
    ASSERT_NE(row, nullptr);
    const auto level = row->Copy().Level;
    const std::string uuid = row->Copy().UUID;

    // The first press only shows the next level: nothing is sent yet, and the tutor asks to confirm.
    ASSERT_TRUE(h->StepUntil([&] { return Said() == "upgrade-tutor-step3" && Pointing(); }, 600));
    EXPECT_LT(glm::distance(Tag::GetObject("finger").transform.Position(),
                            row->unitUpgradeButton()->GetObject().transform.Position()),
              0.05f)
        << "the finger points at the upgrade button";
    Answer("upgrade-tutor-step3", "lesson-upgrade-3" + tag);
    ASSERT_TRUE(h->StepUntil([&] { return Said() == "upgrade-tutor-step4" && Pointing(); }, 600));
    EXPECT_EQ(dynamic_cast<UnitDetail*>(upgrade->unitSelectionsManager->detailList.front().Get())->Copy().Level, level);
    Answer("upgrade-tutor-step4", "lesson-upgrade-4" + tag);
    Answer("upgrade-tutor-step5", "lesson-upgrade-5" + tag);

    ASSERT_TRUE(Wait([&] { return !Lesson().IsRunning(); }));
    EXPECT_TRUE(Lesson().IsFinished());
    EXPECT_EQ(Saved(), 5);
    const auto fresh = SignInAgain();
    bool upgraded = false;
    for (const auto& army : *fresh.Armies)
        upgraded = upgraded || (army.UUID == uuid && army.Level == level + 1);
    EXPECT_TRUE(upgraded) << "the server holds the upgrade";
    auto* touches = MenuTouches();
    ASSERT_NE(touches, nullptr);
    EXPECT_EQ(menu.graphicRaycaster.Get(), touches);

    // Finished: the next opening starts nothing.
    upgrade->Close();
    h->Step(2);
    upgrade->Open();
    h->StepSeconds(0.5f);
    EXPECT_FALSE(Tag::HasTag("tutor"));
}

/// An upgrade the player can't pay for would be waited on for ever with the menu blocked: the lesson ends
/// unfinished before it points at it, and the menu takes touches again.
struct UnaffordableUpgradeLesson : UpgradeLesson, ::testing::WithParamInterface<bool> {};

TEST_P(UnaffordableUpgradeLesson, EndsTheLessonUnfinishedBeforeItPointsAtTheUpgrade) {
    const bool shortOfStars = GetParam();
    JoinBalance();
    auto& account = *UserManager::Instance().UserData;
    if (shortOfStars)
        account.Star = 0;
    else
        for (auto& army : *account.Armies)
            army.Cards = 0;
    auto& menu = OpenMenu();
    ASSERT_NE(Open(menu), nullptr);
    const std::string tag = shortOfStars ? "-stars.png" : "-cards.png";
    Answer("upgrade-tutor-step1", "lesson-upgrade-short-1" + tag);
    Answer("upgrade-tutor-step2", "lesson-upgrade-short-2" + tag);
    ASSERT_TRUE(Wait([&] { return !Lesson().IsRunning(); }, 600));
    EXPECT_FALSE(Lesson().IsFinished());
    h->Step(2);
    EXPECT_FALSE(Tag::HasTag("tutor"));
    EXPECT_FALSE(Tag::HasTag("finger"));
    auto* touches = MenuTouches();
    ASSERT_NE(touches, nullptr) << "the menu takes touches again";
    EXPECT_EQ(menu.graphicRaycaster.Get(), touches);
}

INSTANTIATE_TEST_SUITE_P(StarsOrCards, UnaffordableUpgradeLesson, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Stars" : "Cards"); });

INSTANTIATE_TEST_SUITE_P(BothLanguages, UpgradeLessonIn,
                         ::testing::Values(Localization::Language::EN, Localization::Language::FA),
                         [](const auto& info) { return std::string(LessonFixture::Suffix(info.param)); });

struct ImpatientUpgradeLesson : UpgradeLesson, ::testing::WithParamInterface<unsigned> {};

TEST_P(ImpatientUpgradeLesson, AnImpatientPlayerWhoQuitsOnTheWayStillFinishesIt) {
    std::mt19937 rng(GetParam());
    JoinBalance();
    auto* menu = &OpenMenu();
    ASSERT_NE(Open(*menu), nullptr);
    ASSERT_TRUE(h->StepUntil([&] { return Lesson().IsRunning(); }, 60));
    // Quit once, before the upgrade is confirmed; the next start runs the lesson from its first step.
    const char quitAt = static_cast<char>('1' + rng() % 3); // the bubble of that step, or a later one
    bool quit = false;
    for (int move = 0; move < 40 && Lesson().IsRunning(); ++move) {
        h->StepUntil([&] { return !Said().empty() || !Lesson().IsRunning(); }, 180);
        if (!quit && !Said().empty() && Said().back() >= quitAt && Said().back() <= '4') {
            quit = true;
            StartAgain();
            menu = &OpenMenu();
            ASSERT_NE(Open(*menu), nullptr);
            ASSERT_TRUE(h->StepUntil([&] { return Said() == "upgrade-tutor-step1"; }, 120)) << "begun afresh";
            said.clear();
            continue;
        }
        Fidget(rng, 1 + static_cast<int>(rng() % 4));
        if (!Lesson().IsRunning()) break;
        Follow();
    }
    EXPECT_TRUE(quit);
    EXPECT_FALSE(Lesson().IsRunning());
    EXPECT_TRUE(Lesson().IsFinished());
    EXPECT_EQ(Saved(), 5);
    ASSERT_NE(MenuTouches(), nullptr);
    EXPECT_EQ(menu->graphicRaycaster.Get(), MenuTouches());
}

INSTANTIATE_TEST_SUITE_P(Seeds, ImpatientUpgradeLesson, ::testing::Values(3u, 17u, 42u));
