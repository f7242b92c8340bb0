#pragma once
// A realtime event connection to a socket.io server of protocol revision 3, namespace "/".
//
// It opens on HTTP long-polling (the handshake asks for text framing) and, when the server offers it,
// probes a WebSocket and moves over: "2probe", "3probe", then it waits for the pending poll to return
// before "5". Only one poll and one post are ever in flight, since two overlapping polls end the session.
// The client pings every pingInterval the server gave and drops the connection when no packet arrives
// within pingTimeout of a ping (or pingInterval + pingTimeout of the last packet).
//
// A dropped or failed connection is tried again without limit: the n-th attempt waits
// reconnectionDelay · 2^n seconds, at most reconnectionDelayMax, spread by ± randomizationFactor (from
// engine::Random, so a test can seed it). An attempt that has not connected after `timeout` seconds fails.
// Timers run on the engine's steady clock (Time::SteadyNow), so that slow frames never make a ping late.
// Everything — handlers, events — runs on the main thread, during frames. Events emitted while not connected wait and
// go out, in order, on the next connect.
//
// One handler per event name: On again replaces it. Handlers receive the event's arguments as an array.
#include "engine/network/HttpClient.h"
#include "engine/tasks/Event.h"

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine::network {

namespace wire {
struct Packet;
}

struct SocketIoOptions {
    HttpHeaders headers{}; // sent with every polling request and the WebSocket upgrade
    bool upgrade = true;
    double reconnectionDelay = 1;    // seconds
    double reconnectionDelayMax = 5; // seconds
    double randomizationFactor = 0.5;
    double timeout = 20; // seconds to connect
    std::string path = "/socket.io/";
    std::size_t maxMessageBytes = 4u << 20;
};

class SocketIoClient {
public:
    using Handler = std::function<void(const nlohmann::json& args)>;

    /// `url` is the server's http or https address; its path is not used (see options.path).
    explicit SocketIoClient(const std::string& url, SocketIoOptions options = {});
    ~SocketIoClient();
    SocketIoClient(const SocketIoClient&) = delete;
    SocketIoClient& operator=(const SocketIoClient&) = delete;

    /// Starts connecting, and keeps the connection up until Disconnect.
    void Connect();
    /// Closes the connection and stops reconnecting. Raises OnDisconnect when it was connected.
    void Disconnect();

    /// Replaces the event's handler; an empty one removes it.
    void On(std::string event, Handler handler);
    void Emit(std::string_view event, const nlohmann::json& argument);
    /// The same with the argument already written as JSON text, so its members keep the writer's order.
    /// The text must be one valid JSON value.
    void EmitJson(std::string_view event, std::string_view argumentJson);

    bool Connected() const;
    /// "polling" or "websocket" while a session is open, else empty.
    std::string_view Transport() const;

    Event<> OnConnect;                 // every connect, the first and each after a reconnection
    Event<int> OnReconnect;            // after OnConnect, when it followed a drop or failure: attempts it took
    Event<std::string> OnDisconnect;   // a connected session ended, with the reason
    Event<std::string> OnConnectError; // an attempt failed before it connected
    Event<std::string> OnError;        // the server sent an error packet (its JSON)

    /// Seconds before reconnection attempt `attempt` (0 for the first).
    static double ReconnectDelay(int attempt, const SocketIoOptions& options);

private:
    struct Session;
    friend struct SocketIoTicker;
    void Tick();
    void StartAttempt();
    void OnHandshake(const HttpResponse& reply);
    void Poll();
    void Flush();
    void Receive(const std::vector<wire::Packet>& packets);
    /// False when the session ended meanwhile.
    bool Handle(const wire::Packet& packet);
    void HandleMessage(const std::string& text);
    void Send(char type, std::string data = {});
    /// An encoded message: out now, or on the next connect.
    void Queue(std::string text);
    void StartProbe();
    void OnProbeMessage(const std::string& text);
    void AbandonProbe(const std::string& why);
    void MaybeFinishUpgrade();
    void Fail(std::string reason);
    void Teardown();
    std::string PollingUrl() const;

    std::string base; // scheme://host:port
    bool secure = false;
    SocketIoOptions options;
    std::map<std::string, Handler, std::less<>> handlers;
    std::vector<std::string> waiting; // emitted while not connected: encoded messages
    std::unique_ptr<Session> session;
    bool wanted = false;
    bool recovering = false; // the next connect is a reconnection
    int attempts = 0;
    double retryAt = -1; // unscaled seconds; < 0 when no attempt is due
    LifeToken life = MakeLifeToken();
};

} // namespace engine::network
