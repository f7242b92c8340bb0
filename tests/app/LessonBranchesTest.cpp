// The lessons' side roads on the real menu against the game's own server: a throw or a command the spell
// lesson doesn't want, decks and accounts a lesson can't teach with, a refused skip, a unit already at its
// top level, and the tactics moves that repeat the drag. None of them may leave the player stuck.
#include "TacticsLessonFixture.h"
#include "backend/Store.h"
#include "battle/abilities/SpellButtons.h"
#include "battle/abilities/Spells.h"
#include "battle/logic/BulletStrategies.h"
#include "battle/match/GamePlayManager.h"
#include "battle/match/GamePlayScene.h"
#include "battle/match/LocalModes.h"
#include "battle/match/VisualUnit.h"
#include "battle/units/UnitTypes.h"
#include "deck/DeckUnits.h"
#include "deck/TacticsManager.h"
#include "menu/lobby/MainMenuPanel.h"
#include "menu/upgrade/UpgradeRows.h"

#include <set>

using GameplaySystem::Modes::TutorialMatchMode;
using ServerConnection::ChestStates;

namespace {

// ---- The spell lesson ----

struct SpellLessonBranch : LessonFixture {
    SpellLessonBranch() : LessonFixture("gameplay-spell") {}
    void SetUp() override {
        LessonFixture::SetUp();
        JoinBalance();
    }
    static GamePlayManager* Match() { return GamePlayScene::Instance() ? GamePlayScene::Instance()->Match() : nullptr; }
    bool MenuShown() {
        return MainMenuManager::Instance() && MainMenuManager::Instance()->IsReady() && !LoadScreenManager::IsLoading;
    }
    /// The play button's own press: it looks for a match.
    void ExpectThePlayButtonSearches() {
        auto* lobby = MainMenuManager::Instance()->PartAs<MainMenuPanel>("lobby");
        ASSERT_TRUE(lobby && lobby->findingGamePanel);
        ASSERT_TRUE(h->Find("Play"));
        h->TapAt(h->ScreenPoint(*h->Find("Play")));
        h->StepSeconds(1);
        EXPECT_TRUE(lobby->findingGamePanel->isFindingMatch) << "the play button's own listeners are back";
    }
    /// From the menu to the Grenade armed over the enemy board, its filter waiting for the throw.
    void ToTheThrow() {
        OpenMenu();
        ASSERT_TRUE(h->StepUntil([] { return Said() == "spell-tutor-step1" && Pointing(); }, 600));
        ASSERT_TRUE(Follow());
        ASSERT_TRUE(Wait([] { return Match() && Match()->IsPlaying(); }));
        // The player's one shot, between the two enemy shots.
        ASSERT_TRUE(Wait([] { return Pointing() && Match()->TurnManager.CurrentTeam == Match()->PlayerData->Team; }));
        GamePlayManager& match = *Match();
        for (auto* unit : match.PlayerData->Deck())
            if (unit->UnitID() == 1) {
                auto shot = std::make_shared<Visual::GunnerUnit::ShootCommand>(unit->EntityID());
                shot->Degree = 4;
                match.SendCommand(shot);
                break;
            }
        ASSERT_TRUE(Wait([] { return Said() == "spell-tutor-step2"; }));
        for (int move = 0; move < 3; ++move) // the word on fury, the drawer, the Grenade's button
            ASSERT_TRUE(Follow());
        ASSERT_TRUE(Wait([] { return static_cast<bool>(TutorialMatchMode::OnSendCommand); }, 2000));
        h->Step(2);
    }
};

} // namespace

