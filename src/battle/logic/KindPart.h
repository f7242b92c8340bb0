#pragma once
// A unit kind's part of its balance entry, as the unit balance manager holds it: the rules' own record of
// the kind (colliders, muzzle point, tuning), read from the entry under the kind's class name.
#include "battle/logic/UnitKindBalance.h"
#include "server/BalanceEntry.h"

#include <memory>

namespace Logic {

class KindPart : public Balance::KindPart {
public:
    explicit KindPart(std::unique_ptr<UnitKindBalance> kind) : kind(std::move(kind)) {}
    const std::string& Key() const override { return kind->Key; }
    std::uint32_t ID() const override { return kind->ID; }
    void SetID(std::uint32_t id) override { kind->ID = id; }
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override { kind->Load(data, ctx); }
    const UnitKindBalance& Rules() const { return *kind; }

private:
    std::unique_ptr<UnitKindBalance> kind;
};

/// Registers the maker of each of the fifteen kinds' parts by class name.
void RegisterKindParts(Balance::KindRegistry& registry);
/// The rules' record of an entry's part; null for a part no kind of the rules made.
const UnitKindBalance* RulesOf(const Balance::KindPart* part);

} // namespace Logic
