// Opening, switching and leaving the panel against the embedded backend: what is saved stands on the same
// cells after a restart, a deck that can't be saved keeps the panel open, a save always ends, and a stored
// deck that breaks the rules opens, can be mended and saved.
#include "battle/match/GamePlayScene.h"
#include "battle/match/LocalModes.h"
#include "deck/DeckFixture.h"
#include "engine/widgets/Button.h"
#include "server/LoopbackServer.h"

namespace {

using namespace deckfixture;

// Tests here compare views of one deck: the cells on the grid (Placements), the account's copy
// (AccountDeck, Stored) and, in two tests, the units standing in a match. Counting of saves starts
// only with CountSaves, and a save has to be waited for with SaveEnded before the account's copy
// is read.
struct Lifecycle : DeckFixture {
    int saves = 0; // decks the server sent back

    /// A training match with the saved deck; null (with a failure) when it doesn't start.
    GamePlayManager* StartTrainingMatch() {
        using GameplaySystem::Modes::MatchMode;
        // The mode is set before the scene opens. It is static and outlives the test, so the tests
        // that start a match set it back to null at their end.
        MatchMode::CurrentGameMode = GameplaySystem::Modes::MatchModeContainer::Instance().trainMatchMode;
        LoadScreenManager::OpenScene(LoadScreenManager::SceneName::GamePlay);
        h->StepSeconds(0.5f);
        // A failed EXPECT doesn't stop the test, so null still reaches the caller, which has to
        // assert on it again before using the match.
        GamePlayManager* match = GamePlayScene::Instance() ? GamePlayScene::Instance()->Match() : nullptr;
        EXPECT_NE(match, nullptr);
        return match;
    }

