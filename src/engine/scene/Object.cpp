/*
 * Maintains the object tree: parents own their children and a scene owns its roots, through unique
 * pointers that move between sibling lists. Creation, reparenting and reordering edit those lists,
 * while activity changes are carried down the subtree as OnEnable and OnDisable calls. Destruction
 * has two stages: teardown runs the hooks and expires handles, then the memory is freed by taking
 * the object out of its list.
 */
#include "engine/scene/Object.h"

#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"

#include <algorithm>

namespace engine {

namespace {
// Picks the list that owns the object: the parent's children, else the scene's roots. With
// neither, it is the empty fallback, so searches find nothing and callers treat the object as
// unowned.
std::vector<std::unique_ptr<Object>>& SiblingsOf(Object& o, Object* parent, Scene* scene,
                                                 std::vector<std::unique_ptr<Object>>& rootsFallback) {
    (void)o;
    if (parent) return const_cast<std::vector<std::unique_ptr<Object>>&>(parent->Children());
    return scene ? const_cast<std::vector<std::unique_ptr<Object>>&>(scene->Roots()) : rootsFallback;
}
std::vector<std::unique_ptr<Object>> noSiblings;
} // namespace

Object::Object(std::string name) : name(std::move(name)) {}

Object::~Object() {
    // Hooks run while the whole subtree still exists. The children's own destructors call Teardown
    // again, which finds their components already destroyed and does nothing more to them.
    Teardown();
    children.clear();
    components.clear();
}

Object& Object::Create(std::string name, Object* parent) {
    auto object = std::make_unique<Object>(std::move(name));
    Object& ref = *object;
    if (parent) {
        ref.parent = parent;
        ref.scene = parent->scene;
        parent->children.push_back(std::move(object));
    } else {
        Scene& scene = Runtime::Main().ActiveScene();
        ref.scene = &scene;
        scene.roots.push_back(std::move(object));
    }
    Transform::MarkChanged();
    return ref;
}

void Object::Destroy(Object* object) {
    if (!object || object->destroying) return;
    Runtime::Main().QueueDestroy(object);
}

void Object::DestroyImmediate(Object* object) {
    if (!object) return;
    object->DestroyNow();
}

void Object::Destroy(Component* component) {
    if (!component || component->destroyed) return;
    Runtime::Main().QueueDestroy(component);
}

void Object::DontDestroyOnLoad(Object& object) {
    Object& root = object.Root();
    if (root.scene == &Runtime::Main().PersistentScene()) return;
    // Detach must come before SetScene, because it looks for the root in the list of the scene it
    // still points to. The whole tree moves, even when a child was passed in.
    auto mine = root.Detach();
    root.SetScene(&Runtime::Main().PersistentScene());
    Runtime::Main().PersistentScene().roots.push_back(std::move(mine));
}

Object& Object::Root() {
    Object* o = this;
    while (o->parent)
        o = o->parent;
    return *o;
}

bool Object::IsChildOf(const Object& other) const {
    for (const Object* o = parent; o; o = o->parent)
        if (o == &other) return true;
    return false;
}

void Object::SetScene(Scene* s) {
    scene = s;
    for (auto& c : children)
        c->SetScene(s);
}

std::unique_ptr<Object> Object::Detach() {
    auto& siblings = SiblingsOf(*this, parent, scene, noSiblings);
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& p) { return p.get() == this; });
    // An unowned object is left unchanged, parent included; null tells the caller that there is
    // nothing to move.
    if (it == siblings.end()) return nullptr;
    std::unique_ptr<Object> mine = std::move(*it);
    siblings.erase(it);
    parent = nullptr;
    return mine;
}

void Object::SetParent(Object* newParent, bool keepWorld) {
    if (newParent == parent) return;
    // A cycle would cut the subtree off from its scene and make the parent walks in Root and
    // ActiveInHierarchy endless.
    if (newParent == this || (newParent && newParent->IsChildOf(*this))) {
        log::Error("'{}' can't be made a child of its own descendant '{}'", name, newParent->name);
        return;
    }
    // Taken before Detach clears the parent, since activity and world placement depend on the old
    // ancestors.
    const bool wasActive = ActiveInHierarchy();
    const glm::vec2 worldPos = transform.Position();
    const float worldRot = transform.Rotation();
    const glm::vec2 worldScale = transform.LossyScale();

    auto mine = Detach();
    if (!mine) return; // not in a hierarchy: nothing owns it
    if (newParent) {
        parent = newParent;
        SetScene(newParent->scene);
        newParent->children.push_back(std::move(mine));
    } else {
        Scene* target = scene ? scene : &Runtime::Main().ActiveScene();
        SetScene(target);
        target->roots.push_back(std::move(mine));
    }
    Transform::MarkChanged();
    if (keepWorld) {
        transform.SetRotation(worldRot);
        const glm::vec2 parentScale = parent ? parent->transform.LossyScale() : glm::vec2(1, 1);
        // Divides out the new parent's scale per axis: a world scale of 2 under a parent scale of
        // 4 becomes 0.5 locally. An axis where the parent's scale is 0 can't be divided, so it
        // takes the world value as it is.
        transform.SetLocalScale({parentScale.x != 0 ? worldScale.x / parentScale.x : worldScale.x,
                                 parentScale.y != 0 ? worldScale.y / parentScale.y : worldScale.y});
        transform.SetPosition(worldPos);
    }
    PropagateActive(wasActive);
}

