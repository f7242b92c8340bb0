#pragma once
// HTTP requests that never block a frame.
//
// Transfers run on libcurl's multi interface, which the main loop advances once a frame (before Update);
// the callback runs on the main thread during a later frame, never inside Send. A request goes out within
// Send, and between frames the main loop waits on the transfers, starting the next frame as soon as one has
// ended, so that a chain of requests to a near server is not paced by the frame rate. A request may be bound to
// an owner's life token: when the owner goes, the transfer is dropped and its callback never runs.
//
// Every request speaks http or https only (redirects included), verifies TLS, ends after its time-out
// (15 s unless set) and refuses a reply body larger than its cap. Redirects are followed by hand, at most
// five: one that leaves the origin (scheme, host and port) carries none of the request's headers, so no
// token or credential reaches another host, and a 301/302/303 turns a POST into a bodiless GET.
#include "engine/scene/Handle.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine::network {

/// Header name and value, in the order they go out.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    HttpHeaders headers{};
    std::string body{}; // sent raw when not empty; the caller sets its Content-Type
    double timeoutSeconds = 15;
    std::size_t maxReplyBytes = 8u << 20;
    bool followRedirects = true;
};

enum class HttpError {
    None,           // a reply arrived, whatever its status
    Connection,     // no connection, or it broke before the reply was whole
    Timeout,        // the time-out passed first
    TooLarge,       // the reply body passed the cap
    RefusedScheme,  // not http or https
    InvalidRequest, // a malformed URL, or a header that would not stay one header
    Tls,            // the peer's certificate or the TLS handshake failed
};

const char* ToString(HttpError error);

struct HttpResponse {
    long status = 0; // 0 when no reply arrived
    std::string body{};
    HttpHeaders headers{}; // of the final reply, names in lower case
    HttpError error = HttpError::None;
    std::string errorText{}; // for the log; empty when error is None
    std::string finalUrl{};  // after redirects

    bool Ok() const { return error == HttpError::None && status >= 200 && status < 300; }
    /// The first header of that name (lower case), or empty.
    std::string Header(std::string_view name) const;
};

using HttpCallback = std::function<void(HttpResponse)>;
/// Identifies a request in flight; 0 is none.
using RequestId = std::uint64_t;

class HttpClient {
public:
    static HttpClient& Main();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    RequestId Send(HttpRequest request, HttpCallback callback);
    /// Bound to `owner`: dropped, without a callback, once the owner has gone.
    RequestId Send(HttpRequest request, HttpCallback callback, const LifeToken& owner);
    /// Drops the request; its callback never runs. Safe for an ended or unknown id.
    void Cancel(RequestId id);
    std::size_t InFlight() const;

    /// Advances every transfer and runs the callbacks of those that ended. The main loop calls it.
    void Poll();
    /// Waits up to `seconds` for network activity (a test's loop between frames).
    void Wait(double seconds);
    /// Waits up to `seconds` until a transfer has ended, advancing them all meanwhile; its callback runs at
    /// the next Poll. The main loop waits with it between frames.
    void WaitForReply(double seconds);

    /// Certificates to trust besides the system's (a private server, a test); empty for the system's only.
    static void SetExtraCertificates(std::filesystem::path pemFile);
    static const std::filesystem::path& ExtraCertificates();

private:
    HttpClient();
    struct Transfer;
    struct Impl;
    void Start(std::unique_ptr<Transfer> transfer);
    void Finish(Transfer& transfer, int curlCode);
    /// Runs libcurl and marks the transfers that ended; true when one did.
    bool Advance();
    std::unique_ptr<Impl> impl;
};

} // namespace engine::network
