/*
 * Finds the asset root, reads files below it and parses them as JSON. The root lives in one slot
 * that is filled on first use and that SetRoot overwrites, so later lookups see the change.
 * LoadJson chains ReadText and ParseJson; a failure in either goes to the caller's string when one
 * is given, else to the log.
 */
#include "engine/assets/Assets.h"

#include "engine/assets/AssetRef.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace engine {

namespace {
std::filesystem::path DefaultRoot() {
    // A variable set to the empty string counts as unset.
    if (const char* env = std::getenv("ZELKORA_ASSETS"); env && *env) return env;
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "assets";
    // A program at /opt/game/bin/zelkora gives /opt/game/assets. The path is folded as text, so
    // nothing on disk has to exist.
    return (exe.parent_path() / ".." / "assets").lexically_normal();
}

std::filesystem::path& RootSlot() {
    static std::filesystem::path root = DefaultRoot();
    return root;
}

// nlohmann's messages start with "[json.exception.parse_error.101] parse error at line 1, column 5: ...".
std::string CleanParseMessage(std::string what) {
    if (auto close = what.find("] "); what.starts_with("[json.exception") && close != std::string::npos)
        what.erase(0, close + 2);
    if (what.starts_with("parse error at ")) what.erase(0, 15);
    return what;
}
} // namespace

const std::filesystem::path& Assets::Root() { return RootSlot(); }

void Assets::SetRoot(std::filesystem::path root) { RootSlot() = std::move(root); }

bool Assets::Exists(std::string_view asset) {
    std::error_code ec;
    return std::filesystem::is_regular_file(PathOf(asset), ec);
}

std::optional<std::string> Assets::ReadText(std::string_view asset, std::string* error) {
    std::ifstream in(PathOf(asset), std::ios::binary);
    if (!in) {
        const std::string message = std::string(asset) + ": " + (Exists(asset) ? "can't be read" : "no such file");
        if (error)
            *error = message;
        else
            log::Error("{}", message);
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return std::move(text).str();
}

std::optional<nlohmann::json> Assets::ParseJson(std::string_view asset, const std::string& text, std::string* error) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& ex) {
        const std::string message = std::string(asset) + ": " + CleanParseMessage(ex.what());
        if (error)
            *error = message;
        else
            log::Error("{}", message);
        return std::nullopt;
    }
}

std::optional<nlohmann::json> Assets::LoadJson(std::string_view asset, std::string* error) {
    auto text = ReadText(asset, error);
    // ReadText has already reported the failure; a second message here would repeat it.
    if (!text) return std::nullopt;
    return ParseJson(asset, *text, error);
}

AssetRef AssetRef::Parse(std::string_view text) {
    // Splits at the first '#': "units/gunner#head" gives "units/gunner" and "head". Any later '#'
    // stays in the name.
    const auto hash = text.find('#');
    if (hash == std::string_view::npos) return {std::string(text), {}};
    return {std::string(text.substr(0, hash)), std::string(text.substr(hash + 1))};
}

} // namespace engine
