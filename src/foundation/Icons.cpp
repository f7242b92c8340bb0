/*
 * Resolves icon ids, reward kinds, levels and shop names to sprite references, then loads the
 * sprite in a task that calls back with it. Load fills the tables from JSON, and the lookups scan
 * them in order, so the first matching entry wins. A failed lookup logs an error and starts no
 * task. Country flags take another path: their sprites are resolved during Load and returned
 * directly. IconImage sits on top, asking the manager for its icon on waking and whenever its type
 * changes.
 */
#include "foundation/Icons.h"

#include "engine/assets/AssetLoader.h"
#include "engine/assets/LoadContext.h"
#include "engine/rendering/Sprite.h"
#include "engine/scene/Object.h"
#include "foundation/Extensions.h"
#include "foundation/Format.h"

#include <algorithm>
#include <cctype>

namespace IconSystem {

namespace {

struct IdName {
    IconID id;
    std::string_view name;
};
// The one link between ids and their text. A new IconID needs a row here, or it has no name, is
// missing from AllIconIDs, and is refused in "datas" and in IconImage's "icon". The row order is
// the order AllIconIDs returns.
constexpr IdName kNames[] = {
    {IconID::Leaderboard, "Leaderboard"},
    {IconID::Setting, "Setting"},
    {IconID::DailyReward, "DailyReward"},
    {IconID::Flag, "Flag"},
    {IconID::Level, "Level"},
    {IconID::Health, "Health"},
    {IconID::Power, "Power"},
    {IconID::Lock, "Lock"},
    {IconID::STAR, "STAR"},
    {IconID::MEDAL, "MEDAL"},
    {IconID::ARMY, "ARMY"},
    {IconID::SPELL, "SPELL"},
    {IconID::ULTRA_POWER, "ULTRA_POWER"},
    {IconID::NEW_ARMY, "NEW_ARMY"},
    {IconID::NEW_SPELL, "NEW_SPELL"},
    {IconID::CHEST, "CHEST"},
    {IconID::XP, "XP"},
    {IconID::HAT, "HAT"},
    {IconID::AVATAR, "AVATAR"},
    {IconID::NEW_CHEST, "NEW_CHEST"},
    {IconID::MONEY, "MONEY"},
    {IconID::AD, "AD"},
    {IconID::KEY, "KEY"},
    {IconID::RANDOM, "RANDOM"},
    {IconID::STARSHOP, "STARSHOP"},
    {IconID::MEDALSHOP, "MEDALSHOP"},
    {IconID::ADSHOP, "ADSHOP"},
};

std::string Lower(std::string_view s) {
    std::string out(s);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for bytes above 127.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Sprites arrive on a later frame, as every load by reference does. The task belongs to no object: the
// callback decides whether its target still exists.
engine::Task<> Deliver(std::string sprite, SpriteCallback callback) {
    const engine::Sprite* s = co_await engine::LoadSpriteAsync(engine::AssetRef::Parse(sprite));
    // The sprite is passed on untested, so a callback has to check for null itself.
    if (callback) callback(s);
}

// Deliver takes its arguments by value, so the coroutine owns the string and the callback across
// the wait, and the caller's references may end as soon as this returns.
void Start(const std::string& sprite, SpriteCallback callback) {
    engine::Scheduler::Main().Start(Deliver(sprite, std::move(callback)));
}

std::vector<IconManager::UnitLevelData> ReadLevels(const nlohmann::json& json, const char* field,
                                                   engine::LoadContext& ctx) {
    std::vector<IconManager::UnitLevelData> out;
    auto it = json.find(field);
    // An absent table is allowed and comes back empty; only a field of the wrong kind is an error.
    if (it == json.end()) return out;
    if (!it->is_array()) {
        ctx.Error(field, "must be a list");
        return out;
    }
    for (const auto& e : *it)
        out.push_back({ctx.Require<int>(e, "level", 0), ctx.Require<std::string>(e, "sprite", ""),
                       ctx.Get<std::string>(e, "nameKey", "")});
    return out;
}

} // namespace

std::string_view IconIDName(IconID id) {
    // The names are string literals, so the returned view never dangles.
    for (const auto& n : kNames)
        if (n.id == id) return n.name;
    return {};
}

const std::vector<IconID>& AllIconIDs() {
    // Built on the first call and kept, so callers may hold the reference.
    static const std::vector<IconID> all = [] {
        std::vector<IconID> v;
        for (const auto& n : kNames)
            v.push_back(n.id);
        return v;
    }();
    return all;
}

void IconManager::Load(const nlohmann::json& json, engine::LoadContext& ctx) {
    if (auto it = json.find("datas"); it != json.end() && it->is_object()) {
        for (auto& [name, sprite] : it->items()) {
            auto found =
                std::find_if(std::begin(kNames), std::end(kNames), [&](const IdName& n) { return n.name == name; });
            // An unknown name costs only its own entry; the rest of the table is still read.
            if (found == std::end(kNames)) {
                ctx.Error("datas." + name, "names no icon id");
                continue;
            }
            // A value that is not a string is kept as an entry with an empty sprite. GetIcon can
            // then tell an icon without a reference from an icon that is not listed.
            datas.push_back({found->id, sprite.is_string() ? sprite.get<std::string>() : std::string()});
        }
    } else {
        ctx.Error("datas", "must be an object of icon id to sprite");
    }
    if (auto it = json.find("countryDatas"); it != json.end() && it->is_object()) {
        for (auto& [country, sprite] : it->items()) {
            const std::string name = sprite.is_string() ? sprite.get<std::string>() : std::string();
            // Looked up now rather than on request, since GetCountryFlag returns a pointer and has
            // no callback through which to deliver a later load.
            countryDatas.emplace_back(country, engine::Sprites::Find(name));
            countryDatas.back().spriteName = name;
        }
    } else {
        ctx.Error("countryDatas", "must be an object of country to sprite");
    }
    levelDatas = ReadLevels(json, "levelDatas", ctx);
    UpgradelevelDatas = ReadLevels(json, "UpgradelevelDatas", ctx);
}

// Returns before anything is loaded. On either error the callback is dropped without being called,
// so a caller must not wait for it.
void IconManager::GetIcon(IconID id, SpriteCallback callback) const {
    const std::string_view name = IconIDName(id);
    auto it = std::find_if(datas.begin(), datas.end(), [&](const Data& d) { return d.type == id; });
    if (it == datas.end()) {
        engine::log::Error("{}", Format("No Icon Data found type of {0} ID {1}", name, name));
        return;
    }
    if (it->sprite.empty()) {
        engine::log::Error("{}", Format("Icon Data type of {0} ID {1} has no assetreference", name, name));
        return;
    }
    Start(it->sprite, std::move(callback));
}

void IconManager::GetIcon(ServerConnection::BundleTypes kind, SpriteCallback callback) const {
    const IconID id = Extensions::ToIconID(static_cast<int>(kind));
    auto it = std::find_if(datas.begin(), datas.end(), [&](const Data& d) { return d.type == id; });
    if (it == datas.end() || it->sprite.empty()) {
        // The kinds' names are those of their icon ids.
        const std::string_view name = IconIDName(id);
        // A kind whose icon id has no name is logged by its number, so the line still tells which
        // kind was asked for.
        engine::log::Error("{}",
                           Format("No Reward Icon Data found type of {0}",
                                  name.empty() ? std::to_string(static_cast<std::uint32_t>(kind)) : std::string(name)));
        return;
    }
    Start(it->sprite, std::move(callback));
}

namespace {
// Matches the level's value, not its position, so a table may have gaps and stand in any order:
// with entries for 1, 5 and 10, level 5 finds the second and level 6 logs an error.
void LevelIcon(const std::vector<IconManager::UnitLevelData>& table, int level, SpriteCallback callback) {
    auto it = std::find_if(table.begin(), table.end(), [&](const auto& d) { return d.level == level; });
    if (it == table.end() || it->sprite.empty()) {
        engine::log::Error("{}", Format("No Unit Level Icon Data found type of {0}", level));
        return;
    }
    Start(it->sprite, std::move(callback));
}
} // namespace

void IconManager::GetLevelIcon(int level, SpriteCallback callback) const {
    LevelIcon(levelDatas, level, std::move(callback));
}
void IconManager::GetUpgradeLevelIcon(int level, SpriteCallback callback) const {
    LevelIcon(UpgradelevelDatas, level, std::move(callback));
}

void IconManager::GetShopIcon(std::string_view name, SpriteCallback callback) const {
    const std::string wanted = Lower(name);
    // Whole names are compared, both in small letters, so "ad" finds AD and not ADSHOP.
    auto it =
        std::find_if(datas.begin(), datas.end(), [&](const Data& d) { return Lower(IconIDName(d.type)) == wanted; });
    if (it == datas.end() || it->sprite.empty()) {
        engine::log::Error("No Shop Icon Data found type of {} ID {}", name, name);
        return;
    }
    Start(it->sprite, std::move(callback));
}

const engine::Sprite* IconManager::GetCountryFlag(std::string_view countryName) const {
    for (const auto& c : countryDatas)
        if (c.CountryName == countryName) return c.sprite;
    engine::log::Warn("No Country Icon Data found type of {}. Defaulting to Iran", countryName);
    // The fallback is a second scan by name, so the entry for Iran may stand anywhere in the
    // table.
    for (const auto& c : countryDatas)
        if (c.CountryName == "Iran") return c.sprite;
    return nullptr; // the asset check keeps "Iran" in the table
}

// The type is stored first because Repaint reads it. If this runs before Awake, the image handle
// is still empty and that repaint shows nothing; Awake then repaints with the stored type.
void IconImage::SetType(IconID id) {
    type = id;
    Repaint();
}

void IconImage::Awake() {
    if (auto* image = GetObject().GetComponent<engine::Image>()) icon = image->GetHandle<engine::Image>();
    Repaint();
}

void IconImage::Repaint() {
    // The callback captures a copy of the handle instead of this, because the component may be
    // gone when the sprite arrives. The handle then tests false and the sprite is ignored.
    engine::Handle<engine::Image> target = icon;
    IconManager::Instance().GetIcon(type, [target](const engine::Sprite* sprite) {
        // A null sprite leaves the image showing what it had.
        if (target && sprite) target->SetSprite(sprite);
    });
}

void IconImage::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    // "type" names the component itself in files, so the icon's id is "icon".
    const std::string name = ctx.Get<std::string>(data, "icon", std::string(IconIDName(type)));
    // Without an "icon" field the name searched for is that of the current type, so the loop finds
    // the same id and nothing changes.
    for (const auto& n : kNames)
        if (n.name == name) {
            type = n.id;
            return;
        }
    ctx.Error("icon", "names no icon id");
}

} // namespace IconSystem
