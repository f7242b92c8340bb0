/*
 * Makes the kind part of a balance entry, with a fallback that keeps the entry's JSON as text.
 */
#include "server/BalanceEntry.h"

#include <nlohmann/json.hpp>

namespace Balance {

void OpaqueKindPart::Load(const nlohmann::json& data, engine::LoadContext&) { json = data.dump(); }

std::unique_ptr<KindPart> KindRegistry::Make(const std::string& key) const {
    const auto it = makers.find(key);
    // A maker that returns null also ends at the opaque part, so the result is never null.
    if (it != makers.end())
        if (auto made = it->second()) return made;
    return std::make_unique<OpaqueKindPart>(key);
}

} // namespace Balance
