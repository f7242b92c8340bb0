/*
 * Turns transport packets and event messages into text and back; the decoders answer nullopt for
 * malformed input. A polling body goes through DecodePayload, which cuts it by UTF-16 length and
 * gives the pieces to DecodePacket; the data of a message packet is then what DecodeMessage reads.
 * Lengths are counted by SequenceLength in both directions, so a body whose UTF-8 is broken can't
 * be cut and is refused whole. The functions share no state and can be called in any order.
 */
#include "engine/network/SocketIoPackets.h"

namespace engine::network::wire {

namespace {
/// Bytes of the UTF-8 sequence starting at `at`, or 0 when it isn't one (overlong forms and surrogates too).
std::size_t SequenceLength(std::string_view s, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned lead = byte(at);
    std::size_t length;
    unsigned low = 0x80, high = 0xBF; // allowed range of the second byte
    if (lead < 0x80) return 1;
    // C0 and C1 could only begin overlong forms, so two-byte leads start at C2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After E0, a second byte below A0 would be overlong; after ED, one above 9F would encode
        // a surrogate (D800 to DFFF).
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // F0 needs at least 90 to reach U+10000, and F4 at most 8F to stay within U+10FFFF.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // Comes before the second byte is read: a sequence cut off by the end of the text would be
    // indexed past it.
    if (at + length > s.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    return length;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Invalid UTF-8 inside a string becomes U+FFFD; the library's default handler would throw instead.
std::string Dump(const nlohmann::json& json) {
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
} // namespace

std::optional<std::size_t> Utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        const std::size_t n = SequenceLength(utf8, at);
        if (n == 0) return std::nullopt;
        // Four-byte sequences lie above U+FFFF and take a surrogate pair: "a😀" is 5 bytes but 1 +
        // 2 = 3 units.
        units += n == 4 ? 2 : 1;
        at += n;
    }
    return units;
}

std::optional<Packet> DecodePacket(std::string_view text) {
    Packet packet;
    if (text.starts_with('b')) {
        packet.binary = true;
        text.remove_prefix(1);
    }
    if (text.empty() || text[0] < '0' || text[0] > '6') return std::nullopt;
    packet.type = static_cast<PacketType>(text[0]);
    packet.data = std::string(text.substr(1));
    return packet;
}

std::string EncodePacket(const Packet& packet) {
    std::string text = packet.binary ? "b" : "";
    text += static_cast<char>(packet.type);
    return text + packet.data;
}

// All or nothing: one bad packet discards those already decoded. "2:401:2" gives a Message with
// data "0", then a Ping.
std::optional<std::vector<Packet>> DecodePayload(std::string_view body) {
    if (body.empty()) return std::nullopt;
    std::vector<Packet> packets;
    for (std::size_t at = 0; at < body.size();) {
        std::size_t units = 0, digits = 0;
        // At most ten digits, so the sum fits 64 bits; an eleventh stands where the colon must be,
        // and the body is refused.
        while (at < body.size() && IsDigit(body[at]) && digits < 10) {
            units = units * 10 + static_cast<std::size_t>(body[at] - '0');
            ++at;
            ++digits;
        }
        if (digits == 0 || at >= body.size() || body[at] != ':') return std::nullopt;
        const std::size_t start = ++at;
        for (std::size_t counted = 0; counted < units;) {
            if (at >= body.size()) return std::nullopt; // cut short
            const std::size_t n = SequenceLength(body, at);
            if (n == 0) return std::nullopt;
            counted += n == 4 ? 2 : 1;
            if (counted > units) return std::nullopt; // the length splits a surrogate pair
            at += n;
        }
        // An empty entry has no type digit. DecodePacket would refuse it, and the whole body with
        // it, so it is skipped first.
        if (units == 0) continue;
        auto packet = DecodePacket(body.substr(start, at - start));
        if (!packet) return std::nullopt;
        packets.push_back(std::move(*packet));
    }
    return packets;
}

std::string EncodePayload(const std::vector<Packet>& packets) {
    std::string body;
    for (const auto& p : packets) {
        const std::string text = EncodePacket(p);
        body += std::to_string(Utf16Length(text).value_or(text.size()));
        body += ':';
        body += text;
    }
    return body;
}

// A first pass counts open brackets, so deep nesting is refused before any value is built.
// Brackets within strings don't count, and a backslash hides the next character, so an escaped
// quote doesn't end the string. The 65th open level gives a discarded value, as does a syntax
// error, which parse is told not to throw.
nlohmann::json ParseJson(std::string_view text) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) return nlohmann::json(nlohmann::json::value_t::discarded);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return nlohmann::json::parse(text, nullptr, false);
}

std::optional<Message> DecodeMessage(std::string_view text) {
    if (text.empty() || text[0] < '0' || text[0] > '6') return std::nullopt;
    Message m;
    m.type = static_cast<MessageType>(text[0] - '0');
    std::size_t at = 1;
    if (m.type == MessageType::BinaryEvent || m.type == MessageType::BinaryAck) {
        const std::size_t dash = text.find('-', at);
        // One to six digits: the count stays at most 999999 and fits an int.
        if (dash == std::string_view::npos || dash == at || dash - at > 6) return std::nullopt;
        for (std::size_t i = at; i < dash; ++i) {
            if (!IsDigit(text[i])) return std::nullopt;
            m.attachments = m.attachments * 10 + (text[i] - '0');
        }
        at = dash + 1;
    }
    // 2/chat,7["hi"] reads as type 2, namespace "/chat", id 7, then the array. A namespace without
    // a comma runs to the end of the text and leaves no id or data.
    if (at < text.size() && text[at] == '/') {
        const std::size_t comma = text.find(',', at);
        const std::size_t end = comma == std::string_view::npos ? text.size() : comma;
        m.nsp = std::string(text.substr(at, end - at));
        at = comma == std::string_view::npos ? end : comma + 1;
    }
    if (at < text.size() && IsDigit(text[at])) {
        std::uint64_t id = 0;
        for (int digits = 0; at < text.size() && IsDigit(text[at]); ++at, ++digits) {
            if (digits == 18) return std::nullopt; // past what a safe integer of the peer holds
            id = id * 10 + static_cast<std::uint64_t>(text[at] - '0');
        }
        m.id = id;
    }
    if (at < text.size()) {
        m.data = ParseJson(text.substr(at));
        if (m.data.is_discarded()) return std::nullopt;
    }
    // These shape checks let a caller use an event's data[0] as a string without looking first.
    switch (m.type) {
    case MessageType::Event:
    case MessageType::BinaryEvent:
        if (!m.data.is_array() || m.data.empty() || !m.data[0].is_string()) return std::nullopt;
        break;
    case MessageType::Ack:
    case MessageType::BinaryAck:
        if (!m.data.is_array()) return std::nullopt;
        break;
    case MessageType::Connect:
        if (!m.data.is_null() && !m.data.is_object()) return std::nullopt;
        break;
    default:
        break;
    }
    return m;
}

std::string EncodeMessage(const Message& m) {
    std::string text = std::to_string(static_cast<int>(m.type));
    if (m.type == MessageType::BinaryEvent || m.type == MessageType::BinaryAck)
        text += std::to_string(m.attachments) + "-";
    // The default namespace is left out; DecodeMessage starts from "/" when none is written.
    if (m.nsp != "/" && !m.nsp.empty()) text += m.nsp + ",";
    if (m.id) text += std::to_string(*m.id);
    if (!m.data.is_null()) text += Dump(m.data);
    return text;
}

} // namespace engine::network::wire
