/*
 * Serves parsed rigs by name from one static map, so repeated requests share a single RigData. A
 * first request checks the name, loads the JSON, parses it and resolves its sprites before the
 * result is stored; Clear empties the map, so later requests load again.
 */
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/rendering/Sprite.h"
#include "engine/rigs/RigData.h"

#include <cctype>
#include <nlohmann/json.hpp>
#include <unordered_map>

namespace engine {

namespace {

std::unordered_map<std::string, std::shared_ptr<const RigData>>& Cache() {
    static std::unordered_map<std::string, std::shared_ptr<const RigData>> rigs;
    return rigs;
}

} // namespace

bool RigLibrary::ValidName(std::string_view name) {
    if (name.empty() || name.find("..") != std::string_view::npos || name.front() == '/') return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '/')) return false;
    return true;
}

std::shared_ptr<const RigData> RigLibrary::Get(std::string_view name) {
    auto& rigs = Cache();
    const std::string key(name);
    if (auto it = rigs.find(key); it != rigs.end()) return it->second;
    if (!ValidName(name)) {
        log::Error("rigs: '{}' is not a rig name", key);
        return nullptr;
    }
    const std::string file = "rigs/" + key + ".json";
    auto json = Assets::LoadJson(file);
    // A failed load isn't cached, so the next Get tries the file again.
    if (!json) return nullptr;
    std::vector<std::string> errors;
    auto rig = RigData::Parse(*json, file, errors);
    rig->Resolve(&Sprites::Find, errors);
    // Errors don't reject the rig: it is cached anyway, so later calls return it without repeating
    // them.
    for (auto& e : errors)
        log::Error("{}", e);
    rigs.emplace(key, rig);
    return rig;
}

void RigLibrary::Clear() { Cache().clear(); }

} // namespace engine
