/*
 * Drives HTTP transfers on the calling thread over a single libcurl multi handle. Send wraps a
 * request in a Transfer, Start checks it and either sets up an easy handle or records a refusal,
 * and Advance lets libcurl work and passes ended transfers to Finish. Finish makes the reply final
 * or, for a redirect, sends the same Transfer through Start again. A transfer marked ready stays
 * in the map until Poll moves it out and runs its callback. libcurl holds raw pointers into the
 * Transfer, so a running handle must leave the multi handle before its Transfer is destroyed.
 */
#include "engine/network/HttpClient.h"

#include "engine/core/Log.h"
#include "engine/network/UrlParts.h"
#include "engine/scene/Object.h"
#include "engine/scene/Runtime.h"

#include <algorithm>
#include <chrono>
#include <curl/curl.h>
#include <map>
#include <thread>

namespace engine::network {

namespace {
// Start reads this for each hop it begins, so a change reaches later transfers and leaves running
// ones as they are.
std::filesystem::path extraCertificates;
// Finish counts a redirect before comparing, so the fifth is still followed and the sixth ends in
// an error.
constexpr int kMaxRedirects = 5;

// Folds ASCII letters only, whatever the locale, which is enough for header names: "ETag" becomes
// "etag".
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// libcurl reports a body that OnBody turned away as a plain write error, so `tooLarge` is needed
// to tell the cap from other write failures.
HttpError ErrorOf(CURLcode code, bool tooLarge) {
    switch (code) {
    case CURLE_OK:
        return HttpError::None;
    case CURLE_OPERATION_TIMEDOUT:
        return HttpError::Timeout;
    case CURLE_FILESIZE_EXCEEDED:
        return HttpError::TooLarge;
    case CURLE_WRITE_ERROR:
        return tooLarge ? HttpError::TooLarge : HttpError::Connection;
    case CURLE_UNSUPPORTED_PROTOCOL:
        return HttpError::RefusedScheme;
    case CURLE_URL_MALFORMAT:
        return HttpError::InvalidRequest;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_USE_SSL_FAILED:
        return HttpError::Tls;
    default:
        return HttpError::Connection;
    }
}
} // namespace

const char* ToString(HttpError error) {
    switch (error) {
    case HttpError::None:
        return "none";
    case HttpError::Connection:
        return "connection";
    case HttpError::Timeout:
        return "timeout";
    case HttpError::TooLarge:
        return "too large";
    case HttpError::RefusedScheme:
        return "refused scheme";
    case HttpError::InvalidRequest:
        return "invalid request";
    case HttpError::Tls:
        return "tls";
    }
    return "unknown";
}

// Compares exactly, and OnHeader stores names in lower case: "content-type" can find a value where
// "Content-Type" can't. Of a repeated header, such as Set-Cookie, the first one wins.
std::string HttpResponse::Header(std::string_view name) const {
    for (auto& [key, value] : headers)
        if (key == name) return value;
    return {};
}

// One request from Send to its callback, across redirects. It is held by unique_ptr, so its
// address stays the same while ownership moves, and the pointers given to libcurl stay valid.
struct HttpClient::Transfer {
    RequestId id = 0;
    HttpRequest request;
    HttpCallback callback;
    WeakLife owner;
    // Poll looks at `owner` only when this is set, so an unbound request isn't taken for one whose
    // owner has gone.
    bool hasOwner = false;
    // Finish sets this back to null once it has detached and freed the handle, so a null here
    // means there is nothing to remove from the multi handle.
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    HttpResponse response;
    bool tooLarge = false;
    bool ready = false; // ended (or refused before it started): the response is final
    // Start resets the reply but not this count, which is how the limit spans all hops.
    int redirects = 0;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // The handle goes first, because it still refers to the header list, which libcurl doesn't
    // copy.
    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        curl_slist_free_all(headerList);
    }
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
        auto& t = *static_cast<Transfer*>(user);
        const std::size_t n = size * count;
        // Tested before appending, so the body never grows past the cap: with a cap of 100 and 90
        // bytes held, a chunk of 10 is kept and one of 11 aborts.
        if (t.response.body.size() + n > t.request.maxReplyBytes) {
            t.tooLarge = true;
            return 0; // aborts the transfer with CURLE_WRITE_ERROR
        }
        t.response.body.append(data, n);
        return n;
    }

    // libcurl passes one complete header line per call. Returning anything but `n` would abort the
    // transfer, so lines that aren't headers are accepted and skipped.
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
        auto& t = *static_cast<Transfer*>(user);
        const std::size_t n = size * count;
        std::string_view line(data, n);
        if (line.starts_with("HTTP/")) {
            t.response.headers.clear(); // a new reply (after a 100 Continue, say)
            return n;
        }
        // Splits at the first colon only: "X-Time: 10:30\r\n" gives "x-time" and "10:30". The
        // blank line that ends the headers has no colon and is skipped.
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) return n;
        auto value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
            value.remove_suffix(1);
        t.response.headers.emplace_back(Lower(std::string(line.substr(0, colon))), std::string(value));
        return n;
    }
};

