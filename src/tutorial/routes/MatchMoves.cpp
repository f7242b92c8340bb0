#include "tutorial/routes/MatchMoves.h"

#include "battle/logic/Unit.h"
#include "battle/match/GamePlayManager.h"
#include "battle/units/Aiming.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/rendering/Camera.h"
#include "engine/widgets/Canvas.h"
#include "foundation/Extensions.h"
#include "foundation/Preferences.h"
#include "foundation/Tag.h"
#include "tutorial/runner/TutorialManager.h"

#include <cmath>
#include <glm/geometric.hpp>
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
} // namespace

bool PlayerOnLeft() { return Preferences::Side() == ::Side::Left; }

int FromLeftView(int degrees) { return PlayerOnLeft() ? degrees : 180 - degrees; }

std::vector<int> FromLeftView(std::vector<int> degrees) {
    for (int& d : degrees)
        d = FromLeftView(d);
    return degrees;
}

glm::vec2 BoardToScreen(glm::vec2 board) { return BoardCamera().WorldToScreen(board); }

glm::vec2 BoardToCanvas(glm::vec2 board) { return engine::Canvas::ScreenToWorld(BoardToScreen(board)); }

DragPath DragHintPath(const Visual::SceneUnit& unit) {
    const glm::vec2 at = unit.Position();
    return {at, at + glm::vec2(PlayerOnLeft() ? -kDragHintLength : kDragHintLength, 0)};
}

void DragHint(const Visual::SceneUnit& unit) {
    const DragPath path = DragHintPath(unit);
    const glm::vec2 from = BoardToScreen(path.from), to = BoardToScreen(path.to);
    TutorialManager::Instance().MakeFinger(BoardToCanvas(path.from), BoardToCanvas(path.to), kDragHintSeconds);
    engine::log::Info("tutorial: a drag hint from {} {} to {} {} on the screen", std::lround(from.x),
                      std::lround(from.y), std::lround(to.x), std::lround(to.y));
}

void TapHintOnBoard(glm::vec2 board) {
    const glm::vec2 at = BoardToCanvas(board);
    TutorialManager::Instance().MakeFinger(at, at, kTapHintSeconds);
}

glm::vec2 AimPoint(const DragPath& hint, int degrees) {
    // The pull points away from the shot; on the right board the left view's angles turn the other way.
    const float turn = static_cast<float>(PlayerOnLeft() ? degrees : -degrees) * std::numbers::pi_v<float> / 180;
    const glm::vec2 pull = hint.to - hint.from;
    const float c = std::cos(turn), s = std::sin(turn);
    return hint.from + glm::vec2(pull.x * c - pull.y * s, pull.x * s + pull.y * c);
}

glm::vec2 PointerOnBoard() { return BoardCamera().ScreenToWorld(engine::Input::MousePosition()); }

bool PressedOn(const Visual::SceneUnit& unit) {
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
        balance.damage = logic.Damage();
        balance.ultimateDamage = logic.UltimateDamage();
        balance.health = health;
        logic.SetBalance(balance);
        unit->UpdateState();
    }
    Tag::RemoveTag(name);
    Tag::AddTag(name, unit->GetObject());
    return *pair;
}

Visual::SceneUnit& UnitNamed(const std::string& name) {
    auto* unit = Tag::GetObject<Visual::SceneUnit>(name);
    if (!unit || !unit->LogicUnit) throw std::runtime_error(name + " is no unit of the match");
    return *unit;
}

} // namespace tutorial_routes
