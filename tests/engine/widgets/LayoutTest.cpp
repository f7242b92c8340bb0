// Rectangles placed from anchors, pivot, position and size against the screen, and layout groups.
#include "UiFixture.h"
#include "engine/widgets/LayoutGroup.h"

using namespace engine;
using namespace engine::test;

namespace {

struct Row {
    const char* what;
    glm::vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
    glm::vec4 at720p;  // screen rect (left, top, right, bottom) on 1280x720
    glm::vec4 at4by3;  // on 1024x768: the canvas is 1280x960, at 0.8 screen pixels a reference pixel
    glm::vec4 at21by9; // on 2520x1080: the canvas is 1680x720, at 1.5
};

const Row rows[] = {
    {"centred",
     {.5f, .5f},
     {.5f, .5f},
     {.5f, .5f},
     {0, 0},
     {200, 100},
     {540, 310, 740, 410},
     {432, 344, 592, 424},
     {1110, 465, 1410, 615}},
    {"top-right corner, pivot at its own corner",
     {1, 1},
     {1, 1},
     {1, 1},
     {-10, -10},
     {100, 50},
     {1170, 10, 1270, 60},
     {936, 8, 1016, 48},
     {2355, 15, 2505, 90}},
    {"bottom-left, pivot centred",
     {0, 0},
     {0, 0},
     {.5f, .5f},
     {60, 40},
     {100, 60},
     {10, 650, 110, 710},
     {8, 712, 88, 760},
     {15, 975, 165, 1065}},
    {"stretched with a margin",
     {0, 0},
     {1, 1},
     {.5f, .5f},
     {0, 0},
     {-20, -20},
     {10, 10, 1270, 710},
     {8, 8, 1016, 760},
     {15, 15, 2505, 1065}},
    {"top bar across the width",
     {0, 1},
     {1, 1},
     {.5f, 1},
     {0, 0},
     {0, 80},
     {0, 0, 1280, 80},
     {0, 0, 1024, 64},
     {0, 0, 2520, 120}},
};

glm::vec4 ScreenRect(const Object& o) {
    glm::vec2 c[4];
    o.GetComponent<RectTransform>()->WorldCorners(c);
    const glm::vec2 bl = Canvas::WorldToScreen(c[0]), tr = Canvas::WorldToScreen(c[2]);
    return {bl.x, tr.y, tr.x, bl.y};
}

void ExpectNear(glm::vec4 got, glm::vec4 want, const char* what) {
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(got[i], want[i], 0.01f) << what << " edge " << i;
}

} // namespace

TEST_F(UiTest, AnchorsAndPivotPlaceRectsOnEveryAspect) {
    Object& canvas = MakeCanvas();
    std::vector<Object*> made;
    for (const Row& row : rows) {
        Object& o = MakeRect(canvas, row.what, row.position, row.sizeDelta);
        auto* r = o.GetComponent<RectTransform>();
        r->anchorMin = row.anchorMin;
        r->anchorMax = row.anchorMax;
        r->pivot = row.pivot;
        made.push_back(&o);
    }
    const std::pair<glm::ivec2, glm::vec4 Row::*> screens[] = {
        {{1280, 720}, &Row::at720p}, {{1024, 768}, &Row::at4by3}, {{2520, 1080}, &Row::at21by9}};
    for (auto [pixels, column] : screens) {
        SetScreen(pixels);
        Frames(1); // the layout pass runs at the end of the frame
        for (std::size_t i = 0; i < made.size(); ++i)
            ExpectNear(ScreenRect(*made[i]), rows[i].*column, rows[i].what);
    }
}

TEST_F(UiTest, NestedRectsFollowTheirParentsRect) {
    Object& canvas = MakeCanvas();
    Object& panel = MakeRect(canvas, "panel", {100, 0}, {400, 200});
    Object& badge = MakeRect(panel, "badge", {0, 0}, {40, 40}, true, {0, 1}); // the panel's top-left corner
    Layout::Run();
    ExpectNear(ScreenRect(badge), {520, 240, 560, 280}, "badge");
    // A change to the parent's size moves the child anchored to it, on demand.
    panel.GetComponent<RectTransform>()->sizeDelta = {600, 200};
    Layout::Run();
    ExpectNear(ScreenRect(badge), {420, 240, 460, 280}, "badge after the panel grew");
}

