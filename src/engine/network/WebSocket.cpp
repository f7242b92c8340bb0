// The only file that includes Boost.Beast: it costs seconds to compile, so nothing else sees it.
#include "engine/network/WebSocket.h"

#include "engine/core/Log.h"
#include "engine/network/UrlParts.h"
#include "engine/scene/Object.h"
#include "engine/scene/Runtime.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <deque>

namespace engine::network {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {
// Never destroyed, like the list of live clients: a socket that a static holds may close at exit after it.
asio::io_context& Io() {
    static auto* io = new asio::io_context;
    // Without outstanding work, poll() would mark the context stopped, and later polls would
    // return at once without running handlers.
    static auto* keepRunning = new asio::executor_work_guard<asio::io_context::executor_type>(io->get_executor());
    (void)keepRunning;
    return *io;
}

/// What both kinds of connection share: the handlers, which go when the owner does.
struct Link {
    // The methods below call a copy of the handler, so the running function stays whole even if
    // the handler's own code lets go of the connection.
    WebSocket::Handlers handlers;
    std::shared_ptr<asio::ssl::context> tls; // for wss; lives as long as the session that uses it
    // Set when the owner is gone or the session has stopped; from then on no handler is called.
    bool detached = false;
    // Keeps the closed handler to one call, since a read and a write can both fail on the same
    // broken connection.
    bool closedOnce = false;

    void Opened() {
        if (detached) return;
        if (auto h = handlers.opened) h();
    }
    void Message(std::string text) {
        if (detached) return;
        if (auto h = handlers.message) h(std::move(text));
    }
    void Closed(std::string why) {
        if (detached || closedOnce) return;
        closedOnce = true;
        if (auto h = handlers.closed) h(std::move(why));
    }
};

// One connection's life as a chain of callbacks: resolve, connect, TLS for wss, upgrade, then a
// read loop with writes beside it. Each pending operation holds a shared_ptr to the session, so
// the buffers and stream outlive the Connection until the last callback has run. That is why it
// must be made by make_shared before Start.
template <typename Stream>
class Session : public std::enable_shared_from_this<Session<Stream>> {
public:
    template <typename... StreamArgs>
    Session(std::shared_ptr<Link> link, UrlParts url, WebSocket::Options options, StreamArgs&&... args)
        : link(std::move(link)), url(std::move(url)), options(std::move(options)), resolver(Io()),
          ws(std::forward<StreamArgs>(args)...) {}

    void Start() {
        auto self = this->shared_from_this();
        std::string host = url.host;
        // The resolver wants a bare IPv6 address, "::1" for "[::1]"; url.host keeps the brackets
        // for the Host header.
        if (host.starts_with('[') && host.ends_with(']')) host = host.substr(1, host.size() - 2);
        resolver.async_resolve(host, std::to_string(url.port),
                               [self](beast::error_code ec, const tcp::resolver::results_type& r) {
                                   if (ec) return self->Fail("resolve", ec);
                                   self->Connect(r);
                               });
    }

    // Text sent before the upgrade finishes waits in the outbox, and the handshake callback starts
    // writing it.
    void Send(std::string text) {
        outbox.push_back(std::move(text));
        if (open && !writing) WriteNext();
    }

    // Detaches before closing, so that the operations this aborts report nothing to the owner. The
    // TCP socket is closed directly, with no WebSocket close frame. A second call does no harm,
    // which matters because a closed handler may destroy the Connection while Fail is still to
    // call Stop.
    void Stop() {
        link->detached = true;
        beast::error_code ignored;
        beast::get_lowest_layer(ws).socket().close(ignored);
        resolver.cancel();
    }

private:
    void Connect(const tcp::resolver::results_type& results) {
        auto self = this->shared_from_this();
        // One deadline for the TCP connect and the TLS handshake together; 2.5 seconds becomes
        // 2500 ms. It stays in force until Upgrade lifts it.
        beast::get_lowest_layer(ws).expires_after(
            std::chrono::milliseconds(static_cast<long>(options.timeoutSeconds * 1000)));
        beast::get_lowest_layer(ws).async_connect(results, [self](beast::error_code ec, const tcp::endpoint&) {
            if (ec) return self->Fail("connect", ec);
            self->Secure();
        });
    }

