/*
 * Reads the designers' unit and spell entries from JSON, joins them by key with the server's army
 * records, and answers lookups by id, class and level. `Load` builds `data` and makes each entry's
 * kind part through the `Kinds` registry, so the makers have to be registered by then. A reply
 * with code 200 goes through `RepaintData` to `Join`, which fills in entries already loaded and
 * adds none of its own. The two managers share the helpers at the top.
 */
#include "server/ArmyBalance.h"

#include "engine/core/Log.h"
#include "foundation/GameDebug.h"
#include "foundation/Notifications.h"

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <nlohmann/json.hpp>

using ServerConnection::Army;
using ServerConnection::ArmyData;

namespace {

// The level is compared with each record's `Level`, not used as an index, so gaps are fine: with
// levels 1, 3 and 5, asking for 3 gives the second record and asking for 2 gives null. The result
// points into the list passed in and is valid only as long as that list is unchanged.
const ArmyData* LevelOf(const std::optional<std::vector<ArmyData>>& levels, std::uint32_t level) {
    if (!levels) return nullptr;
    for (const ArmyData& record : *levels)
        if (record.Level == level) return &record;
    return nullptr;
}

/// Joins each server record with the first entry of its name, then orders the entries by army id.
template <typename Entry>
void Join(std::vector<Entry>& entries, const std::vector<Army>& armies) {
    for (const Army& army : armies) {
        const auto it =
            std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.Key() == army.Name; });
        // An army without a local entry is skipped. An entry without an army keeps whatever record
        // and id it had.
        if (it == entries.end()) continue;
        // The record is copied, so the entry does not depend on the reply's lifetime. If two
        // records share a name, the later one replaces the earlier.
        it->ServerBalance = army;
        // The id must be set before the sort below, which orders by it: ids 5, 3, 0 end as 0, 3,
        // 5, so entries still at 0 come first. The sort swaps whole entries, so a pointer to an
        // entry taken before a join may refer to a different one afterwards.
        it->Kind->SetID(army.ID);
    }
    // Stable, so the order never depends on the sort's internals (the library's stable sort wants a
    // deprecated buffer).
    for (std::size_t i = 1; i < entries.size(); ++i)
        for (std::size_t j = i; j > 0 && entries[j].ID() < entries[j - 1].ID(); --j)
            std::swap(entries[j], entries[j - 1]);
}

template <typename Entry>
void LoadEntries(std::vector<Entry>& entries, const Balance::KindRegistry& kinds, const nlohmann::json& json,
                 engine::LoadContext& ctx, const std::function<void(Entry&, const nlohmann::json&)>& own) {
    // Clearing comes before the checks, so a missing or malformed list leaves no entries rather
    // than the old ones.
    entries.clear();
    const auto list = json.find("data");
    if (list == json.end() || !list->is_array()) {
        ctx.Error("data", "is not a list");
        return;
    }
    for (const auto& item : *list) {
        // An item that is not an object gets an empty key and so takes the same path as one
        // without a key: reported and skipped, while the rest still load.
        const std::string key = item.is_object() ? ctx.Get(item, "Key", std::string()) : std::string();
        if (key.empty()) {
            ctx.Error("data", "has an entry without a Key");
            continue;
        }
        Entry entry(kinds.Make(key));
        // Both readers get the whole item: the kind part picks out its fields, then `own` fills
        // those of the entry itself.
        entry.Kind->Load(item, ctx);
        own(entry, item);
        entries.push_back(std::move(entry));
    }
}

std::string StatusText(std::int64_t status) { return std::to_string(status); }

/// A class's name without its namespaces and enclosing classes, from its mangled name.
std::string ShortClassName(const char* mangled) {
    int status = 0;
    // The demangler allocates its text with `malloc`, hence `free` as the deleter. If it fails,
    // the mangled name is used as it is.
    const std::unique_ptr<char, decltype(&std::free)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                            &std::free);
    std::string name = status == 0 && plain ? plain.get() : mangled;
    // Template arguments go first because they can contain `::` themselves: `a::Box<b::Item>`
    // becomes `a::Box`, then `Box`.
    name = name.substr(0, name.find('<'));
    const auto colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
}

} // namespace

// Null means that the entry is not joined, that its record has no list, or that the list lacks
// this level.
const ArmyData* UnitBalanceManager::UnitLocalBalance::GetServerBalance(std::uint32_t level) const {
    return ServerBalance ? LevelOf(ServerBalance->Data, level) : nullptr;
}

const ArmyData* UnitBalanceManager::UnitLocalBalance::GetUltimateServerBalance(std::uint32_t level) const {
    return ServerBalance ? LevelOf(ServerBalance->UltraPowerData, level) : nullptr;
}

// Built on the first call, so makers can be registered from any point in the program's start
// without depending on initialisation order.
Balance::KindRegistry& UnitBalanceManager::Kinds() {
    static Balance::KindRegistry kinds;
    return kinds;
}

