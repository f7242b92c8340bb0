/*
 * Measures the children of a group, works out where the block they form sits inside the padded
 * rectangle, and writes the result into each child's anchors, position and size. Arrange() drives
 * it: one pass over the children to count or measure, a second to place them, then Fit() to grow
 * or shrink the group itself. Both passes must visit the same children in the same order, which
 * EachChild provides. Offsets are kept as x right and y down from the group's top-left until Place
 * turns them into anchored positions.
 */
#include "engine/widgets/LayoutGroup.h"

#include "engine/assets/Choice.h"
#include "engine/assets/LoadContext.h"
#include "engine/scene/Object.h"
#include "engine/widgets/RectTransform.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <vector>

namespace engine {

namespace {
// Names accepted for childAlignment. The arithmetic in AlignOffset and LinearLayout::Arrange
// splits the enum's number by 3, so the enum must stay a 3 by 3 grid in its present order.
constexpr Choices<Alignment, 9> kAlignments{{{"UpperLeft", Alignment::UpperLeft},
                                             {"UpperCenter", Alignment::UpperCenter},
                                             {"UpperRight", Alignment::UpperRight},
                                             {"MiddleLeft", Alignment::MiddleLeft},
                                             {"MiddleCenter", Alignment::MiddleCenter},
                                             {"MiddleRight", Alignment::MiddleRight},
                                             {"LowerLeft", Alignment::LowerLeft},
                                             {"LowerCenter", Alignment::LowerCenter},
                                             {"LowerRight", Alignment::LowerRight}}};
constexpr Choices<GridLayout::Corner, 4> kCorners{{{"UpperLeft", GridLayout::Corner::UpperLeft},
                                                   {"UpperRight", GridLayout::Corner::UpperRight},
                                                   {"LowerLeft", GridLayout::Corner::LowerLeft},
                                                   {"LowerRight", GridLayout::Corner::LowerRight}}};
} // namespace

// Children that are switched off or have no RectTransform are passed over and leave no gap. The
// body is in this source file, so a group defined in another one cannot instantiate it.
template <typename F>
void LayoutGroup::EachChild(F&& f) const {
    for (auto& child : GetObject().Children())
        if (child->ActiveSelf())
            if (auto* rect = child->GetComponent<RectTransform>()) f(*rect);
}

void LayoutGroup::Place(RectTransform& child, glm::vec2 topLeft, glm::vec2 size) const {
    // With both anchors on one point the parent's size adds nothing, so sizeDelta is the whole
    // size.
    child.anchorMin = child.anchorMax = {0, 1};
    child.sizeDelta = size;
    // The position is that of the pivot, with y up, hence the minus. A 100x40 child with a centred
    // pivot and topLeft (10, 20) gets (60, -40).
    child.anchoredPosition = {topLeft.x + child.pivot.x * size.x, -(topLeft.y + (1 - child.pivot.y) * size.y)};
}

glm::vec2 LayoutGroup::AlignOffset(glm::vec2 used, glm::vec2 free) const {
    const int a = static_cast<int>(childAlignment);
    const int column = a % 3, row = a / 3; // the alignments run left to right, then top to bottom
    const float fx = static_cast<float>(column) / 2, fy = static_cast<float>(row) / 2;
    // Only spare space is shared out; a block larger than the free space starts at the padding.
    // MiddleRight is 5, so column 2 and row 1: with 100 spare across and 40 down, the offset is
    // 100 and 20 plus the padding.
    return {std::max(0.0f, free.x - used.x) * fx + padding.left, std::max(0.0f, free.y - used.y) * fy + padding.top};
}

// `content` comes without padding. An axis that is not fitted is set back to the size it has.
// Children hang from the top-left corner, so their offsets from it hold when the size changes.
void LayoutGroup::Fit(glm::vec2 content) {
    if (!fitWidth && !fitHeight) return;
    auto* rect = GetObject().GetComponent<RectTransform>();
    if (!rect) return;
    glm::vec2 size = rect->GetRect().Size();
    if (fitWidth) size.x = content.x + padding.left + padding.right;
    if (fitHeight) size.y = content.y + padding.top + padding.bottom;
    rect->SetSize(size);
}

void LayoutGroup::Load(const nlohmann::json& data, LoadContext& ctx) {
    if (auto* it = ctx.Find(data, "padding")) {
        std::vector<float> p;
        if (it->is_number())
            p = {it->get<float>()};
        else if (!LoadContext::Read(*it, p) || (p.size() != 1 && p.size() != 4))
            ctx.Error("padding", "must be a number or [left, right, top, bottom]");
        // One number serves all four sides. A list of any length other than 1 or 4 is reported
        // above and matches neither line, so the padding stays as it was.
        if (p.size() == 1) padding = {p[0], p[0], p[0], p[0]};
        if (p.size() == 4) padding = {p[0], p[1], p[2], p[3]};
    }
    childAlignment = GetChoice(ctx, data, "childAlignment", kAlignments, childAlignment);
    fitWidth = ctx.Get(data, "fitWidth", fitWidth);
    fitHeight = ctx.Get(data, "fitHeight", fitHeight);
}

void LinearLayout::Arrange() {
    auto* own = GetObject().GetComponent<RectTransform>();
    if (!own) return;
    const glm::vec2 inner =
        own->GetRect().Size() - glm::vec2(padding.left + padding.right, padding.top + padding.bottom);
    // Index 0 is x and 1 is y, so the same code below lays out rows and columns.
    const int axis = vertical ? 1 : 0, cross = 1 - axis;
    const bool controlAlong = vertical ? controlHeight : controlWidth;
    const bool controlAcross = vertical ? controlWidth : controlHeight;

    int count = 0;
    glm::vec2 used{0, 0};
    EachChild([&](RectTransform& r) {
        const glm::vec2 s = r.GetRect().Size();
        used[axis] += s[axis];
        used[cross] = std::max(used[cross], s[cross]);
        ++count;
    });
    // An empty group shrinks to its padding on the fitted axes, and the division by count below is
    // never reached with zero.
    if (count == 0) return Fit({0, 0});
    const float gaps = spacing * static_cast<float>(count - 1);
    // With 320 inside, spacing 10 and three children, the gaps take 20 and each share is 100.
    const float share = (inner[axis] - gaps) / static_cast<float>(count);
    // Sized children fill the axis: 300 here plus the 20 of gaps gives back 320, so AlignOffset
    // finds nothing spare and adds only the padding.
    if (controlAlong) used[axis] = inner[axis] - gaps;
    if (controlAcross) used[cross] = inner[cross];
    used[axis] += gaps;

    // Placed from the last, a child stands as far from the block's end as it would from its start.
    const glm::vec2 start = AlignOffset(used, inner);
    float along = 0;
    EachChild([&](RectTransform& r) {
        // Read before Place rewrites this child, so it matches what the first pass measured.
        glm::vec2 size = r.GetRect().Size();
        if (controlAlong) size[axis] = share;
        if (controlAcross) size[cross] = inner[cross];
        glm::vec2 topLeft;
        // Three children of 100 with spacing 10 use 320; reversed, they start at 220, 110 and 0.
        topLeft[axis] = reverseArrangement ? start[axis] + used[axis] - along - size[axis] : start[axis] + along;
        // Across the axis each child is aligned on its own within the block.
        const int a = static_cast<int>(childAlignment);
        // The cross axis of a column is x, so it takes the alignment's column; a row takes the
        // alignment's row. A child 120 wide in a centred column block of 200 moves in by 40.
        const float f = static_cast<float>(vertical ? a % 3 : a / 3) / 2;
        topLeft[cross] = start[cross] + (used[cross] - size[cross]) * f;
        Place(r, topLeft, size);
        along += size[axis] + spacing;
    });
    Fit(used);
}

void LinearLayout::Load(const nlohmann::json& data, LoadContext& ctx) {
    LayoutGroup::Load(data, ctx);
    spacing = ctx.Get(data, "spacing", spacing);
    controlWidth = ctx.Get(data, "controlWidth", controlWidth);
    controlHeight = ctx.Get(data, "controlHeight", controlHeight);
    reverseArrangement = ctx.Get(data, "reverseArrangement", reverseArrangement);
}

GridLayout::Shape GridLayout::ShapeFor(int count) const {
    auto* own = GetObject().GetComponent<RectTransform>();
    Shape shape;
    shape.inner = (own ? own->GetRect().Size() : glm::vec2{0, 0}) -
                  glm::vec2(padding.left + padding.right, padding.top + padding.bottom);
    int cols = columns;
    // n cells need only n - 1 gaps, so one gap is added to the width before dividing: 320 inside
    // with cells of 100 and spacing 10 gives 330 / 110 = 3.
    if (cols <= 0)
        cols = std::max(1, static_cast<int>(std::floor((shape.inner.x + spacing.x) / (cellSize.x + spacing.x))));
    // No more columns than children, so a short single row is aligned by its real width. At least
    // one, as the row count and CellTopLeft divide by it.
    shape.cols = std::max(1, std::min(cols, std::max(count, 1)));
    // Rounds up: 7 children in 3 columns make 3 rows. No children make no rows, though the block
    // is still one cell wide.
    shape.rows = (count + shape.cols - 1) / shape.cols;
    shape.used = {static_cast<float>(shape.cols) * cellSize.x + static_cast<float>(shape.cols - 1) * spacing.x,
                  static_cast<float>(shape.rows) * cellSize.y +
                      static_cast<float>(std::max(shape.rows - 1, 0)) * spacing.y};
    return shape;
}

glm::vec2 GridLayout::CellTopLeft(const Shape& shape, int index) const {
    // Child 3 in a grid of 3 columns and 2 rows is at column 0, row 1; from LowerRight it is
    // mirrored to column 2, row 0. An incomplete last row therefore ends up at the top when
    // filling from below.
    int col = index % shape.cols, row = index / shape.cols;
    if (startCorner == Corner::UpperRight || startCorner == Corner::LowerRight) col = shape.cols - 1 - col;
    if (startCorner == Corner::LowerLeft || startCorner == Corner::LowerRight) row = shape.rows - 1 - row;
    return AlignOffset(shape.used, shape.inner) +
           glm::vec2(static_cast<float>(col), static_cast<float>(row)) * (cellSize + spacing);
}

// `count` matters as much as the index, since it decides the columns, the rows and so the
// alignment of the block.
glm::vec2 GridLayout::CellTopLeft(int index, int count) const { return CellTopLeft(ShapeFor(count), index); }

void GridLayout::Arrange() {
    if (!GetObject().GetComponent<RectTransform>()) return;
    int count = 0;
    // The total must be known before any child is placed, because the shape depends on it.
    EachChild([&](RectTransform&) { ++count; });
    const Shape shape = ShapeFor(count);
    int i = 0;
    EachChild([&](RectTransform& r) { Place(r, CellTopLeft(shape, i++), cellSize); });
    Fit(shape.used);
}

void GridLayout::Load(const nlohmann::json& data, LoadContext& ctx) {
    LayoutGroup::Load(data, ctx);
    cellSize = ctx.Get(data, "cellSize", cellSize);
    spacing = ctx.Get(data, "spacing", spacing);
    columns = ctx.Get(data, "columns", columns);
    startCorner = GetChoice(ctx, data, "startCorner", kCorners, startCorner);
}

} // namespace engine
