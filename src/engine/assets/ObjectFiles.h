#pragma once
// Scenes and object templates read from JSON (the format is described in docs/assets.md).
//
// Loading a file happens in three steps: templates are expanded into one tree of plain JSON (instance
// fields and overrides applied, shared styles merged), every object and component is created and its
// fields loaded, and then the references are resolved and each component's Awake runs, in creation order.
// Until then the new roots are inactive, so no OnEnable runs before Awake. A bad file or field is
// reported as "file: Object/Path.Component.field: message" and skipped; loading never throws.
#include "engine/scene/Object.h"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ObjectFiles {
public:
    struct Result {
        std::vector<Object*> roots;
        std::vector<std::string> errors; // already logged
    };

    /// Builds every object of a scene file ({"objects": [...]}) as roots of the active scene.
    static Result LoadScene(std::string_view file);
    /// Builds the template in `file` under `parent` (null: a root of the active scene). Null when the file
    /// could not be read at all; a bad field leaves the rest of the object in place.
    static Object* Instantiate(std::string_view file, Object* parent, std::vector<std::string>* errors = nullptr);
    /// The same for a template already read; `file` names it in messages.
    static Object* Instantiate(std::string_view file, const nlohmann::json& root, Object* parent,
                               std::vector<std::string>* errors = nullptr);

    /// Reads the scene list (scenes/scenes.json: names in index order) and gives the Runtime the list and a
    /// loader that builds scene <name> from scenes/<name>.json. False (and logged) when the list is bad.
    static bool InstallSceneList();
};

} // namespace engine