struct HttpClient::Impl {
    CURLM* multi = nullptr;
    // Holds running transfers and also ended ones that wait for Poll to run their callbacks.
    std::map<RequestId, std::unique_ptr<Transfer>> transfers;
    // Starts at 1 because 0 means no request. A redirected transfer keeps its id, so Cancel still
    // finds it.
    RequestId nextId = 1;
};

HttpClient& HttpClient::Main() {
    static HttpClient client;
    return client;
}

// libcurl's global set-up comes before the first handle. Both hooks capture `this`, which suits
// the one static instance in Main; the first use of Main is what registers them.
HttpClient::HttpClient() : impl(std::make_unique<Impl>()) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    impl->multi = curl_multi_init();
    Runtime::Main().AddSystem(Runtime::Phase::BeforeUpdate, [this] { Poll(); });
    Runtime::Main().SetIdleWait([this](double seconds) { WaitForReply(seconds); });
}

// Order matters to libcurl: detach the easy handles, free them with their transfers, then free the
// multi handle.
HttpClient::~HttpClient() {
    for (auto& [id, t] : impl->transfers)
        if (t->easy) curl_multi_remove_handle(impl->multi, t->easy);
    impl->transfers.clear();
    curl_multi_cleanup(impl->multi);
}

void HttpClient::SetExtraCertificates(std::filesystem::path pemFile) { extraCertificates = std::move(pemFile); }

const std::filesystem::path& HttpClient::ExtraCertificates() { return extraCertificates; }

// The transfer must be in the map before Advance runs, because Finish may look it up there by id.
// A refused request gets an id too and reports through its callback at a later Poll.
RequestId HttpClient::Send(HttpRequest request, HttpCallback callback) {
    auto t = std::make_unique<Transfer>();
    t->request = std::move(request);
    t->callback = std::move(callback);
    const RequestId id = t->id = impl->nextId++;
    Start(std::move(t));
    Advance(); // out now, not at the next frame
    return id;
}

RequestId HttpClient::Send(HttpRequest request, HttpCallback callback, const LifeToken& owner) {
    auto t = std::make_unique<Transfer>();
    t->request = std::move(request);
    t->callback = std::move(callback);
    t->owner = owner;
    t->hasOwner = true;
    const RequestId id = t->id = impl->nextId++;
    Start(std::move(t));
    Advance(); // out now, not at the next frame
    return id;
}

