/*
 * Out-of-line helpers for the server records: the price names, the chest skip price and the JSON
 * member lookup.
 */
#include "server/Records.h"

#include "server/Wire.h"

#include <cmath>

namespace ServerConnection {

std::string_view PriceTypeName(PriceTypes type) {
    switch (type) {
    case PriceTypes::STAR:
        return "STAR";
    case PriceTypes::MEDAL:
        return "MEDAL";
    case PriceTypes::KEY:
        return "KEY";
    case PriceTypes::AD:
        return "AD";
    }
    // Reached by a number outside the enumeration, such as one cast from a reply.
    return {};
}

// Rounds up: with Cost 10 per 60 seconds, 61 seconds come to 10.17 and cost 11.
std::int32_t ChestConfig::CalculateCost(std::int32_t time) const {
    const SkipChestFormulaConfig formula = SkipFormula.value_or(SkipChestFormulaConfig{});
    const float cost = formula.Cost * static_cast<float>(time) / formula.TimeSeconds;
    // A formula without a time span prices nothing rather than dividing into infinity.
    if (!std::isfinite(cost)) return 0;
    const float up = std::ceil(cost);
    // A float can't hold 2147483647, so the test uses 2^31; converting a larger value to int32
    // would be undefined.
    if (up >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (up <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(up);
}

namespace Wire {

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The exact spelling wins over one that differs in ASCII case. The pointer leads into `object` and
// lives no longer than it.
const Json* FindMember(const Json& object, std::string_view name) {
    const auto exact = object.find(name);
    if (exact != object.end()) return &*exact;
    for (const auto& [key, value] : object.items())
        if (SameName(key, name)) return &value;
    return nullptr;
}

} // namespace Wire
} // namespace ServerConnection
