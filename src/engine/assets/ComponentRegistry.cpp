/*
 * Keeps a table from name to component type and factory; Register fills it, and Create runs the
 * stored factory for a fresh component on each call.
 */
#include "engine/assets/ComponentRegistry.h"

#include "engine/core/Log.h"

namespace engine {

std::map<std::string, ComponentRegistry::Entry, std::less<>>& ComponentRegistry::Table() {
    // Built on the first call, so code that registers during static initialisation finds it ready.
    static std::map<std::string, Entry, std::less<>> table;
    return table;
}

void ComponentRegistry::Register(std::string name, std::type_index type, Factory factory) {
    auto& table = Table();
    if (auto it = table.find(name); it != table.end()) {
        // The stored type tells a harmless repeat from a clash.
        if (it->second.type != type) log::Error("two component classes are registered as '{}'", name);
        return;
    }
    table.emplace(std::move(name), Entry{type, std::move(factory)});
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
    auto& table = Table();
    auto it = table.find(name);
    return it == table.end() ? nullptr : it->second.factory();
}

bool ComponentRegistry::Has(std::string_view name) { return Table().find(name) != Table().end(); }

} // namespace engine
