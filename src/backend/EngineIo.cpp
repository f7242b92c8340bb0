/*
 * Translates between packets in memory and the text that long polling and socket.io put on the
 * wire, keeping no state. Both payload functions measure packets in UTF-16 units, so valid UTF-8
 * framed by one is split again by the other. Malformed input to the parsers comes back as nullopt,
 * not as an exception.
 */
#include "backend/EngineIo.h"

#include <charconv>

namespace backend::eio {

size_t Utf16Length(std::string_view utf8) {
    size_t units = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xc0) == 0x80) continue; // continuation byte
        // A lead byte from 0xf0 up starts a four-byte character, a surrogate pair in UTF-16: one
        // ASCII letter and one emoji are five bytes but three units.
        units += (c >= 0xf0) ? 2 : 1;
    }
    return units;
}

std::string EncodePayload(const std::vector<std::string>& packets) {
    std::string out;
    for (const auto& p : packets) {
        out += std::to_string(Utf16Length(p));
        out += ':';
        out += p;
    }
    return out;
}

std::optional<std::vector<std::string>> DecodePayload(std::string_view body) {
    std::vector<std::string> packets;
    size_t i = 0;
    while (i < body.size()) {
        size_t colon = body.find(':', i);
        if (colon == std::string_view::npos || colon == i || colon - i > 10) return std::nullopt;
        size_t units = 0;
        auto [end, ec] = std::from_chars(body.data() + i, body.data() + colon, units);
        // The number must reach right up to the colon, so "1x:" is refused.
        if (ec != std::errc() || end != body.data() + colon) return std::nullopt;
        // Walk `units` UTF-16 units of UTF-8 text.
        size_t j = colon + 1, counted = 0;
        while (counted < units) {
            if (j >= body.size()) return std::nullopt;
            auto c = static_cast<unsigned char>(body[j]);
            size_t bytes = c < 0x80 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
            counted += bytes == 4 ? 2 : 1;
            j += bytes;
        }
        // A length ending inside a surrogate pair overshoots (1 asked, 2 counted), and a character
        // cut off by the body's end pushes j past it.
        if (counted != units || j > body.size()) return std::nullopt;
        packets.emplace_back(body.substr(colon + 1, j - colon - 1));
        i = j;
    }
    return packets;
}

std::string EventPacket(std::string_view event, const nlohmann::ordered_json& argument) {
    return "42" + nlohmann::ordered_json::array({event, argument}).dump();
}

// For example, 27["hi",5] gives type 2, ack 7, name "hi" and argument 5.
std::optional<SocketPacket> ParseSocketPacket(std::string_view data) {
    if (data.empty() || data[0] < '0' || data[0] > '6') return std::nullopt;
    SocketPacket p;
    p.type = data[0] - '0';
    size_t i = 1;
    if (i < data.size() && data[i] == '/') {
        size_t comma = data.find(',', i);
        std::string_view nsp = data.substr(i, comma == std::string_view::npos ? std::string_view::npos : comma - i);
        if (nsp != "/") return std::nullopt;
        i = comma == std::string_view::npos ? data.size() : comma + 1;
    }
    size_t digits = i;
    while (digits < data.size() && data[digits] >= '0' && data[digits] <= '9')
        ++digits;
    if (digits > i) {
        long long ack = 0;
        // Fifteen digits fit a long long, so the conversion below cannot overflow.
        if (digits - i > 15) return std::nullopt;
        std::from_chars(data.data() + i, data.data() + digits, ack);
        p.ack = ack;
        i = digits;
    }
    if (p.type != 2) return p;
    auto array = nlohmann::ordered_json::parse(data.substr(i), nullptr, false);
    if (array.is_discarded() || !array.is_array() || array.empty() || !array[0].is_string()) return std::nullopt;
    p.name = array[0].get<std::string>();
    if (array.size() > 1) p.argument = array[1];
    return p;
}

} // namespace backend::eio
