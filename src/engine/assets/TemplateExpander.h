#pragma once
// Turns a node of a scene or template file into plain JSON with every template, override and style
// applied, so that building objects from it needs no more files. Part of ObjectFiles.
//
// A node marked "$scope" is the root of an instantiated template: references written inside it start there.
#include "engine/assets/LoadContext.h"

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {

class TemplateExpander {
public:
    explicit TemplateExpander(LoadContext& ctx) : ctx(ctx) {}

    /// The expanded node; null JSON when the node is not an object. `parentPath` names where it sits
    /// ("" at the top), for messages. `file` is being expanded already (a template can't contain itself).
    nlohmann::json Expand(const nlohmann::json& node, const std::string& parentPath);
    void Enter(std::string file) { stack.push_back(std::move(file)); }

    /// A component's fields with its "style" (and the styles that one names) merged underneath.
    nlohmann::json ApplyStyle(const nlohmann::json& component, const std::string& path);

    static std::string Join(const std::string& parent, const std::string& name) {
        return parent.empty() ? name : parent + "/" + name;
    }
    static std::string NameOf(const nlohmann::json& node);

private:
    void Report(const std::string& path, const std::string& field, const std::string& message);
    const nlohmann::json* File(const std::string& file, std::string* error);
    nlohmann::json ExpandTemplate(const nlohmann::json& node, const std::string& parentPath, const std::string& where);
    /// Copies name, transform, components (merged) and children (appended) from `patch` onto `target`.
    void Apply(nlohmann::json& target, const nlohmann::json& patch, const std::string& path);
    void ApplyOverrides(nlohmann::json& target, const nlohmann::json& overrides, const std::string& path);

    LoadContext& ctx;
    std::map<std::string, nlohmann::json> files; // templates and style files read during this load
    std::vector<std::string> stack;              // templates being expanded, outermost first
};

} // namespace engine
