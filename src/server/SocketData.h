#pragma once
// Reading what the realtime server sends and writing the envelopes the client emits. Only the files that
// emit or decode include this, since it brings in the JSON reader.
#include "server/SocketConnectionManager.h"
#include "server/Wire.h"

#include <optional>
#include <string>

namespace ServerConnection::Messages::Socket {

/// {"payload": the record, "token": the realtime token}; the token is written as text even when empty.
template <typename T>
std::string EncodeEnvelope(const Message<T>& message) {
    Wire::OrderedJson j = Wire::OrderedJson::object();
    j["payload"] = Wire::WriteValue(message.Payload);
    j["token"] = message.Token;
    return j.dump(-1, ' ', false, Wire::OrderedJson::error_handler_t::replace);
}

} // namespace ServerConnection::Messages::Socket

template <typename T>
void SocketConnectionManager::Emit(std::string_view eventName,
                                   const ServerConnection::Messages::Socket::Message<T>& message) {
    EmitJson(eventName, ServerConnection::Messages::Socket::EncodeEnvelope(message));
}

namespace Utility {

/// The event's first argument, a JSON object or array (or a text holding one), decoded into T; none when
/// there is no argument or it doesn't decode (`error` names the member). The battle's command converter
/// is not needed here: a Tick keeps its command as raw JSON.
template <typename T>
std::optional<T> GetSocketData(const nlohmann::json& response, std::string* error = nullptr) {
    if (!response.is_array() || response.empty()) {
        if (error) *error = "no argument";
        return std::nullopt;
    }
    const nlohmann::json& first = response[0];
    if (first.is_string()) return ServerConnection::Wire::Decode<T>(first.get_ref<const std::string&>(), error);
    return ServerConnection::Wire::FromJson<T>(first, error);
}

} // namespace Utility