// Takes a new transfer, or one that Finish passes on after a redirect, and puts it in the map on
// every path, whether running or refused.
void HttpClient::Start(std::unique_ptr<Transfer> t) {
    // Moves `t` into the map and leaves it null, so the code below has to return straight after
    // calling this.
    auto refuse = [&](HttpError error, std::string why) {
        t->response = {};
        t->response.error = error;
        t->response.errorText = std::move(why);
        t->response.finalUrl = t->request.url;
        t->ready = true;
        impl->transfers[t->id] = std::move(t);
    };
    const auto parts = ParseUrl(t->request.url);
    if (!parts || !IsWebScheme(parts->scheme)) {
        // A scheme that can be read but isn't a web one is reported as refused; any other URL that
        // fails the test is reported as malformed.
        const auto scheme = SchemeOf(t->request.url);
        if (scheme && !IsWebScheme(*scheme)) return refuse(HttpError::RefusedScheme, "only http and https are spoken");
        return refuse(HttpError::InvalidRequest, "malformed URL");
    }
    if (!std::all_of(t->request.headers.begin(), t->request.headers.end(),
                     [](auto& h) { return IsValidHeader(h.first, h.second); }))
        return refuse(HttpError::InvalidRequest, "malformed header");

    CURL* easy = curl_easy_init();
    if (!easy) return refuse(HttpError::Connection, "out of transfer handles");
    t->easy = easy;
    // After a redirect the transfer still carries the last hop's header list and reply, which must
    // not mix with the new ones.
    curl_slist_free_all(t->headerList);
    t->headerList = nullptr;
    t->response = {};
    t->tooLarge = false;
    t->errorBuffer[0] = 0;

    const HttpRequest& r = t->request;
    curl_easy_setopt(easy, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // CAINFO replaces libcurl's default certificate file, so CAPATH names the system's directory
    // to keep those certificates trusted beside the extra ones.
    if (!extraCertificates.empty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, extraCertificates.c_str());
        curl_easy_setopt(easy, CURLOPT_CAPATH, "/etc/ssl/certs");
    }
    // Gives 1 to 86,400,000 ms: 0.25 s becomes 250. The lower bound matters because libcurl takes
    // a time-out of 0 as no limit at all.
    const auto ms = static_cast<long>(std::clamp(r.timeoutSeconds, 0.001, 86400.0) * 1000);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, ms);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, ms);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Lets libcurl give up early when the reply announces its size; OnBody enforces the cap when
    // it doesn't, as with a chunked reply.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.maxReplyBytes));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Transfer::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, Transfer::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, t.get());
    // Advance gets from a finished handle back to its Transfer through this pointer.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, t.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, ""); // any encoding curl can decode; the cap counts decoded bytes

    if (r.method == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (r.method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
        // Methods such as PUT or DELETE go out through libcurl's POST path with only the name
        // replaced.
        if (r.method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, r.method.c_str());
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // libcurl keeps this pointer without copying, so the request's body must not change while
        // the handle lives. The explicit size lets the body contain zero bytes.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r.body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
    }
    for (auto& [name, value] : r.headers) {
        // "Name:" would remove the header; "Name;" sends it empty.
        std::string line = name;
        line += value.empty() ? ";" : ": ";
        line += value;
        t->headerList = curl_slist_append(t->headerList, line.c_str());
    }
    // A body waits for no 100 Continue, and a body-less POST doesn't claim a form.
    t->headerList = curl_slist_append(t->headerList, "Expect:");
    if (r.body.empty() && r.method == "POST") t->headerList = curl_slist_append(t->headerList, "Content-Type:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headerList);

    if (curl_multi_add_handle(impl->multi, easy) != CURLM_OK) return refuse(HttpError::Connection, "can't start");
    impl->transfers[t->id] = std::move(t);
}

// Detaches the handle before erasing, since erasing frees the Transfer that libcurl's callbacks
// write to.
void HttpClient::Cancel(RequestId id) {
    auto it = impl->transfers.find(id);
    if (it == impl->transfers.end()) return;
    if (it->second->easy) curl_multi_remove_handle(impl->multi, it->second->easy);
    impl->transfers.erase(it);
}

// Counts ended transfers too, until Poll has taken them out.
std::size_t HttpClient::InFlight() const { return impl->transfers.size(); }

// Only waits, for 10 s at most; the transfers move on at the next Advance.
void HttpClient::Wait(double seconds) {
    curl_multi_poll(impl->multi, nullptr, 0, static_cast<int>(std::clamp(seconds, 0.0, 10.0) * 1000), nullptr);
}

void HttpClient::WaitForReply(double seconds) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::duration<double>(std::clamp(seconds, 0.0, 10.0));
    for (;;) {
        // One that ended already (inside Send, or refused there) waits for nothing.
        if (std::any_of(impl->transfers.begin(), impl->transfers.end(), [](auto& t) { return t.second->ready; }))
            return;
        // Cut to whole milliseconds, so a remainder of 0.4 ms counts as none and ends the wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) return;
        if (impl->transfers.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(left));
            return;
        }
        // libcurl may wake this early for its own timers as well as for a transfer's socket.
        curl_multi_poll(impl->multi, nullptr, 0, static_cast<int>(left), nullptr);
        if (Advance()) return;
    }
}

// Never runs a user's callback, which is why Send may call it: Finish only marks a transfer ready
// or starts its next hop.
bool HttpClient::Advance() {
    int running = 0;
    curl_multi_perform(impl->multi, &running);
    bool ended = false;
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(impl->multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
        // Finish frees the handle that `msg` refers to, so the result is passed by value and `msg`
        // isn't read afterwards.
        if (t) Finish(*t, msg->data.result);
        ended = true;
    }
    return ended;
}

