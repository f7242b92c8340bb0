#pragma once
// What a lesson does inside a match: places its units, points at them on the board, and turns its scripted
// angles into the local player's view.
//
// Scripted angles are written as the left board sees them: 0 degrees fires from the player's side straight
// at the enemy. On the right board the player fires the other way, so every scripted angle goes through
// FromLeftView (d -> 180 - d there), and a drag hint pulls away from the enemy on either side.
//
// Board points are world units of the match camera; the finger and the bubble stand on the persistent
// canvas, so a board point is carried there through the screen.
#include "battle/logic/MatchData.h"
#include "battle/units/Unit.h"
#include "tutorial/runner/TutorObject.h"

#include <glm/vec2.hpp>
#include <string>
#include <vector>

namespace tutorial_routes {

/// The local player's units stand on the left board.
bool PlayerOnLeft();
/// A scripted angle in the local player's view; the same mirror also turns it back.
int FromLeftView(int degrees);
std::vector<int> FromLeftView(std::vector<int> degrees);

/// A board point on the screen, in pixels, and on the persistent canvas.
glm::vec2 BoardToScreen(glm::vec2 board);
glm::vec2 BoardToCanvas(glm::vec2 board);

/// A drag hint: from the unit, 2 world units straight away from the enemy.
struct DragPath {
    glm::vec2 from{0, 0};
    glm::vec2 to{0, 0};
};
DragPath DragHintPath(const Visual::SceneUnit& unit);
/// Shows the finger pulling back from the unit, 0.75 s each way, and logs the path in screen pixels.
void DragHint(const Visual::SceneUnit& unit);
/// A finger pressing on a board point, every half second.
void TapHintOnBoard(glm::vec2 board);
/// Where a drag along the hint must end so that the shot leaves at `degrees` (left-board view), keeping the
/// hint's length.
glm::vec2 AimPoint(const DragPath& hint, int degrees);

/// The board point under the pointer.
glm::vec2 PointerOnBoard();
/// A press in this frame on the unit (within the touch radius of its shown position).
bool PressedOn(const Visual::SceneUnit& unit);

/// Moves a bubble just made on the persistent canvas to the place nearest the screen's centre where neither
/// the tutor nor the blob covers one of `pointedAt` or the match's HUD, covering as little of `others` as
/// it can; the bubble turns to face the other way where that place is better. Where no place on the screen
/// keeps clear of them, it goes where it covers the least of them.
void KeepClear(TutorObject& bubble, const std::vector<const Visual::SceneUnit*>& pointedAt,
               const std::vector<const Visual::SceneUnit*>& others);

/// Places a level-1 unit of the kind on a cell for the team, registered under `name` (a stale name is
/// replaced); `health` above 0 overrides the balance's. Throws when the match can't place it.
GameplaySystem::Data::UniversalUnitData& PlaceUnit(const std::string& name, std::uint32_t unitID, glm::ivec2 cell,
                                                   ::Team team, int health = 0);
/// The scene unit registered under `name`; throws when it is gone.
Visual::SceneUnit& UnitNamed(const std::string& name);

} // namespace tutorial_routes
