#pragma once
// The wire forms of Engine.IO 3 and socket.io 2, as their own peers speak them, without the sockets.
//
// An Engine.IO packet is a type digit and its data: 0 open, 1 close, 2 ping, 3 pong, 4 message, 5 upgrade,
// 6 noop. Over long polling a body holds several text packets, each written as "length:packet", where the
// length counts UTF-16 code units. A socket.io packet rides in a message: "2" and a JSON array
// [name, arguments...] is an event ("42[...]" on the wire), "0" a connect, "1" a disconnect.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace backend::eio {

/// UTF-16 code units of UTF-8 text: 2 for a character beyond the basic plane, 1 for any other.
size_t Utf16Length(std::string_view utf8);
/// "length:packet" for each packet, one after another.
std::string EncodePayload(const std::vector<std::string>& packets);
/// The packets of a polling body; nullopt when the framing is broken.
std::optional<std::vector<std::string>> DecodePayload(std::string_view body);

/// The engine packet that carries a socket.io event with one argument.
std::string EventPacket(std::string_view event, const nlohmann::ordered_json& argument);

struct SocketPacket {
    int type = -1;                   // socket.io packet type
    std::optional<long long> ack;    // an acknowledgement id, when the sender wants one
    std::string name;                // an event's name
    nlohmann::ordered_json argument; // an event's first argument (null when none)
};
/// A socket.io packet of the default namespace; nullopt for anything malformed or of another namespace.
std::optional<SocketPacket> ParseSocketPacket(std::string_view data);

} // namespace backend::eio
