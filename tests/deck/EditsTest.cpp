// Editing the deck by real gestures: the moves of units and spells as tables of taps and drags, footprints
// at the grid's edges and against each other, and a long run of seeded random gestures after each of
// which the grid, the row and the owned lists still agree.
#include "deck/DeckFixture.h"
#include "engine/core/Random.h"
#include "foundation/Utility.h"

#include <fmt/format.h>
#include <optional>

namespace {

using namespace deckfixture;
using Cells = std::map<std::uint32_t, std::optional<std::pair<int, int>>>; // army id -> root cell or none

// The new account's first deck (the shipped content): army ids at their root cells.
const Cells kFirstDeck = {{1, std::pair{5, 5}}, {3, std::pair{2, 3}}, {8, std::pair{0, 1}}, {7, std::pair{0, 3}},
                          {6, std::pair{0, 5}}, {5, std::nullopt},    {4, std::nullopt},    {12, std::nullopt},
                          {15, std::nullopt},   {10, std::nullopt}};

// Frame counts for Gesture: 0 selects two taps, and a larger number is the count of steps a drag
// is spread over.
constexpr int kTaps = 0, kDrag = 12;
/// A drag whose first step already lies over the next item: it moves what the finger went down on.
constexpr int kQuick = 2;
/// The mouse, and a finger on the touch screen.
constexpr int kFingers[] = {0, 1};

// Tests name items by short strings, which Point turns into screen positions and Gesture into taps
// or drags. The outcome is read back from three sides: Shown for the deck's cells, `events` for
// what the panel announced, and Consistent for the rules that hold after each move.
struct Edits : DeckFixture {
    std::vector<std::string> events; // "units a b" or "out a"

