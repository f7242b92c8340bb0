// The tactics lesson on the real menu's tactics panel against the game's own server: the taught unit is
// carried where the finger carries it, a drop that doesn't put it into the deck repeats the drag, the back
// button saves the deck, and an impatient player still finishes it.
#include "TacticsLessonFixture.h"

namespace {

struct TacticsLesson : TacticsLessonFixture {
    glm::vec2 unitAt{0, 0}; // where the finger first showed the unit to carry

    /// Screen pixels from the carried copy down to the finger that carries it.
    glm::vec2 Lift() const {
        return engine::Canvas::WorldToScreen(glm::vec2{0, 0}) - engine::Canvas::WorldToScreen(panel->cloneObj->Offset);
    }
    /// Where the carrying finger starts over: the point it jumps back to after each pass.
    glm::vec2 FingerStart() {
        glm::vec2 last = Finger();
        for (int frame = 0; frame < 240 && Pointing(); ++frame) {
            h->Step();
            if (!Pointing()) break;
            const glm::vec2 now = Finger();
            if (glm::distance(now, last) > 40) return now;
            last = now;
        }
        return last;
    }
    /// Picks the unit up where the finger starts and carries it sideways, as the finger does, until the
    /// lesson points at the cell to drop it on. False, with the finger lifted, when it didn't come up.
    bool PickUp(const std::string& shot = "") {
        if (!h->StepUntil([] { return Said() == "intruduction-to-tactic-scene2" && Pointing(); }, 600)) return false;
        const glm::vec2 start = FingerStart();
        unitAt = start;
        if (said.empty() || said.back() != Said()) said.push_back(Said());
        if (!shot.empty()) Shot(shot);
        h->PressAt(start);
        for (int i = 1; i <= 8; ++i) {
            h->MoveTo(start - glm::vec2{10.0f * i, 0});
            h->Step();
        }
        if (h->StepUntil([] { return Tag::HasTag("from-unit") && Pointing(); }, 120)) {
            h->Step(2);
            return true;
        }
        h->ReleaseAt(start - glm::vec2{80, 0});
        h->Step(2);
        return false;
    }
    std::string DeckUnitAt(const std::string& uuid) {
        for (const auto& deck : Account().Decks.value_or(std::vector<ServerConnection::UserDeck>{}))
            if (deck.IsActive && deck.Armies)
                for (const auto& army : *deck.Armies)
                    if (army.ArmyData && army.ArmyData->UUID == uuid)
                        return std::to_string(army.X) + "," + std::to_string(army.Y);
        return "";
    }
};

struct TacticsLessonIn : TacticsLesson, ::testing::WithParamInterface<Localization::Language> {};

} // namespace

