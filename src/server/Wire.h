#pragma once
// JSON form of the server records and request bodies.
//
// A record lists its members once, in wire order, through `static constexpr auto Fields()`; reading and
// writing both walk that list. Writing keeps the listed order, writes an empty text or an absent list or
// record as null, and enumerations as their numbers. Reading matches member names without regard to ASCII
// case, ignores members it does not know and keeps the default of a missing or null member. Anything else
// that does not fit (a text where a number belongs, a negative or too large count, a list that is not an
// array) fails the whole decode with the member's path, so a hostile reply ends in a message, never in a
// half-read record. Only this header and the files that use it see nlohmann/json in full.
#include "server/Records.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

namespace ServerConnection::Wire {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

template <typename T>
struct IsVector : std::false_type {};
template <typename T>
struct IsVector<std::vector<T>> : std::true_type {};
template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

bool SameName(std::string_view a, std::string_view b);
/// The member of `object` named `name` in any case, or null.
const Json* FindMember(const Json& object, std::string_view name);

template <typename T>
bool ReadValue(const Json& j, T& out, std::string& path);

template <typename T>
bool ReadRecord(const Json& j, T& out, std::string& path) {
    if (!j.is_object()) return false;
    bool ok = true;
    std::apply(
        [&](const auto&... field) {
            ((ok = ok &&
                   [&] {
                       const Json* member = FindMember(j, field.wire);
                       if (!member || member->is_null()) return true;
                       const std::size_t mark = path.size();
                       path += '.';
                       path += field.wire;
                       if (!ReadValue(*member, out.*(field.member), path)) return false;
                       path.resize(mark);
                       return true;
                   }()),
             ...);
        },
        T::Fields());
    return ok;
}

template <typename T>
bool ReadValue(const Json& j, T& out, std::string& path) {
    if (j.is_null()) return true;
    if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) return false;
        out = j.get<bool>();
        return true;
    } else if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> raw{};
        if (!ReadValue(j, raw, path)) return false;
        out = static_cast<T>(raw);
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        using Limits = std::numeric_limits<T>;
        if (j.is_number_unsigned()) {
            const auto v = j.get<std::uint64_t>();
            if (v > static_cast<std::uint64_t>(Limits::max())) return false;
            out = static_cast<T>(v);
            return true;
        }
        if (j.is_number_integer()) {
            const auto v = j.get<std::int64_t>();
            if (v < static_cast<std::int64_t>(Limits::min())) return false;
            if (v > 0 && static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(Limits::max())) return false;
            out = static_cast<T>(v);
            return true;
        }
        if (j.is_number_float()) {
            // A whole number written with a fraction part ("3.0") is still that number.
            const double v = j.get<double>();
            if (!std::isfinite(v) || v != std::floor(v)) return false;
            if (v < static_cast<double>(Limits::min()) || v >= std::ldexp(1.0, Limits::digits)) return false;
            out = static_cast<T>(v);
            return true;
        }
        return false;
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!j.is_number()) return false;
        const double v = j.get<double>();
        if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<T>::max())) return false;
        out = static_cast<T>(v);
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string()) return false;
        out = j.get<std::string>();
        return true;
    } else if constexpr (std::is_same_v<T, RawJson>) {
        out.Text = j.dump();
        return true;
    } else if constexpr (IsOptional<T>::value) {
        typename T::value_type value{};
        if (!ReadValue(j, value, path)) return false;
        out = std::move(value);
        return true;
    } else if constexpr (IsVector<T>::value) {
        if (!j.is_array()) return false;
        T list;
        list.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            const std::size_t mark = path.size();
            path += '[' + std::to_string(i) + ']';
            typename T::value_type item{};
            // A null item of a list of records stays a default record.
            if (!ReadValue(j[i], item, path)) return false;
            path.resize(mark);
            list.push_back(std::move(item));
        }
        out = std::move(list);
        return true;
    } else {
        return ReadRecord(j, out, path);
    }
}

template <typename T>
OrderedJson WriteValue(const T& value);

template <typename T>
OrderedJson WriteRecord(const T& record) {
    OrderedJson j = OrderedJson::object();
    std::apply([&](const auto&... field) { ((j[field.wire] = WriteValue(record.*(field.member))), ...); }, T::Fields());
    return j;
}

template <typename T>
OrderedJson WriteValue(const T& value) {
    if constexpr (std::is_enum_v<T>) {
        return static_cast<std::underlying_type_t<T>>(value);
    } else if constexpr (std::is_arithmetic_v<T>) { // bool included: it stays a JSON boolean
        return value;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return value.empty() ? OrderedJson() : OrderedJson(value);
    } else if constexpr (std::is_same_v<T, RawJson>) {
        if (value.Text.empty()) return nullptr;
        auto parsed = OrderedJson::parse(value.Text, nullptr, false);
        return parsed.is_discarded() ? OrderedJson() : parsed;
    } else if constexpr (IsOptional<T>::value) {
        return value ? WriteValue(*value) : OrderedJson();
    } else if constexpr (IsVector<T>::value) {
        OrderedJson list = OrderedJson::array();
        for (const auto& item : value)
            list.push_back(WriteValue(item));
        return list;
    } else {
        return WriteRecord(value);
    }
}

template <typename T>
std::optional<T> FromJson(const Json& j, std::string* error = nullptr) {
    T value{};
    std::string path = "$";
    bool ok = false;
    if constexpr (IsVector<T>::value) {
        ok = j.is_array() && ReadValue(j, value, path);
    } else {
        ok = j.is_object() && ReadRecord(j, value, path);
    }
    if (!ok) {
        if (error) *error = "bad member " + path;
        return std::nullopt;
    }
    return value;
}

/// Parses `text` into a record or a list of records. On failure `error` (if given) names the member.
template <typename T>
std::optional<T> Decode(std::string_view text, std::string* error = nullptr) {
    const Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        if (error) *error = "not JSON";
        return std::nullopt;
    }
    return FromJson<T>(j, error);
}

/// A record's value given as its JSON object or as a text holding that object's JSON.
template <typename T>
std::optional<T> DecodeObjectOrText(const RawJson& value, std::string* error = nullptr) {
    const Json j = Json::parse(value.Text, nullptr, false);
    if (j.is_string()) return Decode<T>(j.get_ref<const std::string&>(), error);
    if (j.is_discarded()) {
        if (error) *error = "not JSON";
        return std::nullopt;
    }
    return FromJson<T>(j, error);
}

/// The record's JSON text (UTF-8).
template <typename T>
std::string Encode(const T& value) {
    return WriteValue(value).dump();
}

} // namespace ServerConnection::Wire
