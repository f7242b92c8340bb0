#pragma once
// Fields that name one of a fixed set of values ("drawMode": "Sliced", "alignment": "center"). A name
// matches whatever its case, so "sliced", "Sliced" and "SLICED" are the same choice.
#include "engine/assets/LoadContext.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

/// The names of a choice field and the value each stands for.
template <typename E, std::size_t N>
using Choices = std::array<std::pair<std::string_view, E>, N>;

/// Equal but for the case of ASCII letters.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

/// The value that `field` of `data` names, or `fallback` when the field is absent. Anything else (a name
/// not in `names`, a value that is not a string) is reported as "must be one of a, b, c" under `reportAs`,
/// or under `field` when that is empty, and gives `fallback`.
template <typename E, std::size_t N>
E GetChoice(LoadContext& ctx, const nlohmann::json& data, const char* field, const Choices<E, N>& names, E fallback,
            std::string_view reportAs = {}) {
    const nlohmann::json* value = ctx.Find(data, field);
    if (!value || value->is_null()) return fallback;
    if (value->is_string())
        for (const auto& [name, choice] : names)
            if (SameNameIgnoringCase(name, value->get_ref<const std::string&>())) return choice;
    std::string allowed;
    for (const auto& [name, choice] : names)
        allowed += (allowed.empty() ? "" : ", ") + std::string(name);
    ctx.Error(reportAs.empty() ? std::string_view(field) : reportAs, "must be one of " + allowed);
    return fallback;
}

} // namespace engine
