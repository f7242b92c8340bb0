#pragma once
// One pointer at a time turns into three calls on what it touched: Select at the press, Drag every frame
// it is held, Deselect at the release. A press over a UI element goes to the touchable under it (a spell
// button); otherwise to the first unit of the side on turn standing within half a world unit. The match
// modes switch the whole input with canTouch; presses and releases also need the match to be playing,
// while holds of what is already selected always reach it.
//
// A touch that is still held when the turn passes is cancelled: the object is told to drop its aim, it is
// let go, and neither more drags nor the release reach it, so it sends nothing.
#include "engine/scene/Handle.h"
#include "foundation/Types.h"

#include <functional>
#include <glm/vec2.hpp>
#include <optional>

class GamePlayManager;
namespace GameplaySystem::Data {
class UniversalUnitData;
}
namespace InputSystem {
class ITouchable;
}

class InputManager {
public:
    /// The touch records handed to a touchable. One of each is refilled for every call: a receiver that
    /// wants to keep the values copies them.
    struct StartTouchData {
        glm::vec2 position{0, 0}; // pointer in world units at the press
        float distance = 0;       // from the object's Position
    };
    struct DragData {
        glm::vec2 position{0, 0};
        float distance = 0;
    };
    struct EndTouchData {
        glm::vec2 position{0, 0};
        float distance = 0;
    };

    /// The pointer in one frame, as the scene reads it from the device.
    struct PointerFrame {
        bool down = false; // went down this frame
        bool held = false;
        bool up = false; // went up this frame
        glm::vec2 world{0, 0};
        /// The touchable on the topmost UI element under the pointer, when the pointer is over the UI and
        /// that element carries one; null otherwise.
        InputSystem::ITouchable* uiTouchable = nullptr;
    };

    /// Touches closer than this to a unit's shown position press it, in world units.
    static constexpr float TouchRadius = 0.5f;

    /// The running match's input; set by Setup.
    static inline InputManager* Instance = nullptr;

    InputManager() = default;
    ~InputManager();
    InputManager(const InputManager&) = delete;
    InputManager& operator=(const InputManager&) = delete;

    bool canTouch = false;
    InputSystem::ITouchable* selectedObject = nullptr;
    StartTouchData startTouchData;
    DragData dragData;
    EndTouchData endTouchData;
    glm::vec2 touchPos{0, 0}; // the last pointer position in world units

    /// canTouch, and the match is playing.
    bool CanTouch() const;
    void CanTouch(bool value) { canTouch = value; }

    /// Called once by the match's set-up, before the mode's.
    void Setup(GamePlayManager& match);
    /// The gesture of one frame.
    void Update(const PointerFrame& pointer);

    /// The first unit (of `team` when given), in the order units were added to the match, whose shown
    /// position lies strictly within TouchRadius of a world point; it need not be the nearest, nor alive.
    /// The one hit test of a touch on a unit: the board, the units' and ultimates' aims and the spells use it.
    static GameplaySystem::Data::UniversalUnitData* ClosestToTouch(const GamePlayManager& match, glm::vec2 world,
                                                                   std::optional<::Team> team = std::nullopt);
    /// The same at the pointer, for one team.
    GameplaySystem::Data::UniversalUnitData* CheckClosestToTouch(::Team team);
    /// The same over every team, at the pointer or at a world position.
    GameplaySystem::Data::UniversalUnitData* CheckClosestToTouch();
    GameplaySystem::Data::UniversalUnitData* CheckClosestToTouch(glm::vec2 position);
    /// The release: Deselect on the selected object, if any, which is then let go.
    void DeSelectUnit();

private:
    GamePlayManager* match = nullptr;
    glm::vec2 pointer{0, 0};
    bool held = false;
    engine::LifeToken life = engine::MakeLifeToken();

    void Press(InputSystem::ITouchable& object);
    void CancelHeldTouch();
};

namespace InputSystem {

/// What a touch can select, drag and release: a unit's scene half, a spell button.
class ITouchable {
public:
    virtual ~ITouchable() = default;
    /// Whether a press may select it now.
    virtual bool CanSelect() const = 0;
    /// Where it stands, in world units.
    virtual glm::vec2 Position() const = 0;
    virtual void Select(const InputManager::StartTouchData& data) = 0;
    /// Every frame the pointer is held.
    virtual void Drag(const InputManager::DragData& data) = 0;
    virtual void Deselect(const InputManager::EndTouchData& data) = 0;
    /// The turn passed while it was held: drop the aim and send nothing. No Deselect follows.
    virtual void CancelTouch() {}
};

} // namespace InputSystem
