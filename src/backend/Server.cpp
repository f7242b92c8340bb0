// The one file that speaks sockets: HTTP/1.1 and WebSocket through Beast, Engine.IO sessions on top, the
// account routes and the sign-in page beside them. Everything runs on one thread of one io_context.
#include "backend/Backend.h"
#include "backend/Clock.h"
#include "backend/Content.h"
#include "backend/EngineIo.h"
#include "backend/Realtime.h"
#include "backend/Store.h"

#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <chrono>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sodium.h>
#include <spdlog/spdlog.h>
#include <thread>

namespace backend {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using json = nlohmann::ordered_json;

namespace {

// Both limits come to 65536 bytes. A longer HTTP body is answered with 400 in
// HttpConnection::Read; a longer WebSocket message fails its read and goes through
// WsConnection::Drop.
constexpr size_t kBodyLimit = size_t{64} * 1024;
constexpr size_t kFrameLimit = size_t{64} * 1024;

// Returns the stored 32-byte key, or makes a new one. A file of any other size counts as no key
// and is replaced, so whatever was derived from the old key no longer matches.
std::string LoadKey(const std::filesystem::path& dir) {
    std::filesystem::path file = dir / "server.key";
    if (std::ifstream in(file, std::ios::binary); in) {
        std::string key((std::istreambuf_iterator<char>(in)), {});
        if (key.size() == 32) return key;
    }
    std::string key(32, '\0');
    randombytes_buf(key.data(), key.size());
    std::filesystem::path temp = dir / "server.key.tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(key.data(), static_cast<std::streamsize>(key.size()));
        if (!out) throw std::runtime_error("cannot write " + temp.string());
    }
    std::filesystem::permissions(temp, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // The rename stays within one directory and replaces the name in a single step, so a run
    // stopped midway leaves at most a stray temporary file, which the next attempt truncates.
    std::filesystem::rename(temp, file);
    return key;
}

// Splits the part after '?' at '&' and then at the first '=': "/x?EIO=3&transport=polling" gives
// EIO as "3" and transport as "polling". Nothing is percent-decoded, a repeated name keeps its
// last value, and a name without '=' maps to an empty string.
std::map<std::string, std::string> Query(std::string_view target) {
    std::map<std::string, std::string> out;
    auto q = target.find('?');
    if (q == std::string_view::npos) return out;
    std::string_view rest = target.substr(q + 1);
    while (!rest.empty()) {
        auto amp = rest.find('&');
        std::string_view item = rest.substr(0, amp);
        auto eq = item.find('=');
        out[std::string(item.substr(0, eq))] = eq == std::string_view::npos ? "" : std::string(item.substr(eq + 1));
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    }
    return out;
}

} // namespace

// Apart from the constructor, the destructor and the fields under the two mutexes, this state
// belongs to the io thread and is used without locks. Member order matters: io is declared before
// the acceptor and timer, which must be destroyed first, and after realtime and accounts, which
// its abandoned handlers may still refer to.
struct Backend::Impl : Realtime::Transport {
    class HttpConnection;
    class WsConnection;

    // One Engine.IO session: a socket.io client, on polling until it upgrades to its WebSocket.
    struct Session {
        // The number by which Realtime knows the connection; sid is the text the client sends back
        // with its requests.
        std::uint64_t id = 0;
        std::string sid;
        std::deque<std::string> outbox;       // packets for the next poll
        std::shared_ptr<HttpConnection> poll; // the poll waiting for packets
        // Set before the WebSocket handshake finishes, so a filled pointer alone does not mean
        // that packets go this way; Send also asks for upgraded.
        std::shared_ptr<WsConnection> ws;     // the WebSocket, probing or upgraded
        bool upgraded = false;
        bool probed = false; // the probe was answered: the client moves over once its polling is idle
        std::chrono::steady_clock::time_point seen; // the last packet from the client
    };

