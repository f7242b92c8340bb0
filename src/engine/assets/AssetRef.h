#pragma once
// A reference to an asset by path, with an optional name inside it: a template ("templates/explosion.json")
// or a sprite ("units/gunner" with the name "head"). In JSON it is a string, "path" or "path#name".
#include <string>

namespace engine {

struct AssetRef {
    std::string path;
    std::string name;

    bool Empty() const { return path.empty(); }
    /// "path#name", or the path alone.
    std::string ToString() const { return name.empty() ? path : path + "#" + name; }
    static AssetRef Parse(std::string_view text);
    friend bool operator==(const AssetRef&, const AssetRef&) = default;
};

} // namespace engine
