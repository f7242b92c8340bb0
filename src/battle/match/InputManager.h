#pragma once
// Whether touches reach the units and spells now. The match modes open and close it around commands and
// turns; a touch is also ignored while the match is not playing.
#include <glm/vec2.hpp>

class InputManager {
public:
    /// The records handed to a touchable: the pointer as a world point, and its distance in world units
    /// from the touched object.
    struct StartTouchData {
        glm::vec2 position{0, 0};
        float distance = 0;
    };
    struct DragData {
        glm::vec2 position{0, 0};
        float distance = 0;
    };
    struct EndTouchData {
        glm::vec2 position{0, 0};
        float distance = 0;
    };

    bool canTouch = false;
};

namespace InputSystem {

/// What a touch can select, drag and release.
class ITouchable {
public:
    virtual ~ITouchable() = default;
    virtual bool CanSelect() const = 0;
    /// World units; the release's distance is measured from here.
    virtual glm::vec2 Position() const = 0;
    virtual void Select(const InputManager::StartTouchData& start) = 0;
    virtual void Drag(const InputManager::DragData& drag) = 0;
    virtual void Deselect(const InputManager::EndTouchData& end) = 0;
};

} // namespace InputSystem
