#pragma once
// One small record kept between runs in its own file, "<data dir>/customSave/<name>.<extension>": the
// record's JSON as the root string of a binary serialization stream (see Nrbf.h).
//
// A record T has a parameterless constructor giving its defaults and two members:
//     void Write(nlohmann::ordered_json& j) const;  // its fields, in declaration order
//     void Read(const nlohmann::json& j);           // each field present and valid; others keep defaults
// Writing replaces the file whole through a temporary file, so a crash or a full disk leaves the old
// one; a failed write is logged. A file that can't be read is set aside as "<file>.broken", logged, and
// the defaults are used (and written).
#include "engine/core/Log.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace SaveFiles {

/// The engine's data directory followed by "/customSave".
std::filesystem::path Folder();
/// Creates the folder when missing; false (logged) when it can't be made.
bool EnsureFolder();
/// The JSON object of a save, or nullopt when there is none (`missing` set) or it can't be read; an
/// unreadable file is moved aside and logged with `saveName`.
/// What reading a save found: the record, no file, a bad file now kept aside, or a bad file that could not be
/// moved (it must then not be written over).
enum class ReadOutcome { Found, Missing, SetAside, Kept };
std::optional<nlohmann::json> Read(const std::filesystem::path& file, std::string_view saveName, ReadOutcome& outcome);
/// Writes the stream holding `json`; false (logged) on failure, with the old file left whole.
bool Write(const std::filesystem::path& file, std::string_view json);
/// A float as the shortest decimal that reads back as the same float (0.7f is written 0.7).
double JsonFloat(float value);
/// Deletes the folder and every save in it.
void DeleteAll();

} // namespace SaveFiles

template <typename T>
class SaveObject {
public:
    SaveObject(std::string saveName, std::string extensionName)
        : saveName(std::move(saveName)), extentionName(std::move(extensionName)) {}

    static std::filesystem::path folderName() { return SaveFiles::Folder(); }
    std::filesystem::path saveAddress() const { return folderName() / (saveName + "." + extentionName); }

    /// Reads the file into Data, or starts from the defaults and writes them when there is none.
    void Load() {
        SaveFiles::EnsureFolder();
        SaveFiles::ReadOutcome outcome{};
        auto json = SaveFiles::Read(saveAddress(), saveName, outcome);
        data = T();
        if (json) {
            data.Read(*json);
            return;
        }
        if (outcome == SaveFiles::ReadOutcome::Kept) return; // the defaults, without losing what is there
        if (outcome == SaveFiles::ReadOutcome::Missing)
            engine::log::Error("SAVECLASS: No data found for {} save, creating one", saveName);
        Save();
    }
    /// Writes Data, replacing the file whole. False when the write failed (logged; the old file stays).
    bool Save() {
        SaveFiles::EnsureFolder();
        nlohmann::ordered_json j = nlohmann::ordered_json::object();
        data.Write(j);
        return SaveFiles::Write(saveAddress(), j.dump());
    }

    T& Data() { return data; }
    const T& Data() const { return data; }
    void SetData(T value) { data = std::move(value); }

    static void DeleteFile() { SaveFiles::DeleteAll(); }

private:
    std::string saveName;
    std::string extentionName;
    T data{};
};