void UnitBalanceManager::Load(const nlohmann::json& json, engine::LoadContext& ctx) {
    // The entry type is spelled out because it can't be deduced from a lambda passed as a
    // `std::function`.
    LoadEntries<UnitLocalBalance>(data, Kinds(), json, ctx, [&](UnitLocalBalance& entry, const nlohmann::json& item) {
        entry.icon = ctx.Get(item, "icon", std::string());
        entry.shape = ctx.Get(item, "shape", std::string());
        entry.spineAsset = ctx.Get(item, "spineAsset", std::string());
        entry.spineIcon = ctx.Get(item, "spineIcon", std::string());
        const auto space = item.find("OccupyingSpace");
        if (space != item.end() && space->is_array())
            for (const auto& cell : *space) {
                // A bad cell is reported and left out while the others are kept: [[0, 0], [1], [1,
                // 0]] gives two cells and one error.
                if (cell.is_array() && cell.size() == 2 && cell[0].is_number_integer() && cell[1].is_number_integer())
                    entry.OccupyingSpace.emplace_back(cell[0].get<int>(), cell[1].get<int>());
                else
                    ctx.Error("OccupyingSpace", "holds a cell that is not [x, y]");
            }
    });
}

// Any code other than 200 leaves the entries as they were.
void UnitBalanceManager::RefreshData(
    const ServerConnection::Restful::RestfulManager::ResponseData<std::vector<Army>>& reply) {
    if (reply.ResponseCode == 200)
        RepaintData(reply.Data);
    else if (auto* toast = ToastNotificationManager::Instance().MakeErrorNotif(
                 Format("Error While getting ArmyData Balance {0}", StatusText(reply.ResponseCode))))
        toast->Show();
}

void UnitBalanceManager::RepaintData(const std::vector<Army>& armies) { Join(data, armies); }

// The pointer goes into `data`, so look the entry up again after a `Load` or a join instead of
// keeping it.
UnitBalanceManager::UnitLocalBalance* UnitBalanceManager::GetBalance(std::uint32_t id) {
    for (auto& entry : data)
        if (entry.ID() == id) return &entry;
    engine::log::Info("No Unit Data Found with ID: {}", id);
    return nullptr;
}

void UnitBalanceManager::NotFoundByType(const char* name) {
    engine::log::Info("No Unit Data Found with Type: {}", ShortClassName(name));
}

const ArmyData* SpellBalanceManager::SpellLocalBalance::GetBalance(int level) const {
    // The sign is checked before the cast, since -1 would otherwise become 4294967295 and be
    // looked up as a level.
    const ArmyData* found = level < 0 ? nullptr : GetServerBalance(static_cast<std::uint32_t>(level));
    if (!found) GameDebug::LogFormat("Spell Level Not Found level {0}", GameDebug::Logic, level);
    return found;
}

const ArmyData* SpellBalanceManager::SpellLocalBalance::GetServerBalance(std::uint32_t level) const {
    return ServerBalance ? LevelOf(ServerBalance->Data, level) : nullptr;
}

Balance::KindRegistry& SpellBalanceManager::Kinds() {
    static Balance::KindRegistry kinds;
    return kinds;
}

void SpellBalanceManager::Load(const nlohmann::json& json, engine::LoadContext& ctx) {
    LoadEntries<SpellLocalBalance>(data, Kinds(), json, ctx, [&](SpellLocalBalance& entry, const nlohmann::json& item) {
        entry.icon = ctx.Get(item, "icon", std::string());
        // Numbers left out of the entry read as 0.
        entry.LocalBalance.damage = ctx.Get(item, "damage", 0);
        entry.LocalBalance.OccupyingSpace = ctx.Get(item, "OccupyingSpace", 0);
    });
}

void SpellBalanceManager::RefreshData(
    const ServerConnection::Restful::RestfulManager::ResponseData<std::vector<Army>>& reply) {
    if (reply.ResponseCode == 200)
        RepaintData(reply.Data);
    else if (auto* toast = ToastNotificationManager::Instance().MakeErrorNotif(
                 Format("Error While getting SpellData Balance {0}", StatusText(reply.ResponseCode))))
        toast->Show();
}

void SpellBalanceManager::RepaintData(const std::vector<Army>& armies) { Join(data, armies); }

SpellBalanceManager::SpellLocalBalance* SpellBalanceManager::GetBalance(std::uint32_t id) {
    for (auto& entry : data)
        if (entry.ID() == id) return &entry;
    engine::log::Info("No Spell Data Found with ID: {}", id);
    return nullptr;
}

// Takes the `typeid` name from the `GetBalance` template, which keeps the logging and demangling
// out of the header.
void SpellBalanceManager::NotFoundByType(const char* name) {
    engine::log::Info("No Spell Data Found with Type: {}", ShortClassName(name));
}
