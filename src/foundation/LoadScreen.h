#pragma once
// Scene switching behind the loading screen.
//
// Every switch goes through `LoadScreenManager::OpenScene`: the loading panel covers the screen, the new
// scene replaces the old one, and the panel stays up until the new scene's controller, done with its own
// set-up, calls `Disappear`. The loading canvas is made with the Splash scene, survives every change and
// is the persistent canvas toasts and the dialogue box live on; a second copy (on a return to Splash)
// destroys itself.
#include "engine/scene/Component.h"
#include "engine/tasks/Event.h"
#include "engine/tasks/Task.h"
#include "engine/widgets/Canvas.h"
#include "foundation/Singletons.h"

#include <functional>

class ConnectionLock;

class LoadScreenManager : public engine::Named<"LoadScreenManager"> {
public:
    /// The value is the scene's index in the scene list.
    enum class SceneName : int { Splash = 0, MainMenu = 1, GamePlay = 2, DeckScene = 3, UpgradeScene = 4 };
    using OnSceneLoadedCallback = std::function<void()>;

    static LoadScreenManager* Instance() { return instance.Get(); }
    static inline bool IsLoading = false;
    static inline SceneName loadingScene = SceneName::Splash;

    engine::Handle<engine::Object> bgPanel;
    engine::Handle<engine::Canvas> Canvas;
    engine::Handle<ConnectionLock> LockGameImage;
    /// Raised by Disappear with the scene of the last switch.
    engine::Event<SceneName> OnSceneLoaded;

    /// Starts a switch; `loaded` runs once the new scene is built (not when it is ready). A switch asked
    /// for during another loads nothing and runs its callback at once; without a loading screen nothing
    /// happens.
    static void OpenScene(SceneName scene, OnSceneLoadedCallback loaded = {});
    /// The same, finishing when the new scene is built (at once when nothing is loaded).
    static engine::Task<> OpenSceneAsync(SceneName scene);
    /// Ends a switch: hides the panel and raises OnSceneLoaded.
    static void Disappear();

    /// Back to a fresh process's state, for tests.
    static void ResetForTests();

    void Awake() override;
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

private:
    static inline engine::Handle<LoadScreenManager> instance;
    int loadedIndex = -1;
};

/// Spins `mainParent` a full turn every two seconds, for ever.
class LoadingCircleController : public engine::Named<"LoadingCircleController"> {
public:
    engine::Handle<engine::Object> mainParent;
    float secondsPerTurn = 2;
    void Awake() override;
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;
};

/// A frame-time counter on the loading canvas, off unless switched on.
class ConnectionLock : public SingletonBehaviour<ConnectionLock, "ConnectionLock"> {
public:
    bool isCounting = false;
    float timeCount = 0; // seconds
    void StartCounting() { isCounting = true; }
    void StopCounting() { isCounting = false; }
    void Update() override;
};
