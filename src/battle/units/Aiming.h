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

/// The first unit whose shown position lies closer than 0.5 to a world point, in the match's unit order,
/// of either team or of the one given; null when none.
GameplaySystem::Data::UniversalUnitData* ClosestToTouch(glm::vec2 world, const ::Team* team = nullptr);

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
