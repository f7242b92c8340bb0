#pragma once
// Components by name, for scene and template files. Each component class registers once, in one place of
// the program, under the name it declares through Named<"...">:
//
//     ComponentRegistry::Register<Image>();
//
// A file then writes { "type": "Image", ...fields }.
#include "engine/scene/Component.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>

namespace engine {

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    template <typename T>
    static void Register() {
        Register(T::StaticTypeName(), typeid(T), [] { return std::make_unique<T>(); });
    }
    /// Registering the same class again does nothing; another class under a taken name is an error and the
    /// first one stays.
    static void Register(std::string name, std::type_index type, Factory factory);
    /// A new component of that name, or null when none is registered.
    static std::unique_ptr<Component> Create(std::string_view name);
    static bool Has(std::string_view name);

private:
    struct Entry {
        std::type_index type;
        Factory factory;
    };
    static std::map<std::string, Entry, std::less<>>& Table();
};

} // namespace engine
