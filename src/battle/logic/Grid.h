#pragma once
// One board: Width x Height cells of CellSize logic units. A cell's position is its lower-left corner;
// column 0 is the outermost column on both boards, so cell (x, y) of one board mirrors cell (x, y) of the
// other. World units are logic units divided by CellSize.
#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

namespace GridSystem {

struct GridData {
    int X = 0;
    int Y = 0;
    glm::ivec2 Position{0, 0}; // logic units
};

/// An axis-aligned box of floats in logic units; z is always 0.
struct Bounds {
    glm::vec3 center{0, 0, 0};
    glm::vec3 size{0, 0, 0};
    /// Edges included.
    bool Contains(glm::vec3 point) const;
};

class Grid {
public:
    using CellMaker = std::function<GridData(int x, int y)>;
    /// Fills the cells columns outer, rows inner.
    Grid(int width, int height, int cellSize, glm::ivec2 originPosition, const CellMaker& makeCell);

    glm::ivec2 OriginPosition{0, 0};
    int CellSize = 0;
    int Width = 0;
    int Height = 0;
    /// Exactly the board's cells.
    Bounds Bound;

    /// A cell outside the board throws std::out_of_range.
    const GridData& GetGridData(int x, int y) const;
    void DoPerCell(const std::function<void(const GridData&)>& action) const;
    /// The cell's centre in logic units (integer halving).
    glm::ivec2 GetCenter(int x, int y) const;
    glm::ivec2 GetCenter(glm::ivec2 cord) const { return GetCenter(cord.x, cord.y); }
    /// The cell's centre in world units.
    glm::vec2 GetCenterVisual(int x, int y) const;
    glm::vec2 GetCenterVisual(glm::ivec2 cord) const { return GetCenterVisual(cord.x, cord.y); }

private:
    std::vector<GridData> grid; // [x * Height + y]
};

} // namespace GridSystem