TEST_F(UiTest, GridPlacesChildrenRowByRowAndKeepsThemWhenSwitchedOff) {
    Object& canvas = MakeCanvas();
    Object& board = MakeRect(canvas, "board", {0, 0}, {400, 300}, false);
    auto& grid = board.AddComponent<GridLayout>();
    grid.cellSize = {100, 100};
    grid.spacing = {10, 10};
    grid.columns = 3;
    grid.padding = {5, 0, 5, 0};
    std::vector<Object*> cells;
    cells.reserve(5);
    for (int i = 0; i < 5; ++i)
        cells.push_back(&MakeRect(board, "cell", {0, 0}, {10, 10}));
    Layout::Run();
    // The board's top-left is (440, 210) on screen: cells start 5 px in, 110 px apart, rows from the top.
    ExpectAt(ScreenCentre(*cells[0]), glm::vec2(495, 265));
    ExpectAt(ScreenCentre(*cells[2]), glm::vec2(715, 265));
    ExpectAt(ScreenCentre(*cells[3]), glm::vec2(495, 375));
    EXPECT_EQ(cells[4]->GetComponent<RectTransform>()->GetRect().Size(), glm::vec2(100, 100));

    std::vector<glm::vec2> placed;
    placed.reserve(cells.size());
    for (Object* c : cells)
        placed.push_back(ScreenCentre(*c));
    grid.SetEnabled(false);
    grid.cellSize = {50, 50};
    cells[1]->SetActive(false);
    Frames(1);
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (i != 1) ExpectAt(ScreenCentre(*cells[i]), placed[i], "cell " + std::to_string(i));

    grid.SetEnabled(true); // and back on, it arranges again, skipping the inactive cell
    Layout::Run();
    ExpectAt(ScreenCentre(*cells[2]), glm::vec2(530, 240));
}

TEST_F(UiTest, GridStartsAtItsStartCorner) {
    Object& canvas = MakeCanvas();
    Object& board = MakeRect(canvas, "board", {0, 0}, {330, 220}, false);
    auto& grid = board.AddComponent<GridLayout>();
    grid.cellSize = {100, 100};
    grid.spacing = {10, 10};
    grid.columns = 3;
    std::vector<Object*> cells;
    cells.reserve(5);
    for (int i = 0; i < 5; ++i)
        cells.push_back(&MakeRect(board, "cell", {0, 0}, {10, 10}));
    // The board spans (475, 250) to (805, 470) on screen; a short last row stays on the start side.
    struct Case {
        GridLayout::Corner corner;
        glm::vec2 first, third, fourth;
    };
    for (const Case& c : {Case{GridLayout::Corner::UpperLeft, {525, 300}, {745, 300}, {525, 410}},
                          Case{GridLayout::Corner::LowerLeft, {525, 410}, {745, 410}, {525, 300}},
                          Case{GridLayout::Corner::LowerRight, {745, 410}, {525, 410}, {745, 300}},
                          Case{GridLayout::Corner::UpperRight, {745, 300}, {525, 300}, {745, 410}}}) {
        SCOPED_TRACE(static_cast<int>(c.corner));
        grid.startCorner = c.corner;
        Layout::Run();
        ExpectAt(ScreenCentre(*cells[0]), c.first);
        ExpectAt(ScreenCentre(*cells[2]), c.third);
        ExpectAt(ScreenCentre(*cells[3]), c.fourth);
        // What the grid tells of a cell is where it puts it.
        const glm::vec2 topLeft = grid.CellTopLeft(3, 5);
        ExpectAt(ScreenCentre(*cells[3]), glm::vec2(475, 250) + topLeft + glm::vec2(50, 50));
    }
}

TEST_F(UiTest, RowAndColumnShareSpaceAlignAndFitTheirContent) {
    Object& canvas = MakeCanvas();
    Object& bar = MakeRect(canvas, "bar", {0, 0}, {320, 100}, false);
    auto& row = bar.AddComponent<RowLayout>();
    row.spacing = 10;
    row.childAlignment = Alignment::MiddleCenter;
    Object& a = MakeRect(bar, "a", {0, 0}, {50, 40});
    Object& b = MakeRect(bar, "b", {0, 0}, {100, 60});
    Layout::Run();
    // 160 px of children centred in 320: they start 80 px in; each is centred across the row.
    ExpectAt(ScreenCentre(a), glm::vec2(480 + 80 + 25, 360));
    ExpectAt(ScreenCentre(b), glm::vec2(480 + 80 + 60 + 50, 360));
    // Reversed, the same row runs from its right end: the last child first, the block aligned right.
    row.reverseArrangement = true;
    row.childAlignment = Alignment::MiddleRight;
    Layout::Run();
    ExpectAt(ScreenCentre(a), glm::vec2(800 - 25, 360));
    ExpectAt(ScreenCentre(b), glm::vec2(800 - 50 - 10 - 50, 360));
    row.reverseArrangement = false;

    row.controlWidth = row.controlHeight = true;
    Layout::Run();
    EXPECT_EQ(a.GetComponent<RectTransform>()->GetRect().Size(), glm::vec2(155, 100));
    ExpectAt(ScreenCentre(b), glm::vec2(480 + 165 + 77.5f, 360));

    Object& list = MakeRect(canvas, "list", {0, 0}, {200, 10}, false);
    list.GetComponent<RectTransform>()->pivot = {0.5f, 1};
    auto& column = list.AddComponent<ColumnLayout>();
    column.spacing = 4;
    column.fitHeight = true;
    column.padding = {0, 0, 8, 8};
    for (int i = 0; i < 3; ++i)
        MakeRect(list, "item", {0, 0}, {200, 30});
    Layout::Run();
    EXPECT_EQ(list.GetComponent<RectTransform>()->GetRect().height, 8 + 30 * 3 + 4 * 2 + 8);
    ExpectAt(ScreenCentre(*list.Child(2)), glm::vec2(640, 360 + 8 + 2 * 34 + 15));
}