    BackendOptions options;
    SystemClock systemClock;
    // Points either at the caller's clock, which must then outlive this object, or at systemClock
    // above, which has to be initialized first.
    const Clock* clock;
    Content content;
    std::unique_ptr<Store> store;
    std::unique_ptr<Accounts> accounts;
    std::unique_ptr<Realtime> realtime;
    asio::io_context io;
    tcp::acceptor acceptor{io};
    asio::steady_timer timer{io};
    std::thread thread;
    std::map<std::string, std::shared_ptr<Session>> bySid;
    std::map<std::uint64_t, std::shared_ptr<Session>> byId;
    // Starts at 1 because Realtime uses session 0 for a player who is on no connection.
    std::uint64_t nextSession = 1;
    std::uint16_t port = 0;
    std::uint64_t ticks = 0; // of the 50 ms timer
    // Injected faults (InjectFaults): off unless a test or the chaos run turns them on.
    enum class Fault { None, Refuse, Error, Delay, Drop, Duplicate };
    // Guards the two fields below: InjectFaults is called from the owner's thread while the io
    // thread draws faults.
    std::mutex faultMutex;
    std::mt19937_64 faultRandom;
    double faultRate = 0;
    std::mutex googleMutex;
    std::uint32_t googleAccount = 0;
    std::string googleDevice;

    // Builds from the bottom up: libsodium before the key is drawn, the data directory before the
    // store and key that live in it, and accounts before the realtime rules that refer to them. A
    // failure in any of these steps throws before the thread exists.
    explicit Impl(BackendOptions o) : options(std::move(o)), clock(options.clock ? options.clock : &systemClock) {
        if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
        std::filesystem::create_directories(options.dataDir);
        content = Content::Load(options.contentDir.empty() ? DefaultContentDir() : options.contentDir);
        store = std::make_unique<Store>(options.dataDir / "backend.sqlite");
        accounts = std::make_unique<Accounts>(content, *store, *clock, LoadKey(options.dataDir), options.accounts);
        realtime = std::make_unique<Realtime>(*accounts, *clock, *this, options.accounts.seed);
        tcp::endpoint endpoint(asio::ip::make_address(options.host), options.port);
        acceptor.open(endpoint.protocol());
        acceptor.set_option(asio::socket_base::reuse_address(true));
        acceptor.bind(endpoint);
        acceptor.listen();
        // With a configured port of 0 the system picks a free one, so the real number is read back
        // from the bound socket.
        port = acceptor.local_endpoint().port();
        // Both calls queue work before the thread starts; io.run() returns as soon as it has
        // nothing pending. The thread comes last so that no handler sees a half-built object.
        Accept();
        Schedule();
        thread = std::thread([this] { io.run(); });
    }

    ~Impl() override {
        // Stopping the loop abandons its pending handlers; the acceptor and the timer close with the members, once
        // the loop's thread is done. (Posting their close to the loop could throw, and a destructor must not.)
        io.stop();
        if (thread.joinable()) thread.join();
        // The thread has been joined, so the maps can be emptied from here. Sessions are dropped
        // without Close, and Realtime is not told of them as disconnected.
        bySid.clear();
        byId.clear();
    }

    void Accept();
    // Arms a single wait whose handler arms the next one, so ticks never overlap and lie at least
    // 50 ms apart. An exception from Tick is logged here, for one that escaped io.run() would end
    // the process.
    void Schedule() {
        timer.expires_after(std::chrono::milliseconds(50));
        timer.async_wait([this](beast::error_code ec) {
            if (ec) return;
            try {
                realtime->Tick();
            } catch (const std::exception& e) {
                spdlog::error("realtime: {}", e.what());
            } catch (...) {
                spdlog::error("realtime: a timer failed");
            }
            if (++ticks % 20 == 0) ExpireSessions(); // once a second
            Schedule();
        });
    }

    // A session expires after more than interval plus timeout without a packet: with 25 s and 20
    // s, after 45 s of silence. The expired ones are collected first because Close erases from
    // bySid, which would break the loop over it.
    void ExpireSessions() {
        auto limit = std::chrono::duration<double>(options.pingInterval + options.pingTimeout);
        auto now = std::chrono::steady_clock::now();
        std::vector<std::shared_ptr<Session>> expired;
        for (auto& [sid, s] : bySid)
            if (now - s->seen > limit) expired.push_back(s);
        for (auto& s : expired)
            Close(*s);
    }

    // Realtime::Transport
    void Emit(std::uint64_t session, const std::string& event, const json& payload) override {
        // Events for a session that has already been closed are dropped silently.
        auto it = byId.find(session);
        if (it != byId.end()) SendEvent(*it->second, eio::EventPacket(event, payload));
    }

    void EmitAll(const std::vector<std::uint64_t>& targets, const std::string& event, const json& payload) override {
        std::string packet = eio::EventPacket(event, payload);
        for (auto session : targets)
            if (auto it = byId.find(session); it != byId.end()) SendEvent(*it->second, packet);
    }

