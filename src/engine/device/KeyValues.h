#pragma once
// Small values kept by key between runs: whole numbers, numbers and texts, in one JSON file of the data
// directory. Every change is written at once (WriteFileAtomic), so nothing waits for an orderly exit.
// A value is read back only as the type it was stored as; any other read gives the fallback.
//
// A file that can't be parsed is moved aside to "<file>.broken" (kept for a person to look at) and the
// store starts empty; a failed write is logged and the value stays in memory.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine::device {

class KeyValues {
public:
    /// The store "preferences.json" of the data directory, read on first use.
    static KeyValues& Main();

    explicit KeyValues(std::filesystem::path file);
    ~KeyValues();
    KeyValues(const KeyValues&) = delete;
    KeyValues& operator=(const KeyValues&) = delete;

    int GetInt(std::string_view key, int fallback = 0) const;
    float GetFloat(std::string_view key, float fallback = 0) const;
    std::string GetString(std::string_view key, std::string fallback = {}) const;
    bool HasKey(std::string_view key) const;

    // Each answers whether the file was written.
    bool SetInt(std::string_view key, int value);
    bool SetFloat(std::string_view key, float value);
    bool SetString(std::string_view key, std::string value);
    bool DeleteKey(std::string_view key);
    bool DeleteAll();

    const std::filesystem::path& File() const { return file; }

private:
    bool Save();
    struct Values;
    std::filesystem::path file;
    std::unique_ptr<Values> values;
};

} // namespace engine::device
