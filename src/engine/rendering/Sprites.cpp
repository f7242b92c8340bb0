/*
 * Fills one registry, shared by the whole program, from JSON atlas indexes and answers lookups by
 * name. Load creates the page textures from their headers, then turns each sprite's pixel
 * rectangle into texture coordinates using the page's size. Sprites point at pages the same
 * registry owns, so Clear drops both together. Loads add up: a later index joins the earlier ones,
 * and a bad entry is skipped without undoing the good ones.
 */
#include "engine/core/Log.h"
#include "engine/rendering/Sprite.h"
#include "engine/rendering/Texture.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <vector>

namespace engine {

namespace {
// Together with std::equal_to<>, is_transparent lets find take a string_view without building a
// std::string. This works because equal text hashes the same as either type.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Handed-out pointers rely on these containers: unordered_map does not move its elements when it
// rehashes, and pages are held by unique_ptr, so a growing vector moves only the owners.
struct Registry {
    std::unordered_map<std::string, Sprite, NameHash, std::equal_to<>> sprites;
    std::vector<std::unique_ptr<Texture>> pages;
};

Registry& Store() {
    static Registry registry;
    return registry;
}

// Needs exactly `n` numbers. On false, `out` may be partly written, so the caller must drop the
// values.
bool ReadFloats(const nlohmann::json& j, float* out, std::size_t n) {
    if (!j.is_array() || j.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) return false;
        out[i] = j[i].get<float>();
    }
    return true;
}
} // namespace

bool Sprites::Load(const std::string& indexFile) {
    std::ifstream in(indexFile);
    if (!in) {
        log::Error("{}: can't open the atlas index", indexFile);
        return false;
    }
    nlohmann::json index;
    try {
        index = nlohmann::json::parse(in);
    } catch (const std::exception& ex) {
        log::Error("{}: not JSON: {}", indexFile, ex.what());
        return false;
    }
    const auto dir = std::filesystem::path(indexFile).parent_path();
    auto& store = Store();
    bool ok = true;

    // The pages of this index only, in its order, with null for a failed one. Sprites name their
    // page by number, so leaving out a failed page would shift every later one.
    std::vector<const Texture*> pages;
    if (!index.contains("pages") || !index["pages"].is_array()) {
        log::Error("{}: pages: must be a list of file names", indexFile);
        return false;
    }
    for (const auto& page : index["pages"]) {
        std::unique_ptr<Texture> texture =
            page.is_string() ? Texture::LoadWhenDrawn((dir / page.get<std::string>()).string()) : nullptr;
        if (!texture) ok = false;
        // Taken before the move below, which leaves `texture` empty.
        pages.push_back(texture.get());
        if (texture) store.pages.push_back(std::move(texture));
    }

    const auto sprites = index.find("sprites");
    if (sprites == index.end() || !sprites->is_array()) {
        log::Error("{}: sprites: must be a list", indexFile);
        return false;
    }
    for (std::size_t i = 0; i < sprites->size(); ++i) {
        const auto& entry = (*sprites)[i];
        Sprite s;
        float rect[4], size[2], pivot[2], border[4] = {0, 0, 0, 0}, origin[2] = {0, 0};
        // A missing page number becomes -1, which the range check refuses.
        const int page = entry.value("page", -1);
        if (!entry.contains("name") || !entry["name"].is_string() || page < 0 ||
            page >= static_cast<int>(pages.size()) || !ReadFloats(entry.value("rect", nlohmann::json()), rect, 4) ||
            !ReadFloats(entry.value("size", nlohmann::json()), size, 2) ||
            !ReadFloats(entry.value("pivot", nlohmann::json()), pivot, 2) ||
            (entry.contains("border") && !ReadFloats(entry["border"], border, 4)) ||
            (entry.contains("sourceOrigin") && !ReadFloats(entry["sourceOrigin"], origin, 2))) {
            log::Error("{}: sprites[{}]: needs a name, a page, a rect, a size and a pivot", indexFile, i);
            ok = false;
            continue;
        }
        s.name = entry["name"].get<std::string>();
        s.texture = pages[static_cast<std::size_t>(page)];
        // The failed page has already made the result false.
        if (!s.texture) continue;
        const float w = static_cast<float>(s.texture->Width()), h = static_cast<float>(s.texture->Height());
        // The rect is x, y, width, height in page pixels. On a 1000x500 page, [100, 50, 200, 100]
        // gives u 0.1..0.3 and v 0.1..0.3.
        s.uv = {rect[0] / w, rect[1] / h, (rect[0] + rect[2]) / w, (rect[1] + rect[3]) / h};
        s.size = {size[0], size[1]};
        s.pivot = {pivot[0], pivot[1]};
        s.border = {border[0], border[1], border[2], border[3]};
        s.sourceOrigin = {origin[0], origin[1]};
        std::string name = s.name;
        // The first sprite of a name wins, since emplace leaves an existing entry alone. The
        // message takes the name from the JSON because `name` and `s` may have been moved from.
        if (!store.sprites.emplace(std::move(name), std::move(s)).second) {
            log::Error("{}: sprites[{}]: a sprite named '{}' is loaded already", indexFile, i,
                       entry["name"].get<std::string>());
            ok = false;
        }
    }
    return ok;
}

void Sprites::Clear() {
    Store().sprites.clear();
    Store().pages.clear();
}

std::size_t Sprites::Count() { return Store().sprites.size(); }

const Sprite* Sprites::Find(std::string_view name) {
    auto& sprites = Store().sprites;
    auto it = sprites.find(name);
    return it == sprites.end() ? nullptr : &it->second;
}

const Sprite* Sprites::Get(std::string_view name) {
    const Sprite* s = Find(name);
    if (!s) log::Error("no sprite named '{}'", name);
    return s;
}

} // namespace engine