    // Builds the Engine.IO open packet, type "0" followed by JSON. The options hold seconds and
    // the client expects milliseconds, so 2.5 becomes 2500.
    std::string OpenPacket(const Session& s, bool canUpgrade) const {
        json open{{"sid", s.sid},
                  {"upgrades", canUpgrade ? json::array({"websocket"}) : json::array()},
                  {"pingInterval", static_cast<int>(options.pingInterval * 1000)},
                  {"pingTimeout", static_cast<int>(options.pingTimeout * 1000)}};
        return "0" + open.dump();
    }

    std::shared_ptr<Session> NewSession(const std::string& token) {
        auto s = std::make_shared<Session>();
        s->id = nextSession++;
        unsigned char raw[15];
        randombytes_buf(raw, sizeof raw);
        char sid[32];
        // 15 random bytes make exactly 20 base64 characters without padding, which fit the buffer
        // with the terminator. The URL-safe alphabet matters because the sid returns in a query
        // string that Query does not decode.
        sodium_bin2base64(sid, sizeof sid, raw, sizeof raw, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
        s->sid = sid;
        s->seen = std::chrono::steady_clock::now();
        bySid[s->sid] = s;
        byId[s->id] = s;
        // The session is listed in both maps before Realtime hears of it, so that Emit can already
        // find it.
        realtime->Connected(s->id, accounts->AccountOfToken(token));
        return s;
    }

    /// Whether this event of the connection, request or packet fails, and how: one of `kinds`, evenly.
    Fault NextFault(std::initializer_list<Fault> kinds) {
        std::lock_guard lock(faultMutex);
        // The draw lies in [0, 1), so a rate of 1 always faults and a rate of 0.25 faults on 0.1
        // but not on 0.25. With the rate at 0 the generator is not advanced.
        if (faultRate <= 0 || std::uniform_real_distribution<double>(0, 1)(faultRandom) >= faultRate)
            return Fault::None;
        return kinds.begin()[std::uniform_int_distribution<size_t>(0, kinds.size() - 1)(faultRandom)];
    }
    std::chrono::milliseconds FaultDelay() {
        std::lock_guard lock(faultMutex);
        return std::chrono::milliseconds(std::uniform_int_distribution<int>(100, 3000)(faultRandom));
    }
    /// Sends an event packet, or drops it or sends it twice when a fault is drawn.
    void SendEvent(Session& s, const std::string& packet) {
        // Only events pass through here. Pongs, acknowledgements and handshake packets are sent by
        // other ways and are not dropped or doubled on their own.
        const Fault fault = NextFault({Fault::Drop, Fault::Duplicate});
        if (fault == Fault::Drop) return;
        if (fault == Fault::Duplicate) Send(s, packet);
        Send(s, packet);
    }

    void Send(Session& s, std::string packet);
    void FlushPoll(Session& s);
    void Close(Session& s);
    void OnPacket(Session& s, const std::string& packet, bool fromWs);

    // Succeeds once for each ExpectGoogleSignIn, and only for the device named there; otherwise it
    // returns nothing. The expectation is cleared under the lock, which is released before the
    // accounts are touched.
    std::optional<std::string> LinkGoogle(const std::string& device) {
        std::uint32_t account = 0;
        {
            std::lock_guard lock(googleMutex);
            if (googleDevice.empty() || device != googleDevice) return std::nullopt;
            account = googleAccount;
            googleDevice.clear(); // once
        }
        return accounts->LinkDevice(account, device);
    }
};

// Each pending operation holds a shared pointer to the connection, so it lives as long as a read
// or write is outstanding, even after its session has let go of it.
class Backend::Impl::WsConnection : public std::enable_shared_from_this<WsConnection> {
public:
    WsConnection(Impl& impl, tcp::socket socket) : impl(impl), ws(std::move(socket)) {
        ws.read_message_max(kFrameLimit);
    }

