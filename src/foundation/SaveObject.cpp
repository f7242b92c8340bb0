/*
 * Carries a record's JSON to and from its save file, with the binary stream of `Nrbf` as the form
 * on disk. `Read` tells a missing file from a bad one and tries to move the bad one aside before
 * it reports. The outcome decides what `SaveObject::Load` may do next: after `Kept` it must not
 * save, because the old file still stands at that path.
 */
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
    // An error from this check is not final: `create_directories` sets `ec` afresh, so its result
    // alone decides the return value.
    if (std::filesystem::is_directory(folder, ec)) return true;
    std::filesystem::create_directories(folder, ec);
    if (ec) engine::log::Error("SAVECLASS: can't make {}: {}", folder.string(), ec.message());
    return !ec;
}

namespace {

// The first free "<file>.broken", "<file>.broken-2", ... so an earlier kept copy is never overwritten.
std::filesystem::path AsideName(const std::filesystem::path& file) {
    std::error_code ec;
    for (int n = 1;; ++n) {
        std::filesystem::path aside = file;
        // `+=` appends to the file name itself, so "a.sav" gives "a.sav.broken", then
        // "a.sav.broken-2"; `/` would make a child path instead.
        aside += n == 1 ? std::string(".broken") : ".broken-" + std::to_string(n);
        if (!std::filesystem::exists(aside, ec) || n >= 1000) return aside;
    }
}

/// True when the file was moved aside; false when it is still where it was and must not be written over.
bool SetAside(const std::filesystem::path& file, std::string_view saveName, std::string_view why) {
    const std::filesystem::path aside = AsideName(file);
    std::error_code ec;
    std::filesystem::rename(file, aside, ec);
    if (ec) {
        engine::log::Error("SAVECLASS: {} save can't be read ({}) nor moved aside ({}); using the defaults and "
                           "leaving the file as it is",
                           saveName, why, ec.message());
        return false;
    }
    engine::log::Error("SAVECLASS: {} save can't be read ({}); kept as {}, using the defaults", saveName, why,
                       aside.string());
    return true;
}

} // namespace

std::optional<nlohmann::json> Read(const std::filesystem::path& file, std::string_view saveName, ReadOutcome& outcome) {
    std::error_code ec;
    const bool exists = std::filesystem::exists(file, ec);
    if (ec) { // can't tell: treat it as there, so nothing writes over it
        engine::log::Error("SAVECLASS: can't look at {} save: {}; using the defaults", saveName, ec.message());
        outcome = ReadOutcome::Kept;
        return std::nullopt;
    }
    if (!exists) {
        outcome = ReadOutcome::Missing;
        return std::nullopt;
    }
    // Failures past the existence check leave through here, so `outcome` matches what really
    // happened to the file on disk.
    const auto fail = [&](std::string_view why) {
        outcome = SetAside(file, saveName, why) ? ReadOutcome::SetAside : ReadOutcome::Kept;
        return std::nullopt;
    };
    auto bytes = engine::device::ReadFile(file);
    if (!bytes) return fail("unreadable file");
    std::string why;
    auto text = Nrbf::Decode(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size(), &why);
    if (!text) return fail(why);
    // With exceptions off, bad syntax gives a discarded value, which is not an object either; the
    // one test below covers both that and valid JSON of another type.
    auto json = nlohmann::json::parse(*text, nullptr, false);
    if (!json.is_object()) return fail("its text is not a JSON object");
    outcome = ReadOutcome::Found;
    return json;
}

bool Write(const std::filesystem::path& file, std::string_view json) {
    const auto bytes = Nrbf::Encode(json);
    return engine::device::WriteFileAtomic(file,
                                           std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Goes through text because a plain cast keeps the float's error: 0.7f would become
// 0.699999988079071 in the file. `to_chars` gives the shortest text for the float, "0.7", and
// reading that as a double yields the value JSON prints as 0.7.
double JsonFloat(float value) {
    char buffer[64];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    double out = 0;
    std::from_chars(buffer, end, out);
    return out;
}

// The folder goes too, which is why `SaveObject::Save` calls `EnsureFolder` before it writes. A
// folder that doesn't exist is no error.
void DeleteAll() {
    std::error_code ec;
    std::filesystem::remove_all(Folder(), ec);
    if (ec) engine::log::Error("SAVECLASS: can't delete {}: {}", Folder().string(), ec.message());
}

} // namespace SaveFiles
