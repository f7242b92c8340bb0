#pragma once
// A behaviour or a piece of data attached to an Object.
//
// Hooks, in the order the Runtime calls them: Awake when the component is created (after its fields were
// loaded, for one read from JSON), OnEnable/OnDisable as it becomes active and enabled or stops being so,
// Start once before its first Update, then Update every frame, FixedUpdate on the fixed step, LateUpdate
// after every Update and task of the frame, and OnDestroy when it goes. Only active and enabled components
// get Start, Update, FixedUpdate and LateUpdate.
#include "engine/scene/Handle.h"
#include "engine/tasks/Scheduler.h"

#include <nlohmann/json_fwd.hpp>
#include <string>

namespace engine {

class Object;
class Transform;
class LoadContext;

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    Object& GetObject() const { return *owner; }
    Transform& GetTransform() const;

    bool Enabled() const { return enabled; }
    void SetEnabled(bool value);
    bool IsActiveAndEnabled() const;

    /// Starts a task that ends with this component.
    TaskId StartTask(Task<> task);
    void StopTask(TaskId id) { Scheduler::Main().Stop(id); }
    void StopAllTasks();

    const LifeToken& Life() const { return life; }
    template <typename T = Component>
    Handle<T> GetHandle() {
        return Handle<T>(dynamic_cast<T*>(this), life);
    }

    /// The name it was registered under, for JSON and for messages.
    virtual const char* TypeName() const = 0;
    /// Reads this component's fields from its JSON; references go through `ctx`, which resolves them once
    /// the whole file has been created. Reports a bad field through `ctx`.
    virtual void Load(const nlohmann::json& data, LoadContext& ctx);

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDestroy() {}

private:
    friend class Object;
    friend class Runtime;
    Object* owner = nullptr;
    LifeToken life = MakeLifeToken();
    bool enabled = true;
    bool started = false;
    bool enabledState = false; // whether OnEnable was the last of the pair to run
    bool destroyed = false;
    std::size_t slot = 0; // index in the Runtime's list
};

/// Gives a component class its registered name: `class Image : public ComponentOf<Image, "Image">`.
template <std::size_t N>
struct FixedName {
    char value[N];
    constexpr FixedName(const char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i)
            value[i] = s[i];
    }
};

/// `Base` lets a registered class derive from another abstract component: `Named<"Image", Renderable>`.
template <FixedName Name, typename Base = Component>
class Named : public Base {
public:
    static constexpr const char* StaticTypeName() { return Name.value; }
    const char* TypeName() const override { return Name.value; }
};

} // namespace engine
