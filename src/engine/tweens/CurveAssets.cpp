/*
 * Loads curves from JSON assets and shares one immutable instance per asset path through a
 * process-wide cache. Read resolves a data field through Get, which parses a curve on first
 * request and then returns the cached pointer until Clear empties the cache.
 */
#include "engine/tweens/CurveAssets.h"

#include "engine/assets/Assets.h"
#include "engine/assets/LoadContext.h"

#include <map>
#include <nlohmann/json.hpp>

namespace engine {

namespace {

// std::less<> lets find take a string_view without building a std::string.
std::map<std::string, std::shared_ptr<const Curve>, std::less<>>& Cache() {
    static std::map<std::string, std::shared_ptr<const Curve>, std::less<>> cache;
    return cache;
}

} // namespace

std::shared_ptr<const Curve> CurveAssets::Get(std::string_view asset, std::string* error) {
    if (auto it = Cache().find(asset); it != Cache().end()) return it->second;
    std::string why;
    auto json = Assets::LoadJson(asset, &why);
    std::shared_ptr<const Curve> curve;
    if (json) {
        const auto keys = json->is_object() ? json->find("keys") : json->end();
        if (keys == json->end())
            why = std::string(asset) + ": must be an object with \"keys\"";
        else if (auto read = Curve::FromJson(*keys, why))
            curve = std::make_shared<const Curve>(std::move(*read));
        else
            why = std::string(asset) + ": keys: " + why;
    }
    // A failure is not cached, so the next request tries the asset again.
    if (!curve) {
        if (error) *error = why;
        return nullptr;
    }
    Cache().emplace(std::string(asset), curve);
    return curve;
}

void CurveAssets::Read(const nlohmann::json& data, LoadContext& ctx, const char* field,
                       std::shared_ptr<const Curve>& out) {
    const nlohmann::json* value = ctx.Find(data, field);
    // An absent or null field is no error and leaves `out` as it was, so a default set beforehand
    // survives.
    if (!value || value->is_null()) return;
    if (!value->is_string()) return ctx.Error(field, "must be the path of a curve asset");
    std::string error;
    if (auto curve = Get(value->get<std::string>(), &error))
        out = std::move(curve);
    else
        ctx.Error(field, error);
}

// Curves still held elsewhere stay alive through their shared_ptr.
void CurveAssets::Clear() { Cache().clear(); }

} // namespace engine