TEST_F(SpellLessonBranch, DropsEveryCommandButAGrenadeWithinReachAndThenGoesOn) {
    ASSERT_NO_FATAL_FAILURE(ToTheThrow());
    GamePlayManager& match = *Match();
    auto* grenade = dynamic_cast<SpellSystem::SpellButton*>(match.PlayerData->Spells().at(0));
    ASSERT_NE(grenade, nullptr);
    SpellSystem::Spell& spell = *grenade->GetSpell();
    // The target is the enemy unit that shows the most health, the first of them in deck order.
    GameplaySystem::Data::UniversalUnitData* target = nullptr;
    for (auto* unit : match.OpponentData->Deck())
        if (unit->VisualUnit && !unit->IsDead() &&
            (!target || unit->VisualUnit->Health() > target->VisualUnit->Health()))
            target = unit;
    ASSERT_NE(target, nullptr);
    const glm::ivec2 aim = Logic::bulletLogics::BulletStrategies::RoundToGrid(target->VisualUnit->Position());
    const auto throwAt = [&](glm::ivec2 offset) {
        auto command = std::make_shared<SpellSystem::Grenade::ActionCommand>(spell.Team, spell.ID, spell.Index);
        command->Position = {aim.x + offset.x, aim.y + offset.y};
        return command;
    };
    int gunner = 0;
    for (auto* unit : match.PlayerData->Deck())
        if (unit->UnitID() == 1) gunner = unit->EntityID();

    struct Unwanted {
        const char* what;
        std::shared_ptr<CommandSystem::Command> command;
    };
    const Unwanted unwanted[] = {
        {"a unit's shot", std::make_shared<Visual::GunnerUnit::ShootCommand>(gunner)},
        {"another spell", std::make_shared<SpellSystem::AtomicBomb::ActionCommand>(spell.Team, spell.ID, 1)},
        {"a Grenade 4001 away", throwAt({4001, 0})},
        {"a Grenade 4001 away on the other axis", throwAt({0, -4001})},
    };
    for (const auto& [what, command] : unwanted) {
        EXPECT_EQ(TutorialMatchMode::OnSendCommand(command), nullptr) << what << " is dropped";
        h->StepSeconds(0.3f);
        EXPECT_FALSE(spell.IsUsed()) << what;
        EXPECT_TRUE(match.TurnManager.CurrentTeam == match.PlayerData->Team) << what << " takes no turn";
        EXPECT_TRUE(Lesson().IsRunning()) << what;
        EXPECT_TRUE(Pointing()) << "the finger still shows the target after " << what;
        EXPECT_NE(Said(), "spell-tutor-step4") << what;
    }
    // One at the edge of the reach is let through onto the target itself, goes off, and the lesson goes on.
    auto edge = throwAt({4000, 0});
    match.SendCommand(edge);
    ASSERT_TRUE(Wait([] { return Said() == "spell-tutor-step4"; }, 2000)) << Said();
    EXPECT_EQ(glm::ivec2(edge->Position.X, edge->Position.Y), aim);
    EXPECT_TRUE(spell.IsUsed());
}

/// A deck the lesson can't teach with.
struct SpellDeckRow {
    const char* name;
    bool (*drop)(const ServerConnection::UserArmy&); // the armies taken out of the active deck
};
void PrintTo(const SpellDeckRow& row, std::ostream* out) { *out << row.name; }
struct UnteachableSpellDeck : SpellLessonBranch, ::testing::WithParamInterface<SpellDeckRow> {};

TEST_P(UnteachableSpellDeck, EndsTheLessonUnfinishedGivesTheMenuBackAndOffersItAtTheNextStart) {
    OpenMenu();
    ASSERT_TRUE(h->StepUntil([] { return Said() == "spell-tutor-step1" && Pointing(); }, 600));
    for (auto& deck : *UserManager::Instance().UserData->Decks)
        if (deck.IsActive)
            std::erase_if(*deck.Armies,
                          [&](const auto& cell) { return cell.ArmyData && GetParam().drop(*cell.ArmyData); });
    ASSERT_TRUE(Follow());
    ASSERT_TRUE(Wait([&] { return !Lesson().IsRunning(); }));
    EXPECT_FALSE(Lesson().IsFinished());
    ASSERT_TRUE(Wait([&] { return MenuShown(); })) << "the match is left for the menu";
    h->StepSeconds(1);
    for (const char* name : {"tutor", "finger", "enemy-gunner-unit", "enemy-helicopter-unit"})
        EXPECT_FALSE(Tag::HasTag(name)) << name;
    EXPECT_FALSE(TutorialMatchMode::OnSendCommand);
    ASSERT_NE(MenuTouches(), nullptr) << "the menu takes touches";
    EXPECT_EQ(MainMenuManager::Instance()->graphicRaycaster.Get(), MenuTouches());
    ExpectThePlayButtonSearches();
    EXPECT_NE(Saved(), 29);

    StartAgain();
    OpenMenu();
    EXPECT_TRUE(h->StepUntil([] { return Said() == "spell-tutor-step1"; }, 600)) << "offered again";
}

