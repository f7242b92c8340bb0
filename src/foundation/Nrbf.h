#pragma once
// The save files' container: a binary serialization stream whose root object is one string, the record's
// JSON. Layout (little-endian): header record 0x00 with root id 1, header id -1, version 1.0; a string
// record 0x06 with object id 1, the UTF-8 length as a 7-bit variable-length integer and the bytes; the
// message end 0x0B.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Nrbf {

std::vector<std::uint8_t> Encode(std::string_view text);

/// The root string of a stream, or nullopt (with the reason in `why`) when the bytes are not a
/// well-formed stream whose root is a string.
std::optional<std::string> Decode(const std::uint8_t* data, std::size_t size, std::string* why = nullptr);

} // namespace Nrbf
