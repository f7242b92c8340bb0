#pragma once
// The main loop's model of the world: every live component, the active scene, what is waiting to be
// destroyed, and the order of one frame:
//
//   posted work → Start → FixedUpdate (0..n steps) → Update → tasks → systems(AfterUpdate: tweens,
//   animators, particles) → LateUpdate → systems(AfterLate: layout) → destruction → scene change
//
// Drawing is not part of it: the App draws after Frame() returns, when something changed.
#include "engine/scene/Scene.h"
#include "engine/tasks/Event.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Object;
class Component;

class Runtime {
public:
    static Runtime& Main();

    enum class Phase { BeforeUpdate, AfterUpdate, AfterLate };
    /// A per-frame system of the engine (tweens, animators, particles, layout). Runs in registration order.
    void AddSystem(Phase phase, std::function<void()> tick);
    /// What the main loop waits with for the rest of a frame, given in seconds; unset, it sleeps. The HTTP
    /// client sets one that returns as soon as a transfer has ended, so that a reply is taken up on the frame
    /// that follows at once rather than on the next one due.
    void SetIdleWait(std::function<void(double seconds)> wait) { idleWait = std::move(wait); }
    const std::function<void(double seconds)>& IdleWait() const { return idleWait; }

    /// Advances the clock by `seconds` and runs one frame.
    void Frame(float seconds);

    // ---- Scenes ----
    /// The scenes of the game by index, as (index, name) pairs; the loader fills a new scene from its name.
    using SceneLoader = std::function<void(Scene&)>;
    void SetSceneList(std::vector<std::string> names) { sceneNames = std::move(names); }
    void SetSceneLoader(SceneLoader loader) { sceneLoader = std::move(loader); }
    /// Switches scene at the end of this frame: every object not kept by DontDestroyOnLoad is destroyed.
    void LoadScene(int index);
    Scene& ActiveScene();
    Scene& PersistentScene() { return persistent; }
    /// Raised after a new scene has been loaded, with its index.
    Event<int> SceneLoaded;
    /// Whether the last frame ended by loading a scene. Its objects have woken but not started yet (they
    /// start at the beginning of the next frame), so what they would show now is not what they show.
    bool SceneJustLoaded() const { return sceneJustLoaded; }

    /// Destroys everything: every scene, task and posted action. For tests and the end of the program.
    void Reset();

    std::size_t ComponentCount() const;

private:
    void RunSystems(Phase phase);
    std::function<void(double seconds)> idleWait;
    friend class Object;
    friend class Component;
    void Register(Component* c);
    void Unregister(Component* c);
    void QueueDestroy(Object* o);
    void QueueDestroy(Component* c);
    void FlushDestroyed();
    void SwitchScene();

    std::vector<Component*> components; // creation order; null where one was removed mid-frame
    std::vector<Component*> starting;
    std::vector<Component*> startingNow, waitingToStart; // Frame's own, kept for their capacity
    std::vector<Handle<Object>> destroyObjects;
    std::vector<Handle<Component>> destroyComponents;
    std::vector<std::function<void()>> systems[3];
    std::unique_ptr<Scene> active = std::make_unique<Scene>(-1, "Empty");
    Scene persistent{-2, "Persistent"};
    std::vector<std::string> sceneNames;
    SceneLoader sceneLoader;
    int pendingScene = -1;
    float fixedAccumulator = 0;
    bool compactPending = false;
    bool sceneJustLoaded = false;
};

} // namespace engine
