#include "foundation/SaveObject.h"

#include "engine/core/Log.h"
#include "engine/device/DataDirectory.h"
#include "foundation/Nrbf.h"

#include <charconv>
#include <system_error>

namespace SaveFiles {

std::filesystem::path Folder() { return engine::device::DataDirectory() / "customSave"; }

bool EnsureFolder() {
    std::error_code ec;
    const auto folder = Folder();
    if (std::filesystem::is_directory(folder, ec)) return true;
    std::filesystem::create_directories(folder, ec);
    if (ec) engine::log::Error("SAVECLASS: can't make {}: {}", folder.string(), ec.message());
    return !ec;
}

namespace {

void SetAside(const std::filesystem::path& file, std::string_view saveName, std::string_view why) {
    std::filesystem::path aside = file;
    aside += ".broken";
    std::error_code ec;
    std::filesystem::rename(file, aside, ec);
    if (ec)
        engine::log::Error("SAVECLASS: {} save can't be read ({}) nor moved aside ({}); using the defaults", saveName,
                           why, ec.message());
    else
        engine::log::Error("SAVECLASS: {} save can't be read ({}); kept as {}, using the defaults", saveName, why,
                           aside.string());
}

} // namespace

std::optional<nlohmann::json> Read(const std::filesystem::path& file, std::string_view saveName, bool& missing) {
    std::error_code ec;
    missing = !std::filesystem::exists(file, ec);
    if (missing) return std::nullopt;
    auto bytes = engine::device::ReadFile(file);
    if (!bytes) {
        SetAside(file, saveName, "unreadable file");
        return std::nullopt;
    }
    std::string why;
    auto text = Nrbf::Decode(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size(), &why);
    if (!text) {
        SetAside(file, saveName, why);
        return std::nullopt;
    }
    auto json = nlohmann::json::parse(*text, nullptr, false);
    if (!json.is_object()) {
        SetAside(file, saveName, "its text is not a JSON object");
        return std::nullopt;
    }
    return json;
}

bool Write(const std::filesystem::path& file, std::string_view json) {
    const auto bytes = Nrbf::Encode(json);
    return engine::device::WriteFileAtomic(file,
                                           std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

double JsonFloat(float value) {
    char buffer[64];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    double out = 0;
    std::from_chars(buffer, end, out);
    return out;
}

void DeleteAll() {
    std::error_code ec;
    std::filesystem::remove_all(Folder(), ec);
    if (ec) engine::log::Error("SAVECLASS: can't delete {}: {}", Folder().string(), ec.message());
}

} // namespace SaveFiles
