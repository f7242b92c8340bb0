#pragma once
// The two layers of the realtime wire, revision 3 of the transport protocol, as the peers send them.
//
// Transport packets: one digit for the type (0 open, 1 close, 2 ping, 3 pong, 4 message, 5 upgrade, 6 noop)
// and the text after it. A WebSocket frame carries one packet. A long-polling body carries several, each
// as "<length>:<packet>", where the length counts UTF-16 code units of the packet (an emoji counts two):
// 19:42["echo","سلام😀"]. A packet sent base64-encoded ("b4...") is binary and is reported, not decoded.
//
// Messages (transport type 4) carry the event layer: a type digit (0 connect, 1 disconnect, 2 event, 3 ack,
// 4 error, 5 binary event, 6 binary ack), "<attachments>-" for the binary ones, "/nsp," for a namespace
// other than "/", an ack id, then JSON: 2["echo",{"a":1}].
//
// Everything here is pure and total: any input decodes or answers nullopt. JSON nested deeper than
// kMaxJsonDepth is refused before it is parsed. Internal to the network module: it includes the JSON library.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::network::wire {

enum class PacketType : char {
    Open = '0',
    Close = '1',
    Ping = '2',
    Pong = '3',
    Message = '4',
    Upgrade = '5',
    Noop = '6',
};

struct Packet {
    PacketType type = PacketType::Noop;
    std::string data{};
    bool binary = false; // data is still base64
    bool operator==(const Packet&) const = default;
};

std::optional<Packet> DecodePacket(std::string_view text);
std::string EncodePacket(const Packet& packet);
std::optional<std::vector<Packet>> DecodePayload(std::string_view body);
std::string EncodePayload(const std::vector<Packet>& packets);
/// UTF-16 code units of UTF-8 text; nullopt when it isn't UTF-8.
std::optional<std::size_t> Utf16Length(std::string_view utf8);

inline constexpr int kMaxJsonDepth = 64;
/// JSON text within the depth limit, or discarded.
nlohmann::json ParseJson(std::string_view text);

enum class MessageType : int {
    Connect = 0,
    Disconnect = 1,
    Event = 2,
    Ack = 3,
    Error = 4,
    BinaryEvent = 5,
    BinaryAck = 6
};

struct Message {
    MessageType type = MessageType::Event;
    std::string nsp = "/";
    std::optional<std::uint64_t> id{};
    int attachments = 0;
    nlohmann::json data{}; // null when absent; an event's is an array that starts with its name
};

std::optional<Message> DecodeMessage(std::string_view text);
std::string EncodeMessage(const Message& message);

} // namespace engine::network::wire
