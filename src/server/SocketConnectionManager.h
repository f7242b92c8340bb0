#pragma once
// The one connection to the realtime server: matchmaking and the turns of online matches, over socket.io.
//
// It connects at the end of start-up and registers the signed-in account on every connect, the first and
// each after a reconnection; the server answers with the realtime token that every later envelope carries.
// The account's own token goes with the handshake as the "token" header, which is what proves the
// registration to our server ("register" itself only names the account). The client reconnects by itself
// without limit (1 s growing to 5 s, randomisation 0.5, 20 s to connect); everything runs on the main
// thread. A new StartConnection, or coming back to the splash, closes the old connection first. The
// handlers given to `On` belong to the manager, one per event name, and carry over to a new connection.
//
// The account token and the realtime token are secrets: neither is ever written to the log.
#include "engine/network/SocketIoClient.h"
#include "engine/tasks/Event.h"
#include "foundation/Singletons.h"
#include "server/SocketRecords.h"

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

class SocketConnectionManager : public SingletonScriptableObject<SocketConnectionManager, ICreationMethodLocated> {
public:
    static constexpr const char* FullName = "SocketConnectionManager";

    enum class ServerAddressType : int { Build = 0, Development = 1 };
    struct AddressPerType {
        ServerAddressType AddressType = ServerAddressType::Build;
        std::string address;
    };
    /// The payload of "err".
    struct ErrorClass {
        std::string Error;
        static constexpr auto Fields() {
            return std::tuple{ServerConnection::F("message", &SocketConnectionManager::ErrorClass::Error)};
        }
    };
    struct EventName {
        static constexpr const char* Register = "register";
        static constexpr const char* Error = "err";
        static constexpr const char* FindMatch = "find-match";
        static constexpr const char* FindBot = "find-bot";
        static constexpr const char* CancelMatch = "cancel-match";
        static constexpr const char* Action = "action";
        static constexpr const char* EndMatch = "end-match";
        static constexpr const char* GetTicks = "get-ticks";
        static constexpr const char* Kill = "kill";
        static constexpr const char* ForceJoin = "force-join";
    };
    /// The event's arguments as the server sent them (a JSON array).
    using Callback = std::function<void(const nlohmann::json& response)>;

    SocketConnectionManager();
    ~SocketConnectionManager() override;

    ServerAddressType serverAddressType = ServerAddressType::Build;
    std::string Address;
    std::vector<AddressPerType> addressPerTypes;
    /// The realtime token of the last successful registration; kept across a drop until the next one.
    std::string Token;
    engine::Event<> OnConnectionRegistered;
    engine::Event<> OnDisconnected;

    /// Closes any connection there is, then builds and opens a new one for the signed-in account.
    void StartConnection();
    /// Closes the connection, if there is one, and stops it from reconnecting. Handlers stay.
    void CloseConnection();
    /// The address of the first row of the current type; empty when there is none.
    std::string GetAddress() const;
    /// Makes `address` the realtime server of the current address type (the start-up's own server).
    void UseAddress(std::string address);

    void On(const std::string& eventName, Callback callback);
    /// Sends the envelope as the event's one argument (defined in SocketData.h). Before StartConnection
    /// nothing is sent (logged); until the server has answered the registration, the event waits for it.
    template <typename T>
    void Emit(std::string_view eventName, const ServerConnection::Messages::Socket::Message<T>& message);
    /// The same with the envelope already written.
    void EmitJson(std::string_view eventName, std::string_view envelopeJson);

    bool Started() const { return socket != nullptr; }
    bool Connected() const { return socket && socket->Connected(); }
    /// Registered on the current connection (cleared by a drop).
    bool Registered() const { return registered; }
    /// The client, for tests and tools; null before StartConnection.
    engine::network::SocketIoClient* Client() { return socket.get(); }

    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

private:
    void OnConnected();
    void OnRegister(const nlohmann::json& response);
    void OnError(const nlohmann::json& response);
    void OnDrop();
    void Apply(const std::string& eventName);

    std::unique_ptr<engine::network::SocketIoClient> socket;
    std::map<std::string, Callback, std::less<>> callbacks;
    bool registered = false;
    std::vector<std::pair<std::string, std::string>> held; // events and envelopes waiting for the registration
    engine::LifeToken connection;                          // renewed for every connection, so an old one's events stop
};

namespace ServerConnection::Messages::Socket {
template <typename T>
Message<T>::Message(T payload) : Payload(std::move(payload)), Token(SocketConnectionManager::Instance().Token) {}
} // namespace ServerConnection::Messages::Socket