    // With an existing session this socket is an upgrade from polling and stays a mere candidate
    // until OnPacket sees the probe and then the upgrade packet. Without one, the session is
    // created once the handshake succeeds.
    void Start(const http::request<http::string_body>& request, const std::shared_ptr<Session>& existing) {
        session = existing;
        ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        ws.async_accept(request, [self = shared_from_this(), handshake = !existing](beast::error_code ec) {
            if (ec) return self->Drop();
            if (handshake) {
                // A client that starts on WebSocket gets its session here.
                auto s = self->impl.NewSession(self->handshakeToken);
                self->session = s;
                s->ws = self;
                // Marked as upgraded at once, since this session never polls. The open packet must
                // be written before "40", the connect of the default namespace.
                s->upgraded = true;
                self->Write(self->impl.OpenPacket(*s, false));
                self->Write("40");
            }
            self->Read();
        });
    }

    // Beast allows one write at a time, so a write starts only when the queue was empty. The text
    // being sent stays at the front until its write completes, because the buffer points into it;
    // pushing to the back of a deque does not move it.
    void Write(std::string text) {
        queue.push_back(std::move(text));
        if (queue.size() == 1) WriteNext();
    }

    void CloseSocket() {
        // Set before the socket closes: the pending operations then end with errors, and Drop must
        // not treat those as a fresh loss of the connection.
        closed = true;
        beast::error_code ec;
        beast::get_lowest_layer(ws).socket().close(ec);
    }

    std::string handshakeToken;

private:
    void WriteNext() {
        ws.text(true);
        ws.async_write(asio::buffer(queue.front()), [self = shared_from_this()](beast::error_code ec, size_t) {
            if (ec) return self->Drop();
            self->queue.pop_front();
            if (!self->queue.empty()) self->WriteNext();
        });
    }

    void Read() {
        ws.async_read(buffer, [self = shared_from_this()](beast::error_code ec, size_t) {
            if (ec) return self->Drop();
            std::string text = beast::buffers_to_string(self->buffer.data());
            self->buffer.consume(self->buffer.size());
            // The locked pointer keeps the session alive through the call, which may close it. In
            // that case closed is set and no further read starts.
            if (auto s = self->session.lock()) self->impl.OnPacket(*s, text, true);
            if (!self->closed) self->Read();
        });
    }

    void Drop() {
        if (closed) return;
        closed = true;
        auto s = session.lock();
        // A probe that fails leaves the session on polling; an upgraded socket takes the session with it.
        if (s && s->ws.get() == this) {
            // Detached before Close, so that Close finds no socket to shut. Clearing probed lets
            // later polls wait for packets again instead of returning at once.
            s->ws.reset();
            s->probed = false;
            if (s->upgraded) impl.Close(*s);
        }
    }

    Impl& impl;
    websocket::stream<beast::tcp_stream> ws;
    beast::flat_buffer buffer;
    std::deque<std::string> queue;
    // Weak because the session owns the connection; a strong pointer back would keep both alive
    // for good.
    std::weak_ptr<Session> session;
    bool closed = false;
};

// One client connection, cycling through Read, Handle and Respond while it is kept alive. A
// request is answered once; a long poll is the case where the answer comes later, from FlushPoll
// or Close, through the pointer kept in Session::poll.
class Backend::Impl::HttpConnection : public std::enable_shared_from_this<HttpConnection> {
public:
    HttpConnection(Impl& impl, tcp::socket socket) : impl(impl), stream(std::move(socket)) {}

    void Read() {
        // A Beast parser serves a single message, so each request gets a new one. The buffer is
        // kept, as it may already hold the start of the next request.
        parser.emplace();
        parser->body_limit(kBodyLimit);
        parser->header_limit(16 * 1024);
        stream.expires_after(std::chrono::seconds(120));
        http::async_read(stream, buffer, *parser, [self = shared_from_this()](beast::error_code ec, size_t) {
            if (ec == http::error::body_limit || ec == http::error::header_limit) {
                // The rest of the oversized request is still unread in the stream, so the
                // connection cannot carry another one.
                self->keepAlive = false;
                return self->Respond(http::status::bad_request, "text/plain", "request too large");
            }
            if (ec) return;
            auto request = self->parser->release();
            const std::string_view target = request.target();
            // Everything outside these two prefixes is an account route. Only those routes can
            // draw the error and delay faults.
            const bool account = !target.starts_with("/socket.io/") && !target.starts_with("/auth/google/");
            const Fault fault = account ? self->impl.NextFault({Fault::Refuse, Fault::Error, Fault::Delay, Fault::Drop})
                                        : self->impl.NextFault({Fault::Refuse, Fault::Drop});
            if (fault == Fault::Refuse) { // closed unread, as by a server that went away
                beast::error_code ignored;
                self->stream.socket().close(ignored);
                return;
            }
            if (fault == Fault::Error) {
                self->keepAlive = false;
                return self->Respond(http::status::internal_server_error, "text/plain", "injected fault");
            }
            if (fault == Fault::Delay) {
                auto timer = std::make_shared<asio::steady_timer>(self->impl.io, self->impl.FaultDelay());
                auto held = std::make_shared<http::request<http::string_body>>(std::move(request));
                // The handler owns the timer and the request; without that the timer would be
                // destroyed on return, which cancels the wait.
                timer->async_wait([self, timer, held](beast::error_code) { self->Handle(std::move(*held)); });
                return;
            }
            if (fault == Fault::Drop) self->dropReply = true;
            self->Handle(std::move(request));
        });
    }

