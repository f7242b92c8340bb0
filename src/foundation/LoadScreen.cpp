/*
 * Covers scene changes with a persistent loading screen. OpenScene raises the flag and the panel,
 * starts the load, and leaves a task polling until the engine reports the scene's index; then the
 * caller's callback runs. The panel stays up and IsLoading stays true until Disappear is called,
 * so each opened scene has to end in that call before another can be opened. The spinner and the
 * lock's timer are separate components.
 */
#include "foundation/LoadScreen.h"

#include "engine/app/App.h"
#include "engine/assets/LoadContext.h"
#include "engine/core/Time.h"
#include "engine/rendering/Renderer.h"
#include "engine/scene/Object.h"
#include "engine/scene/Runtime.h"
#include "engine/tweens/Tweens.h"
#include "foundation/Extensions.h"

#include <memory>

void LoadScreenManager::Awake() {
    if (instance && instance.Get() != this) {
        // A return to Splash: the first loading screen stays. The copy goes at once, before the scene
        // singletons on it wake and find their slots taken.
        engine::Object::DestroyImmediate(Canvas ? &Canvas->GetObject() : &GetObject());
        return;
    }
    instance = GetHandle<LoadScreenManager>();
    Extensions::SetDontDestroyCanvas(Canvas.Get());
    engine::Object::DontDestroyOnLoad((Canvas ? Canvas->GetObject() : GetObject()).Root());
    // The handler only records the index; AwaitLoad polls it and runs the callback.
    engine::Runtime::Main().SceneLoaded.Subscribe(Life(), [this](int index) { loadedIndex = index; });
}

namespace {
engine::Task<> AwaitLoad(engine::Handle<LoadScreenManager> self, int* loadedIndex, int index,
                         LoadScreenManager::OnSceneLoadedCallback loaded) {
    // The handle is tested before the pointer is read, because loadedIndex points into the
    // component and is invalid once that is gone. In that case the wait ends and the callback is
    // skipped.
    co_await engine::WaitUntil([self, loadedIndex, index] { return !self || *loadedIndex == index; });
    if (self && loaded) loaded();
}
} // namespace

void LoadScreenManager::OpenScene(SceneName scene, OnSceneLoadedCallback loaded) {
    LoadScreenManager* self = Instance();
    if (!self) return;
    // A request during a load is dropped, yet its callback runs at once, so the callback alone
    // does not prove that the requested scene is loaded.
    if (IsLoading) {
        if (loaded) loaded();
        return;
    }
    IsLoading = true;
    if (self->bgPanel) self->bgPanel->SetActive(true);
    loadingScene = scene;
    const int index = static_cast<int>(scene);
    // Cleared before the load starts. Otherwise reopening the scene that was loaded last would
    // match the old index and end the wait early.
    self->loadedIndex = -1;
    engine::Runtime::Main().LoadScene(index);
    self->StartTask(AwaitLoad(self->GetHandle<LoadScreenManager>(), &self->loadedIndex, index, std::move(loaded)));
}

engine::Task<> LoadScreenManager::OpenSceneAsync(SceneName scene) {
    if (!Instance() || IsLoading) co_return;
    auto done = std::make_shared<bool>(false); // the callback may outlive this task
    OpenScene(scene, [done] { *done = true; });
    // AwaitLoad skips the callback when the loading screen is destroyed, so done might never be
    // set; testing Instance() as well keeps this wait from lasting forever.
    co_await engine::WaitUntil([done] { return *done || !Instance(); });
}

void LoadScreenManager::Disappear() {
    LoadScreenManager* self = Instance();
    if (!self) return;
    // Cleared before OnSceneLoaded is invoked, so a listener may open the next scene from its
    // handler.
    IsLoading = false;
    if (self->bgPanel) self->bgPanel->SetActive(false);
    if (engine::App::Current()) engine::App::MarkNextFrame("shown " + engine::Runtime::Main().ActiveScene().Name());
    // What the scene before and the loading screen drew is not on the screen any more.
    if (engine::Renderer* renderer = engine::Renderer::Main()) renderer->ReleaseUndrawnAfterNextFrame();
    self->OnSceneLoaded.Invoke(loadingScene);
}

// Forgets the instance without destroying its object.
void LoadScreenManager::ResetForTests() {
    instance.Reset();
    IsLoading = false;
    loadingScene = SceneName::Splash;
}

void LoadScreenManager::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    ctx.Ref(data, "bgPanel", bgPanel);
    ctx.Ref(data, "Canvas", Canvas);
    ctx.Ref(data, "LockGameImage", LockGameImage);
}

void LoadingCircleController::Awake() {
    // Without a configured parent, the component's own object spins.
    if (!mainParent) mainParent = GetObject().GetHandle();
    // The turn starts from the current angle: from 30 it runs to 390, which is the same pose, so
    // the restart shows no jump.
    engine::Object& spinner = *mainParent;
    // Linear, one full turn a loop, loops back to back.
    engine::Tweens::LocalRotate(spinner, spinner.transform.LocalRotation() + 360, secondsPerTurn,
                                engine::RotateMode::Beyond360)
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1, engine::LoopType::Restart)
        .SetUnscaled();
}

void LoadingCircleController::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    ctx.Ref(data, "mainParent", mainParent);
    // The current value is the default, so a missing field keeps it.
    secondsPerTurn = ctx.Get(data, "secondsPerTurn", secondsPerTurn);
}

// While isCounting is false the total is held, not reset, so counting resumes from where it
// stopped.
void ConnectionLock::Update() {
    if (isCounting) timeCount += engine::Time::DeltaTime();
}
