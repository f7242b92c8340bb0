// The HTTP client against a real loopback server: what goes out, what comes back, and every way an exchange
// can fail ending in its callback with the right kind.
#include "engine/network/HttpClient.h"

#include "engine/assets/AssetFolder.h"
#include "engine/network/NetworkFixture.h"

#include <nlohmann/json.hpp>
#include <optional>

using namespace engine;
using namespace engine::network;
using testing_network::FramesUntil;
using testing_network::NodePeer;

namespace {
struct HttpClientTest : ::testing::Test {
    NodePeer peer;
    void SetUp() override {
        Runtime::Main().Reset();
        ASSERT_TRUE(peer.Start("http-peer.js"));
    }
    void TearDown() override {
        HttpClient::SetExtraCertificates({});
        Runtime::Main().Reset();
    }

    static std::optional<HttpResponse> Exchange(HttpRequest request) {
        std::optional<HttpResponse> reply;
        HttpClient::Main().Send(std::move(request), [&](HttpResponse r) { reply = std::move(r); });
        EXPECT_TRUE(FramesUntil([&] { return reply.has_value(); }, 20)) << "no callback";
        return reply;
    }
};
} // namespace

TEST_F(HttpClientTest, APostCarriesItsHeadersInOrderAndItsBodyRaw) {
    const std::string body = R"({"message":"سلام 😀"})";
    auto reply = Exchange({.method = "POST",
                           .url = peer.Url("/echo"),
                           .headers = {{"Cache-Control", "max-age=0, no-cache, no-store"},
                                       {"Pragma", "no-cache"},
                                       {"AUTHORIZATION", "Basic ZGV2aWNlOnNlY3JldA=="},
                                       {"Content-Type", "application/json"}},
                           .body = body});
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->Ok()) << reply->errorText;
    EXPECT_EQ(reply->Header("content-type"), "application/json");
    const auto echo = nlohmann::json::parse(reply->body);
    EXPECT_EQ(echo["method"], "POST");
    EXPECT_EQ(echo["body"], body);
    EXPECT_EQ(echo["headers"]["authorization"], "Basic ZGV2aWNlOnNlY3JldA==");
    EXPECT_EQ(echo["headers"]["content-type"], "application/json"); // once, not joined with a default
    EXPECT_FALSE(echo["headers"].contains("expect"));

    auto get = Exchange({.url = peer.Url("/echo"), .headers = {{"token", "abc"}, {"x-empty", ""}}});
    ASSERT_TRUE(get);
    const auto got = nlohmann::json::parse(get->body);
    EXPECT_EQ(got["method"], "GET");
    EXPECT_EQ(got["headers"]["token"], "abc");
    EXPECT_EQ(got["headers"]["x-empty"], "");
}

TEST_F(HttpClientTest, AnyStatusIsAReplyWithItsBody) {
    for (int status : {200, 400, 403, 404, 401, 500}) {
        auto reply = Exchange({.url = peer.Url("/status/" + std::to_string(status))});
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->error, HttpError::None) << status;
        EXPECT_EQ(reply->status, status);
        EXPECT_EQ(reply->body, "status " + std::to_string(status));
    }
}

TEST_F(HttpClientTest, EveryFailureEndsInItsCallbackWithItsKind) {
    NodePeer gone;
    ASSERT_TRUE(gone.Start("http-peer.js"));
    const std::string closed = gone.Url("/echo");
    gone.Kill();

    struct Case {
        const char* what;
        HttpRequest request;
        HttpError expected;
    };
    const Case cases[] = {
        {"never answered", {.url = peer.Url("/slow"), .timeoutSeconds = 0.3}, HttpError::Timeout},
        {"too large, announced", {.url = peer.Url("/big?bytes=200000"), .maxReplyBytes = 100000}, HttpError::TooLarge},
        {"too large, chunked",
         {.url = peer.Url("/big?bytes=200000&chunked=1"), .maxReplyBytes = 100000},
         HttpError::TooLarge},
        {"cut short", {.url = peer.Url("/cut")}, HttpError::Connection},
        {"nobody listening", {.url = closed}, HttpError::Connection},
        {"file", {.url = "file:///etc/passwd"}, HttpError::RefusedScheme},
        {"ftp", {.url = "ftp://127.0.0.1/"}, HttpError::RefusedScheme},
        {"redirect to file", {.url = peer.Url("/redirect?to=file:///etc/passwd")}, HttpError::RefusedScheme},
        {"relative URL", {.url = "/echo"}, HttpError::InvalidRequest},
        {"header split in two",
         {.url = peer.Url("/echo"), .headers = {{"token", "a\r\nx-injected: 1"}}},
         HttpError::InvalidRequest},
        {"header name with a colon", {.url = peer.Url("/echo"), .headers = {{"a:b", "c"}}}, HttpError::InvalidRequest},
    };
    for (const auto& c : cases) {
        auto reply = Exchange(c.request);
        ASSERT_TRUE(reply) << c.what;
        EXPECT_EQ(reply->error, c.expected) << c.what << ": " << reply->errorText;
        EXPECT_EQ(reply->status, 0) << c.what;
        EXPECT_TRUE(reply->body.empty()) << c.what;
    }
    // A reply just under the cap is whole.
    auto fits = Exchange({.url = peer.Url("/big?bytes=100000&chunked=1"), .maxReplyBytes = 100000});
    ASSERT_TRUE(fits);
    EXPECT_EQ(fits->body.size(), 100000u);
}

