#pragma once
// Layout groups place their active children in a row, a column or a grid, inside their own rectangle less
// the padding, in reference pixels. The layout pass calls Arrange() before it applies the children's
// rectangles. A group writes each child's anchors (top-left), anchoredPosition and, where it controls the
// size, sizeDelta; switched off, it stops arranging and the children keep where it last put them.
#include "engine/scene/Component.h"

#include <glm/vec2.hpp>

namespace engine {

class RectTransform;

/// Where the block of children sits in the free space: columns left, centre, right; rows upper, middle, lower.
enum class Alignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutGroup : public Component {
public:
    Padding padding;
    Alignment childAlignment = Alignment::UpperLeft;
    /// Resize the group's own rectangle to enclose its children (a scroll view's content).
    bool fitWidth = false, fitHeight = false;

    virtual void Arrange() = 0;
    void Load(const nlohmann::json& data, LoadContext& ctx) override;

protected:
    /// Puts a child's top-left corner at `topLeft` (x right, y down from the group's top-left) with `size`.
    void Place(RectTransform& child, glm::vec2 topLeft, glm::vec2 size) const;
    /// The offset of a block of `used` size inside the `free` space under childAlignment.
    glm::vec2 AlignOffset(glm::vec2 used, glm::vec2 free) const;
    /// Sets the group's own size along the fitted axes to `content` plus the padding.
    void Fit(glm::vec2 content);
    template <typename F>
    void EachChild(F&& f) const;
};

/// Children side by side (horizontal) or stacked from the top (vertical).
class LinearLayout : public LayoutGroup {
public:
    float spacing = 0;
    /// Size the children along / across the axis: along, they share the space equally; across, they fill it.
    bool controlWidth = false, controlHeight = false;
    /// Place the children from the last: a row's first child ends at its right, a column's at its bottom.
    bool reverseArrangement = false;

    void Arrange() override;
    void Load(const nlohmann::json& data, LoadContext& ctx) override;

protected:
    explicit LinearLayout(bool vertical) : vertical(vertical) {}

private:
    bool vertical;
};

class RowLayout : public LinearLayout {
public:
    RowLayout() : LinearLayout(false) {}
    static constexpr const char* StaticTypeName() { return "RowLayout"; }
    const char* TypeName() const override { return "RowLayout"; }
};

class ColumnLayout : public LinearLayout {
public:
    ColumnLayout() : LinearLayout(true) {}
    static constexpr const char* StaticTypeName() { return "ColumnLayout"; }
    const char* TypeName() const override { return "ColumnLayout"; }
};

/// Equal cells filled row by row from `startCorner`: along its row away from it, then row after row away
/// from its edge. `columns` > 0 fixes the count, else as many as fit.
class GridLayout : public LayoutGroup {
public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    glm::vec2 cellSize{100, 100};
    glm::vec2 spacing{0, 0};
    int columns = 0;
    Corner startCorner = Corner::UpperLeft;

    /// Where child `index` of `count` is put: its top-left corner from the group's top-left (x right, y down).
    glm::vec2 CellTopLeft(int index, int count) const;

    static constexpr const char* StaticTypeName() { return "GridLayout"; }
    const char* TypeName() const override { return "GridLayout"; }
    void Arrange() override;
    void Load(const nlohmann::json& data, LoadContext& ctx) override;

private:
    struct Shape {
        glm::vec2 inner{0, 0}, used{0, 0};
        int cols = 1, rows = 0;
    };
    Shape ShapeFor(int count) const;
    glm::vec2 CellTopLeft(const Shape& shape, int index) const;
};

} // namespace engine