    void Respond(http::status status, std::string_view type, std::string body) {
        if (dropReply) {
            // An injected fault: the request was handled, and the connection goes without an answer.
            beast::error_code ignored;
            stream.socket().close(ignored);
            return;
        }
        // Shared with the completion handler because the write refers to the response until it is
        // done. The 11 stands for HTTP/1.1.
        auto response = std::make_shared<http::response<http::string_body>>(status, 11);
        response->set(http::field::content_type, type);
        response->set(http::field::cache_control, "no-store");
        response->keep_alive(keepAlive);
        response->body() = std::move(body);
        response->prepare_payload();
        // Replaces the earlier deadline, including the absence of one that Hold sets for a waiting
        // poll.
        stream.expires_after(std::chrono::seconds(30));
        http::async_write(stream, *response, [self = shared_from_this(), response](beast::error_code ec, size_t) {
            if (ec || !self->keepAlive) {
                beast::error_code ignored;
                self->stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
                return;
            }
            self->Read();
        });
    }

    /// Holds the connection until packets come (long polling: no read deadline meanwhile).
    void Hold() { stream.expires_never(); }

private:
    void Handle(http::request<http::string_body> request) {
        keepAlive = request.keep_alive();
        std::string target(request.target());
        std::string path = target.substr(0, target.find('?'));
        if (path.starts_with("/socket.io/")) return EngineIo(std::move(request), target);
        if (path.starts_with("/auth/google/")) {
            Page page = SignInPage(path, impl.options.googleSignIn,
                                   [this](const std::string& device) { return impl.LinkGoogle(device); });
            return Respond(static_cast<http::status>(page.status), "text/html; charset=utf-8", page.html);
        }
        Request r;
        r.method = std::string(request.method_string());
        // The route loses its leading slash and its query: "/a/b?c=1" becomes "a/b", and "/"
        // becomes an empty route.
        r.route = path.size() > 1 ? path.substr(1) : std::string();
        r.token = std::string(request["token"]);
        r.authorization = std::string(request[http::field::authorization]);
        r.body = std::move(request.body());
        Reply reply = impl.accounts->Handle(r);
        Respond(static_cast<http::status>(reply.status),
                reply.status == 200 ? "application/json; charset=utf-8" : "text/plain; charset=utf-8", reply.body);
    }

