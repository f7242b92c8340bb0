#pragma once
// The three ways an armed unit takes the player's touches for its ultimate: a tap on the unit fires it
// (ClickableUnit), a drag back from the unit aims one or more lines and the release fires along them
// (DragableUnit), or a tap on the unit opens a selection and the next press on the battlefield picks the
// target (SelectableUnit). Touches on a dead unit do nothing. Positions and distances are world units,
// angles degrees counter-clockwise from +x.
#include "battle/match/UltimateUnit.h"
#include "battle/units/Aiming.h"
#include "engine/assets/AssetRef.h"

#include <span>
#include <vector>

namespace GameplaySystem::Data {
class UniversalUnitData;
}
class AimingLine;
namespace engine {
class SpriteRenderer;
}

namespace Visual::Ultimate {

/// What every ultimate does alike: arming by its side's event, the effect object, its id and team.
class UltimateUnitBase : public UltimateUnit {
public:
    /// The burst around the unit when its ultimate goes off, and the blast where each of its exploding
    /// shells lands; the ultimate's projectiles fly this much bigger than the unit's shots.
    engine::AssetRef launchEffect;
    engine::AssetRef impactEffect;
    float projectileScale = 1;

    int ID() const override { return entityID; }
    ::Team Team() const override { return team; }
    void Setup(Visual::Unit& unit, int entityID, ::Team team) override;
    void OnPlayerUltimateChanged(bool state, ::Team team) override;
    /// "ultimateEffect" names the effect object; without it the effect is the object's first child.
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

protected:
    /// Whether the unit is alive as the player sees it.
    bool IsAlive() const;

private:
    int entityID = 0;
    ::Team team = ::Team::Player;
    engine::LifeToken subscription = engine::MakeLifeToken();
};

class ClickableUnit : public UltimateUnitBase {
public:
    struct ActionResult {
        glm::vec2 Position{0, 0};
        float Distance = 0;
    };
    void OnDrag(const InputManager::DragData&) override {}
    void OnDeselect(const InputManager::EndTouchData& end) override;

protected:
    void OnSelect(const InputManager::StartTouchData&) override {}
    virtual void OnAction(const ActionResult& result) = 0;
};

class DragableUnit : public UltimateUnitBase {
public:
    /// A release this close to the unit or closer has too little power and sends nothing.
    static constexpr float MinimumPower = Aim::MinimumPower;

    bool hasAimOutline = false;
    float outlineDistantMultiplier = 1.6f;
    /// One per line, made at set-up from GamePlayBalance::aimingLine in the side's colour.
    std::vector<engine::Handle<AimingLine>> aimLines;
    /// Editor-set markers, one per line, shown with the lines where the shells would land.
    std::vector<engine::Handle<engine::SpriteRenderer>> targets;
    glm::vec2 shootDirection{0, 0};
    std::vector<float> tempDegrees;
    /// The last drag's distance from the unit.
    float distance = 0;

    void OnDrag(const InputManager::DragData& drag) override;
    void OnDeselect(const InputManager::EndTouchData& end) override;
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

    /// One angle offset per aim line.
    virtual std::span<const int> LineDegrees() const = 0;
    virtual float DragSensitivity() const;
    /// From the finger back through the unit, plus each line's offset; kept in tempDegrees.
    virtual std::vector<float> GetDegrees(const InputManager::DragData& drag);

protected:
    void OnSetup() override;
    void OnSelect(const InputManager::StartTouchData& start) override;
    virtual void OnNotEnoughPower() {}
    virtual void OnAction(std::span<const int> degrees) = 0;
    virtual void SetLine(bool visible);
    /// Where a shell aimed along `degree` lands, in world units: farther the longer the drag.
    glm::vec2 AimPoint(float degree) const;
};

class SelectableUnit : public UltimateUnitBase {
public:
    enum class SelectTypes : int { Position = 0, Unit = 1 };
    struct ActionResult {
        glm::vec2 Position{0, 0};
        float Distance = 0;
        GameplaySystem::Data::UniversalUnitData* Unit = nullptr;
    };

    engine::Handle<engine::Object> selectObject;

    bool IsSelected() const { return _isSelected; }
    /// Closes the input manager's touches while a selection is open.
    void IsSelected(bool value);

    void OnDrag(const InputManager::DragData&) override {}
    void OnDeselect(const InputManager::EndTouchData& end) override;
    /// Disarming closes an open selection, so that it can't fire unarmed. The input is given back only
    /// when the player disarmed on the side's own turn with nothing playing; a turn change or a command
    /// sets the input itself.
    void OnPlayerUltimateChanged(bool state, ::Team team) override;
    /// A press on the battlefield while selected: the unit itself cancels, else the type's action.
    void OnPress(glm::vec2 worldPoint, GameplaySystem::Data::UniversalUnitData* unit);
    void Update() override;

    virtual bool CanSelectDead() const { return false; }
    virtual SelectTypes SelectType() const = 0;

protected:
    /// Makes the selection marker under the unit; selecting works without one.
    void OnSetup() override;
    void OnSelect(const InputManager::StartTouchData&) override {}
    virtual void OnGetSelected(const InputManager::StartTouchData&) {}
    /// True keeps the selection open.
    virtual bool OnAction(const ActionResult& result) = 0;
    virtual void OnIsSelectedChanged(bool) {}

private:
    bool _isSelected = false;
};

} // namespace Visual::Ultimate
