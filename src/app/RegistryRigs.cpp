/*
 * Registers the rig and the animator alone, without the rest of RegisterComponents' list.
 */
#include "app/Registry.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/rigs/Animator.h"
#include "engine/rigs/Rig.h"

namespace app {

void RegisterRigComponents() {
    engine::ComponentRegistry::Register<engine::Rig>();
    engine::ComponentRegistry::Register<engine::Animator>();
}

} // namespace app
