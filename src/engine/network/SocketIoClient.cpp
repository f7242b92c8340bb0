/*
 * Keeps a Socket.IO connection going over HTTP long-polling and moves it to a WebSocket when the
 * server offers one. Connect starts a Session, which the handshake reply opens; the server's
 * CONNECT message then releases the events held in `waiting`. Incoming packets pass through Handle
 * and HandleMessage to the handlers, while outgoing ones gather in the session's outbox until
 * Flush sends them. Tick, run before each update, enforces deadlines, sends pings and starts
 * retries. A lost connection goes through Fail, which drops the whole Session, so code that has
 * run a handler compares session ids before going on.
 */
#include "engine/network/SocketIoClient.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/network/SocketIoPackets.h"
#include "engine/network/UrlParts.h"
#include "engine/network/WebSocket.h"
#include "engine/scene/Object.h"
#include "engine/scene/Runtime.h"

#include <algorithm>
#include <cmath>

namespace engine::network {

namespace {
// Never destroyed: a client that a static holds may be destroyed at exit after this list would have been.
std::vector<SocketIoClient*>& Live() {
    static auto* live = new std::vector<SocketIoClient*>;
    return *live;
}

// Each Session takes a new number, so comparing ids shows whether a handler has replaced the
// session in the meantime.
std::uint64_t nextSessionId = 1;

// Percent-encodes all but the characters a URL may carry as they are: "a/b" becomes "a%2Fb".
// Setting bit 0x20 folds upper case to lower, so one range test covers both.
std::string Escape(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= '0' && u <= '9') || ((u | 0x20) >= 'a' && (u | 0x20) <= 'z') || c == '-' || c == '_' || c == '.' ||
            c == '~') {
            out += c;
        } else {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    return out;
}

std::string Describe(const HttpResponse& reply) {
    if (reply.error != HttpError::None) return std::string(ToString(reply.error)) + ": " + reply.errorText;
    return "status " + std::to_string(reply.status);
}

/// A handshake number in milliseconds, as seconds; nullopt unless a whole number from 1 ms to an hour.
std::optional<double> Milliseconds(const nlohmann::json& value) {
    // A fraction such as 25.5 is refused, not rounded; 25000 gives 25.0.
    if (!value.is_number_integer()) return std::nullopt;
    const auto ms = value.get<std::int64_t>();
    if (ms < 1 || ms > 3'600'000) return std::nullopt;
    return static_cast<double>(ms) / 1000.0;
}
} // namespace

struct SocketIoTicker {
    // Walks a copy, because a handler run by Tick may create or destroy clients. The search
    // compares pointers without following them, so a client destroyed earlier in this round is
    // skipped.
    static void TickAll() {
        const auto clients = Live();
        for (SocketIoClient* c : clients)
            if (std::find(Live().begin(), Live().end(), c) != Live().end()) c->Tick();
    }
};

// All that belongs to one connection attempt and the connection it becomes. Resetting it expires
// `token`, which makes HttpClient drop the session's requests; that is why their callbacks use
// `session` without a null check.
struct SocketIoClient::Session {
    std::uint64_t id = nextSessionId++;
    LifeToken token = MakeLifeToken(); // every request of this session is bound to it
    std::string sid;
    double pingInterval = 25, pingTimeout = 20; // seconds
    // All are SteadyNow times. connectDeadline covers the handshake and the wait for CONNECT,
    // `deadline` is when the server's silence counts as a loss, and a negative probeDeadline means
    // none is set.
    double connectDeadline = 0, deadline = 0, nextPingAt = 0, probeDeadline = -1;
    bool open = false;      // the handshake is done
    bool connected = false; // the server's CONNECT arrived
    bool awaitingPong = false;
    bool pollInFlight = false, postInFlight = false;
    bool paused = false;             // upgrading: polling stops once its requests have returned
    bool upgraded = false;           // on the WebSocket
    // Lost with the session, unlike the client's `waiting`, which holds events until some session
    // is connected.
    std::vector<std::string> outbox; // encoded transport packets
    // One socket in two roles: it starts as `probe` and moves to `ws` when the upgrade completes.
    std::unique_ptr<WebSocket> probe, ws;
    std::uint64_t requests = 0;
};

