/*
 * Turns the two integer pairs into JSON objects and back; keys are case-sensitive, so a pair saved
 * as X and Y reads as (0, 0) through the x and y reader.
 */
#include "foundation/ValueTypes.h"

namespace {

int IntMember(const nlohmann::json& j, const char* name, int fallback) {
    if (!j.is_object()) return fallback;
    auto it = j.find(name);
    // The type test comes before get, which would throw on a string.
    if (it == j.end() || !it->is_number_integer()) return fallback;
    return it->get<int>();
}

} // namespace

void to_json(nlohmann::json& j, const SerializeVector2Int& v) { j = {{"X", v.X}, {"Y", v.Y}}; }
void from_json(const nlohmann::json& j, SerializeVector2Int& v) {
    v = SerializeVector2Int(IntMember(j, "X", 0), IntMember(j, "Y", 0));
}
void to_json(nlohmann::json& j, const GridCoordination& c) { j = {{"x", c.x}, {"y", c.y}}; }
void from_json(const nlohmann::json& j, GridCoordination& c) {
    c = GridCoordination(IntMember(j, "x", 0), IntMember(j, "y", 0));
}