    void EngineIo(http::request<http::string_body> request, const std::string& target) {
        // A missing parameter reads as an empty string, so a request without EIO is refused like
        // one with the wrong version.
        auto q = Query(target);
        if (q["EIO"] != "3")
            return Respond(http::status::bad_request, "application/json",
                           R"({"code":5,"message":"Unsupported protocol version"})");
        bool upgrade = websocket::is_upgrade(request);
        if (q["transport"] == "websocket" && upgrade) {
            std::shared_ptr<Session> s;
            if (!q["sid"].empty()) {
                auto it = impl.bySid.find(q["sid"]);
                // A session takes one WebSocket at a time, so a second upgrade is refused while
                // the first is still probing.
                if (it == impl.bySid.end() || it->second->ws)
                    return Respond(http::status::bad_request, "application/json",
                                   R"({"code":1,"message":"Session ID unknown"})");
                s = it->second;
            }
            // From here the socket belongs to the WebSocket and this object can no longer answer,
            // so all refusals come before it.
            auto ws = std::make_shared<WsConnection>(impl, stream.release_socket());
            ws->handshakeToken = std::string(request["token"]);
            // Attached before the handshake starts, so that a rival upgrade is refused meanwhile
            // and a failed handshake is detached by Drop.
            if (s) s->ws = ws;
            ws->Start(request, s);
            return;
        }
        if (q["transport"] != "polling")
            return Respond(http::status::bad_request, "application/json",
                           R"({"code":0,"message":"Transport unknown"})");
        const std::string& sid = q["sid"];
        if (sid.empty()) {
            if (request.method() != http::verb::get)
                return Respond(http::status::bad_request, "application/json",
                               R"({"code":2,"message":"Bad handshake method"})");
            auto s = impl.NewSession(std::string(request["token"]));
            // The connect of the default namespace rides in the handshake reply.
            return Respond(http::status::ok, "text/plain; charset=UTF-8",
                           eio::EncodePayload({impl.OpenPacket(*s, true), "40"}));
        }
        auto it = impl.bySid.find(sid);
        // Once upgraded, a session no longer accepts polling requests, neither to fetch nor to
        // send.
        if (it == impl.bySid.end() || it->second->upgraded)
            return Respond(http::status::bad_request, "application/json",
                           R"({"code":1,"message":"Session ID unknown"})");
        std::shared_ptr<Session> s = it->second;
        if (request.method() == http::verb::get) {
            if (s->poll) {
                // Two overlapping polls end the session.
                impl.Close(*s);
                return Respond(http::status::bad_request, "text/plain", "overlapping polls");
            }
            // With no read or write pending, this pointer is what keeps the connection alive.
            // FlushPoll answers at once if packets are waiting; otherwise the poll stays parked.
            s->poll = shared_from_this();
            Hold();
            // The client finishes its upgrade only once no poll of its is in flight, and one that it sent
            // before the probe's answer reached it would otherwise wait here for a packet, stalling the
            // session (and what it sends meanwhile) until it times out: during the upgrade a poll returns
            // at once.
            if (s->probed && s->outbox.empty()) s->outbox.push_back("6");
            impl.FlushPoll(*s);
            return;
        }
        if (request.method() != http::verb::post) return Respond(http::status::bad_request, "text/plain", "bad method");
        auto packets = eio::DecodePayload(request.body());
        if (!packets) {
            impl.Close(*s);
            return Respond(http::status::bad_request, "text/plain", "bad payload");
        }
        // Answer first: a close packet may end the session, not the request.
        Respond(http::status::ok, "text/html", "ok");
        for (const auto& p : *packets) {
            // An earlier packet of the same payload may have closed the session; the rest is then
            // skipped. The local pointer s keeps the object itself valid.
            if (impl.bySid.count(sid) == 0) break;
            impl.OnPacket(*s, p, false);
        }
    }

    Impl& impl;
    beast::tcp_stream stream;
    beast::flat_buffer buffer;
    std::optional<http::request_parser<http::string_body>> parser;
    bool keepAlive = true;
    bool dropReply = false; // an injected fault: close instead of answering

    friend struct Backend::Impl;
};

void Backend::Impl::Accept() {
    acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
        if (ec) return;
        // Turns off Nagle's delay, so that small packets leave without waiting for earlier ones to
        // be acknowledged.
        socket.set_option(tcp::no_delay(true));
        std::make_shared<HttpConnection>(*this, std::move(socket))->Read();
        Accept();
    });
}

// Until the upgrade is complete, packets go to the outbox even if a WebSocket is attached, and
// leave with the current poll or the next one.
void Backend::Impl::Send(Session& s, std::string packet) {
    if (s.upgraded && s.ws) {
        s.ws->Write(std::move(packet));
        return;
    }
    s.outbox.push_back(std::move(packet));
    FlushPoll(s);
}

void Backend::Impl::FlushPoll(Session& s) {
    if (!s.poll || s.outbox.empty()) return;
    std::vector<std::string> packets(s.outbox.begin(), s.outbox.end());
    s.outbox.clear();
    // The poll is taken out of the session before it is answered, so that packets sent from now on
    // wait in the outbox for the next poll.
    auto poll = std::move(s.poll);
    s.poll.reset();
    poll->Respond(http::status::ok, "text/plain; charset=UTF-8", eio::EncodePayload(packets));
}