TEST_P(TacticsLessonIn, CarriesTheUnitOntoTheGunnerOpensTheDrawerAndSavesTheDeck) {
    Speak(GetParam());
    auto& menu = OpenTactics();
    const std::string suffix = std::string("-") + Suffix(GetParam()) + ".png";
    ASSERT_TRUE(Follow("lesson-tactics-1-" + std::string(Suffix(GetParam())) + "-")); // the word of introduction
    ASSERT_TRUE(PickUp("lesson-tactics-2" + suffix));
    const auto* taught = Tag::GetObject<TacticsSystem::StoredUnit>("unit");
    ASSERT_NE(taught, nullptr);
    const std::string uuid = taught->data->army.UUID;
    auto* gunner = Tag::GetObject<TacticsSystem::InDeckUnit>("from-unit");
    ASSERT_NE(gunner, nullptr);
    const auto cell = gunner->coord;
    Shot("lesson-tactics-3" + suffix);
    DropAt(Finger() + Lift());

    // The drawer, a last word, and the way out.
    ASSERT_TRUE(FollowToTheEnd("lesson-tactics-later-" + std::string(Suffix(GetParam())) + "-"));
    EXPECT_EQ(said, (std::vector<std::string>{"intruduction-to-tactic-scene1", "intruduction-to-tactic-scene2",
                                              "intruduction-to-tactic-scene3", "intruduction-to-tactic-scene4",
                                              "intruduction-to-tactic-scene5"}));
    EXPECT_TRUE(Lesson().IsFinished());
    ASSERT_TRUE(Wait([&] { return !panel->IsOpen(); })) << "the back button saved the deck and shut the panel";
    EXPECT_EQ(Saved(), 6);
    UserManager::Instance().SetUser(SignInAgain());
    EXPECT_EQ(DeckUnitAt(uuid), std::to_string(cell.x) + "," + std::to_string(cell.y))
        << "the server holds the deck with the taught unit in the gunner's place";
    ASSERT_NE(MenuTouches(), nullptr);
    EXPECT_EQ(menu.graphicRaycaster.Get(), MenuTouches());
    EXPECT_EQ(panel->SwapedUnits.Count(), 0u) << "no hook is left on the panel";
    EXPECT_EQ(panel->SwapedOut.Count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, TacticsLessonIn,
                         ::testing::Values(Localization::Language::EN, Localization::Language::FA),
                         [](const auto& info) { return std::string(LessonFixture::Suffix(info.param)); });

TEST_F(TacticsLesson, ADropBackOnTheListRepeatsTheDragWithAFreshBubble) {
    OpenTactics();
    ASSERT_TRUE(Follow());
    ASSERT_TRUE(PickUp());
    const std::string uuid = Tag::GetObject<TacticsSystem::StoredUnit>("unit")->data->army.UUID;
    DropAt({1000, 650}); // far from any cell
    ASSERT_TRUE(h->StepUntil([] { return Said() == "intruduction-to-tactic-scene2" && Pointing(); }, 300));
    EXPECT_FALSE(Tag::HasTag("from-unit"));
    EXPECT_EQ(Tag::GetObject<TacticsSystem::StoredUnit>("unit")->data->army.UUID, uuid) << "the same unit again";
    EXPECT_TRUE(Tag::GetObject("unit").ActiveSelf()) << "back in the list";
    EXPECT_EQ(panel->SwapedOut.Count(), 0u) << "the hooks went with the step";

    // The second pass goes on as the first would have.
    ASSERT_TRUE(PickUp());
    DropAt(Finger() + Lift());
    ASSERT_TRUE(h->StepUntil([] { return Said() == "intruduction-to-tactic-scene3"; }, 300));
}

struct ImpatientTacticsLesson : TacticsLesson, ::testing::WithParamInterface<unsigned> {};

TEST_P(ImpatientTacticsLesson, AnImpatientPlayerStillFinishesIt) {
    Speak(Language::FA);
    std::mt19937 rng(GetParam());
    OpenTactics();
    const int restartAt = 1 + static_cast<int>(rng() % 3);
    for (int move = 0; move < 40 && Lesson().IsRunning(); ++move) {
        Fidget(rng, 1 + static_cast<int>(rng() % 3));
        if (!Lesson().IsRunning()) break;
        if (move == restartAt) {
            StartAgain();
            OpenTactics();
            continue;
        }
        if (Said() == "intruduction-to-tactic-scene2" && Pointing()) {
            if (PickUp()) DropAt(Finger() + Lift());
        } else if (Tag::HasTag("from-unit") && Pointing() && !panel->IsCarrying()) {
            // Dropped by a fidget after the drag began: carried again from where the finger showed it.
            const glm::vec2 to = Finger() + Lift();
            h->PressAt(unitAt);
            for (int i = 1; i <= 8; ++i) {
                h->MoveTo(unitAt - glm::vec2{10.0f * i, 0});
                h->Step();
            }
            DropAt(to);
        } else {
            Follow();
        }
    }
    EXPECT_FALSE(Lesson().IsRunning());
    EXPECT_TRUE(Lesson().IsFinished());
    EXPECT_EQ(Saved(), 6);
    EXPECT_NE(MenuTouches(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ImpatientTacticsLesson, ::testing::Values(31u, 8u, 54u));

TEST_F(TacticsLesson, ADeckWithoutAGunnerEndsTheLessonUnfinishedAndGivesTheMenuBackUntilTheNextStart) {
    // The sniper stands where the gunner stood, which goes back to the list.
    auto& user = *UserManager::Instance().UserData;
    std::optional<ServerConnection::UserArmy> sniper;
    for (const auto& army : *user.Armies)
        if (army.ID == 5) sniper = army;
    ASSERT_TRUE(sniper.has_value());
    for (auto& deck : *user.Decks)
        if (deck.IsActive && deck.Armies)
            for (auto& cell : *deck.Armies)
                if (cell.ArmyData && cell.ArmyData->ID == 1) cell.ArmyData = sniper;
    auto& menu = OpenTactics();
    ASSERT_TRUE(Follow()); // the word of introduction; the drag has no gunner to point at
    ASSERT_TRUE(Wait([&] { return !Lesson().IsRunning(); }));
    EXPECT_FALSE(Lesson().IsFinished());
    h->Step(2);
    for (const char* name : {"tutor", "finger", "unit", "from-unit", "spellSlider"})
        EXPECT_FALSE(Tag::HasTag(name)) << name;
    EXPECT_EQ(panel->SwapedUnits.Count(), 0u);
    EXPECT_EQ(panel->SwapedOut.Count(), 0u);
    ASSERT_NE(MenuTouches(), nullptr) << "the menu takes touches again";
    EXPECT_EQ(menu.graphicRaycaster.Get(), MenuTouches());
    EXPECT_NE(Saved(), 6);

    EXPECT_FALSE(TutorialManager::Instance().HasTutorial("tactics-basics")) << "not offered again...";
    // ...until the game starts again.
    StartAgain();
    OpenTactics();
    EXPECT_TRUE(h->StepUntil([] { return Said() == "intruduction-to-tactic-scene1"; }, 120));
}
