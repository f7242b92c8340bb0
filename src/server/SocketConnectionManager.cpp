/*
 * Keeps the game's realtime connection: it picks a server address, opens a Socket.IO client,
 * registers the account and passes events both ways. Load has to supply the addresses before
 * StartConnection, and the REST sign-in must have produced its token by then, because the token
 * goes into the connection's headers. After connecting, OnConnected sends the registration and
 * OnRegister opens the gate; until then EmitJson holds other events in `held`. Callbacks given to
 * On are kept apart from the client, so they survive a restart.
 */
#include "server/SocketConnectionManager.h"

#include "engine/assets/Choice.h"
#include "engine/core/Log.h"
#include "foundation/GameDebug.h"
#include "server/RestfulManager.h"
#include "server/SocketData.h"
#include "server/UserManager.h"

#include <nlohmann/json.hpp>

using ServerConnection::Messages::Socket::Message;
using ServerConnection::Messages::Socket::RegisterResponse;

namespace {
constexpr engine::Choices<SocketConnectionManager::ServerAddressType, 2> kAddressTypes{{
    {"Build", SocketConnectionManager::ServerAddressType::Build},
    {"Development", SocketConnectionManager::ServerAddressType::Development},
}};
} // namespace

SocketConnectionManager::SocketConnectionManager() = default;
SocketConnectionManager::~SocketConnectionManager() = default;

void SocketConnectionManager::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    serverAddressType = engine::GetChoice(ctx, data, "serverAddressType", kAddressTypes, ServerAddressType::Build);
    // Cleared first so that loading again replaces the rows and does not add to them.
    addressPerTypes.clear();
    const nlohmann::json* rows = ctx.Find(data, "addressPerTypes");
    // A missing or null list is no error; the table stays empty and StartConnection will later
    // refuse to connect.
    if (!rows || rows->is_null()) return;
    if (!rows->is_array()) return ctx.Error("addressPerTypes", "is not a list");
    for (const auto& row : *rows) {
        if (!row.is_object()) {
            ctx.Error("addressPerTypes", "holds a row that is not an object");
            // A bad row is reported and skipped, and the rows after it still load.
            continue;
        }
        AddressPerType entry;
        entry.AddressType = engine::GetChoice(ctx, row, "AddressType", kAddressTypes, ServerAddressType::Build,
                                              "addressPerTypes.AddressType");
        entry.address = ctx.Get(row, "address", std::string());
        addressPerTypes.push_back(std::move(entry));
    }
}

// The first row of the chosen type wins and later duplicates are ignored. An empty string means
// there is no address, which StartConnection checks for.
std::string SocketConnectionManager::GetAddress() const {
    for (const auto& row : addressPerTypes)
        if (row.AddressType == serverAddressType) return row.address;
    return {};
}

// Changes the same row GetAddress would pick, or adds one if there is none. An open connection is
// not touched: the new address counts from the next StartConnection.
void SocketConnectionManager::UseAddress(std::string address) {
    for (auto& row : addressPerTypes)
        if (row.AddressType == serverAddressType) {
            row.address = std::move(address);
            return;
        }
    addressPerTypes.push_back({serverAddressType, std::move(address)});
}

void SocketConnectionManager::StartConnection() {
    // Any old client goes first, so calling this twice leaves one connection and not two.
    CloseConnection();
    Address = GetAddress();
    if (Address.empty()) {
        GameDebug::LogError("No realtime server address for this address type", GameDebug::Socket);
        engine::log::Error("the realtime server has no address; no connection is made");
        return;
    }
    engine::network::SocketIoOptions options;
    // The proof of the registration: our server registers only the account whose token this is.
    options.headers = {{"token", ServerConnection::Restful::RestfulManager::Instance().Token()}};
    socket = std::make_unique<engine::network::SocketIoClient>(Address, std::move(options));
    // The subscriptions below are tied to this token, and resetting it in CloseConnection ends
    // them. It must exist before the first Subscribe.
    connection = engine::MakeLifeToken();
    GameDebug::Log("Starting Socket Server...", GameDebug::Socket);
    socket->OnConnect.Subscribe(connection, [this] { OnConnected(); });
    socket->OnDisconnect.Subscribe(connection, [this](const std::string&) { OnDrop(); });
    socket->OnConnectError.Subscribe(connection, [](const std::string& why) {
        GameDebug::LogErrorFormat("Connection failed: {0}", GameDebug::Socket, why);
    });
    socket->On(EventName::Register, [this](const nlohmann::json& response) { OnRegister(response); });
    socket->On(EventName::Error, [this](const nlohmann::json& response) { OnError(response); });
    // Callbacks registered before this client existed are attached now, ahead of Connect, so that
    // no early event is missed.
    for (const auto& [name, callback] : callbacks)
        Apply(name);
    socket->Connect();
}