INSTANTIATE_TEST_SUITE_P(
    Decks, UnteachableSpellDeck,
    ::testing::Values(SpellDeckRow{"NoGunner", [](const ServerConnection::UserArmy& a) { return a.ID == 1; }},
                      SpellDeckRow{"NoGrenadeFirst", [](const ServerConnection::UserArmy& a) { return a.ID == 16; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpellLessonBranch, AFirstStepThatFailsInTheMenuGivesThePlayButtonItsListenersBack) {
    // A name the lesson registers is taken already: its first step can't show the tutor.
    engine::Object& squatter = engine::Object::Create("Squatter");
    engine::Object::DontDestroyOnLoad(squatter);
    const auto held = squatter.GetHandle();
    Tag::AddTag("tutor", squatter);
    OpenMenu();
    ASSERT_TRUE(Wait([&] { return !Lesson().IsRunning(); }, 600));
    EXPECT_FALSE(Lesson().IsFinished());
    Tag::RemoveTag("tutor");
    h->Step(2);
    EXPECT_FALSE(Tag::HasTag("finger"));
    ASSERT_NE(MenuTouches(), nullptr) << "the menu takes touches";
    EXPECT_EQ(MainMenuManager::Instance()->graphicRaycaster.Get(), MenuTouches());
    auto* play = Tag::GetObject<engine::Button>("play-button");
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->GetObject().GetComponent<engine::Raycaster>(), nullptr) << "the button's spotlight is gone";
    ExpectThePlayButtonSearches();
    if (held) engine::Object::Destroy(held.Get());
}

// ---- The chest lesson ----

namespace {
struct ChestLessonBranch : LessonFixture {
    ChestLessonBranch() : LessonFixture("chest-basics") {}
};
} // namespace

TEST_F(ChestLessonBranch, ASkipRefusedForWantOfMedalsStillEndsTheLesson) {
    bool done = false;
    Rest::Instance().GetTutorialChest([&](const auto&) { done = true; }, [&](const auto&) { done = true; }, false);
    ASSERT_TRUE(Wait([&] { return done; }));
    backend::Store(dir / "backend" / "backend.sqlite").Prepare("UPDATE accounts SET medal = 0").Run();
    UserManager::Instance().SetUser(SignInAgain());
    ASSERT_EQ(Account().Chests.size(), 1u);
    ASSERT_EQ(Account().Medal, 0u);
    auto& menu = OpenMenu();
    EXPECT_TRUE(FollowToTheEnd());
    EXPECT_EQ(said, (std::vector<std::string>{"chest-tutor-step1", "chest-tutor-step2", "chest-tutor-step3",
                                              "chest-tutor-step4", "chest-tutor-step5", "chest-tutor-step6"}));
    EXPECT_TRUE(Lesson().IsFinished());
    EXPECT_EQ(Saved(), 7);
    const auto fresh = SignInAgain();
    ASSERT_EQ(fresh.Chests.size(), 1u) << "the skip was refused: the chest is still there";
    EXPECT_EQ(fresh.Chests.front().State, ChestStates::UNLOCKING);
    h->Step(2);
    EXPECT_FALSE(Tag::HasTag("tutor"));
    EXPECT_FALSE(Tag::HasTag("finger"));
    ASSERT_NE(MenuTouches(), nullptr) << "the menu takes touches again";
    EXPECT_EQ(menu.graphicRaycaster.Get(), MenuTouches());
}

// ---- The upgrade lesson ----

namespace {
struct UpgradeLessonBranch : LessonFixture {
    UpgradeLessonBranch() : LessonFixture("upgrade-basics") {}
};
} // namespace

TEST_F(UpgradeLessonBranch, AFirstUnitAtItsTopLevelEndsTheLessonUnfinishedWithTheMenuBack) {
    JoinBalance();
    for (auto& army : *UserManager::Instance().UserData->Armies) {
        auto* balance = UnitBalanceManager::Instance().GetBalance(army.ID);
        if (!balance) continue;
        while (balance->GetServerBalance(army.Level + 1))
            ++army.Level;
    }
    auto& menu = OpenMenu();
    auto* made = engine::ObjectFiles::Instantiate("templates/menu/upgrade-panel.json", &menu.GetObject());
    auto* upgrade = made ? made->GetComponentInChildren<UpgradePanel>(true) : nullptr;
    ASSERT_NE(upgrade, nullptr);
    h->Step();
    upgrade->Setup();
    upgrade->Open();
    ASSERT_TRUE(Follow()); // the first word
    ASSERT_TRUE(Follow()); // the first card
    ASSERT_FALSE(upgrade->unitSelectionsManager->detailList.empty());
    auto* row = dynamic_cast<UnitDetail*>(upgrade->unitSelectionsManager->detailList.front().Get());
    ASSERT_NE(row, nullptr);
    ASSERT_FALSE(row->unitHalf.next.has_value()) << "the first unit is at its top level";
    ASSERT_TRUE(Wait([&] { return !Lesson().IsRunning(); }, 600));
    EXPECT_FALSE(Lesson().IsFinished());
    h->Step(2);
    EXPECT_FALSE(Tag::HasTag("tutor"));
    EXPECT_FALSE(Tag::HasTag("finger"));
    ASSERT_NE(MenuTouches(), nullptr) << "the menu takes touches again";
    EXPECT_EQ(menu.graphicRaycaster.Get(), MenuTouches());
    EXPECT_EQ(row->unitUpgradeButton()->GetObject().GetComponent<engine::Raycaster>(), nullptr);
}

// ---- The tactics lesson ----

namespace {

struct TacticsLessonBranch : TacticsLessonFixture {
    /// Waits for the drag's finger, picks the unit up where it starts and carries it until the lesson
    /// points at the gunner.
    bool PickUp() {
        if (!h->StepUntil([] { return Said() == "intruduction-to-tactic-scene2" && Pointing(); }, 600)) return false;
        h->Step(2);
        const glm::vec2 start = h->ScreenPoint(Tag::GetObject("unit"));
        h->PressAt(start);
        for (int i = 1; i <= 8; ++i) {
            h->MoveTo(start - glm::vec2{10.0f * i, 0});
            h->Step();
        }
        return h->StepUntil([] { return Tag::HasTag("from-unit") && Pointing(); }, 120);
    }
    /// The screen point under which the carried copy lies when the finger is at `finger`.
    glm::vec2 Carried(glm::vec2 finger) const {
        return finger + engine::Canvas::WorldToScreen(glm::vec2{0, 0}) -
               engine::Canvas::WorldToScreen(panel->cloneObj->Offset);
    }
    /// The one owned unit outside the deck is two cells wide and the gunner stands just left of another
    /// unit: the unit carried onto the gunner doesn't fit, and the step keeps waiting.
    void ToADropThatDoesNotFit() {
        auto& user = *UserManager::Instance().UserData;
        for (auto& army : *user.Armies)
            if (army.ID == 5 && army.Army) {
                army.ID = 4;
                army.Army->ID = 4;
                army.Army->Name = "Tank";
            }
        for (auto& deck : *user.Decks)
            if (deck.IsActive && deck.Armies)
                for (auto& cell : *deck.Armies) {
                    if (!cell.ArmyData) continue;
                    if (cell.ArmyData->ID == 1)
                        cell.X = 0, cell.Y = 1; // the machine gunner's cell, left of a rocket
                    else if (cell.X == 0 && cell.Y == 1)
                        cell.X = 5, cell.Y = 5;
                }
        OpenTactics();
        ASSERT_TRUE(Follow());
        ASSERT_TRUE(PickUp());
        auto* gunner = Tag::GetObject<TacticsSystem::InDeckUnit>("from-unit");
        ASSERT_TRUE(gunner && gunner->data);
        ASSERT_EQ(gunner->coord.x, 0);
        ASSERT_EQ(gunner->coord.y, 1);
        DropAt(Carried(Finger()));
        h->StepSeconds(1);
        EXPECT_TRUE(Lesson().IsRunning());
        EXPECT_TRUE(Tag::HasTag("from-unit")) << "still waiting for the drop";
        EXPECT_TRUE(Pointing());
        EXPECT_EQ(Said(), "");
        ASSERT_TRUE(Tag::HasTag("unit"));
        EXPECT_TRUE(Tag::GetObject("unit").ActiveSelf()) << "the owned entry shows again";
        EXPECT_EQ(Tag::GetObject<TacticsSystem::InDeckUnit>("from-unit")->data->army.ID, 1u) << "the gunner stays";
    }
};

/// A move the panel reports that doesn't put the taught unit into the deck.
struct TacticsMoveRow {
    const char* name;
    bool onItself; // the gunner moved onto its own cell; else the gunner and another grid unit swapped
};
void PrintTo(const TacticsMoveRow& row, std::ostream* out) { *out << row.name; }
struct TacticsMove : TacticsLessonBranch, ::testing::WithParamInterface<TacticsMoveRow> {};

} // namespace

TEST_P(TacticsMove, ThatLeavesTheTaughtUnitOutRepeatsTheDrag) {
    ASSERT_NO_FATAL_FAILURE(ToADropThatDoesNotFit());
    const std::string uuid = Tag::GetObject<TacticsSystem::StoredUnit>("unit")->data->army.UUID;
    auto* gunner = Tag::GetObject<TacticsSystem::InDeckUnit>("from-unit");
    TacticsSystem::InDeckUnit* other = gunner;
    if (!GetParam().onItself)
        for (auto& cell : panel->inDeckUnitsManager->Units)
            if (cell && cell->data && cell->data->army.ID != gunner->data->army.ID) other = cell.Get();
    ASSERT_NE(other, nullptr);
    // What the panel raises for the move.
    panel->SwapedUnits.Invoke(gunner, other, gunner->data->army.ID, other->data->army.ID);
    ASSERT_TRUE(h->StepUntil([] { return Said() == "intruduction-to-tactic-scene2" && Pointing(); }, 300))
        << "the drag is shown again";
    EXPECT_FALSE(Tag::HasTag("from-unit"));
    EXPECT_EQ(Tag::GetObject<TacticsSystem::StoredUnit>("unit")->data->army.UUID, uuid);
    EXPECT_EQ(panel->SwapedUnits.Count(), 0u) << "the hooks went with the step";
    EXPECT_EQ(panel->SwapedOut.Count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Moves, TacticsMove,
                         ::testing::Values(TacticsMoveRow{"SameUnitOntoItself", true},
                                           TacticsMoveRow{"TwoOtherUnitsSwapped", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TacticsLessonBranch, ADropOnTheGunnerThatDoesNotFitKeepsTheStepWaiting) {
    ASSERT_NO_FATAL_FAILURE(ToADropThatDoesNotFit());
    // It can be carried again; back on the list, the drag is shown once more.
    const glm::vec2 start = h->ScreenPoint(Tag::GetObject("unit"));
    h->PressAt(start);
    for (int i = 1; i <= 8; ++i) {
        h->MoveTo(start - glm::vec2{10.0f * i, 0});
        h->Step();
    }
    DropAt({1000, 650});
    EXPECT_TRUE(h->StepUntil([] { return Said() == "intruduction-to-tactic-scene2" && Pointing(); }, 300));
}

TEST_F(TacticsLessonBranch, ASpareGunnerOutsideTheDeckIsNotTheUnitTaught) {
    // A gunner dropped on the gunner is a move of a unit onto its own kind, which repeats the drag: were the
    // spare gunner the unit taught, the lesson could never be passed.
    auto& user = *UserManager::Instance().UserData;
    auto spare = *std::find_if(user.Armies->begin(), user.Armies->end(), [](const auto& a) { return a.ID == 1; });
    spare.UUID = "spare-gunner";
    user.Armies->insert(user.Armies->begin(), spare);
    OpenTactics();
    ASSERT_TRUE(Follow());
    for (int pass = 0; pass < 3 && Said() != "intruduction-to-tactic-scene3"; ++pass) {
        ASSERT_TRUE(PickUp());
        EXPECT_NE(Tag::GetObject<TacticsSystem::StoredUnit>("unit")->data->army.ID, 1u) << "a gunner is taught";
        DropAt(Carried(Finger()));
        h->StepUntil(
            [] { return Said() == "intruduction-to-tactic-scene3" || Said() == "intruduction-to-tactic-scene2"; }, 300);
    }
    EXPECT_EQ(Said(), "intruduction-to-tactic-scene3") << "the drop onto the gunner passed the step";
}

TEST_F(TacticsLessonBranch, AnAccountWithEveryOwnedUnitInTheDeckEndsTheLessonUnfinishedWithTheMenuBack) {
    auto& user = *UserManager::Instance().UserData;
    std::set<std::string> inDeck;
    for (const auto& deck : *user.Decks)
        if (deck.IsActive && deck.Armies)
            for (const auto& cell : *deck.Armies)
                if (cell.ArmyData) inDeck.insert(cell.ArmyData->UUID);
    std::erase_if(*user.Armies, [&](const auto& army) {
        return !inDeck.contains(army.UUID) && army.Army && army.Army->UnitType() != ServerConnection::UnitType::Spell;
    });
    auto& menu = OpenTactics();
    ASSERT_TRUE(Follow()); // the word of introduction; there is nothing to drag
    ASSERT_TRUE(Wait([&] { return !Lesson().IsRunning(); }, 600));
    EXPECT_FALSE(Lesson().IsFinished());
    h->Step(2);
    for (const char* name : {"tutor", "finger", "unit", "from-unit"})
        EXPECT_FALSE(Tag::HasTag(name)) << name;
    ASSERT_NE(MenuTouches(), nullptr) << "the menu takes touches again";
    EXPECT_EQ(menu.graphicRaycaster.Get(), MenuTouches());
}
