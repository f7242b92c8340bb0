#include "engine/scene/Runtime.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Object.h"
#include "engine/tasks/Dispatcher.h"
#include "engine/tasks/Scheduler.h"

#include <algorithm>
#include <malloc.h>

namespace engine {

// Never destroyed: at exit the other statics that objects' hooks touch may already be gone. The program
// calls Reset() itself for an orderly end; after an early exit() the system takes the memory back.
Runtime& Runtime::Main() {
    static auto* runtime = new Runtime();
    return *runtime;
}

void Runtime::AddSystem(Phase phase, std::function<void()> tick) {
    systems[static_cast<int>(phase)].push_back(std::move(tick));
}

void Runtime::RunSystems(Phase phase) {
    // A system may add another (a socket opening its WebSocket): that one first runs next frame, and the
    // list may grow meanwhile, so each is copied out before it runs.
    auto& list = systems[static_cast<int>(phase)];
    const std::size_t count = list.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::function<void()> tick = list[i];
        tick();
    }
}

void Runtime::Register(Component* c) {
    c->slot = components.size();
    components.push_back(c);
    starting.push_back(c);
}

void Runtime::Unregister(Component* c) {
    if (c->slot < components.size() && components[c->slot] == c) {
        components[c->slot] = nullptr;
        compactPending = true;
    }
    std::replace(starting.begin(), starting.end(), c, static_cast<Component*>(nullptr));
}

void Runtime::QueueDestroy(Object* o) { destroyObjects.push_back(o->GetHandle()); }

void Runtime::QueueDestroy(Component* c) { destroyComponents.push_back(c->GetHandle()); }

std::size_t Runtime::ComponentCount() const {
    return static_cast<std::size_t>(std::count_if(components.begin(), components.end(), [](auto* c) { return c; }));
}

namespace {
template <typename F>
void Guarded(const Component& c, const char* hook, F&& f) {
    try {
        f();
    } catch (const std::exception& ex) {
        log::Error("{} of {} on '{}' failed: {}", hook, c.TypeName(), c.GetObject().Name(), ex.what());
    }
}
} // namespace

void Runtime::Frame(float seconds) {
    Time::Advance(seconds);
    sceneJustLoaded = false;
    Dispatcher::Main().Drain();

    // Start, once, for every component that is live now; the others wait until they are.
    // The two lists trade buffers each frame, so a scene with components that wait allocates nothing.
    startingNow.clear();
    startingNow.swap(starting);
    waitingToStart.clear();
    for (Component* c : startingNow) {
        if (!c) continue;
        if (!c->IsActiveAndEnabled()) {
            waitingToStart.push_back(c);
            continue;
        }
        c->started = true;
        Guarded(*c, "Start", [c] { c->Start(); });
    }
    starting.insert(starting.end(), waitingToStart.begin(), waitingToStart.end());

    RunSystems(Phase::BeforeUpdate);

    fixedAccumulator += Time::DeltaTime();
    for (int steps = 0; fixedAccumulator >= Time::FixedDeltaTime && steps < 8; ++steps) {
        fixedAccumulator -= Time::FixedDeltaTime;
        const std::size_t n = components.size();
        for (std::size_t i = 0; i < n; ++i)
            if (Component* c = components[i]; c && c->started && c->IsActiveAndEnabled())
                Guarded(*c, "FixedUpdate", [c] { c->FixedUpdate(); });
    }
    fixedAccumulator = std::min(fixedAccumulator, Time::FixedDeltaTime);

    const std::size_t n = components.size();
    for (std::size_t i = 0; i < n; ++i)
        if (Component* c = components[i]; c && c->started && c->IsActiveAndEnabled())
            Guarded(*c, "Update", [c] { c->Update(); });

    Scheduler::Main().Tick();
    RunSystems(Phase::AfterUpdate);

    const std::size_t late = components.size();
    for (std::size_t i = 0; i < late; ++i)
        if (Component* c = components[i]; c && c->started && c->IsActiveAndEnabled())
            Guarded(*c, "LateUpdate", [c] { c->LateUpdate(); });
    RunSystems(Phase::AfterLate);

    FlushDestroyed();
    if (pendingScene >= 0) SwitchScene();

    if (compactPending) {
        std::erase(components, nullptr);
        for (std::size_t i = 0; i < components.size(); ++i)
            components[i]->slot = i;
        std::erase(starting, nullptr);
        compactPending = false;
    }
}

void Runtime::FlushDestroyed() {
    // Destruction hooks may destroy more; keep going until the queue is empty.
    while (!destroyObjects.empty() || !destroyComponents.empty()) {
        auto comps = std::move(destroyComponents);
        destroyComponents.clear();
        for (auto& h : comps) {
            Component* c = h.Get(); // gone already when its object was destroyed at once
            if (!c || c->destroyed) continue;
            Object& o = c->GetObject();
            o.TeardownComponent(*c);
            auto& list = const_cast<std::vector<std::unique_ptr<Component>>&>(o.Components());
            std::erase_if(list, [c](auto& p) { return p.get() == c; });
        }
        auto objects = std::move(destroyObjects);
        destroyObjects.clear();
        for (auto& h : objects)
            if (Object* o = h.Get()) o->DestroyNow();
    }
}

void Runtime::LoadScene(int index) {
    if (index < 0 || index >= static_cast<int>(sceneNames.size())) {
        log::Error("no scene with index {}", index);
        return;
    }
    pendingScene = index;
}

Scene& Runtime::ActiveScene() { return *active; }

void Runtime::SwitchScene() {
    const int index = std::exchange(pendingScene, -1);
    // The old scene stays the active one while its objects are torn down, so a destruction hook that
    // makes an object (an effect on death) finds a scene; such objects go with it.
    active->TeardownAll();
    FlushDestroyed();
#ifdef __GLIBC__
    malloc_trim(0); // what the old scene held goes back to the system, not only to the allocator
#endif
    active = std::make_unique<Scene>(index, sceneNames[static_cast<std::size_t>(index)]);
    Transform::MarkChanged();
    if (sceneLoader) {
        try {
            sceneLoader(*active);
        } catch (const std::exception& ex) {
            log::Error("scene '{}' failed to load: {}", active->Name(), ex.what());
        }
    }
    log::Info("scene '{}' loaded", active->Name());
    sceneJustLoaded = true;
    SceneLoaded.Invoke(index);
}

void Runtime::Reset() {
    active->TeardownAll();
    persistent.TeardownAll();
    active.reset();
    persistent.roots.clear();
    destroyObjects.clear();
    destroyComponents.clear();
    Scheduler::Main().Clear();
    Dispatcher::Main().Clear();
    components.clear();
    starting.clear();
    active = std::make_unique<Scene>(-1, "Empty");
    pendingScene = -1;
    fixedAccumulator = 0;
    compactPending = false;
    sceneJustLoaded = false;
    SceneLoaded.Clear();
}

} // namespace engine
