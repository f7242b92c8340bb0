/*
 * Fills the AI's scoring weights, bot level and level tables from JSON, and picks a scoring record
 * by unit or spell name. Problems found here are reported to the load context and reading carries
 * on where it can, so a faulty value costs only itself or the rest of its table. The two level
 * tables share one reader and one sort, each given the threshold field to use.
 */
#include "ai/Blackboards.h"

#include "engine/assets/LoadContext.h"
#include "foundation/Preferences.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace Scripts::AI::Blackboards {

// A record without "Score" keeps the default weights. Keys are judged one by one: {"Weight": 2,
// "HitScore": "x"} sets Weight to 2, reports HitScore and leaves it at 10.
void Unit::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    Name = ctx.Require<std::string>(data, "Name");
    const auto* score = ctx.Find(data, "Score");
    if (!score) return;
    if (!score->is_object()) return ctx.Error("Score", "must be an object");
    for (const auto& [key, value] : score->items()) {
        // Maps the key to the member it sets; null marks an unknown key, which is reported below
        // instead of being dropped silently.
        int* field = key == "Weight"              ? &Score.Weight
                     : key == "HitScore"          ? &Score.HitScore
                     : key == "FriendlyFireScore" ? &Score.FriendlyFireScore
                     : key == "PerfectShotScore"  ? &Score.PerfectShotScore
                                                  : nullptr;
        if (!field)
            ctx.Error("Score." + key, "is not a field of UnitScore");
        else if (!value.is_number_integer())
            ctx.Error("Score." + key, "must be an integer");
        else
            *field = value.get<int>();
    }
}

void Config::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    BotLevel = ctx.Get<int>(data, "BotLevel", 1);
}

// Returns a copy, so a model can own its weights apart from the list. With duplicate names the
// earlier entry wins.
Unit Choose(const std::vector<Unit>& blackboards, std::string_view name, const Unit& fallback) {
    for (const auto& b : blackboards)
        if (b.Name == name) return b;
    return fallback;
}

} // namespace Scripts::AI::Blackboards

namespace Scripts::AI::Utils {

void UnitBlackboardTools::CopyUnitScores() {
    for (auto& target : Targets)
        target.Score = Source.Score;
}

} // namespace Scripts::AI::Utils

namespace {
// Ascending by threshold; rows of equal threshold keep their order.
template <typename Row, typename Key>
void SortRows(std::vector<Row>& rows, Key key) {
    // Insertion sort. The strict < stops a row at its equal, which keeps ties in order: thresholds
    // 50a, 20, 50b become 20, 50a, 50b.
    for (std::size_t i = 1; i < rows.size(); ++i)
        for (std::size_t j = i; j > 0 && key(rows[j]) < key(rows[j - 1]); --j)
            std::swap(rows[j], rows[j - 1]);
}

// Appends the table's rows to `out`. A missing table counts as success and adds nothing; a bad row
// ends the reading, but the rows before it stay in `out`.
template <typename Row>
bool ReadRows(const nlohmann::json* table, const char* field, const char* thresholdName, int Row::* threshold,
              std::vector<Row>& out, engine::LoadContext& ctx) {
    if (!table) return true;
    const auto list = table->is_object() ? table->find("BotLevelPairs") : table->end();
    if (!table->is_object() || list == table->end() || !list->is_array()) {
        ctx.Error(field, "must be {\"BotLevelPairs\": [rows]}");
        return false;
    }
    for (const auto& row : *list) {
        // find on a JSON value that is not an object gives end(), so these lookups may come before
        // the is_object test.
        const auto t = row.find(thresholdName);
        const auto level = row.find("Level");
        if (!row.is_object() || t == row.end() || level == row.end() || !t->is_number_integer() ||
            !level->is_number_integer()) {
            ctx.Error(field, std::string("rows need integer ") + thresholdName + " and Level");
            return false;
        }
        Row r{};
        r.*threshold = t->get<int>();
        r.Level = level->get<int>();
        out.push_back(r);
    }
    return true;
}
} // namespace

void BotLevelHandler::BotLevelData::Sort() {
    SortRows(BotLevelPairs, [](const LevelData& r) { return r.WinrateUpTo; });
}

void BotLevelHandler::PriorityBotLevelData::Sort() {
    SortRows(BotLevelPairs, [](const PriorityLevelData& r) { return r.WinNumbersUpTo; });
}

int BotLevelHandler::CalculateBotLevel(float winRate, int totalWin) const {
    (void)winRate;
    (void)totalWin;
    return Preferences::BotWins();
}

void BotLevelHandler::Load(const nlohmann::json& json, engine::LoadContext& ctx) {
    // The results are not used: an error in one table is already reported and must not keep the
    // other from loading. Rows stay in file order, as Sort is a separate call.
    ReadRows(ctx.Find(json, "data"), "data", "WinrateUpTo", &LevelData::WinrateUpTo, data.BotLevelPairs, ctx);
    ReadRows(ctx.Find(json, "priorityData"), "priorityData", "WinNumbersUpTo", &PriorityLevelData::WinNumbersUpTo,
             priorityData.BotLevelPairs, ctx);
}
