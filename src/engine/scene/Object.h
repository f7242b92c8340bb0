#pragma once
// A scene object: a name, a transform, an active flag, components and children.
//
// Ownership: a parent owns its children and an object owns its components; a scene owns its roots.
// Everything else refers to objects through Handle<Object>. Destroy() takes effect at the end of the
// frame (the object keeps working until then); DestroyImmediate() at once.
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Scene;

class Object {
public:
    explicit Object(std::string name = "Object");
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object();

    /// Creates an object under `parent`, or as a root of the active scene when `parent` is null.
    static Object& Create(std::string name, Object* parent = nullptr);
    /// Destroys at the end of the frame. Safe to call twice, or on an object already gone through a handle.
    static void Destroy(Object* object);
    static void DestroyImmediate(Object* object);
    /// Keeps the object (a root) alive across scene changes.
    static void DontDestroyOnLoad(Object& object);

    const std::string& Name() const { return name; }
    void SetName(std::string value) { name = std::move(value); }

    Transform transform{*this};

    // ---- Hierarchy ----
    Object* Parent() const { return parent; }
    /// Moves this object under `newParent` (null: a root of its scene). With keepWorld the world position,
    /// rotation and scale stay as they are.
    void SetParent(Object* newParent, bool keepWorld = false);
    const std::vector<std::unique_ptr<Object>>& Children() const { return children; }
    std::size_t ChildCount() const { return children.size(); }
    Object* Child(std::size_t index) const { return index < children.size() ? children[index].get() : nullptr; }
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
    /// A descendant by "a/b/c" path of names; ".." goes up. Null when absent.
    Object* Find(std::string_view path);
    /// The first descendant (depth first) with this name.
    Object* FindDeep(std::string_view childName);
    Scene* GetScene() const { return scene; }
    Object& Root();
    bool IsChildOf(const Object& other) const;

    // ---- Active flag ----
    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const;
    void SetActive(bool value);

    // ---- Components ----
    template <typename T, typename... A>
    T& AddComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }
    /// Adds an already-made component (JSON loading uses this, then calls Awake itself).
    Component& Attach(std::unique_ptr<Component> component, bool awake = true);
    template <typename T>
    T* GetComponent() const {
        for (auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed) out.push_back(t);
        return out;
    }
    /// Calls `f` with each live component of type T, in order, copying nothing (a frame's hot paths use it).
    template <typename T, typename F>
    void ForEachComponent(F&& f) const {
        for (std::size_t i = 0; i < components.size(); ++i)
            if (auto* t = dynamic_cast<T*>(components[i].get()); t && !components[i]->destroyed) f(t);
    }
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& child : children)
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <typename T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return;
        for (auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed) out.push_back(t);
        for (auto& child : children)
            child->GetComponentsInChildren(out, includeInactive);
    }
    template <typename T>
    T* GetComponentInParent() const {
        for (const Object* o = this; o; o = o->parent)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }
    /// Removes a component at the end of the frame.
    static void Destroy(Component* component);

    const LifeToken& Life() const { return life; }
    Handle<Object> GetHandle() const { return Handle<Object>(const_cast<Object*>(this), life); }
    bool IsDestroying() const { return destroying; }

private:
    friend class Runtime;
    friend class Scene;
    void SetScene(Scene* s);
    void PropagateActive(bool wasActive);
    std::unique_ptr<Object> Detach();
    void DestroyNow();
    void Teardown();
    void TeardownComponent(Component& c);

    std::string name;
    Object* parent = nullptr;
    Scene* scene = nullptr;
    std::vector<std::unique_ptr<Object>> children;
    std::vector<std::unique_ptr<Component>> components;
    LifeToken life = MakeLifeToken();
    bool activeSelf = true;
    bool destroying = false;
};

} // namespace engine