// The first client registers the tick for all of them. Only scheme, host and port are taken from
// `url`; the path comes from the options.
SocketIoClient::SocketIoClient(const std::string& url, SocketIoOptions options) : options(std::move(options)) {
    static const bool ticking = [] {
        Runtime::Main().AddSystem(Runtime::Phase::BeforeUpdate, [] { SocketIoTicker::TickAll(); });
        return true;
    }();
    (void)ticking;
    if (auto parts = ParseUrl(url)) {
        secure = parts->scheme == "https";
        base = parts->scheme + "://" + parts->host + ":" + std::to_string(parts->port);
    } else {
        base = url; // every attempt then fails, and says why
    }
    Live().push_back(this);
}

// Leaves the list first, so TickAll no longer finds it. No disconnect event is raised here.
SocketIoClient::~SocketIoClient() {
    std::erase(Live(), this);
    Teardown();
}

// Doubles per attempt, capped, then spread at random. With a delay of 1, a maximum of 5 and a
// factor of 0.5, attempt 0 gives 0.5 to 1.5 s; attempt 3 would be 8, is cut to 5, and after the
// spread lies between 2.5 and 5. Limiting the exponent to 30 keeps the power finite.
double SocketIoClient::ReconnectDelay(int attempt, const SocketIoOptions& o) {
    double delay = o.reconnectionDelay * std::pow(2.0, std::clamp(attempt, 0, 30));
    delay = std::min(delay, o.reconnectionDelayMax);
    const double spread = std::clamp(o.randomizationFactor, 0.0, 1.0) * delay;
    delay += spread * (2.0 * static_cast<double>(Random::Value()) - 1.0);
    return std::clamp(delay, 0.0, o.reconnectionDelayMax);
}

// `wanted` stays true while a retry is pending, so calling this again then doesn't shorten the
// wait.
void SocketIoClient::Connect() {
    if (wanted) return;
    wanted = true;
    if (!session) StartAttempt();
}

void SocketIoClient::Disconnect() {
    wanted = false;
    retryAt = -1;
    recovering = false;
    attempts = 0;
    if (!session) return;
    const bool was = session->connected;
    // Sent without the session's token, or Teardown below would drop it at once. The body is two
    // length-prefixed packets: "41", a message that says disconnect, and "1", which closes the
    // transport.
    if (session->open && !session->upgraded) {
        // Tell the server now rather than let the session time out; nothing waits for the answer.
        HttpClient::Main().Send(
            {.method = "POST", .url = PollingUrl(), .headers = options.headers, .body = "2:411:1", .timeoutSeconds = 5},
            {});
    }
    Teardown();
    // Raised after Teardown, so a handler sees a client that is no longer connected and may call
    // Connect.
    if (was) OnDisconnect.Invoke("io client disconnect");
}

// One handler per event: a second replaces the first, and an empty one removes it.
void SocketIoClient::On(std::string event, Handler handler) {
    if (!handler)
        handlers.erase(event);
    else
        handlers[std::move(event)] = std::move(handler);
}

void SocketIoClient::Emit(std::string_view event, const nlohmann::json& argument) {
    wire::Message m{.type = wire::MessageType::Event, .data = nlohmann::json::array({std::string(event), argument})};
    Queue(wire::EncodeMessage(m));
}