    void SetUp() override {
        DeckFixture::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // OpenPanel would go on with a start that did not finish.
        if (HasFatalFailure()) return;
        OpenPanel();
        // The ids are army ids, that of the moved unit first. A free target cell reports 0, so
        // moving unit 3 to an empty place reads "units 3 0".
        panel->SwapedUnits.Subscribe([this](auto*, auto*, std::uint32_t a, std::uint32_t b) {
            events.push_back("units " + std::to_string(a) + " " + std::to_string(b));
        });
        panel->SwapedOut.Subscribe([this](auto*, std::uint32_t a) { events.push_back("out " + std::to_string(a)); });
    }
    /// The deck as the account stores it, shown afresh.
    void Reload() {
        // Rebuilds the working deck from the account, which undoes the previous table row's edits.
        // The selections are static and outlive a gesture, so they are reset separately; otherwise
        // a leftover one would turn the next first tap into a move.
        panel->TacticSetup();
        TacticsSystem::DataContainer::SelectedContainer.Reset();
        TacticsSystem::SpellDataContainer::SelectedContainer.Reset();
        // Cleared after the setup, so that only events of the coming gesture are counted.
        events.clear();
        h->Step(2);
    }
    /// Screen point of an item: "cell x y", "owned <army id>", "slot <n>" or "nowhere".
    glm::vec2 Point(const std::string& item) {
        // The first word picks the kind and the numbers after it are read as that kind needs them.
        // An id the account doesn't own makes OwnedOf throw instead of giving a point.
        std::istringstream in(item);
        std::string kind;
        in >> kind;
        if (kind == "cell") {
            int x = 0, y = 0;
            in >> x >> y;
            return At(Cell(x, y));
        }
        if (kind == "owned") {
            std::uint32_t id = 0;
            in >> id;
            // Entries are found by UUID, so the army id is first resolved to the first owned army
            // that has it.
            return At(Entry(OwnedOf(id).UUID));
        }
        if (kind == "slot") {
            int n = 0;
            in >> n;
            return At("Spell slot " + std::to_string(n));
        }
        // "nowhere" as a starting item ends up here too: a point outside the window, where a press
        // finds no item.
        return {-1, -1};
    }
    /// Two taps (`frames` 0) or a drag over that many frames, by the mouse (finger 0) or a finger.
    void Gesture(int frames, const std::string& from, const std::string& to, int finger = 0) {
        // Both points are taken before the first press, so a layout change caused by the first tap
        // doesn't shift the second. The order of the two declarations matters, as Nowhere takes
        // its height from `a`.
        const glm::vec2 a = Point(from), b = to == "nowhere" ? Nowhere(a) : Point(to);
        if (frames > 0) return Drag(a, b, finger, frames);
        TapAt(a, finger);
        TapAt(b, finger);
    }
    /// Army id -> root cell of every owned unit (none when it is not in the deck).
    static Cells Shown() {
        Cells out;
        const auto placed = Placements();
        for (const auto& army : Owned()) {
            // The map holds one cell per army id, so an id that is owned twice can't be
            // represented. Spells have no cell on the grid at all.
            if (TacticsSystem::IsSpell(army) || TacticsSystem::ArmyId(army) == 2) continue; // two rocket trucks
            auto it = placed.find(army.UUID);
            out[TacticsSystem::ArmyId(army)] = it == placed.end() ? std::nullopt : std::optional(it->second);
        }
        return out;
    }
};

TEST_F(Edits, UnitMovesByTapAndDrag) {
    // `changes` lists only the ids that end up elsewhere than in the first deck. An empty one
    // means the gesture must leave the deck as it was, though it may still raise an event, as
    // tapping a unit twice does.
    struct Move {
        const char* what;
        int frames; // 0: a tap on each
        std::string from, to;
        Cells changes;
        std::string event; // "" for none
        int toasts = 0;
    };
    // A unit coming from the list pushes out the one whose cell it takes: 5 dropped on (5, 5)
    // leaves 1 with no cell. Between two deck units the same drop swaps cells, so 3 goes to (5, 5)
    // and 1 to (2, 3).
    const std::vector<Move> moves = {
        {"tap an owned unit, then a unit's cell: it takes that place",
         kTaps,
         "owned 5",
         "cell 5 5",
         {{5, std::pair{5, 5}}, {1, std::nullopt}},
         "units 5 1"},
        {"drag an owned machine onto a unit's cell",
         kDrag,
         "owned 4",
         "cell 2 3",
         {{4, std::pair{2, 3}}, {3, std::nullopt}},
         "units 4 3"},
        {"drag a unit to a free cell", kDrag, "cell 2 3", "cell 4 2", {{3, std::pair{4, 2}}}, "units 3 0"},
        {"drag a unit onto another: they change places",
         kDrag,
         "cell 2 3",
         "cell 5 5",
         {{3, std::pair{5, 5}}, {1, std::pair{2, 3}}},
         "units 3 1"},
        {"tap a unit twice: it stays", kTaps, "cell 2 3", "cell 2 3", {}, "units 3 3"},
        {"drag a unit out over nothing: back to the list", kDrag, "cell 2 3", "nowhere", {{3, std::nullopt}}, "out 3"},
        {"drag an owned unit out over nothing: nothing moves", kDrag, "owned 5", "nowhere", {}, "out 5"},
        {"drop an owned unit on another owned one: refused", kDrag, "owned 5", "owned 4", {}, ""},
        {"drag a unit onto a shown owned unit: they change places",
         kDrag,
         "cell 2 3",
         "owned 5",
         {{5, std::pair{2, 3}}, {3, std::nullopt}},
         "units 3 5"},
        {"an eighth unit is refused, with one toast", kDrag, "owned 5", "cell 4 4", {}, "", 1},
        {"a quick drag moves the unit it began on",
         kQuick,
         "cell 2 3",
         "cell 5 3",
         {{3, std::pair{5, 3}}},
         "units 3 0"},
        {"a quick drag from the list too",
         kQuick,
         "owned 5",
         "cell 5 5",
         {{5, std::pair{5, 5}}, {1, std::nullopt}},
         "units 5 1"},
        {"an owned machine takes a place where both its cells fit",
         kDrag,
         "owned 12",
         "cell 0 5",
         {{12, std::pair{0, 5}}, {6, std::nullopt}},
         "units 12 6"},
    };
    for (const int finger : kFingers)
        for (const auto& move : moves) {
            SCOPED_TRACE(std::string(finger ? "finger: " : "mouse: ") + move.what);
            // Each row starts from the stored deck, so rows don't depend on each other and can be
            // added or reordered freely.
            Reload();
            // A toast may outlast the gesture that raised it and would be counted for the next
            // row.
            ClearToasts();
            Cells expected = kFirstDeck;
            // Comparing the whole deck rather than the moved unit also catches a gesture that
            // disturbs a bystander.
            for (const auto& [id, cell] : move.changes)
                expected[id] = cell;
            Gesture(move.frames, move.from, move.to, finger);
            EXPECT_EQ(Shown(), expected);
            // Compares the full list, so an event raised twice fails just like a missing or wrong
            // one.
            EXPECT_EQ(events, move.event.empty() ? std::vector<std::string>{} : std::vector{move.event});
            EXPECT_FALSE(TacticsSystem::DataContainer::SelectedContainer) << "the selection ends with the move";
            EXPECT_EQ(Toasts(), move.toasts);
            EXPECT_TRUE(Consistent());
        }
}

TEST_F(Edits, FootprintsStayOnTheGridAndApart) {
    struct Step {
        const char* what;
        std::string from, to;
        Cells changes; // from the state before
        bool moved;
    };
    // Unlike the table of single moves, these steps build on each other, so their order matters.
    // With its root at (5, 5) the tank also covers (6, 5). A drop at (6, 4) would need (7, 4), and
    // columns end at 6, so the tank stays where it is.
    const std::vector<Step> steps = {
        {"a tank takes a unit's place and covers the cell beside it",
         "owned 4",
         "cell 5 5",
         {{4, std::pair{5, 5}}, {1, std::nullopt}},
         true},
        {"picked up by its second cell, it can't stand with that cell off the grid", "cell 6 5", "cell 6 4", {}, false},
        {"a unit dropped on the tank's second cell is refused", "cell 2 3", "cell 6 5", {}, false},
        {"picked up by its second cell, the tank moves whole: its root goes where it is dropped",
         "cell 6 5",
         "cell 3 0",
         {{4, std::pair{3, 0}}},
         true},
        {"and back", "cell 3 0", "cell 5 5", {{4, std::pair{5, 5}}}, true},
        {"the four-cell tank takes the mortar's place",
         "owned 15",
         "cell 0 3",
         {{15, std::pair{0, 3}}, {7, std::nullopt}},
         true},
        {"two machines of different sizes change places where both fit",
         "cell 5 5",
         "cell 0 3",
         {{4, std::pair{0, 3}}, {15, std::pair{5, 5}}},
         true},
        {"and stay where they are when one would cover a third unit", "cell 5 5", "cell 0 1", {}, false},
        {"the four-cell tank can't reach past the top row", "cell 5 5", "cell 4 6", {}, false},
    };
    Reload();
    Cells state = kFirstDeck;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        events.clear();
        // Brings the expectation forward before the gesture. A refused step lists no changes, so
        // the state of the step before must still hold.
        for (const auto& [id, cell] : step.changes)
            state[id] = cell;
        Drag(Point(step.from), Point(step.to));
        EXPECT_EQ(Shown(), state);
        // A refused move must stay silent as well as leave the deck alone.
        EXPECT_EQ(events.size(), step.moved ? 1u : 0u);
        EXPECT_TRUE(Consistent());
    }
    // The tank's second cell holds no unit of its own, and is covered by the tank's root.
    auto* second = Grid().GetInDeckUnitFromCoord({1, 3});
    EXPECT_FALSE(second->data);
    EXPECT_EQ(second->Occupacy().root.Get(), Grid().GetInDeckUnitFromCoord({0, 3}));
}