    // Called once per test: a second subscription would count each event twice.
    void CountSaves() {
        UserManager::Instance().OnDeckChanged.Subscribe([this](const auto&) { ++saves; });
    }
    // Finds the deck by its Order, not by its place in the list, and throws when there is none,
    // which fails the test. The result refers into the account itself, so a change made through it
    // changes the account's deck.
    const ServerConnection::UserDeck& AccountDeck(std::uint32_t order) {
        for (const auto& d : *UserManager::Instance().UserData->Decks)
            if (d.Order == order) return d;
        throw std::runtime_error("no deck " + std::to_string(order));
    }
    /// Army id -> cell of a stored deck's units, and its spells' cells.
    static std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>>
    Stored(const ServerConnection::UserDeck& d) {
        std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> out;
        // The map is keyed by army id, which names one unit only while the account fields one of
        // that army. Army 2 is owned more than once (see OwnedOf(2, 1) below), and a second entry
        // would overwrite the first, so it is left out.
        for (const auto& e : *d.Armies)
            if (TacticsSystem::ArmyId(*e.ArmyData) != 2) out[TacticsSystem::ArmyId(*e.ArmyData)] = {e.X, e.Y};
        return out;
    }
    void Back() { Tap("Back"); }
    // isDone also holds when nothing was sent, and after a failed save. True therefore means that
    // no save is running, not that one succeeded; the tests read saves or the panel's state for
    // that.
    bool SaveEnded() {
        return Until([] { return TacticsSystem::ActiveDeckManager::isDone; });
    }
    // Also false when no such button exists, so an EXPECT_FALSE on it alone doesn't prove that the
    // button is there.
    bool Selected(const std::string& button) {
        auto* o = Find(button);
        return o && o->GetComponent<DeckToggleButton>()->isSelected;
    }
};

TEST_F(Lifecycle, ASavedDeckStandsOnTheSameCellsAfterARestart) {
    OpenPanel();
    CountSaves();
    Drag(Cell(2, 3), Cell(4, 2));              // the helicopter moves
    Drag(Entry(OwnedOf(4).UUID), Cell(5, 5));  // the tank takes the gunner's place
    Drag(Entry(OwnedOf(15).UUID), Cell(0, 3)); // the four-cell tank takes the mortar's
    // Taken while the panel still shows the deck; after the restart it is the only record of what
    // the player saw.
    const auto edited = Placements();
    ASSERT_TRUE(Consistent());
    Back();
    ASSERT_TRUE(SaveEnded());
    h->Step(2);
    EXPECT_FALSE(panel->IsOpen()) << "the panel closes once the server took the deck";
    EXPECT_EQ(saves, 1);
    const auto stored = Stored(AccountDeck(1));
    // Stored cells are unsigned, hence the u suffix, while the cells from Placements are plain
    // ints.
    EXPECT_EQ(stored.at(3), (std::pair{4u, 2u}));
    EXPECT_EQ(stored.at(4), (std::pair{5u, 5u}));
    EXPECT_EQ(stored.at(15), (std::pair{0u, 3u}));
    EXPECT_EQ(stored.at(16), (std::pair{8u, 8u})) << "spells travel at 8, 8";
    // Army 1 stood at 5, 5 until the tank was dropped there, so the saved deck must not list it
    // any more.
    EXPECT_FALSE(stored.contains(1));
    EXPECT_TRUE(AccountDeck(1).IsActive);

    Restart();
    OpenPanel();
    EXPECT_EQ(Placements(), edited);
    EXPECT_TRUE(Consistent());
    // The tank dropped at 0, 3 also covers 1, 4. That cell has to point back to 0, 3 as its root,
    // or the rebuilt grid would hold the unit without its full footprint.
    EXPECT_EQ(Grid().GetInDeckUnitFromCoord({1, 4})->Occupacy().root.Get(), Grid().GetInDeckUnitFromCoord({0, 3}));
}

TEST_F(Lifecycle, ADeckThatIsNotFullIsNotSentAndThePanelStaysOpen) {
    OpenPanel();
    CountSaves();
    // Dropping the unit outside the grid takes it out of the deck: seven units become six.
    Drag(At(Cell(2, 3)), Nowhere(At(Cell(2, 3))));
    ASSERT_EQ(panel->DeckUnitUsedCapacity, 6);
    Back();
    // A fixed number of frames, not SaveEnded: with nothing sent, isDone is true from the start
    // and waiting for it would return at once.
    h->Step(3);
    EXPECT_TRUE(panel->IsOpen());
    EXPECT_TRUE(TacticsSystem::ActiveDeckManager::isDone) << "nothing was sent";
    EXPECT_NE(h->Find("Toast"), nullptr) << "a toast says why";
    // Mended, it leaves.
    Drag(Entry(OwnedOf(5).UUID), Cell(3, 3));
    Back();
    ASSERT_TRUE(SaveEnded());
    h->Step(2);
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_EQ(saves, 1);
}

TEST_F(Lifecycle, SwitchingSendsOnlyAnEditedDeck) {
    OpenPanel();
    CountSaves();
    ASSERT_TRUE(Selected("Deck 1"));
    Tap("Deck 2");
    EXPECT_TRUE(Selected("Deck 2"));
    EXPECT_FALSE(Selected("Deck 1"));
    EXPECT_EQ(saves, 0) << "an unedited deck is not sent";
    // Army 5 stands on a different cell in each of these decks, 5, 2 in deck 2 and 6, 5 in deck 3,
    // so its cell tells which deck is on the grid.
    EXPECT_EQ(Placements().at(OwnedOf(5).UUID), (std::pair{5, 2})) << "deck 2 shows";

    // This edit is what makes the next switch send deck 2, while deck 3 already takes its place on
    // the grid.
    Drag(Cell(5, 2), Cell(6, 6));
    Tap("Deck 3");
    ASSERT_TRUE(SaveEnded());
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(Stored(AccountDeck(2)).at(5), (std::pair{6u, 6u}));
    EXPECT_TRUE(AccountDeck(2).IsActive) << "the server's reply decides the active deck";
    EXPECT_TRUE(panel->IsOpen());
    EXPECT_EQ(Placements().at(OwnedOf(5).UUID), (std::pair{6, 5})) << "deck 3 shows";
    EXPECT_TRUE(Consistent());
}

TEST_F(Lifecycle, PressingTheDeckShownKeepsItsEdits) {
    OpenPanel();
    CountSaves();
    ASSERT_TRUE(Selected("Deck 1"));
    const auto before = Placements();
    Drag(Cell(2, 3), Cell(6, 6));
    const auto edited = Placements();
    ASSERT_NE(edited, before);
    Tap("Deck 1");
    h->StepSeconds(0.5f);
    EXPECT_TRUE(Selected("Deck 1"));
    EXPECT_EQ(Placements(), edited) << "the edits are still on the grid";
    Back();
    ASSERT_TRUE(SaveEnded());
    EXPECT_EQ(saves, 1);
    // The drag moved a unit without adding or removing one, so both maps hold the same UUIDs and
    // before.at can't throw. Only the unit whose cell differs is checked against the server's
    // copy.
    for (const auto& [uuid, cell] : edited)
        if (before.at(uuid) != cell) { // the unit that was moved
            // Placements is keyed by UUID and Stored by army id; the owned unit links the two.
            const auto* owned = TacticsSystem::FindOwned(uuid);
            ASSERT_NE(owned, nullptr);
            EXPECT_EQ(Stored(AccountDeck(1)).at(TacticsSystem::ArmyId(*owned)), (std::pair{6u, 6u}))
                << "the server holds the edited deck";
        }
}

TEST_F(Lifecycle, DeckButtonsAndBackWaitWhileAUnitIsCarried) {
    OpenPanel();
    CountSaves();
    const glm::vec2 from = At(Cell(2, 3));
    h->PressAt(from);
    // Six steps of 15 move the pointer 90 to the right, enough to turn the press into a drag,
    // which the assert on IsCloning confirms.
    for (int i = 1; i <= 6; ++i) {
        h->MoveTo(from + glm::vec2{15.0f * static_cast<float>(i), 0});
        h->Step();
    }
    ASSERT_TRUE(panel->cloneObj->IsCloning());
    // The click is invoked directly because the pointer is busy holding the unit.
    Find("Deck 2")->GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_TRUE(Selected("Deck 1"));
    // Back pressed with a second finger: the carried unit has left the grid, not the deck, so nothing is
    // sent (it would go without that unit).
    const glm::vec2 back = At("Back");
    // Pointer 1 presses and releases Back while pointer 0 goes on carrying the unit.
    h->PressAt(back, 1);
    h->Step();
    h->ReleaseAt(back, 1);
    h->StepSeconds(0.4f);
    EXPECT_TRUE(TacticsSystem::ActiveDeckManager::isDone) << "nothing was sent";
    EXPECT_TRUE(panel->IsOpen());
    // Let go over the cell it came from, the unit returns to the grid.
    h->ReleaseAt(from + Lift());
    h->Step(2);
    // The press on Deck 2 was dropped, not put off: it doesn't take effect once the unit is down
    // either.
    EXPECT_EQ(panel->activeDeckmanager->currentDeckID, AccountDeck(1).ID);
    // Dropped, the deck is whole again and back sends all seven.
    ASSERT_EQ(panel->DeckUnitUsedCapacity, panel->UnitSlots);
    // Counted while the panel still shows the deck: the seven units plus the spells in the row.
    const std::size_t sent = static_cast<std::size_t>(panel->UnitSlots) + RowSpells().size();
    Back();
    ASSERT_TRUE(SaveEnded());
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(AccountDeck(1).Armies->size(), sent) << "every unit and spell";
}

TEST_F(Lifecycle, AStoredSpellNotOwnedOrListedTwiceLeavesTheRowWithoutAToast) {
    // The account's deck is changed in place and before OpenPanel, so the panel builds its grid
    // and row from the broken list.
    auto& deck = const_cast<ServerConnection::UserDeck&>(AccountDeck(1));
    // A copy of an owned spell that differs only in its UUID, so ownership alone can be the reason
    // it is left out.
    ServerConnection::UserArmy ghost = OwnedOf(16);
    ghost.UUID = "not-owned";
    std::vector<ServerConnection::DeckArmy> armies;
    for (const auto& e : *deck.Armies)
        if (!TacticsSystem::IsSpell(*e.ArmyData)) armies.push_back(e);
    // Three entries go in, the same spell twice and the one not owned; one spell may remain in the
    // row.
    for (const auto& spell : {OwnedOf(16), OwnedOf(16), ghost})
        armies.push_back({8, 8, spell});
    deck.Armies = armies;
    OpenPanel();
    EXPECT_EQ(RowSpells(), std::vector{OwnedOf(16).UUID});
    EXPECT_TRUE(Consistent());
    EXPECT_EQ(h->Find("Toast"), nullptr) << "the room is not exceeded: no toast says it is";
}

TEST_F(Lifecycle, ASaveAlwaysEndsAndBackCanBePressedAgain) {
    OpenPanel();
    LoopbackServer peer;
    struct Failure {
        const char* what;
        int status; // 0: the connection closes unanswered
        std::string body;
    };
    for (const Failure& f : {Failure{"an error status", 500, "{}"},
                             Failure{"a reply that doesn't decode", 200, "{deck"}, Failure{"no answer", 0, ""}}) {
        SCOPED_TRACE(f.what);
        peer.Reply(f.status, f.body);
        RestfulManager::Instance().SetServer(peer.Url("/"), "embedded");
        // The peer's request list grows through the loop, so each round compares with the count
        // taken just before Back. One more means the save was sent once and not repeated.
        const std::size_t asked = peer.Requests().size();
        // Nothing was edited in this test, yet Back sends the deck, whereas a switch sends only an
        // edited one.
        Back();
        ASSERT_TRUE(SaveEnded());
        h->Step(2);
        EXPECT_EQ(peer.Requests().size(), asked + 1);
        EXPECT_TRUE(panel->IsOpen());
        EXPECT_TRUE(panel->DeckChanged) << "the deck on screen is still unsaved";
    }
    server.reset(); // nothing listens there any more
    Back();
    ASSERT_TRUE(SaveEnded());
    h->Step(2);
    EXPECT_TRUE(panel->IsOpen());

    StartServer(); // back, at another address
    RestfulManager::Instance().SetServer(server->Url(), "embedded");
    // The same press that failed before now goes through, so an earlier failure leaves nothing
    // behind that blocks a later save.
    Back();
    ASSERT_TRUE(SaveEnded());
    h->Step(2);
    EXPECT_FALSE(panel->IsOpen());
}

TEST_F(Lifecycle, AFailedSaveSaysSoAndTheDeckStillShownIsSentByTheNextSwitch) {
    OpenPanel();
    CountSaves();
    LoopbackServer peer;
    peer.Reply(400, "{}");
    // Gives an empty string when the toast, its component or its text is missing, so the
    // comparison fails with a readable message instead of a crash.
    auto toastText = [&]() -> std::string {
        engine::Object* toast = h->Find("Toast");
        auto* shown = toast ? toast->GetComponent<QuickNotificationSystem::ToastObject>() : nullptr;
        return shown && shown->text ? shown->text->GetText() : "";
    };
    // Switching away: the other deck shows before the answer, so only the toast tells that the edits are gone.
    Drag(Cell(2, 3), Cell(6, 6));
    RestfulManager::Instance().SetServer(peer.Url("/"), "embedded");
    // Toasts from before are removed, so the text read below belongs to this save.
    ClearToasts();
    Tap("Deck 2");
    ASSERT_TRUE(SaveEnded());
    h->Step(2);
    EXPECT_EQ(toastText(), "The deck was not saved (BadRequest)");
    // DeckChanged speaks of the deck on screen, not of the one whose save failed.
    EXPECT_FALSE(panel->DeckChanged) << "deck 2 on screen is not edited";

    // Leaving: the deck is still shown, so it stays unsaved and the next switch sends it.
    Tap("Deck 1");
    // Deck 1 came back with its stored cells, so the unit is at 2, 3 again and can be dragged from
    // there.
    Drag(Cell(2, 3), Cell(6, 6));
    ClearToasts();
    Back();
    ASSERT_TRUE(SaveEnded());
    h->Step(2);
    EXPECT_TRUE(panel->IsOpen());
    EXPECT_EQ(Toasts(), 1);
    EXPECT_TRUE(panel->DeckChanged);
    RestfulManager::Instance().SetServer(server->Url(), "embedded");
    // No new edit is made: the flag left by the failed save is enough for the switch to send deck
    // 1, this time to the real server.
    Tap("Deck 3");
    ASSERT_TRUE(SaveEnded());
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(Stored(AccountDeck(1)).at(3), (std::pair{6u, 6u}));
}

TEST_F(Lifecycle, AStoredDeckOfTooManyUnitsOpensWithOneToast) {
    auto& deck = const_cast<ServerConnection::UserDeck&>(AccountDeck(1));
    auto armies = *deck.Armies;
    // Deck 1 already holds seven units, so this makes eight for seven slots.
    armies.push_back({3, 3, OwnedOf(5)});
    deck.Armies = armies;
    OpenPanel();
    EXPECT_EQ(panel->DeckUnitUsedCapacity, panel->UnitSlots);
    EXPECT_EQ(Toasts(), 1) << "once, though the deck it falls back to is as long";
    EXPECT_TRUE(Consistent());
}

TEST_F(Lifecycle, ABrokenStoredDeckOpensWithWhatFitsAndCanBeMendedAndSaved) {
    // As an older client or another device might have left it: an army placed twice, a unit off the grid,
    // two units on one cell, a machine over another unit, an army the account doesn't own, too much spell room.
    auto& deck = const_cast<ServerConnection::UserDeck&>(AccountDeck(1));
    auto army = [](std::uint32_t id, int nth = 0) { return OwnedOf(id, nth); };
    ServerConnection::UserArmy ghost = army(5);
    ghost.UUID = "not-owned";
    // Each entry is X, Y, army. Cell 3, 3 comes before 5, 5 in scan order, so army 1 stays there
    // although 5, 5 is listed first. Armies 8 and 7 share 0, 1, and the one listed first keeps it.
    deck.Armies = std::vector<ServerConnection::DeckArmy>{
        {5, 5, army(1)}, {3, 3, army(1)},    {9, 2, army(3)}, {0, 1, army(8)},  {0, 1, army(7)},
        {0, 5, army(4)}, {1, 5, army(2, 1)}, {3, 0, ghost},   {8, 8, army(18)}, {8, 8, army(19)}};
    OpenPanel();
    ASSERT_TRUE(panel->IsOpen());
    EXPECT_TRUE(Consistent());
    const auto shown = Placements();
    EXPECT_EQ(shown.at(army(1).UUID), (std::pair{3, 3})) << "placed twice: the first in scan order stays";
    EXPECT_EQ(shown.at(army(8).UUID), (std::pair{0, 1}));
    EXPECT_FALSE(shown.contains(army(3).UUID)) << "off the grid: back in the list";
    EXPECT_FALSE(shown.contains(army(7).UUID)) << "a second unit on one cell";
    EXPECT_FALSE(shown.contains("not-owned"));
    // The two bools add up to 1 when exactly one of them stands; which one is left open.
    EXPECT_EQ(shown.contains(army(4).UUID) + shown.contains(army(2, 1).UUID), 1) << "of two overlapping, one stays";
    EXPECT_LE(panel->DeckSpellUsedCapacity, panel->SpellMaxCapacity);

    // Mend it to seven units and leave: the server takes it.
    CountSaves();
    // The list may be longer than needed, since the loop skips armies already standing and stops
    // at seven. If only the three units checked above stand, the first four entries fill the deck
    // and army 12 is spare.
    const std::vector<std::pair<std::uint32_t, std::pair<int, int>>> mend = {
        {3, {4, 6}}, {7, {4, 4}}, {5, {4, 2}}, {10, {5, 0}}, {12, {6, 3}}};
    for (const auto& [id, cell] : mend)
        if (panel->DeckUnitUsedCapacity < panel->UnitSlots && !Placements().contains(army(id).UUID))
            Drag(Entry(army(id).UUID), Cell(cell.first, cell.second));
    ASSERT_EQ(panel->DeckUnitUsedCapacity, panel->UnitSlots);
    Back();
    ASSERT_TRUE(SaveEnded());
    h->Step(2);
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_EQ(saves, 1);
}

TEST_F(Lifecycle, DecksComeInOrderAndWithoutAnActiveOneTheFirstShows) {
    auto& decks = *UserManager::Instance().UserData->Decks;
    // List position and Order now disagree, so buttons made in list order would show up as wrong
    // numbers or ids.
    std::swap(decks[0], decks[1]); // order 2, 1, 3
    for (auto& d : decks)
        d.IsActive = false;
    OpenPanel();
    for (std::uint32_t n = 1; n <= 3; ++n) {
        auto* button = Find("Deck " + std::to_string(n))->GetComponent<ChangeDeckButton>();
        EXPECT_EQ(button->DeckNumber->GetText(), std::to_string(n));
        EXPECT_EQ(button->id, AccountDeck(n).ID);
    }
    EXPECT_TRUE(Selected("Deck 1"));
    EXPECT_EQ(Placements().at(OwnedOf(1).UUID), (std::pair{5, 5})) << "the deck of order 1";
    // Each button looks as it stands, also those made after the chosen one, which no choice has reached.
    for (std::uint32_t n = 1; n <= 3; ++n) {
        auto* toggle = Find("Deck " + std::to_string(n))->GetComponent<DeckToggleButton>();
        EXPECT_EQ(toggle->mainImage->GetColor(), toggle->isSelected ? toggle->selectedColor : toggle->normalColor)
            << "deck " << n;
    }
}

TEST_F(Lifecycle, AnAccountWithoutDecksCanStillLeaveThePanel) {
    UserManager::Instance().UserData->Decks->clear();
    OpenPanel();
    CountSaves();
    Back();
    // With no deck there is nothing to send, so the test only gives the panel a few frames to
    // close.
    h->Step(3);
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(h->Find("Toast"), nullptr);
}

TEST_F(Lifecycle, TheBadgeGoesAtTheFirstOpeningAndTheTutorialIsAskedEachTime) {
    std::vector<std::string> asked;
    // The hook is static and holds a reference to the local list, so it has to be cleared before
    // this test returns. It answers false and only records the route.
    TacticsManager::HasTutorial = [&](const std::string& route) {
        asked.push_back(route);
        return false;
    };
    EXPECT_TRUE(badge->ActiveSelf());
    OpenPanel();
    EXPECT_FALSE(badge->ActiveSelf());
    // The question comes with a delay: not yet after 0.4 seconds, but by 0.4 + 0.2 = 0.6. The
    // second opening steps the whole 0.6 at once.
    h->StepSeconds(0.4f);
    EXPECT_TRUE(asked.empty());
    h->StepSeconds(0.2f);
    EXPECT_EQ(asked, std::vector<std::string>{"tactics-basics"});
    panel->Close();
    OpenPanel();
    h->StepSeconds(0.6f);
    EXPECT_EQ(asked.size(), 2u);
    TacticsManager::HasTutorial = nullptr;

    Restart();
    EXPECT_FALSE(badge->ActiveSelf()) << "kept in the tactics_panel save";
}

TEST_F(Lifecycle, TheSavedDeckStandsOnTheSameCellsInTheNextMatch) {
    OpenPanel();
    Drag(Cell(2, 3), Cell(4, 2));
    Drag(Entry(OwnedOf(4).UUID), Cell(5, 5));
    // Army id and cell together describe a unit on both sides, as the match is asked for its
    // UnitID and not a UUID. Multisets ignore the order of the units but still notice one that
    // stands twice or is missing.
    std::multiset<std::tuple<std::uint32_t, int, int>> saved, standing;
    for (const auto& [uuid, cell] : Placements())
        saved.insert({TacticsSystem::ArmyId(*TacticsSystem::FindOwned(uuid)), cell.first, cell.second});
    Back();
    ASSERT_TRUE(SaveEnded());
    h->Step(2);
    ASSERT_FALSE(panel->IsOpen());

    GamePlayManager* match = StartTrainingMatch();
    ASSERT_NE(match, nullptr);
    for (const auto* unit : match->GetPlayerData(Team::Player).Deck())
        standing.insert({unit->UnitID(), unit->X, unit->Y});
    EXPECT_EQ(standing, saved);
    GameplaySystem::Modes::MatchMode::CurrentGameMode = nullptr;
}

TEST_F(Lifecycle, TheGridIsLaidOutAsThePlayersBoardOnEitherSide) {
    // Differences within 0.001 count as no step, so rounding doesn't turn into a direction: 0.0004
    // gives 0, and -0.5 gives -1.
    auto sign = [](float v) { return v > 1e-3f ? 1 : v < -1e-3f ? -1 : 0; };
    for (const ::Side side : {::Side::Left, ::Side::Right}) {
        SCOPED_TRACE(side == ::Side::Left ? "the left board" : "the right board");
        if (side == ::Side::Right) Restart();
        // Set before the panel opens and the match starts, so both are laid out for the same side.
        Preferences::SetSide(side);
        OpenPanel();
        // The layout needs time to place the cells and switch itself off; centres read earlier
        // might not be the final ones.
        h->StepSeconds(0.3f);
        ASSERT_FALSE(panel->grid->Enabled()) << "the cells keep where the grid put them";
        Drag(Entry(OwnedOf(15).UUID), Cell(0, 3)); // a machine of four cells, for the look only
        ASSERT_EQ(Placements().at(OwnedOf(15).UUID), (std::pair{0, 3}));
        std::map<std::pair<int, int>, glm::vec2> cells; // centres in world units
        // Here row bounds x and col bounds y.
        for (int x = 0; x < Grid().row; ++x)
            for (int y = 0; y < Grid().col; ++y)
                cells[{x, y}] = Grid().GetInDeckUnitFromCoord({x, y})->GetTransform().Position();
        // Each unit is drawn over the cells of its footprint.
        for (const auto& handle : Grid().Units) {
            glm::vec2 corners[4];
            handle->unitView->WorldCorners(corners);
            // The offsets in coords count from the unit's own cell: for the tank at 0, 3 the
            // offset 1, 1 is cell 1, 4. Corners 0 and 2 serve as the low and high ends of the
            // drawn rectangle, and each cell's centre must lie strictly between them.
            for (const auto c : handle->data->coords) {
                const glm::vec2 p = cells.at({handle->coord.x + c.x, handle->coord.y + c.y});
                EXPECT_TRUE(p.x > corners[0].x && p.y > corners[0].y && p.x < corners[2].x && p.y < corners[2].y)
                    << handle->GetObject().Name() << " covers its cell " << c.x << "," << c.y;
            }
        }
        panel->Close();
        h->Step(2);

        GamePlayManager* match = StartTrainingMatch();
        ASSERT_NE(match, nullptr);
        const auto& units = match->GetPlayerData(Team::Player).Deck();
        // With few or no units the pair loops below would pass having compared next to nothing.
        ASSERT_GE(units.size(), 5u);
        // From any unit to any other, the step on the board goes the way it goes on the grid.
        for (const auto* a : units)
            for (const auto* b : units) {
                const glm::vec2 board = b->Position() - a->Position();
                // Cell centres are looked up by the match units' own X and Y, so the match deck
                // needn't equal what was last on the grid. Only directions are compared, because
                // board and grid may differ in scale.
                const glm::vec2 grid = cells.at({b->X, b->Y}) - cells.at({a->X, a->Y});
                // An axis is checked only when the two units differ on it; a unit paired with
                // itself is thus skipped on both.
                if (b->X != a->X) EXPECT_EQ(sign(board.x), sign(grid.x)) << a->X << "," << a->Y << " to " << b->X;
                if (b->Y != a->Y) EXPECT_EQ(sign(board.y), sign(grid.y)) << a->X << "," << a->Y << " to " << b->Y;
            }
        GameplaySystem::Modes::MatchMode::CurrentGameMode = nullptr;
    }
}

} // namespace