// Needs the transfer to be in the map still, with its handle attached. Everything wanted from the
// handle is read before the cleanup, as its strings die with it.
void HttpClient::Finish(Transfer& t, int curlCode) {
    const auto code = static_cast<CURLcode>(curlCode);
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &t.response.status);
    char* effective = nullptr;
    curl_easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &effective);
    t.response.finalUrl = effective ? effective : t.request.url;
    t.response.error = ErrorOf(code, t.tooLarge);
    // A failed transfer may have received part of a reply. That part is dropped, so an error
    // always comes with status 0 and no body or headers.
    if (t.response.error != HttpError::None) {
        t.response.errorText = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(code);
        t.response.status = 0;
        t.response.body.clear();
        t.response.headers.clear();
    }
    // With FOLLOWLOCATION off, libcurl still works out the absolute address that a redirect points
    // to, so a relative Location needs no handling here.
    char* redirectUrl = nullptr;
    curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &redirectUrl);
    const std::string location = redirectUrl ? redirectUrl : ""; // owned by the handle, which goes now
    const long s = t.response.status;
    const bool redirect = t.response.error == HttpError::None && !location.empty() &&
                          (s == 301 || s == 302 || s == 303 || s == 307 || s == 308);
    curl_multi_remove_handle(impl->multi, t.easy);
    curl_easy_cleanup(t.easy);
    t.easy = nullptr;
    t.ready = true;
    if (!redirect || !t.request.followRedirects) return;
    if (++t.redirects > kMaxRedirects) {
        t.response = {.error = HttpError::Connection, .errorText = "too many redirects", .finalUrl = location};
        return;
    }

    // Follow by hand so that nothing of this request reaches another origin.
    const auto from = ParseUrl(t.request.url);
    const auto to = ParseUrl(location);
    if (!to || !IsWebScheme(to->scheme)) {
        t.response = {
            .error = HttpError::RefusedScheme, .errorText = "redirect to a refused scheme", .finalUrl = location};
        return;
    }
    // The headers are gone for good: a chain from origin A to B and back to A arrives without
    // them.
    if (!from || from->Origin() != to->Origin()) t.request.headers.clear();
    // A 303 turns any method but HEAD into GET, while 301 and 302 do so only for POST. So a PUT
    // stays a PUT after a 302, and 307 and 308 keep both method and body.
    if ((s == 303 && t.request.method != "HEAD") || ((s == 301 || s == 302) && t.request.method == "POST")) {
        t.request.method = "GET";
        t.request.body.clear();
        std::erase_if(t.request.headers, [](auto& h) { return Lower(h.first) == "content-type"; });
    }
    t.request.url = location;
    t.ready = false;
    // Taken out of the map first because Start inserts it again under the same id. `self` keeps
    // `t` alive in between.
    auto self = std::move(impl->transfers[t.id]);
    impl->transfers.erase(t.id);
    Start(std::move(self)); // `t` is `self`, and keeps its count of redirects
}

void HttpClient::Poll() {
    for (auto it = impl->transfers.begin(); it != impl->transfers.end();) {
        // Dropped before Advance, so no more work goes into a reply that nobody will receive.
        if (it->second->hasOwner && it->second->owner.expired()) {
            if (it->second->easy) curl_multi_remove_handle(impl->multi, it->second->easy);
            it = impl->transfers.erase(it);
        } else {
            ++it;
        }
    }
    Advance();

    // Callbacks run last, and may send or cancel requests themselves.
    std::vector<std::unique_ptr<Transfer>> done;
    // Ended transfers leave the map before any callback runs, so a callback that adds or erases
    // entries can't upset this loop.
    for (auto it = impl->transfers.begin(); it != impl->transfers.end();) {
        if (it->second->ready) {
            done.push_back(std::move(it->second));
            it = impl->transfers.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& t : done) {
        // Checked again because a callback earlier in this batch may have destroyed this one's
        // owner.
        if (t->hasOwner && t->owner.expired()) continue;
        if (!t->callback) continue;
        // One callback that throws a std::exception is logged and doesn't keep the others from
        // running.
        try {
            t->callback(std::move(t->response));
        } catch (const std::exception& ex) {
            log::Error("callback of {} {} failed: {}", t->request.method, t->request.url, ex.what());
        }
    }
}

} // namespace engine::network
