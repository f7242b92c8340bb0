#pragma once
// The ultimate of one unit, beside its scene half. It shows an effect object while its side has the
// ultimate armed, turns the player's touches on the armed unit into the ultimate's command, and makes the
// ultimate's playback when the unit is asked for it. Arming is per side: every living unit of the side
// is armed at once, and the first one touched into a sent command fires.
//
// Positions are world units; the touch records come from the input manager while the unit's side is
// armed.
#include "battle/logic/Command.h"
#include "battle/match/InputManager.h"
#include "battle/match/VisualSimulation.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "foundation/Types.h"

#include <glm/vec2.hpp>
#include <memory>

namespace engine {
class Object;
}

namespace Visual {
class Unit;
}

namespace Visual::Ultimate {

class UltimateUnit : public engine::Component {
public:
    bool UltimateState = false;
    Visual::Unit* VisualUnit = nullptr;
    /// The component's first child, visible exactly while armed.
    engine::Handle<engine::Object> ultimateEffect;
    glm::vec2 ShootPos{0, 0};

    /// The unit's entity id and team.
    virtual int ID() const = 0;
    virtual ::Team Team() const = 0;

    /// Once, while the unit is built, with the unit's entity id and team: hooks the side's arming, starts
    /// unarmed, then OnSetup.
    virtual void Setup(Visual::Unit& unit, int entityID, ::Team team) = 0;
    /// The touch-down routed by the unit while armed.
    virtual void Select(const InputManager::StartTouchData& start) { OnSelect(start); }
    virtual void OnDrag(const InputManager::DragData& drag) = 0;
    virtual void OnDeselect(const InputManager::EndTouchData& end) = 0;
    /// The side's arming changed: ignored for the other side and while the unit is dead.
    virtual void OnPlayerUltimateChanged(bool state, ::Team team) = 0;

    /// The playback of what the unit's ultimate resolved.
    virtual std::shared_ptr<IVisualCommand> GetVisual(const CommandSystem::UltimateExecuteResult& result) = 0;

protected:
    virtual void OnSetup() {}
    virtual void OnSelect(const InputManager::StartTouchData& start) = 0;
};

} // namespace Visual::Ultimate
