/*
 * Holds the values as a JSON object in memory and mirrors them to a file. The constructor loads
 * the file once, and the getters then read memory alone. Each setter or delete changes memory
 * first, then rewrites the whole file through Save and returns its result.
 */
#include "engine/device/KeyValues.h"

#include "engine/core/Log.h"
#include "engine/device/DataDirectory.h"

#include <nlohmann/json.hpp>
#include <system_error>

namespace engine::device {

struct KeyValues::Values {
    nlohmann::json json = nlohmann::json::object();
};

KeyValues& KeyValues::Main() {
    static KeyValues store(DataDirectory() / "preferences.json");
    return store;
}

KeyValues::KeyValues(std::filesystem::path path) : file(std::move(path)), values(std::make_unique<Values>()) {
    auto text = ReadFile(file);
    if (!text) return; // first run
    // The last argument turns exceptions off, so bad text gives a discarded value. Valid JSON that
    // is not an object, such as a list, is set aside as well, since keys need an object.
    auto parsed = nlohmann::json::parse(*text, nullptr, false);
    if (!parsed.is_discarded() && parsed.is_object()) {
        values->json = std::move(parsed);
        return;
    }
    const auto aside = file.string() + ".broken";
    std::error_code ec;
    std::filesystem::rename(file, aside, ec);
    log::Error("{} can't be read; it was moved to {} and the values start empty", file.string(), aside);
}

// Defined here because the unique_ptr needs the complete Values type to delete it.
KeyValues::~KeyValues() = default;

int KeyValues::GetInt(std::string_view key, int fallback) const {
    auto it = values->json.find(key);
    if (it == values->json.end() || !it->is_number_integer()) return fallback;
    return it->get<int>();
}

float KeyValues::GetFloat(std::string_view key, float fallback) const {
    auto it = values->json.find(key);
    // A whole number is not accepted: 3 stored with SetInt gives the fallback here. SetFloat with
    // 3 is written as 3.0, so it is still a float after a restart.
    if (it == values->json.end() || !it->is_number_float()) return fallback;
    return it->get<float>();
}

std::string KeyValues::GetString(std::string_view key, std::string fallback) const {
    auto it = values->json.find(key);
    if (it == values->json.end() || !it->is_string()) return fallback;
    return it->get<std::string>();
}

bool KeyValues::HasKey(std::string_view key) const { return values->json.contains(key); }

bool KeyValues::SetInt(std::string_view key, int value) {
    values->json[std::string(key)] = value;
    return Save();
}

bool KeyValues::SetFloat(std::string_view key, float value) {
    values->json[std::string(key)] = static_cast<double>(value);
    return Save();
}

bool KeyValues::SetString(std::string_view key, std::string value) {
    values->json[std::string(key)] = std::move(value);
    return Save();
}

bool KeyValues::DeleteKey(std::string_view key) {
    values->json.erase(std::string(key));
    return Save();
}

bool KeyValues::DeleteAll() {
    values->json = nlohmann::json::object();
    return Save();
}

bool KeyValues::Save() {
    // With `replace`, bytes that are not valid UTF-8 are written as the replacement character; the
    // default handler would throw. The text in memory keeps its original bytes until the file is
    // next loaded.
    return WriteFileAtomic(file, values->json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
}

} // namespace engine::device