void SocketConnectionManager::CloseConnection() {
    held.clear(); // they were the old connection's account's
    if (!socket) return;
    connection.reset(); // the old client's drop is not ours to report
    socket->Disconnect();
    socket.reset();
    registered = false;
}

// A second callback for the same name replaces the first. With a client open it takes effect at
// once; otherwise StartConnection attaches it.
void SocketConnectionManager::On(const std::string& eventName, Callback callback) {
    callbacks[eventName] = std::move(callback);
    Apply(eventName);
}

void SocketConnectionManager::Apply(const std::string& eventName) {
    if (!socket) return;
    auto it = callbacks.find(eventName);
    if (it == callbacks.end()) return;
    socket->On(eventName, it->second);
}

void SocketConnectionManager::EmitJson(std::string_view eventName, std::string_view envelopeJson) {
    if (!socket) {
        engine::log::Error("'{}' emitted before the realtime connection started; dropped", eventName);
        return;
    }
    // The server refuses every other event until it has answered the registration: they wait for the
    // answer (a search pressed while the connection was down would otherwise be lost).
    if (!registered && eventName != EventName::Register) {
        // Both views are copied into strings, because the caller's text may be gone by the time
        // the registration is answered.
        held.emplace_back(std::string(eventName), std::string(envelopeJson));
        return;
    }
    socket->EmitJson(eventName, envelopeJson);
}

void SocketConnectionManager::OnConnected() {
    GameDebug::Log("Socket Connection Started", GameDebug::Socket);
    ServerConnection::Register payload;
    const auto& user = UserManager::Instance().UserData;
    // With no account loaded the registration goes out with user ID 0.
    payload.UserID = user ? user->ID : 0;
    Emit(EventName::Register, Message<ServerConnection::Register>(payload, ""));
}

// Completes the registration, sends what was held and then tells the listeners. If the answer does
// not decode, `registered` stays false and the held events go on waiting.
void SocketConnectionManager::OnRegister(const nlohmann::json& response) {
    std::string error;
    auto reply = Utility::GetSocketData<RegisterResponse>(response, &error);
    if (!reply) {
        GameDebug::LogErrorFormat("The register answer does not decode: {0}", GameDebug::Socket, error);
        return;
    }
    Token = std::move(reply->Token);
    // Set before the listeners run, so what they emit goes straight out and is not held again.
    registered = true;
    GameDebug::LogFormat("Socket registered for user {0}", GameDebug::Socket, reply->UserID);
    // What waited goes out in order, in envelopes that carry this registration's token.
    auto waiting = std::move(held);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    held.clear();
    for (auto& [name, envelope] : waiting) {
        // With exceptions turned off, bad JSON gives a discarded value that is no object, and the
        // envelope is then sent unchanged. The ordered type keeps the keys in their original
        // order.
        auto message = nlohmann::ordered_json::parse(envelope, nullptr, false);
        if (message.is_object()) {
            message["token"] = Token;
            // Invalid UTF-8 is replaced, where the default handler would throw.
            envelope = message.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        }
        if (socket) socket->EmitJson(name, envelope);
    }
    // Comes last, so events sent by listeners follow those that waited.
    OnConnectionRegistered.Invoke();
}

void SocketConnectionManager::OnError(const nlohmann::json& response) {
    auto reply = Utility::GetSocketData<ErrorClass>(response);
    GameDebug::LogErrorFormat("Error {0}", GameDebug::Socket, reply ? reply->Error : std::string("(unreadable)"));
}

void SocketConnectionManager::OnDrop() {
    // From here on new events are held until the next registration is answered. The client itself
    // is kept.
    registered = false;
    GameDebug::LogError("Disconnected", GameDebug::Socket);
    OnDisconnected.Invoke();
}
