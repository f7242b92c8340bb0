#pragma once
// The two kinds of service the game has.
//
// A manager (`SingletonScriptableObject<T, Creation>`) is a data asset that lives for the whole process and
// is made on first use: `ICreationMethodLocated` reads its asset "Managers/<FullName>.json" from the asset
// folder, `ICreationMethodRealtime` starts it empty. Its `OnSetup` runs once, after the instance is published,
// so managers that reach each other during set-up get the one already being set up.
//
// A scene singleton (`SingletonBehaviour<T, "Name">`) is a component that publishes itself when its object
// is created; a second one destroys itself and reports it.
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/scene/Object.h"

#include <memory>
#include <string>

class ScriptableObjectBehavior {
public:
    virtual ~ScriptableObjectBehavior() = default;
    // Hooks of the engine's data assets. Kept for managers that override them; nothing calls them.
    virtual void Initialize() {}
    virtual void Update() {}
    virtual void OnApplicationPause(bool /*pause*/) {}
    virtual void OnApplicationQuit() {}
    /// Reads the manager's editor-set fields from its asset.
    virtual void Load(const nlohmann::json& /*data*/, engine::LoadContext& /*ctx*/) {}
};

struct ICreationMethod {};
struct ICreationMethodLocated : ICreationMethod {};
struct ICreationMethodRealtime : ICreationMethod {};

namespace Managers {
/// Reports a Located manager without an asset: writes "No {0} Manager Found in Resources/Manager" and stops
/// the program, since every caller assumes the manager exists. Tests may replace the stop.
[[noreturn]] void Missing(const char* fullName);
/// The folder of manager assets under the asset root.
inline constexpr const char* Folder = "Managers";
} // namespace Managers

template <typename T, typename TCreation>
class SingletonScriptableObject : public ScriptableObjectBehavior {
public:
    static T& Instance() {
        if (_inst) return *_inst;
        if constexpr (std::is_base_of_v<ICreationMethodLocated, TCreation>) {
            const std::string path = std::string(Managers::Folder) + "/" + T::FullName + ".json";
            if (!engine::Assets::Exists(path)) Managers::Missing(T::FullName);
            _inst = std::make_unique<T>();
            // A bad field is logged with its file and field; the good ones stay loaded.
            engine::Assets::LoadRecord(path, static_cast<ScriptableObjectBehavior&>(*_inst));
            _inst->isSetuped = false;
        } else {
            _inst = std::make_unique<T>();
        }
        _inst->Setup();
        return *_inst;
    }

    void Setup();
    void Initialize() override {
        isSetuped = false;
        Setup();
    }

    /// For tests: forget the instance, so the next use makes it again.
    static void ResetForTests() { _inst.reset(); }

protected:
    virtual void OnSetup() {}
    bool isSetuped = false;

private:
    static inline std::unique_ptr<T> _inst;
};

void LogManagerInitialized(const char* fullName);

template <typename T, typename TCreation>
void SingletonScriptableObject<T, TCreation>::Setup() {
    if (isSetuped) return;
    // Published before OnSetup, so a manager reached back from it is returned as it stands.
    if (_inst.get() != static_cast<T*>(this)) {
        engine::log::Error("{} set up on an object that is not its instance", T::FullName);
    }
    OnSetup();
    LogManagerInitialized(T::FullName);
    isSetuped = true;
}

template <typename T, engine::FixedName Name>
class SingletonBehaviour : public engine::Named<Name> {
public:
    static T* Instance() { return instance.Get(); }
    static void SetInstance(T* value) { instance = value ? value->template GetHandle<T>() : engine::Handle<T>(); }

    void Awake() override {
        T* self = static_cast<T*>(this);
        if (instance && instance.Get() != self) {
            engine::Object::Destroy(this);
            engine::log::Error("An instance of this singleton already exists.");
            return;
        }
        instance = self->template GetHandle<T>();
        OnSingletonAwake();
    }

protected:
    /// The component's own creation step, run only for the instance that holds the slot.
    virtual void OnSingletonAwake() {}

private:
    static inline engine::Handle<T> instance;
};
