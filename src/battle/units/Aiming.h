#pragma once
// The three ways a unit is aimed, between the scene unit and the unit types:
// - drag (DragableUnit): press on the unit, pull back like a slingshot and release; the shot goes the
//   opposite way of the pull, one aim line per barrel;
// - select then target (SelectableUnit): a tap on the unit arms it (a marker shows and the match's touch
//   handling pauses), and the next press picks a target unit or point;
// - tap (ClickableUnit): releasing the touch on the unit acts at once.
// Each turns the touches into one call of OnAction, where the unit type builds and sends its command.
// Angles are degrees counter-clockwise from +x, distances world units.
#include "battle/units/Unit.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace engine {
class SpriteRenderer;
class Object;
struct Color;
} // namespace engine
namespace GameplaySystem::Data {
class UniversalUnitData;
}

/// The tinted line of an aim, drawn along its object's x axis, with a damage area that grows with the pull.
class AimingLine : public engine::Named<"AimingLine"> {
public:
    engine::Handle<engine::SpriteRenderer> aimLine;
    engine::Handle<engine::SpriteRenderer> damageArea;
    void ChangeColor(const engine::Color& color);
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;
};

namespace Visual {

/// The mechanics of the aiming styles, shared by the units' shots and the ultimates' aims.
namespace Aim {

/// A release this close to the unit or closer has too little power and sends nothing.
constexpr float MinimumPower = 0.5f;

/// A drag sample: `direction` becomes the unit vector from the finger back through `origin` (zero when
/// they meet), and the answer holds its angle plus each offset, unrounded.
std::vector<float> Degrees(glm::vec2 origin, glm::vec2 finger, std::span<const int> offsets, glm::vec2& direction);
/// A release `distance` from the unit: the angles rounded half to even, or none (logged) when the pull was
/// too short.
std::optional<std::vector<int>> Release(float distance, std::span<const float> degrees);
/// Turns each aim line to its angle; with an outline its damage area takes the scale `outlineScale`.
void TurnLines(std::span<const engine::Handle<AimingLine>> lines, std::span<const float> degrees, bool outline,
               float outlineScale);

/// Starts making the selection marker under the component's object; `placed` gets it (null when it can't
/// be made) once it exists, unless the component has gone by then.
void MakeSelectMarker(engine::Component& owner, std::function<void(engine::Handle<engine::Object>)> placed);

/// What a press on the board does while a unit's selection is open.
enum class Press { Cancel, Ignore, Act };
/// On the selecting unit itself (entity id `self`) the selection closes; a selection that needs a unit
/// ignores a press on none, or on a dead one unless it may pick the dead; any other press acts.
Press Pressed(const GameplaySystem::Data::UniversalUnitData* found, int self, bool needsUnit, bool canSelectDead);

} // namespace Aim

/// The unit under a touch at a world point, of the given team when there is one (InputManager's test).
GameplaySystem::Data::UniversalUnitData* ClosestToTouch(glm::vec2 world, std::optional<::Team> team = std::nullopt);

/// `count` hidden aim lines under `parent` in the team's colour, their damage areas shown when `outline`;
/// none when the balance names no aim line.
std::vector<engine::Handle<AimingLine>> MakeAimLines(engine::Object& parent, std::size_t count, ::Team team,
                                                     bool outline);

class DragableUnit : public SceneUnit {
public:
    bool hasAimOutline = false;
    float outlineDistantMultiplier = 0.4f;
    std::vector<engine::Handle<AimingLine>> aimLines;
    glm::vec2 shootDirection{0, 0};
    std::vector<float> tempDegrees;

    /// The angle offsets of the lines, whole degrees; a new list on each read.
    virtual std::vector<int> LineDegrees() const = 0;
    virtual float DragSensitivity() const;
    /// One unrounded angle per line for a drag sample.
    virtual std::vector<float> GetDegrees(const InputManager::DragData& drag);
    virtual void OnNotEnoughPower() {}
    virtual void OnAction(std::vector<int> degrees) = 0;
    virtual void SetLine(bool active);

    bool IsAiming() const { return aiming; }
    void OnTurnChanged() override;
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

protected:
    void OnSetup() override;
    void OnSelect(const InputManager::StartTouchData& start) override;
    void OnDrag(const InputManager::DragData& drag) override;
    void OnDeselect(const InputManager::EndTouchData& end) override;

private:
    bool aiming = false; // between a touch start and its release, in one turn
};

class SelectableUnit : public SceneUnit {
public:
    enum class SelectTypes { Position = 0, Unit = 1 };
    struct ActionResult {
        glm::vec2 Position{0, 0};
        float Distance = 0;
        GameplaySystem::Data::UniversalUnitData* Unit = nullptr;
    };

    engine::Handle<engine::Object> selectObject;

    bool IsSelected() const { return isSelected; }
    /// Arming pauses the match's touch input, disarming gives it back; the marker follows the value.
    void IsSelected(bool value);

    virtual bool CanSelectDead() const { return false; }
    virtual SelectTypes SelectType() const = 0;
    virtual void OnGetSelected(const InputManager::StartTouchData& start) = 0;
    /// True keeps the unit armed.
    virtual bool OnAction(ActionResult result) = 0;
    virtual void OnIsSelectedChanged(bool value) = 0;

    /// A press while armed, at a world point.
    void Press(glm::vec2 world);
    void Update() override;
    void OnTurnChanged() override;

protected:
    void OnSetup() override;
    void OnSelect(const InputManager::StartTouchData&) override {}
    void OnDrag(const InputManager::DragData&) override {}
    void OnDeselect(const InputManager::EndTouchData& end) override;

private:
    void ShowMarker(bool value);
    bool isSelected = false;
};

class ClickableUnit : public SceneUnit {
public:
    struct ActionResult {
        glm::vec2 Position{0, 0};
        float Distance = 0;
    };
    virtual void OnAction(ActionResult result) = 0;

protected:
    void OnSelect(const InputManager::StartTouchData&) override {}
    void OnDrag(const InputManager::DragData&) override {}
    void OnDeselect(const InputManager::EndTouchData& end) override;
};

} // namespace Visual