// `argumentJson` is pasted in as it stands, so it has to be valid JSON: "move" with {"x":1} gives
// 2["move",{"x":1}]. Only the name is escaped, with invalid UTF-8 replaced so that dump doesn't
// throw.
void SocketIoClient::EmitJson(std::string_view event, std::string_view argumentJson) {
    const std::string name =
        nlohmann::json(std::string(event)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    Queue("2[" + name + "," + std::string(argumentJson) + "]");
}

// Stored without the "4" that marks a transport message; that is added when the text enters an
// outbox, here or on CONNECT.
void SocketIoClient::Queue(std::string text) {
    if (!Connected()) {
        waiting.push_back(std::move(text));
        return;
    }
    session->outbox.push_back("4" + text);
    Flush();
}

// True only after the server's CONNECT; a finished handshake isn't enough.
bool SocketIoClient::Connected() const { return session && session->connected; }

std::string_view SocketIoClient::Transport() const {
    if (!session || !session->open) return {};
    return session->upgraded ? "websocket" : "polling";
}

// Needs a session. The counter makes each URL of a session differ, so no cache can answer a poll.
// Without a sid, as in the handshake, the server opens a new session.
std::string SocketIoClient::PollingUrl() const {
    std::string url =
        base + options.path + "?EIO=3&transport=polling&t=" + std::to_string(session->requests++) + "&b64=1";
    if (!session->sid.empty()) url += "&sid=" + Escape(session->sid);
    return url;
}

void SocketIoClient::Tick() {
    const double now = Time::SteadyNow();
    if (!session) {
        if (wanted && retryAt >= 0 && now >= retryAt) {
            retryAt = -1;
            StartAttempt();
        }
        return;
    }
    Session& s = *session;
    if (!s.connected && now >= s.connectDeadline) return Fail("timeout");
    if (!s.open) return;
    if (now >= s.deadline) return Fail("ping timeout");
    if (s.probe && s.probeDeadline >= 0 && now >= s.probeDeadline) AbandonProbe("no answer to the probe");
    // One ping at a time. It shortens the deadline: with 25 and 20 s, a message at second 20 sets
    // it to 65, and the ping at 25 brings it back to 45.
    if (session && !session->awaitingPong && now >= session->nextPingAt) {
        session->awaitingPong = true;
        session->deadline = now + session->pingTimeout;
        Send('2');
    }
}

// Replaces the session before building the URL, since PollingUrl reads the sid and counter from
// it.
void SocketIoClient::StartAttempt() {
    session = std::make_unique<Session>();
    session->connectDeadline = Time::SteadyNow() + options.timeout;
    HttpClient::Main().Send(
        {.url = PollingUrl(),
         .headers = options.headers,
         .timeoutSeconds = options.timeout,
         .maxReplyBytes = options.maxMessageBytes},
        [this](const HttpResponse& reply) { OnHandshake(reply); }, session->token);
}

void SocketIoClient::OnHandshake(const HttpResponse& reply) {
    if (!reply.Ok()) return Fail("handshake: " + Describe(reply));
    auto packets = wire::DecodePayload(reply.body);
    // The first packet has to be a text Open; the others in the same payload are handled below,
    // once the session is open.
    if (!packets || packets->empty() || packets->front().type != wire::PacketType::Open || packets->front().binary)
        return Fail("handshake: not an open packet");
    const auto json = wire::ParseJson(packets->front().data);
    if (!json.is_object()) return Fail("handshake: not an object");
    const auto sid = json.find("sid");
    const auto interval = Milliseconds(json.value("pingInterval", nlohmann::json()));
    const auto timeout = Milliseconds(json.value("pingTimeout", nlohmann::json()));
    // An empty sid must be refused, because PollingUrl takes empty to mean that there is no
    // session yet.
    if (sid == json.end() || !sid->is_string() || sid->get_ref<const std::string&>().empty() ||
        sid->get_ref<const std::string&>().size() > 256 || !interval || !timeout)
        return Fail("handshake: malformed sid or ping times");
    bool offersWebSocket = false;
    if (auto upgrades = json.find("upgrades"); upgrades != json.end()) {
        if (!upgrades->is_array()) return Fail("handshake: malformed upgrades");
        for (auto& u : *upgrades)
            offersWebSocket = offersWebSocket || (u.is_string() && u.get_ref<const std::string&>() == "websocket");
    }

    Session& s = *session;
    const double now = Time::SteadyNow();
    s.sid = sid->get<std::string>();
    s.pingInterval = *interval;
    s.pingTimeout = *timeout;
    s.open = true;
    s.deadline = now + s.pingInterval + s.pingTimeout;
    s.nextPingAt = now + s.pingInterval;
    const auto id = s.id;
    packets->erase(packets->begin()); // what follows the open packet (the server's CONNECT)
    Receive(*packets);
    // A handler run by Receive may have disconnected or started another session, which must not be
    // polled or probed from here.
    if (!session || session->id != id) return;
    Poll();
    if (offersWebSocket && options.upgrade) StartProbe();
}

// Keeps one long poll outstanding: the reply's callback calls this again. The guards make extra
// calls harmless.
void SocketIoClient::Poll() {
    if (!session) return;
    Session& s = *session;
    if (!s.open || s.upgraded || s.paused || s.pollInFlight) return;
    s.pollInFlight = true;
    HttpClient::Main().Send(
        {.url = PollingUrl(),
         .headers = options.headers,
         .timeoutSeconds = s.pingInterval + s.pingTimeout + 5,
         .maxReplyBytes = options.maxMessageBytes},
        [this](const HttpResponse& reply) {
            session->pollInFlight = false;
            if (!reply.Ok()) return Fail("poll: " + Describe(reply));
            auto packets = wire::DecodePayload(reply.body);
            if (!packets) return Fail("poll: malformed payload");
            const auto id = session->id;
            Receive(*packets);
            if (!session || session->id != id) return;
            // No new poll while upgrading; this may have been the last request the switch was
            // waiting for.
            if (session->paused) return MaybeFinishUpgrade();
            Poll();
        },
        s.token);
}

// On the WebSocket each packet is its own message; on polling, all that are queued go into one
// POST. Only one POST runs at a time, which keeps packets in order; those queued meanwhile leave
// together when it returns.
void SocketIoClient::Flush() {
    if (!session || !session->open) return;
    Session& s = *session;
    if (s.upgraded) {
        for (auto& p : s.outbox)
            s.ws->Send(std::move(p));
        s.outbox.clear();
        return;
    }
    if (s.paused || s.postInFlight || s.outbox.empty()) return;
    std::string body;
    // Lengths count UTF-16 units, not bytes: "4é" is 3 bytes but is sent as "2:4é". A ping queued
    // behind 42["a"] gives 7:42["a"]1:2.
    for (auto& p : s.outbox)
        body += std::to_string(wire::Utf16Length(p).value_or(p.size())) + ":" + p;
    s.outbox.clear();
    s.postInFlight = true;
    HttpRequest request{.method = "POST",
                        .url = PollingUrl(),
                        .headers = options.headers,
                        .body = std::move(body),
                        .maxReplyBytes = std::size_t{64} * 1024};
    request.headers.emplace_back("Content-Type", "text/plain;charset=UTF-8");
    HttpClient::Main().Send(
        std::move(request),
        [this](const HttpResponse& reply) {
            session->postInFlight = false;
            if (!reply.Ok()) return Fail("post: " + Describe(reply));
            if (session->paused) return MaybeFinishUpgrade();
            Flush();
        },
        s.token);
}

// Stops at the first packet that ends or replaces the session, so the rest of an old payload never
// reaches a new one.
void SocketIoClient::Receive(const std::vector<wire::Packet>& packets) {
    const auto id = session->id;
    for (const auto& p : packets)
        if (!Handle(p) || !session || session->id != id) return;
}

bool SocketIoClient::Handle(const wire::Packet& packet) {
    Session& s = *session;
    const double now = Time::SteadyNow();
    // Any packet proves the server is there, not just a pong, so each one moves the deadline.
    s.deadline = now + s.pingInterval + s.pingTimeout;
    if (packet.binary) {
        log::Warn("realtime connection: a binary packet was ignored");
        return true;
    }
    switch (packet.type) {
    case wire::PacketType::Close:
        Fail("transport close");
        return false;
    case wire::PacketType::Ping:
        // The answer carries the ping's own data back.
        Send('3', packet.data);
        return true;
    case wire::PacketType::Pong:
        s.awaitingPong = false;
        s.nextPingAt = now + s.pingInterval;
        return true;
    case wire::PacketType::Message:
        HandleMessage(packet.data);
        return true;
    default:
        return true;
    }
}

void SocketIoClient::HandleMessage(const std::string& text) {
    auto m = wire::DecodeMessage(text);
    if (!m) return Fail("malformed message");
    if (m->nsp != "/") return;
    // `alive` is a local copy, so `current` can tell that a handler destroyed the client before it
    // reads any member.
    const WeakLife alive = life;
    const auto id = session->id;
    auto current = [&] { return !alive.expired() && session && session->id == id; };
    switch (m->type) {
    case wire::MessageType::Connect: {
        if (session->connected) return;
        session->connected = true;
        // Reset before the events run. After one loss and one successful retry, Fail has raised
        // `attempts` to 1, and OnReconnect gets 1.
        const bool again = std::exchange(recovering, false);
        const int tries = std::exchange(attempts, 0);
        // Held events go out before OnConnect runs, so whatever its handlers emit follows them.
        for (auto& w : waiting)
            session->outbox.push_back("4" + w);
        waiting.clear();
        Flush();
        OnConnect.Invoke();
        if (again && current()) OnReconnect.Invoke(tries);
        return;
    }
    case wire::MessageType::Disconnect:
        // Treated like a lost connection, so a retry follows as long as the client is `wanted`.
        return Fail("io server disconnect");
    case wire::MessageType::Event: {
        auto it = handlers.find(m->data[0].get_ref<const std::string&>());
        if (it == handlers.end()) return;
        Handler handler = it->second; // the handler may replace itself
        // Drops the event's name, so the handler gets an array of the arguments alone.
        m->data.erase(m->data.begin());
        try {
            handler(m->data);
        } catch (const std::exception& ex) {
            if (current()) log::Error("realtime event handler failed: {}", ex.what());
        }
        return;
    }
    case wire::MessageType::Error:
        OnError.Invoke(m->data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        return;
    case wire::MessageType::BinaryEvent:
    case wire::MessageType::BinaryAck:
        log::Warn("realtime connection: a binary event was ignored");
        return;
    case wire::MessageType::Ack:
        return;
    }
}

// For transport packets such as pings, which need an open session but no CONNECT. They skip
// `waiting` and so never carry over to a later session.
void SocketIoClient::Send(char type, std::string data) {
    if (!session) return;
    session->outbox.push_back(type + std::move(data));
    Flush();
}

void SocketIoClient::StartProbe() {
    Session& s = *session;
    std::string url = std::string(secure ? "wss" : "ws") + base.substr(base.find(':')) + options.path +
                      "?EIO=3&transport=websocket&sid=" + Escape(s.sid);
    const double wait = std::min(options.timeout, 10.0);
    s.probeDeadline = Time::SteadyNow() + wait;
    s.probe = WebSocket::Open(
        url, {.headers = options.headers, .timeoutSeconds = wait, .maxMessageBytes = options.maxMessageBytes},
        {.opened = [this] { session->probe->Send("2probe"); },
         .message =
             [this](const std::string& text) {
                 // These callbacks stay with the socket after the upgrade, so `upgraded` decides
                 // whether text is a probe answer or a packet, and whether a close ends the probe
                 // or the connection.
                 if (!session->upgraded) return OnProbeMessage(text);
                 auto packet = wire::DecodePacket(text);
                 if (!packet) return Fail("malformed packet");
                 Handle(*packet);
             },
         .closed =
             [this](const std::string& why) {
                 if (session->upgraded) return Fail("websocket: " + why);
                 AbandonProbe(why);
             }});
}

void SocketIoClient::OnProbeMessage(const std::string& text) {
    if (text != "3probe") return AbandonProbe("unexpected answer to the probe");
    // Stops new polls and POSTs. The switch has to wait for those in flight, or their packets
    // could be lost or overtaken.
    session->paused = true;
    session->probeDeadline = -1;
    MaybeFinishUpgrade();
}

void SocketIoClient::AbandonProbe(const std::string& why) {
    log::Warn("realtime connection stays on polling: {}", why);
    Session& s = *session;
    s.probe.reset();
    s.probeDeadline = -1;
    // Must come before Poll and Flush, which both do nothing while paused. Packets queued during
    // the probe then leave by POST.
    s.paused = false;
    Poll();
    Flush();
}

// Called when the probe is answered and when a poll or POST returns while paused; whichever comes
// last completes the switch.
void SocketIoClient::MaybeFinishUpgrade() {
    Session& s = *session;
    if (!s.paused || s.pollInFlight || s.postInFlight || !s.probe) return;
    s.ws = std::move(s.probe);
    s.upgraded = true;
    s.paused = false;
    // The upgrade packet must be the first on the new transport, so it is sent directly, ahead of
    // the outbox that Flush empties.
    s.ws->Send("5");
    Flush();
}

// Takes `reason` by value, so it outlives what Teardown destroys. Without a session it does
// nothing, so one loss isn't reported twice.
void SocketIoClient::Fail(std::string reason) {
    if (!session) return;
    const bool wasConnected = session->connected;
    Teardown();
    log::Warn("realtime connection {}: {}", wasConnected ? "lost" : "failed", reason);
    recovering = true;
    // Set before the events, so a handler that calls Disconnect can still cancel the retry. The
    // first failure uses attempt 0, the shortest delay.
    if (wanted) retryAt = Time::SteadyNow() + ReconnectDelay(attempts++, options);
    if (wasConnected)
        OnDisconnect.Invoke(reason);
    else
        OnConnectError.Invoke(reason);
}

// Ends requests and sockets together, as the session owns the token and both sockets. `waiting`
// and the retry state belong to the client and stay.
void SocketIoClient::Teardown() { session.reset(); }

} // namespace engine::network