// Ends a session once; repeated calls return early because it is no longer listed. It is unlisted
// first and Realtime is told last, so whatever Realtime emits to it in response is ignored.
void Backend::Impl::Close(Session& s) {
    const auto found = bySid.find(s.sid); // a session closed already is no longer listed
    if (found == bySid.end() || !found->second) return;
    // The maps may hold the last references, and erasing them would destroy the object that s
    // refers to.
    auto keep = found->second; // the session outlives this call
    bySid.erase(s.sid);
    byId.erase(s.id);
    if (s.poll) {
        auto poll = std::move(s.poll);
        s.poll.reset();
        poll->Respond(http::status::ok, "text/plain; charset=UTF-8", eio::EncodePayload({"1"}));
    }
    if (s.ws) {
        s.ws->CloseSocket();
        s.ws.reset();
    }
    realtime->Disconnected(s.id);
}

// The first character is the Engine.IO type and the rest its data. For an event such as 42["x",1],
// the type is '4' and the data 2["x",1], whose leading 2 marks a Socket.IO event.
void Backend::Impl::OnPacket(Session& s, const std::string& packet, bool fromWs) {
    if (packet.empty()) return;
    s.seen = std::chrono::steady_clock::now();
    char type = packet[0];
    std::string data = packet.substr(1);
    switch (type) {
    case '2':
        if (fromWs && data == "probe" && !s.upgraded) {
            s.ws->Write("3probe");
            s.probed = true;
            // The waiting poll returns so that the client can finish the upgrade.
            s.outbox.push_back("6");
            FlushPoll(s);
            return;
        }
        // Send would put this pong on the polling side, as the session has not moved over yet, so
        // other pings on a candidate socket go unanswered.
        if (fromWs && s.ws && !s.upgraded) return;
        Send(s, "3" + data);
        return;
    case '5':
        if (fromWs && s.ws) {
            s.upgraded = true;
            // Packets queued while polling are written first, which keeps them ahead of anything
            // sent after the upgrade.
            while (!s.outbox.empty()) {
                s.ws->Write(std::move(s.outbox.front()));
                s.outbox.pop_front();
            }
            if (s.poll) {
                auto poll = std::move(s.poll);
                s.poll.reset();
                poll->Respond(http::status::ok, "text/plain; charset=UTF-8", eio::EncodePayload({"6"}));
            }
        }
        return;
    case '1':
        Close(s);
        return;
    case '4': {
        auto p = eio::ParseSocketPacket(data);
        if (!p) return;
        if (p->type == 1) {
            Close(s);
            return;
        }
        if (p->type != 2) return;
        // Acknowledges receipt, not success: it goes out before the event is handled. An ack id of
        // 7 gives "437[]".
        if (p->ack) Send(s, "43" + std::to_string(*p->ack) + "[]");
        try {
            realtime->Event(s.id, p->name, p->argument);
        } catch (...) {
            // A payload of the wrong shape is refused like any other bad event.
            Emit(s.id, "err", json{{"message", "malformed " + p->name.substr(0, 32)}});
        }
        return;
    }
    default:
        return;
    }
}

Backend::Backend(BackendOptions options) : impl(std::make_unique<Impl>(std::move(options))) {}

// Defined here, where Impl is a complete type, as the unique_ptr needs it to be for deletion.
Backend::~Backend() = default;

// The port is set in the constructor before the thread starts and does not change, so it can be
// read without a lock.
std::uint16_t Backend::Port() const { return impl->port; }

std::string Backend::Url() const { return "http://" + impl->options.host + ":" + std::to_string(Port()) + "/"; }

// Only one sign-in is expected at a time; a new call replaces one that has not been used.
void Backend::ExpectGoogleSignIn(std::uint32_t account, std::string deviceId) {
    std::lock_guard lock(impl->googleMutex);
    impl->googleAccount = account;
    impl->googleDevice = std::move(deviceId);
}

// Reseeding restarts the sequence of draws, but which event gets which draw still depends on the
// order of traffic. A rate of 0 turns faults off.
void Backend::InjectFaults(std::uint64_t seed, double rate) {
    std::lock_guard lock(impl->faultMutex);
    impl->faultRandom.seed(seed);
    impl->faultRate = rate;
}

// A non-empty environment variable wins. Otherwise the path is taken from the executable:
// /opt/game/bin/app gives /opt/game/assets/server. If the link cannot be read, exe is empty and
// the result is ../assets/server, relative to the working directory.
std::filesystem::path Backend::DefaultContentDir() {
    if (const char* env = std::getenv("ZELKORA_ASSETS"); env && *env) return std::filesystem::path(env) / "server";
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (exe.parent_path() / ".." / "assets" / "server").lexically_normal();
}

} // namespace backend
