/*
 * Ties the rules' unit kinds to the balance registry: one function registers a maker per kind
 * name, the other gets the rules' record back from a part.
 */
#include "battle/logic/KindPart.h"

#include "battle/logic/UnitKinds.h"

#include <string>
#include <string_view>

namespace Logic {

void RegisterKindParts(Balance::KindRegistry& registry) {
    // The maker holds a view of the name, not a copy, so the characters must outlive the registry.
    for (std::string_view name : UnitKindNames())
        registry.Register(std::string(name), [name] { return std::make_unique<KindPart>(MakeKindBalance(name)); });
}

const UnitKindBalance* RulesOf(const Balance::KindPart* part) {
    const auto* own = dynamic_cast<const KindPart*>(part);
    return own ? &own->Rules() : nullptr;
}

} // namespace Logic
