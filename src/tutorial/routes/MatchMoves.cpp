/*
 * Carries points between the match board, the screen and the persistent canvas, and uses that to
 * place units, point the finger at them and move a bubble off them. A board point goes through the
 * camera to pixels, then to the canvas, where OffsetOnCanvas measures it from the centre. The
 * player's side is read from Preferences on each call and mirrors angles and drag directions. No
 * state is kept here between calls: a unit is found again by the tag PlaceUnit gave it, and a
 * missing camera, match or unit throws.
 */
#include "tutorial/routes/MatchMoves.h"

#include "battle/logic/Unit.h"
#include "battle/match/GamePlayManager.h"
#include "battle/units/Aiming.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/rendering/Camera.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/RectTransform.h"
#include "foundation/Extensions.h"
#include "foundation/Preferences.h"
#include "foundation/Tag.h"
#include "tutorial/routes/Moves.h"
#include "tutorial/runner/TutorialManager.h"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <limits>
#include <numbers>
#include <stdexcept>

namespace tutorial_routes {

namespace {
constexpr float kDragHintLength = 2.0f; // world units
constexpr float kDragHintSeconds = 0.75f;
constexpr float kTapHintSeconds = 0.5f;

engine::Camera& BoardCamera() {
    engine::Camera* camera = Extensions::Camera();
    if (!camera) throw std::runtime_error("no camera shows the board");
    return *camera;
}

// Places on the persistent canvas, in reference pixels from its centre (y up).
struct Box {
    glm::vec2 min{0, 0}, max{0, 0};
    Box Shifted(glm::vec2 by) const { return {min + by, max + by}; }
    /// Mirrored about the vertical line at x.
    Box Mirrored(float x) const { return {{2 * x - max.x, min.y}, {2 * x - min.x, max.y}}; }
    // Shared area in square pixels; boxes that merely touch share none. Boxes spanning 0 to 10 and
    // 6 to 20 on both axes give 4 * 4 = 16.
    float Overlap(const Box& o) const {
        const glm::vec2 lo = glm::max(min, o.min), hi = glm::min(max, o.max);
        return hi.x > lo.x && hi.y > lo.y ? (hi.x - lo.x) * (hi.y - lo.y) : 0;
    }
    bool Inside(const Box& o) const {
        return min.x >= o.min.x && min.y >= o.min.y && max.x <= o.max.x && max.y <= o.max.y;
    }
};

Box BoxOf(engine::RectTransform& rect) {
    rect.Apply();
    glm::vec2 corners[4];
    rect.WorldCorners(corners);
    // Starts from a real corner: a default box at 0, 0 would stretch the result to the canvas
    // centre. Taking the minimum and maximum of all four keeps the box upright even if the
    // rectangle is turned or flipped.
    Box box{OffsetOnCanvas(corners[0]), OffsetOnCanvas(corners[0])};
    for (const glm::vec2& c : corners) {
        box.min = glm::min(box.min, OffsetOnCanvas(c));
        box.max = glm::max(box.max, OffsetOnCanvas(c));
    }
    return box;
}

/// What a unit shows: its body about its place and its health badge below, in cells.
Box BoxOf(const Visual::SceneUnit& unit) {
    const glm::vec2 at = unit.Position();
    // A unit at 3, 2 spans 2.5, 1.4 to 3.5, 2.65 on the board.
    constexpr glm::vec2 kBelow{0.5f, 0.6f}, kAbove{0.5f, 0.65f};
    return {OffsetOnCanvas(BoardToCanvas(at - kBelow)), OffsetOnCanvas(BoardToCanvas(at + kAbove))};
}
} // namespace

bool PlayerOnLeft() { return Preferences::Side() == ::Side::Left; }

// The result isn't wrapped into a fixed range: on the right board 10 becomes 170 and -10 becomes
// 190.
int FromLeftView(int degrees) { return PlayerOnLeft() ? degrees : 180 - degrees; }

// Works on its own copy, so the caller's scripted list stays in the left view.
std::vector<int> FromLeftView(std::vector<int> degrees) {
    for (int& d : degrees)
        d = FromLeftView(d);
    return degrees;
}

glm::vec2 BoardToScreen(glm::vec2 board) { return BoardCamera().WorldToScreen(board); }

glm::vec2 BoardToCanvas(glm::vec2 board) { return engine::Canvas::ScreenToWorld(BoardToScreen(board)); }

// Tries every place on a grid, both as the bubble stands and mirrored, and takes the cheapest.
// Only boxes are moved during the search; the bubble itself changes once, at the end.
void KeepClear(TutorObject& bubble, const std::vector<const Visual::SceneUnit*>& pointedAt,
               const std::vector<const Visual::SceneUnit*>& others) {
    auto* root = bubble.GetObject().GetComponent<engine::RectTransform>();
    auto* canvas = root ? root->ParentRect() : nullptr;
    if (!root || !canvas) return;
    // What the bubble covers where it stands now: the tutor and the blob.
    const Box whole = BoxOf(*root);
    const float axis = (whole.min.x + whole.max.x) / 2; // a flip mirrors it about its middle
    std::vector<Box> shape;
    // Only the two images count as covering something; the root's rectangle serves just for the
    // mirror axis, so its empty parts cost nothing.
    for (const engine::Image* part : {bubble.tutorImage.Get(), bubble.textBlobImage.Get()})
        if (auto* rect = part ? part->GetObject().GetComponent<engine::RectTransform>() : nullptr)
            shape.push_back(BoxOf(*rect));
    if (shape.empty()) return;
    const glm::vec2 from = root->anchoredPosition;

    std::vector<Box> kept, spared;
    for (const Visual::SceneUnit* unit : pointedAt)
        if (unit && !unit->IsDead()) kept.push_back(BoxOf(*unit));
    for (const Visual::SceneUnit* unit : others)
        if (unit && !unit->IsDead()) spared.push_back(BoxOf(*unit));
    // The HUD's plates, the ultimate's button when it shows and the word whose turn it is stay in view.
    if (Tag::HasTag("gameplay-canvas"))
        for (const char* name :
             {"LeftHUD/Plate", "RightHUD/Plate", "LeftHUD/Ultimate", "RightHUD/Ultimate", "TurnText"})
            if (engine::Object* part = Tag::GetObject("gameplay-canvas").Find(name))
                if (auto* rect = part->GetComponent<engine::RectTransform>(); rect && part->ActiveInHierarchy())
                    kept.push_back(BoxOf(*rect));

    const glm::vec2 half = canvas->GetRect().Size() / 2.0f;
    // Boxes are measured from the canvas centre, so the screen reaches half its size each way. The
    // margin is 8 pixels at the left, right and top, with none at the bottom.
    const Box screen{-half + glm::vec2(8, 0), half - glm::vec2(8, 8)};
    float best = std::numeric_limits<float>::max(), bestCovered = 0;
    glm::vec2 bestMove{0, 0};
    bool bestFlipped = false;
    constexpr float kStep = 8; // reference pixels between the places tried
    // The fraction is cut off: a canvas of 1920 by 1080 gives 120 and 67 steps each way, so 241 *
    // 135 places, tried twice.
    const glm::ivec2 steps(half / kStep);
    for (int flipped = 0; flipped < 2; ++flipped)
        for (int row = -steps.y; row <= steps.y; ++row)
            for (int column = -steps.x; column <= steps.x; ++column) {
                // The move is relative to where the bubble stands now, and its length is the base
                // cost.
                const glm::vec2 move = glm::vec2(column, row) * kStep;
                // Square pixels covered, of what must stay in view far above the rest; a covered unit weighs
                // more than any way to the side, and nearer the centre is better.
                float covered = 0, cost = glm::length(move);
                bool onScreen = true;
                for (const Box& piece : shape) {
                    // Mirrored first, then shifted, because the axis belongs to the unmoved
                    // bubble. With the axis at 0, a piece from -100 to 40 turns to -40 to 100
                    // before it moves.
                    const Box placed = (flipped ? piece.Mirrored(axis) : piece).Shifted(move);
                    onScreen = onScreen && placed.Inside(screen);
                    for (const Box& k : kept)
                        covered += placed.Overlap(k);
                    for (const Box& o : spared)
                        cost += placed.Overlap(o);
                }
                // Moving 80 pixels and covering 50 square pixels of a spared unit costs 130; one
                // square pixel of something kept adds 1000.
                cost += covered * 1000;
                // The strict comparison keeps the first of equal places, and the unflipped ones
                // are tried first, so the bubble turns only for a real gain.
                if (onScreen && cost < best) {
                    best = cost;
                    bestCovered = covered;
                    bestMove = move;
                    bestFlipped = flipped == 1;
                }
            }
    if (best == std::numeric_limits<float>::max()) return; // a bubble larger than the screen stays
    if (bestCovered > 0)
        engine::log::Info("tutorial: no place keeps the bubble clear of what it speaks of; it covers the least");
    root->anchoredPosition = from + bestMove;
    if (bestFlipped) bubble.Flip();
}

DragPath DragHintPath(const Visual::SceneUnit& unit) {
    const glm::vec2 at = unit.Position();
    return {at, at + glm::vec2(PlayerOnLeft() ? -kDragHintLength : kDragHintLength, 0)};
}

void DragHint(const Visual::SceneUnit& unit) {
    const DragPath path = DragHintPath(unit);
    // These pixels serve the log alone; the finger is given canvas points.
    const glm::vec2 from = BoardToScreen(path.from), to = BoardToScreen(path.to);
    TutorialManager::Instance().MakeFinger(BoardToCanvas(path.from), BoardToCanvas(path.to), kDragHintSeconds);
    engine::log::Info("tutorial: a drag hint from {} {} to {} {} on the screen", std::lround(from.x),
                      std::lround(from.y), std::lround(to.x), std::lround(to.y));
}

void TapHintOnBoard(glm::vec2 board) {
    const glm::vec2 at = BoardToCanvas(board);
    // The same start and end keep the finger in place.
    TutorialManager::Instance().MakeFinger(at, at, kTapHintSeconds);
}

glm::vec2 AimPoint(const DragPath& hint, int degrees) {
    // The pull points away from the shot; on the right board the left view's angles turn the other way.
    const float turn = static_cast<float>(PlayerOnLeft() ? degrees : -degrees) * std::numbers::pi_v<float> / 180;
    const glm::vec2 pull = hint.to - hint.from;
    const float c = std::cos(turn), s = std::sin(turn);
    // Turns the pull about the unit without changing its length. On the left board a pull of -2, 0
    // turned by 90 degrees becomes 0, -2: dragging down fires up. On the right board 2, 0 turned
    // by -90 gives the same point.
    return hint.from + glm::vec2(pull.x * c - pull.y * s, pull.x * s + pull.y * c);
}

glm::vec2 PointerOnBoard() { return BoardCamera().ScreenToWorld(engine::Input::MousePosition()); }

bool PressedOn(const Visual::SceneUnit& unit) {
    // Checked first, so the camera is needed only in a frame with a press.
    if (!engine::Input::GetMouseButtonDown(0)) return false;
    return glm::distance(PointerOnBoard(), unit.Position()) < InputManager::TouchRadius;
}

GameplaySystem::Data::UniversalUnitData& PlaceUnit(const std::string& name, std::uint32_t unitID, glm::ivec2 cell,
                                                   ::Team team, int health) {
    GamePlayManager* match = GamePlayManager::Instance;
    if (!match) throw std::runtime_error("no match to place " + name + " in");
    auto* pair = match->MakeUnit({unitID, "", 1, cell.x, cell.y}, team);
    auto* unit = pair ? Visual::SceneUnit::Of(pair) : nullptr;
    if (!unit) throw std::runtime_error("the match could not place " + name);
    if (health > 0) {
        Logic::Unit& logic = *pair->LogicUnit;
        Logic::UnitBalance balance;
        // SetBalance takes a whole balance, so the unit's current damage values are copied in;
        // otherwise they would fall back to the defaults of a fresh one.
        balance.damage = logic.Damage();
        balance.ultimateDamage = logic.UltimateDamage();
        balance.health = health;
        logic.SetBalance(balance);
        // Must follow SetBalance, so that the scene unit updates from the new health.
        unit->UpdateState();
    }
    // Done only after the unit exists: a failed placement throws earlier and leaves the old name
    // as it was.
    Tag::RemoveTag(name);
    Tag::AddTag(name, unit->GetObject());
    return *pair;
}

Visual::SceneUnit& UnitNamed(const std::string& name) {
    auto* unit = Tag::GetObject<Visual::SceneUnit>(name);
    // A scene object that has lost its logic unit counts as missing too.
    if (!unit || !unit->LogicUnit) throw std::runtime_error(name + " is no unit of the match");
    return *unit;
}

} // namespace tutorial_routes
