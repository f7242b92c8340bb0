/*
 * Keeps a component's enable hooks paired and its tasks tied to its life token. SetEnabled runs a
 * hook only when the effective state, which also depends on the owner's hierarchy, really flips.
 */
#include "engine/scene/Component.h"

#include "engine/scene/Object.h"
#include "engine/scene/Runtime.h"

namespace engine {

Component::~Component() {
    // After Object::TeardownComponent this is already done and the life token is gone.
    if (!destroyed) {
        Scheduler::Main().StopOwnedBy(life);
        Runtime::Main().Unregister(this);
    }
}

Transform& Component::GetTransform() const { return owner->transform; }

bool Component::IsActiveAndEnabled() const { return enabled && !destroyed && owner && owner->ActiveInHierarchy(); }

void Component::SetEnabled(bool value) {
    if (enabled == value) return;
    enabled = value;
    const bool live = IsActiveAndEnabled();
    // Under an inactive owner only the flag changes; OnEnable then waits for
    // Object::PropagateActive.
    if (live && !enabledState) {
        enabledState = true;
        OnEnable();
    } else if (!live && enabledState) {
        enabledState = false;
        OnDisable();
    }
    Transform::MarkChanged();
}

TaskId Component::StartTask(Task<> task) { return Scheduler::Main().Start(std::move(task), life); }

void Component::StopAllTasks() { Scheduler::Main().StopOwnedBy(life); }

void Component::Load(const nlohmann::json& /*data*/, LoadContext& /*ctx*/) {}

} // namespace engine