TEST_F(Edits, TheCellUnderTheCopyLightsOnEveryDrag) {
    // Reads the highlight object of a cell; a cell that has none counts as dark.
    auto lit = [&](int x, int y) {
        auto* cell = Grid().GetInDeckUnitFromCoord({x, y});
        return cell->bg2 && cell->bg2->GetObject().ActiveSelf();
    };
    auto litCells = [&] {
        // Counts over the whole grid, so a light left behind on some other cell is noticed too.
        int n = 0;
        for (int x = 0; x < Grid().row; ++x)
            for (int y = 0; y < Grid().col; ++y)
                n += lit(x, y);
        return n;
    };
    // The first drag ends over (4, 2).
    Drag(Point("cell 2 3"), Point("cell 4 2"));
    ASSERT_EQ(Shown().at(3), (std::pair{4, 2}));
    // The drop must put the light out, or the next drag would start with a stale one.
    EXPECT_EQ(litCells(), 0);
    // The next one lifts a unit from the list and goes straight over that cell, then on to another.
    const glm::vec2 from = Point("owned 5");
    h->PressAt(from);
    // Moves sideways, 90 pixels in six steps, because a mostly vertical drag would scroll the list
    // instead of lifting the unit.
    for (int i = 1; i <= 6; ++i)
        h->MoveTo(from + glm::vec2{-15.0f * static_cast<float>(i), 0});
    ASSERT_TRUE(panel->cloneObj->IsCloning());
    EXPECT_EQ(litCells(), 0) << "the copy is over the list";
    // The carried copy stands off from the finger. Adding Lift places the copy, not the finger,
    // over the cell, and it is the copy that decides which cell lights.
    h->MoveTo(Point("cell 4 2") + Lift());
    h->Step();
    // The first drag ended on this same cell, so this fails if a cell that was lit and put out
    // once can't light again.
    EXPECT_TRUE(lit(4, 2)) << "lit again by the next drag";
    EXPECT_EQ(litCells(), 1);
    h->MoveTo(Point("cell 3 5") + Lift());
    h->Step();
    EXPECT_TRUE(lit(3, 5));
    EXPECT_EQ(litCells(), 1) << "the light follows the copy";
    // Let go over the gap: the unit came from the list and returns there, leaving the deck
    // unchanged.
    h->ReleaseAt(Nowhere(from));
    h->Step(2);
    EXPECT_EQ(litCells(), 0);
    EXPECT_TRUE(Consistent());

    // A selected cell keeps its light while a spell is chosen beside it, until the move.
    TapAt(Point("cell 0 1"), 0);
    EXPECT_TRUE(lit(0, 1));
    TapAt(Point("slot 0"), 1);
    // Several frames pass, so that a light put out late by the spell's selection would show.
    h->Step(10);
    EXPECT_TRUE(TacticsSystem::SpellDataContainer::SelectedContainer);
    EXPECT_TRUE(lit(0, 1));
    // A second tap on the selected cell completes a move onto itself, which ends the selection and
    // its light.
    TapAt(Point("cell 0 1"), 0);
    EXPECT_FALSE(lit(0, 1));
    EXPECT_FALSE(TacticsSystem::DataContainer::SelectedContainer);
}