TEST_F(HttpClientTest, ARedirectCarriesHeadersOnlyWithinItsOrigin) {
    const HttpHeaders secret{{"token", "abc"}, {"AUTHORIZATION", "Basic eDp5"}, {"Cookie", "k=v"}};
    auto headersAfter = [&](const std::string& target, const char* method = "GET") {
        auto reply = Exchange({.method = method,
                               .url = peer.Url("/redirect?to=" + target),
                               .headers = secret,
                               .body = method == std::string("POST") ? "{}" : ""});
        EXPECT_TRUE(reply && reply->Ok());
        return nlohmann::json::parse(reply ? reply->body : "{}");
    };
    const auto same = headersAfter(peer.Url("/echo"));
    EXPECT_EQ(same["headers"]["token"], "abc");
    EXPECT_EQ(same["headers"]["authorization"], "Basic eDp5");

    // localhost is another host than 127.0.0.1, though the same server answers.
    const auto other = headersAfter("http://localhost:" + std::to_string(peer.Port()) + "/echo");
    EXPECT_FALSE(other["headers"].contains("token"));
    EXPECT_FALSE(other["headers"].contains("authorization"));
    EXPECT_FALSE(other["headers"].contains("cookie"));

    const auto posted = headersAfter(peer.Url("/echo"), "POST");
    EXPECT_EQ(posted["method"], "GET");
    EXPECT_EQ(posted["body"], "");

    auto unfollowed = Exchange({.url = peer.Url("/redirect?to=/echo"), .followRedirects = false});
    ASSERT_TRUE(unfollowed);
    EXPECT_EQ(unfollowed->status, 302);
}

TEST_F(HttpClientTest, ARequestWhoseOwnerWentOrThatWasCancelledNeverCallsBack) {
    int calls = 0;
    auto owner = MakeLifeToken();
    HttpClient::Main().Send({.url = peer.Url("/echo")}, [&](const HttpResponse&) { ++calls; }, owner);
    const RequestId cancelled =
        HttpClient::Main().Send({.url = peer.Url("/echo")}, [&](const HttpResponse&) { ++calls; });
    bool witness = false;
    HttpClient::Main().Send({.url = peer.Url("/echo")}, [&](const HttpResponse&) { witness = true; });
    owner.reset();
    HttpClient::Main().Cancel(cancelled);
    ASSERT_TRUE(FramesUntil([&] { return witness; }));
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(FramesUntil([] { return HttpClient::Main().InFlight() == 0; }));
}

// What the main loop waits with between frames ends only once a reply is whole, so the next frame's poll
// hands it over; two requests in a row each take one wait and one poll, not a frame to go out and another
// to come back.
TEST_F(HttpClientTest, TheWaitBetweenFramesEndsWithAWholeReply) {
    HttpClient& http = HttpClient::Main();
    ASSERT_TRUE(Runtime::Main().IdleWait());
    for (const char* path : {"/echo", "/status/404"}) {
        std::optional<HttpResponse> reply;
        http.Send({.url = peer.Url(path)}, [&](HttpResponse r) { reply = std::move(r); });
        Runtime::Main().IdleWait()(10);
        http.Poll();
        ASSERT_TRUE(reply) << path;
        EXPECT_EQ(reply->error, HttpError::None) << path;
        EXPECT_EQ(reply->status, std::string_view(path) == "/echo" ? 200 : 404);
    }
}

TEST_F(HttpClientTest, TlsIsVerified) {
    const auto dir = testing_assets::ScratchDir("tls");
    ASSERT_TRUE(testing_network::MakeCertificate(dir));
    NodePeer tls;
    ASSERT_TRUE(tls.Start("http-peer.js",
                          {"--tls-cert", (dir / "cert.pem").string(), "--tls-key", (dir / "key.pem").string()}));

    auto untrusted = Exchange({.url = tls.Url("/echo", "https")});
    ASSERT_TRUE(untrusted);
    EXPECT_EQ(untrusted->error, HttpError::Tls) << untrusted->errorText;

    HttpClient::SetExtraCertificates(dir / "cert.pem");
    auto trusted = Exchange({.url = tls.Url("/echo", "https")});
    ASSERT_TRUE(trusted);
    EXPECT_TRUE(trusted->Ok()) << trusted->errorText;
    std::filesystem::remove_all(dir);
}
