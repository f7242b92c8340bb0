/*
 * Builds one board as a flat list of cells and answers lookups on it. The caller's maker places
 * each cell, so the same code serves a board whose columns run right or left, and the bounds are
 * worked out from the first and last cells. Cell access goes through the range-checked
 * GetGridData, the centre methods included.
 */
#include "battle/logic/Grid.h"

#include <stdexcept>
#include <string>

namespace GridSystem {

bool Bounds::Contains(glm::vec3 point) const {
    const glm::vec3 half = size * 0.5f;
    for (int i = 0; i < 3; ++i)
        if (point[i] < center[i] - half[i] || point[i] > center[i] + half[i]) return false;
    return true;
}

Grid::Grid(int width, int height, int cellSize, glm::ivec2 originPosition, const CellMaker& makeCell)
    : OriginPosition(originPosition), CellSize(cellSize), Width(width), Height(height) {
    grid.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            grid.push_back(makeCell(x, y));
    // Goes through the checked lookup, so a board with no columns or no rows throws here.
    const glm::ivec2 last = GetGridData(width - 1, height - 1).Position;
    // Adding one cell size turns two lower-left corners into the full span, whichever way columns
    // run: origin x 900, last 500 and cell size 100 give 750, the middle of 500 to 1000.
    const glm::ivec2 c = (originPosition + last + glm::ivec2(cellSize, cellSize)) / 2;
    Bound.center = {static_cast<float>(c.x), static_cast<float>(c.y), 0.0f};
    Bound.size = {static_cast<float>(width * cellSize), static_cast<float>(height * cellSize), 0.0f};
}

const GridData& Grid::GetGridData(int x, int y) const {
    if (x < 0 || x >= Width || y < 0 || y >= Height)
        throw std::out_of_range("cell (" + std::to_string(x) + ", " + std::to_string(y) + ") is off the board");
    // Must match the constructor's fill order: with Height 7, cell (2, 3) is at index 17.
    return grid[static_cast<std::size_t>(x) * static_cast<std::size_t>(Height) + static_cast<std::size_t>(y)];
}

void Grid::DoPerCell(const std::function<void(const GridData&)>& action) const {
    for (const GridData& cell : grid)
        action(cell);
}

glm::ivec2 Grid::GetCenter(int x, int y) const {
    return GetGridData(x, y).Position + glm::ivec2(CellSize / 2, CellSize / 2);
}

glm::vec2 Grid::GetCenterVisual(int x, int y) const {
    const glm::ivec2 c = GetCenter(x, y);
    const float size = static_cast<float>(CellSize);
    return {static_cast<float>(c.x) / size, static_cast<float>(c.y) / size};
}

} // namespace GridSystem