TEST_F(Edits, SpellMovesByTapAndDrag) {
    // The owned spells lie in the drawer, so it has to be open before their points can be pressed.
    panel->showSpellButton->ForceIsOpen(true);
    // Lets the drawer finish sliding, since Point reads where the entries are at that moment.
    h->StepSeconds(1.2f);
    // Copies of the UUIDs, as the row is compared by UUID while gestures name spells by army id.
    const std::string grenade = OwnedOf(16).UUID, nurse = OwnedOf(21).UUID, bomber = OwnedOf(18).UUID;
    struct Move {
        const char* what;
        int frames; // 0: a tap on each
        std::string from, to;
        std::vector<std::string> row;
        int toasts = 0;
    };
    // `row` is the complete row in slot order. Swapping the grenade for the bomber gives nurse,
    // bomber: the spell that stays moves up and the newcomer is appended. The bomber is refused
    // while both first spells are in, but fits once the grenade makes room.
    const std::vector<Move> moves = {
        {"a spell too large for the room left is refused, with one toast",
         kDrag,
         "owned 18",
         "slot 2",
         {grenade, nurse},
         1},
        {"a deck spell dropped on an owned one: they change places, the new one last",
         kDrag,
         "slot 0",
         "owned 18",
         {nurse, bomber}},
        {"the same by two taps", kTaps, "slot 0", "owned 18", {nurse, bomber}},
        {"a deck spell dragged out over nothing goes back to the drawer", kDrag, "slot 1", "nowhere", {grenade}},
        {"moving a spell between slots keeps the row", kDrag, "slot 0", "slot 2", {grenade, nurse}},
        {"the atomic bomb needs the whole room", kDrag, "owned 19", "slot 2", {grenade, nurse}, 1},
        {"a quick drag moves the spell it began on", kQuick, "slot 0", "nowhere", {nurse}},
    };
    for (const int finger : kFingers)
        for (const auto& move : moves) {
            SCOPED_TRACE(std::string(finger ? "finger: " : "mouse: ") + move.what);
            // Puts the grenade and the nurse back in the row, the starting point each expected row
            // is written against.
            Reload();
            ClearToasts();
            Gesture(move.frames, move.from, move.to, finger);
            EXPECT_EQ(RowSpells(), move.row);
            EXPECT_EQ(Toasts(), move.toasts);
            EXPECT_TRUE(Consistent());
            EXPECT_TRUE(events.empty()) << "spell moves raise no unit event";
        }
    // Room freed, the atomic bomb fits alone.
    Reload();
    // Emptied from the back, so slot 0 still holds its spell for the second drag whether or not
    // the row closes up.
    Drag(Point("slot 1"), Nowhere(Point("slot 1")));
    Drag(Point("slot 0"), Nowhere(Point("slot 0")));
    Drag(Point("owned 19"), Point("slot 0"));
    EXPECT_EQ(RowSpells(), std::vector{OwnedOf(19).UUID});
    // The bomb takes 3 units of room by itself, and the count must no longer include the two
    // spells taken out.
    EXPECT_EQ(panel->DeckSpellUsedCapacity, 3);
}

