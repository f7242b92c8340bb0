#pragma once
// The game's data files: where they live and how one is read.
//
// Every asset path is relative to the asset root ("scenes/menu.json", "sounds/tank-attack.ogg"). The root is
// $ZELKORA_ASSETS when set, else <directory of the program>/../assets, which is where the build puts them.
// A file that is missing or malformed is reported with its path (and line and column for JSON); nothing
// here throws.
#include "engine/assets/LoadContext.h"
#include "engine/core/Log.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace engine {

class Assets {
public:
    static const std::filesystem::path& Root();
    /// Points every later lookup elsewhere (tests, tools).
    static void SetRoot(std::filesystem::path root);
    static std::filesystem::path PathOf(std::string_view asset) { return Root() / asset; }
    static bool Exists(std::string_view asset);

    /// The file's text, or nullopt with `error` set to "file: reason".
    static std::optional<std::string> ReadText(std::string_view asset, std::string* error = nullptr);
    /// Parses text that came from `asset`; on a syntax error `error` reads "file: line L, column C: reason".
    static std::optional<nlohmann::json> ParseJson(std::string_view asset, const std::string& text,
                                                   std::string* error = nullptr);
    /// Reads and parses the file. Without `error` a failure is logged; with it the caller reports.
    static std::optional<nlohmann::json> LoadJson(std::string_view asset, std::string* error = nullptr);

    /// Reads a record from a JSON file through its `void Load(const nlohmann::json&, LoadContext&)`, which
    /// uses ctx.Get / ctx.Require. Every bad field is logged as "file: field: message"; answers false when
    /// the file could not be read or any field was bad (the fields that were good are filled in).
    template <typename T>
    static bool LoadRecord(std::string_view asset, T& record) {
        auto json = LoadJson(asset);
        if (!json) return false;
        return ReadRecord(std::string(asset), *json, record);
    }
    /// The same for JSON already in hand; `file` names it in messages.
    template <typename T>
    static bool ReadRecord(const std::string& file, const nlohmann::json& json, T& record) {
        LoadContext ctx(file, nullptr);
        if (!json.is_object())
            ctx.Error("", "must be a JSON object");
        else
            record.Load(json, ctx);
        for (auto& e : ctx.Errors())
            log::Error("{}", e);
        return ctx.Errors().empty();
    }
};

} // namespace engine