    void Secure() {
        // Decided at compile time, since a plain stream's next layer has no TLS handshake to call.
        if constexpr (std::is_same_v<Stream, websocket::stream<beast::ssl_stream<beast::tcp_stream>>>) {
            auto& tls = ws.next_layer();
            // Names the host in the TLS greeting, so that a server with several sites can pick the
            // right certificate.
            if (!SSL_set_tlsext_host_name(tls.native_handle(), url.host.c_str()))
                return Fail("tls",
                            beast::error_code(static_cast<int>(ERR_get_error()), asio::error::get_ssl_category()));
            // Both checks must be set before the handshake: verify_peer demands a trusted chain,
            // and the callback demands that the certificate names this host.
            tls.set_verify_mode(asio::ssl::verify_peer);
            tls.set_verify_callback(asio::ssl::host_name_verification(url.host));
            auto self = this->shared_from_this();
            tls.async_handshake(asio::ssl::stream_base::client, [self](beast::error_code ec) {
                if (ec) return self->Fail("tls", ec);
                self->Upgrade();
            });
        } else {
            Upgrade();
        }
    }

    void Upgrade() {
        // The WebSocket stream runs its own timers, and Beast requires the lower stream's timeout
        // to be off by then.
        beast::get_lowest_layer(ws).expires_never();
        websocket::stream_base::timeout timeouts{};
        timeouts.handshake_timeout = std::chrono::milliseconds(static_cast<long>(options.timeoutSeconds * 1000));
        // A quiet connection is neither closed nor pinged at this level, so noticing a dead peer
        // is left to the user of the socket.
        timeouts.idle_timeout = websocket::stream_base::none();
        timeouts.keep_alive_pings = false;
        ws.set_option(timeouts);
        ws.read_message_max(options.maxMessageBytes);
        ws.set_option(websocket::stream_base::decorator([headers = options.headers](websocket::request_type& req) {
            for (auto& [name, value] : headers)
                req.insert(name, value);
        }));
        // The Host header leaves out a default port: wss on 443 sends the bare host, wss on 8443
        // adds ":8443".
        const bool defaultPort = (url.scheme == "wss" && url.port == 443) || (url.scheme == "ws" && url.port == 80);
        const std::string host = defaultPort ? url.host : url.host + ":" + std::to_string(url.port);
        auto self = this->shared_from_this();
        ws.async_handshake(host, url.Target(), [self](beast::error_code ec) {
            if (ec) return self->Fail("upgrade", ec);
            // Set before the handler runs, so a Send from inside it writes at once. The handler
            // may also destroy the Connection, hence the detached check, and a write it began is
            // why writing is checked again below.
            self->open = true;
            self->link->Opened();
            if (!self->link->detached) {
                self->Read();
                if (!self->outbox.empty() && !self->writing) self->WriteNext();
            }
        });
    }

    void Read() {
        auto self = this->shared_from_this();
        ws.async_read(buffer, [self](beast::error_code ec, std::size_t) {
            if (ec == websocket::error::closed) return self->link->Closed("closed by the peer");
            if (ec) return self->Fail("read", ec);
            std::string text = beast::buffers_to_string(self->buffer.data());
            // Emptied before the next read, which would otherwise append to this message.
            self->buffer.consume(self->buffer.size());
            // Binary frames aren't supported: one ends the connection as a read error.
            if (!self->ws.got_text()) return self->Fail("read", beast::error_code(asio::error::invalid_argument));
            self->link->Message(std::move(text));
            // The next read starts after the handler returns, so messages arrive one at a time and
            // in order.
            if (!self->link->detached) self->Read();
        });
    }

    // Beast allows one write at a time; the rest wait in the outbox.
    void WriteNext() {
        auto self = this->shared_from_this();
        writing = true;
        ws.text(true);
        // The buffer points into the front string, which must stay put until the write completes.
        // Pushing to the back of a deque doesn't move it, and it is popped in the callback.
        ws.async_write(asio::buffer(outbox.front()), [self](beast::error_code ec, std::size_t) {
            self->writing = false;
            if (ec) return self->Fail("write", ec);
            self->outbox.pop_front();
            if (!self->outbox.empty() && !self->link->detached) self->WriteNext();
        });
    }