TEST_F(Edits, CarryingASpellOpensTheDrawer) {
    // Must start closed, or finding it open later would prove nothing.
    ASSERT_FALSE(panel->showSpellButton->isOpen);
    const glm::vec2 from = Point("slot 0");
    h->PressAt(from);
    // Moves sideways in small steps with a frame after each, so the drag is recognised and the
    // drawer can react while the finger is still down.
    for (int i = 1; i <= 6; ++i) {
        h->MoveTo(from + glm::vec2{-12.0f * static_cast<float>(i), 0});
        h->Step();
    }
    EXPECT_TRUE(panel->spellCloneObj->IsCloning());
    EXPECT_TRUE(panel->showSpellButton->isOpen);
    h->ReleaseAt(from + Lift()); // the copy back over its own slot
    h->Step(2);
    // Dropped on its own slot, the spell must be neither lost nor doubled.
    EXPECT_EQ(RowSpells().size(), 2u);
    EXPECT_TRUE(Consistent());
}

TEST_F(Edits, TheOpenDrawerHidesTheOwnedUnitsUnderIt) {
    panel->showSpellButton->ForceIsOpen(true);
    h->StepSeconds(1.2f);
    engine::Object& drawer = panel->showSpellButton->GetObject();
    // A shown owned unit that the open drawer covers, at a point with no spell entry on top.
    std::optional<glm::vec2> covered;
    for (const auto& entry : TacticsSystem::StoredUnitsManager::Instance->StoredUnits) {
        // An entry that isn't draggable belongs to a unit already in the deck, so it could not be
        // picked up even without the drawer above it.
        if (!entry || !entry->IsDraggable()) continue;
        const glm::vec2 p = h->ScreenPoint(entry->GetObject());
        bool onDrawer = false, onSpell = false;
        // Walks everything under the point instead of only the topmost hit, since the drawer and a
        // spell entry on it can both lie there.
        for (const auto& hit : Utility::GetTouchedUI(p)) {
            onDrawer = onDrawer || hit.object == &drawer || hit.object->IsChildOf(drawer);
            onSpell = onSpell || TacticsSystem::SpellContainerOf(hit.object);
        }
        // A point on a spell entry would be no use: the tap would select that spell rather than
        // test the bare drawer.
        if (onDrawer && !onSpell) {
            covered = p;
            break;
        }
    }
    // Without such a point the checks below would have nothing to test, so a layout where the two
    // no longer overlap fails here.
    ASSERT_TRUE(covered.has_value()) << "the open drawer lies over the owned units";
    h->TapAt(*covered);
    h->Step(2);
    EXPECT_FALSE(TacticsSystem::DataContainer::SelectedContainer) << "the tap is the drawer's";
    Drag(*covered, At(Cell(4, 2)));
    EXPECT_EQ(Shown(), kFirstDeck) << "nor can a unit be picked up through it";
    EXPECT_TRUE(Consistent());
}

