#include "engine/scene/Scene.h"

#include "engine/scene/Object.h"

namespace engine {

Scene::~Scene() {
    // Hooks of a root may look at other roots: run every teardown before freeing any of them.
    TeardownAll();
    roots.clear();
}

void Scene::TeardownAll() {
    for (std::size_t i = 0; i < roots.size(); ++i) // a hook may add a root
        roots[i]->Teardown();
}

Object* Scene::Find(std::string_view path) const {
    const auto slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (auto& root : roots) {
        if (root->Name() != first || root->IsDestroying()) continue;
        if (slash == std::string_view::npos) return root.get();
        if (Object* found = root->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

} // namespace engine