int Object::SiblingIndex() const {
    auto& siblings = SiblingsOf(const_cast<Object&>(*this), parent, scene, noSiblings);
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this) return static_cast<int>(i);
    return 0;
}

void Object::SetSiblingIndex(int index) {
    auto& siblings = SiblingsOf(*this, parent, scene, noSiblings);
    const int from = SiblingIndex();
    // SiblingIndex also answers 0 for an object that isn't in the list, so the entry is checked
    // before it is moved.
    if (siblings.empty() || siblings[static_cast<std::size_t>(from)].get() != this) return;
    const int to = std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
    if (from == to) return;
    auto mine = std::move(siblings[static_cast<std::size_t>(from)]);
    siblings.erase(siblings.begin() + from);
    // The target counts positions after the removal: moving A from 0 to 2 in A B C D gives B C D,
    // then B C A D.
    siblings.insert(siblings.begin() + to, std::move(mine));
    Transform::MarkChanged();
}

// Walks one path segment at a time from this object. Empty segments and "." are skipped, so
// "arm//hand" equals "arm/hand" and an empty path returns the object itself. Going ".." above a
// root gives null, as does a name with no match; among children of the same name the first that
// isn't being destroyed wins.
Object* Object::Find(std::string_view path) {
    Object* at = this;
    while (!path.empty() && at) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            at = at->parent;
            continue;
        }
        Object* next = nullptr;
        for (auto& c : at->children)
            if (c->name == part && !c->destroying) {
                next = c.get();
                break;
            }
        at = next;
    }
    return at;
}

// Depth first: a child's whole subtree is searched before its next sibling, and this object itself
// is never a match.
Object* Object::FindDeep(std::string_view childName) {
    for (auto& c : children) {
        if (c->destroying) continue;
        if (c->name == childName) return c.get();
        if (Object* found = c->FindDeep(childName)) return found;
    }
    return nullptr;
}

bool Object::ActiveInHierarchy() const {
    for (const Object* o = this; o; o = o->parent)
        if (!o->activeSelf) return false;
    return true;
}

void Object::SetActive(bool value) {
    if (activeSelf == value) return;
    const bool wasActive = ActiveInHierarchy();
    activeSelf = value;
    Transform::MarkChanged();
    PropagateActive(wasActive);
}

// Takes the activity from before the change, so moving between two active parents runs no hooks.
void Object::PropagateActive(bool wasActive) {
    const bool now = ActiveInHierarchy();
    if (now == wasActive) return;
    // Walk the subtree; children that are inactive themselves don't change.
    std::vector<Object*> stack{this};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        // Indexed because a hook may attach a component and reallocate the vector; the component
        // itself stays put behind its unique pointer.
        for (std::size_t i = 0; i < o->components.size(); ++i) {
            Component& c = *o->components[i];
            if (c.destroyed) continue;
            const bool live = now && c.enabled;
            if (live && !c.enabledState) {
                c.enabledState = true;
                c.OnEnable();
            } else if (!live && c.enabledState) {
                c.enabledState = false;
                c.OnDisable();
            }
        }
        for (auto& child : o->children)
            if (child->activeSelf) stack.push_back(child.get());
    }
}

Component& Object::Attach(std::unique_ptr<Component> component, bool awake) {
    Component& c = *component;
    c.owner = this;
    components.push_back(std::move(component));
    // Owner and registration are set before Awake, so the hook can already use GetObject and
    // GetTransform.
    Runtime::Main().Register(&c);
    Transform::MarkChanged();
    if (awake) c.Awake();
    // Checked again after Awake, which may have destroyed or disabled the component, or toggled it
    // so that OnEnable has already run.
    if (!c.destroyed && c.enabled && ActiveInHierarchy() && !c.enabledState) {
        c.enabledState = true;
        c.OnEnable();
    }
    return c;
}

void Object::TeardownComponent(Component& c) {
    if (c.destroyed) return;
    if (c.enabledState) {
        c.enabledState = false;
        c.OnDisable();
    }
    // Set before OnDestroy, so a nested teardown of the same component returns at once. The life
    // token goes last: handles still resolve inside the hooks, and StopOwnedBy needs it to find
    // the tasks.
    c.destroyed = true;
    c.OnDestroy();
    Scheduler::Main().StopOwnedBy(c.life);
    Runtime::Main().Unregister(&c);
    c.life.reset(); // handles to it expire now
}

void Object::Teardown() {
    destroying = true;
    // Children go first, so their hooks still find this object's components alive.
    for (std::size_t i = 0; i < children.size(); ++i)
        children[i]->Teardown();
    for (std::size_t i = 0; i < components.size(); ++i)
        TeardownComponent(*components[i]);
    life.reset();
}

void Object::DestroyNow() {
    if (!life) return; // torn down already, waiting for its owner to free it
    Teardown();
    Transform::MarkChanged();
    // Detach needs the parent and scene, which Teardown leaves in place. Once the pointer is reset
    // this object no longer exists, so no member may be touched afterwards.
    auto mine = Detach(); // frees it here, unless nothing owned it
    mine.reset();
}

} // namespace engine