TEST_F(Edits, ADrawerOpenedBeforeItFirstShowsTogglesOncePerPress) {
    panel->Close();
    h->Step(2);
    Restart(); // a fresh menu: the panel's content, and the drawer in it, has not shown yet
    // Fetched after Restart, which replaces the panel; a pointer taken earlier would refer to the
    // destroyed menu.
    auto* drawer = panel->showSpellButton.Get();
    auto* rect = drawer->GetObject().GetComponent<engine::RectTransform>();
    // A copy taken before the drawer has moved, to compare with its resting place after it has
    // opened and closed.
    const glm::vec2 placed = rect->anchoredPosition;
    // Opened while the panel is still hidden, so the open state is set before the drawer's first
    // showing.
    drawer->ForceIsOpen(true);
    OpenPanel();
    h->StepSeconds(1.2f);
    ASSERT_TRUE(drawer->isOpen);
    // One press has to toggle once. If the button's action ran twice, the drawer would close and
    // reopen, and still be open below.
    h->TapAt(h->ScreenPoint(drawer->spellsButton->GetObject()));
    h->StepSeconds(1.2f);
    EXPECT_FALSE(drawer->isOpen);
    EXPECT_EQ(rect->anchoredPosition, placed) << "it slides back to where it was placed";
}

TEST_F(Edits, AMostlyVerticalDragScrollsTheOwnedList) {
    auto* list = panel->UnitScrollView.Get();
    const float before = list->content->anchoredPosition.y;
    const glm::vec2 from = Point("owned 5");
    // Uses the harness's drag directly, without Lift, because no copy is carried here. 4 pixels
    // across against 120 along makes the gesture clearly vertical.
    h->DragAt(from, from + glm::vec2{4, -120}, 10);
    h->Step(2);
    EXPECT_NE(list->content->anchoredPosition.y, before);
    EXPECT_FALSE(TacticsSystem::DataContainer::SelectedContainer) << "a scroll selects nothing";
    EXPECT_EQ(Shown(), kFirstDeck);
}

TEST_F(Edits, SeededRandomGesturesKeepEveryRule) {
    panel->showSpellButton->ForceIsOpen(true);
    h->StepSeconds(1.2f);
    // A fixed seed replays the same gestures in each run, so a failure can be reproduced from its
    // index.
    engine::Random::Seed(20261229);
    std::vector<std::string> items;
    for (int x = 0; x < 7; ++x)
        for (int y = 0; y < 7; ++y)
            items.push_back("cell " + std::to_string(x) + " " + std::to_string(y));
    for (std::uint32_t id : {1, 3, 4, 5, 6, 7, 8, 10, 12, 15, 16, 18, 19, 21})
        items.push_back("owned " + std::to_string(id));
    for (int n = 0; n < 3; ++n)
        items.push_back("slot " + std::to_string(n));
    items.push_back("nowhere");
    auto pick = [&] {
        // The upper bound has to be exclusive here, as an index equal to the size would be past
        // the end.
        return items[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(items.size())))];
    };
    // Only list entries can be hidden, so cells, slots and "nowhere" pass at once. For the rest,
    // the id after the six characters of "owned " leads to the entry, which must be active along
    // with its parents.
    auto visible = [&](const std::string& item) {
        if (item.rfind("owned ", 0) != 0) return true;
        const auto* o = Find(Entry(OwnedOf(static_cast<std::uint32_t>(std::stoi(item.substr(6)))).UUID));
        return o && o->ActiveInHierarchy();
    };
    int moves = 0;
    for (int i = 0; i < 120; ++i) {
        // Declared in this order, so `from` is drawn first. Changing the order or number of draws
        // changes the whole sequence that follows.
        std::string from = pick(), to = pick();
        if (!visible(from) || !visible(to)) continue;
        // Draws 0, 1 or 2, so about two gestures in three are drags.
        const bool drag = engine::Random::Range(0, 3) != 0;
        const int finger = engine::Random::Range(0, 2);
        // Names the gesture in any failure below, with its index, items and pointer.
        SCOPED_TRACE(
            fmt::format("{}: {} {} -> {} by {}", i, drag ? "drag" : "tap", from, to, finger ? "finger" : "mouse"));
        // No reload in between: each gesture acts on the deck the earlier ones left, which reaches
        // states the tables don't list.
        Gesture(drag ? kDrag : kTaps, from, to, finger);
        // Stops at the first broken rule, so the trace points at the gesture that broke it and not
        // at later ones that inherited the damage.
        ASSERT_TRUE(Consistent());
        ++moves;
    }
    // Pairs with a hidden entry are skipped, so this makes sure that more than half of the 120
    // rounds really performed a gesture.
    EXPECT_GT(moves, 60);
}

} // namespace
