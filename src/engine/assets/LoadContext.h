#pragma once
// What a component's Load() reads its fields through: typed getters that report a bad field with the file
// and the field's path, and references to other objects by path, resolved once the whole file exists.
//
// A reference is a path of object names from the root of the file being loaded ("Panel/Title"), or from
// the object being loaded when it starts with "./" or "../". Resolving a component handle takes the first
// component of that type on the object found. Inside an instantiated template, a path from the root is
// looked up from the template's own root first, then from each enclosing one out to the file's root.
//
// While a component loads, the context notes which of its fields the getters asked for; a key that nothing
// asked for is a misspelt or unknown field, and the object loader reports it.
#include "engine/rendering/Color.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Object.h"

#include <functional>
#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {

class Object;
struct AssetRef;

class LoadContext {
public:
    LoadContext(std::string file, Object* root) : file(std::move(file)), root(root) {}

    const std::string& File() const { return file; }
    /// The object whose components are being loaded now.
    Object* Current() const { return current; }
    void SetCurrent(Object* o, std::string path) {
        current = o;
        currentPath = std::move(path);
    }

    /// Records "file: path/to/Object.Component.field: message". Loading goes on; the caller decides.
    void Error(std::string_view field, std::string_view message);
    const std::vector<std::string>& Errors() const { return errors; }

    /// The field's value, or `fallback` when absent. A value of the wrong type is reported and gives `fallback`.
    template <typename T>
    T Get(const nlohmann::json& data, const char* field, T fallback) {
        Note(data, field);
        auto it = data.find(field);
        if (it == data.end() || it->is_null()) return fallback;
        T out = fallback;
        if (!Read(*it, out)) Error(field, "has the wrong type");
        return out;
    }
    /// Like Get, but the field must be present.
    template <typename T>
    T Require(const nlohmann::json& data, const char* field, T fallback = T{}) {
        Note(data, field);
        if (!data.contains(field)) {
            Error(field, "is missing");
            return fallback;
        }
        return Get<T>(data, field, fallback);
    }

    /// Resolves the reference in `field` (if present) into `out` once every object of the file exists.
    template <typename T>
    void Ref(const nlohmann::json& data, const char* field, Handle<T>& out) {
        Note(data, field);
        auto it = data.find(field);
        if (it == data.end() || it->is_null()) return;
        if (!it->is_string()) return Error(field, "must be a path");
        Defer(field, it->get<std::string>(), [&out](Object* o) -> bool {
            if constexpr (std::is_same_v<T, Object>) {
                out = o->GetHandle();
                return true;
            } else {
                auto* c = o->template GetComponent<T>();
                if (c) out = c->template GetHandle<T>();
                return c != nullptr;
            }
        });
    }
    /// A list of references.
    template <typename T>
    void RefList(const nlohmann::json& data, const char* field, std::vector<Handle<T>>& out);

    /// The field's raw value, or nullptr when absent, for a field with a shape of its own.
    const nlohmann::json* Find(const nlohmann::json& data, std::string_view field) {
        Note(data, field);
        auto it = data.find(field);
        return it == data.end() ? nullptr : &*it;
    }

    /// Starts noting the fields asked of `data`, the JSON of the component about to load. Only that object
    /// counts: fields of objects nested inside it are the component's own business.
    void BeginFields(const nlohmann::json& data) {
        tracked = &data;
        asked.clear();
    }
    /// The keys of the JSON given to BeginFields that nothing asked for, less "type" and "style"; ends the noting.
    std::vector<std::string> EndFields();

    /// Runs every deferred reference; reports those that name nothing.
    void ResolveAll();
    /// Marks the root of an instantiated template, so paths from the root written inside it start there.
    void AddScope(Object* templateRoot) { scopes.push_back(templateRoot); }

    // Readers for the field types in use; a new type adds an overload here.
    static bool Read(const nlohmann::json& j, bool& out);
    static bool Read(const nlohmann::json& j, int& out);
    static bool Read(const nlohmann::json& j, float& out);
    static bool Read(const nlohmann::json& j, std::string& out);
    static bool Read(const nlohmann::json& j, glm::vec2& out);
    static bool Read(const nlohmann::json& j, Color& out);
    static bool Read(const nlohmann::json& j, AssetRef& out);
    template <typename T>
    static bool Read(const nlohmann::json& j, std::vector<T>& out) {
        if (!j.is_array()) return false;
        out.clear();
        for (auto& e : j) {
            T v{};
            if (!Read(e, v)) return false;
            out.push_back(std::move(v));
        }
        return true;
    }

private:
    void Note(const nlohmann::json& data, std::string_view field) {
        if (&data == tracked) asked.emplace_back(field);
    }
    void Defer(std::string field, std::string path, std::function<bool(Object*)> apply);
    struct Pending {
        Object* from;
        std::string objectPath;
        std::string field;
        std::string path;
        std::function<bool(Object*)> apply;
    };
    std::string file;
    Object* root;
    Object* current = nullptr;
    std::string currentPath;
    std::vector<Pending> pending;
    std::vector<Object*> scopes;
    std::vector<std::string> errors;
    const nlohmann::json* tracked = nullptr;
    std::vector<std::string> asked;
};

template <typename T>
void LoadContext::RefList(const nlohmann::json& data, const char* field, std::vector<Handle<T>>& out) {
    Note(data, field);
    auto it = data.find(field);
    if (it == data.end() || it->is_null()) return;
    if (!it->is_array()) return Error(field, "must be a list of paths");
    out.assign(it->size(), Handle<T>());
    for (std::size_t i = 0; i < it->size(); ++i) {
        const std::string name = std::string(field) + "[" + std::to_string(i) + "]";
        if (!(*it)[i].is_string()) {
            Error(name, "must be a path");
            continue;
        }
        Defer(name, (*it)[i].template get<std::string>(), [&out, i](Object* o) -> bool {
            if constexpr (std::is_same_v<T, Object>) {
                out[i] = o->GetHandle();
                return true;
            } else {
                auto* c = o->template GetComponent<T>();
                if (c) out[i] = c->template GetHandle<T>();
                return c != nullptr;
            }
        });
    }
}

} // namespace engine
