#pragma once
// Tools that developers place in test scenes to check unit art against its colliders; nothing in the
// game's own flow makes or calls them. The developer unit scene holds every unit type with its balance
// controller, and opens only in a developer build.
#include "engine/rendering/Renderable.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "server/ArmyBalance.h"

#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Rig;
class Animator;
class Object;
} // namespace engine
namespace Visual {
class SceneUnit;

/// Fires a rig's shoot trigger every 2.5 to 3.5 s and, when asked, keeps one bone on a target.
class AnimationTestController : public engine::Named<"AnimationTestController"> {
public:
    engine::Handle<engine::Object> target;
    bool followTarget = false;
    std::string shootAnimationID = "shoot";
    std::string boneName;
    engine::Handle<engine::Rig> skeleton;
    engine::Handle<engine::Animator> animator;
    int bone = -1;

    void Start() override;
    /// After the animator's pose, so the followed bone stays on the target.
    void LateUpdate() override;
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;
};

/// Switches to the developer unit scene (UnitLab in the scene list: every unit type animated under its hit
/// circles) at the end of the frame; only in a debug build, else false and nothing happens.
bool OpenUnitLab();
/// From now on F9 opens the developer unit scene, in a debug build.
void WatchUnitLabKey();

/// An empty component for scratch scenes.
class Test : public engine::Named<"Test"> {};

} // namespace Visual

namespace UnitBalanceEditor {

/// Shows a unit kind's hit circles (green) and muzzle point (red) over the unit drawn at its position,
/// from the unit balance manager's entry of the kind, in logic units over logicGridSize.
class UnitBalanceController : public engine::Named<"UnitBalanceController", engine::Renderable> {
public:
    UnitBalanceController();
    ~UnitBalanceController() override;
    int id = 0;
    std::string kind; // the entry's key; found by key when given, else by id
    int scale = 0;
    UnitBalanceManager::UnitLocalBalance* data = nullptr;
    engine::Handle<Visual::SceneUnit> spawnedCharacter; // a unit spawned earlier for preview

    /// Looks the entry up ("aa True" is logged when there is none) and removes an earlier preview unit.
    void Spawn(int entryID);
    void Draw(engine::DrawContext& ctx) override;
    void Awake() override;
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

private:
    std::vector<engine::DrawVertex> vertices;
    std::vector<int> indices;
};

} // namespace UnitBalanceEditor
