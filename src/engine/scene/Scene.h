#pragma once
// A scene: the roots that live as long as it does. The Runtime holds the active scene and one more that
// holds the objects that survive scene changes.
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Object;

class Scene {
public:
    Scene(int index, std::string name) : index(index), name(std::move(name)) {}
    ~Scene();
    int Index() const { return index; }
    const std::string& Name() const { return name; }
    const std::vector<std::unique_ptr<Object>>& Roots() const { return roots; }
    /// Runs every object's destruction hooks, roots made meanwhile included; the objects stay allocated.
    void TeardownAll();
    /// A root, or a descendant by "root/child/..." path.
    Object* Find(std::string_view path) const;

private:
    friend class Object;
    friend class Runtime;
    int index;
    std::string name;
    std::vector<std::unique_ptr<Object>> roots;
};

} // namespace engine