    void Fail(const char* step, beast::error_code ec) {
        if (link->detached) return;
        // Closed comes before Stop, because Stop detaches the link and the reason would then be
        // lost.
        link->Closed(std::string(step) + ": " + ec.message());
        Stop();
    }

    // Declared before ws and so destroyed after it, which keeps the TLS context alive as long as
    // the stream.
    std::shared_ptr<Link> link;
    UrlParts url;
    WebSocket::Options options;
    tcp::resolver resolver;
    Stream ws;
    beast::flat_buffer buffer;
    std::deque<std::string> outbox;
    bool open = false;
    bool writing = false;
};

using PlainStream = websocket::stream<beast::tcp_stream>;
using TlsStream = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

// The owner's handle. At most one of plain and tls is set; after a refused Open neither is, and
// Send then drops its text.
class Connection final : public WebSocket {
public:
    explicit Connection(std::shared_ptr<Link> link) : link(std::move(link)) {}
    ~Connection() override {
        // Needed here as well as in Stop: a refused connection has no session, yet its posted
        // Closed must stay silent once the owner is gone.
        link->detached = true;
        if (plain) plain->Stop();
        if (tls) tls->Stop();
    }
    void Send(std::string text) override {
        if (plain)
            plain->Send(std::move(text));
        else if (tls)
            tls->Send(std::move(text));
    }

    std::shared_ptr<Link> link;
    std::shared_ptr<Session<PlainStream>> plain;
    std::shared_ptr<Session<TlsStream>> tls;
};

std::shared_ptr<asio::ssl::context> TlsContext() {
    auto context = std::make_shared<asio::ssl::context>(asio::ssl::context::tls_client);
    context->set_default_verify_paths();
    if (const auto& extra = HttpClient::ExtraCertificates(); !extra.empty()) {
        beast::error_code ec;
        context->load_verify_file(extra.string(), ec);
        // An unreadable file is logged and the system's certificates still serve.
        if (ec) log::Error("can't read the certificates in {}: {}", extra.string(), ec.message());
    }
    return context;
}
} // namespace

// Runs the callbacks that are ready and returns without waiting, so handlers are called on the
// thread that polls.
void WebSocket::Poll() { Io().poll(); }

std::unique_ptr<WebSocket> WebSocket::Open(const std::string& url, Options options, Handlers handlers) {
    // The first Open registers the polling; the static keeps later ones from adding it again.
    static const bool polled = [] {
        Runtime::Main().AddSystem(Runtime::Phase::BeforeUpdate, [] { WebSocket::Poll(); });
        return true;
    }();
    (void)polled;
    auto link = std::make_shared<Link>();
    link->handlers = std::move(handlers);
    auto connection = std::make_unique<Connection>(link);

    // Bad input is reported like a failed connection. The call is posted, so the closed handler
    // runs in a later poll, when the caller already holds the returned object, and not inside
    // Open.
    auto refuse = [&](std::string why) {
        asio::post(Io(), [link, why = std::move(why)] { link->Closed(why); });
        return std::unique_ptr<WebSocket>(std::move(connection));
    };
    auto parts = ParseUrl(url);
    if (!parts || (parts->scheme != "ws" && parts->scheme != "wss")) return refuse("not a ws or wss URL");
    // Checked before any connection is made, as a line break in a value would start a header of
    // its own in the upgrade request.
    for (auto& [name, value] : options.headers)
        if (!IsValidHeader(name, value)) return refuse("malformed header");

    if (parts->scheme == "ws") {
        connection->plain = std::make_shared<Session<PlainStream>>(link, *parts, std::move(options), Io());
        connection->plain->Start();
    } else {
        link->tls = TlsContext();
        connection->tls = std::make_shared<Session<TlsStream>>(link, *parts, std::move(options), Io(), *link->tls);
        connection->tls->Start();
    }
    return connection;
}

} // namespace engine::network
