// The realtime client against a real socket.io 2.5.1 server: long-polling alone and upgraded, text that
// counts differently in UTF-8 and UTF-16, the heartbeat, a server that dies and comes back, TLS, and
// hostile replies that must end in an error event rather than a crash or a hang.
#include "engine/network/SocketIoClient.h"

#include "engine/assets/AssetFolder.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/network/NetworkFixture.h"
#include "engine/network/SocketIoPackets.h"

#include <csignal>
#include <nlohmann/json.hpp>
#include <sodium.h>

using namespace engine;
using namespace engine::network;
using nlohmann::json;
using testing_network::FramesUntil;
using testing_network::NodePeer;

namespace {
/// Counts what a client raised, and keeps what came back on "echo".
struct Recorder {
    int connects = 0, reconnects = 0, disconnects = 0, errors = 0;
    std::string lastReason;
    std::vector<json> echoes;
    void Attach(SocketIoClient& c) {
        c.OnConnect.Subscribe([this] { ++connects; });
        c.OnReconnect.Subscribe([this](int) { ++reconnects; });
        c.OnDisconnect.Subscribe([this](std::string why) {
            ++disconnects;
            lastReason = std::move(why);
        });
        c.OnConnectError.Subscribe([this](std::string why) {
            ++errors;
            lastReason = std::move(why);
        });
        c.On("echo", [this](const json& args) { echoes.push_back(args); });
    }
};

/// Asks the server once and waits for its answer.
json Ask(SocketIoClient& client, const std::string& event) {
    std::optional<json> answer;
    client.On(event, [&](const json& args) { answer = args.empty() ? json() : args[0]; });
    client.Emit(event, json::object());
    EXPECT_TRUE(FramesUntil([&] { return answer.has_value(); })) << event;
    client.On(event, {});
    return answer.value_or(json());
}

const json kPayload = {
    {"text", "سلام😀"}, {"nested", {1, {{"a", nullptr}}, "\u2066x\u2069"}}, {"big", 9007199254740991}};

struct SocketIoClientTest : ::testing::Test {
    NodePeer peer;
    void SetUp() override {
        Runtime::Main().Reset();
        Time::Reset();
        Random::Seed(7);
    }
    void TearDown() override {
        HttpClient::SetExtraCertificates({});
        Runtime::Main().Reset();
    }
};
} // namespace

TEST_F(SocketIoClientTest, LongPollingAloneCarriesEventsInOrderWithTheirText) {
    ASSERT_TRUE(peer.Start("socketio-peer.js", {"--no-upgrade"}));
    SocketIoClient client(peer.Url(), {.headers = {{"token", "account-token"}}});
    Recorder events;
    events.Attach(client);
    client.Emit("echo", json{{"queued", true}}); // before the connection: goes out once connected
    client.Connect();
    ASSERT_TRUE(FramesUntil([&] { return client.Connected(); }));
    EXPECT_EQ(client.Transport(), "polling");

    for (int i = 0; i < 20; ++i)
        client.Emit("echo", json{{"i", i}, {"payload", kPayload}});
    ASSERT_TRUE(FramesUntil([&] { return events.echoes.size() == 21; }));
    EXPECT_EQ(events.echoes[0], json::array({{{"queued", true}}}));
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(events.echoes[static_cast<std::size_t>(i) + 1], json::array({{{"i", i}, {"payload", kPayload}}}));

    const json handshake = Ask(client, "handshake");
    EXPECT_EQ(handshake["headers"]["token"], "account-token");

    // One handler per event name: the second replaces the first.
    int second = 0;
    client.On("echo", [&](const json&) { ++second; });
    client.Emit("echo", 1);
    ASSERT_TRUE(FramesUntil([&] { return second == 1; }));
    EXPECT_EQ(events.echoes.size(), 21u);
    EXPECT_EQ(events.connects, 1);
    EXPECT_EQ(events.disconnects + events.errors, 0);
}

TEST_F(SocketIoClientTest, ItUpgradesToAWebSocketThatCarriesTheHeaderToo) {
    ASSERT_TRUE(peer.Start("socketio-peer.js"));
    SocketIoClient client(peer.Url(), {.headers = {{"token", "account-token"}}});
    Recorder events;
    events.Attach(client);
    client.Connect();
    ASSERT_TRUE(FramesUntil([&] { return client.Transport() == "websocket"; }));
    client.Emit("echo", kPayload);
    ASSERT_TRUE(FramesUntil([&] { return events.echoes.size() == 1; }));
    EXPECT_EQ(events.echoes[0], json::array({kPayload}));

    const json handshake = Ask(client, "handshake");
    EXPECT_EQ(handshake["headers"]["token"], "account-token");
    EXPECT_EQ(handshake["upgrade"]["token"], "account-token");
    EXPECT_EQ(Ask(client, "stats")["transport"], "websocket");
    EXPECT_EQ(events.disconnects + events.errors, 0);
}

TEST_F(SocketIoClientTest, TheHeartbeatKeepsTheConnectionAndNoticesAFrozenServer) {
    for (const bool upgrade : {false, true}) {
        SCOPED_TRACE(upgrade ? "websocket" : "polling");
        NodePeer server;
        std::vector<std::string> args{"--ping-interval", "150", "--ping-timeout", "400"};
        if (!upgrade) args.push_back("--no-upgrade");
        ASSERT_TRUE(server.Start("socketio-peer.js", args));
        SocketIoClient client(server.Url(), {.reconnectionDelay = 0.1, .reconnectionDelayMax = 0.2});
        Recorder events;
        events.Attach(client);
        client.Connect();
        ASSERT_TRUE(FramesUntil([&] { return client.Connected() && (!upgrade || client.Transport() == "websocket"); }));
        int pings = 0;
        while (pings < 5 && !HasFailure())
            pings = Ask(client, "stats").value("pings", 0);
        EXPECT_EQ(events.disconnects, 0);

        // Frozen, the server answers no ping: the client gives up on it, then reconnects once it thaws.
        server.Signal(SIGSTOP);
        ASSERT_TRUE(FramesUntil([&] { return events.disconnects == 1; }, 5));
        EXPECT_EQ(events.lastReason, "ping timeout");
        server.Signal(SIGCONT);
        ASSERT_TRUE(FramesUntil([&] { return events.reconnects == 1 && client.Connected(); }));
    }
}

TEST_F(SocketIoClientTest, AServerKilledAndRestartedIsReconnectedAndRegisteredAgain) {
    ASSERT_TRUE(peer.Start("socketio-peer.js"));
    const int port = peer.Port();
    SocketIoClient client(peer.Url());
    Recorder events;
    events.Attach(client);
    int registrations = 0;
    client.OnConnect.Subscribe([&] { client.Emit("echo", json{{"register", ++registrations}}); });
    client.Connect();
    ASSERT_TRUE(FramesUntil([&] { return events.echoes.size() == 1; }));

    peer.Kill();
    ASSERT_TRUE(FramesUntil([&] { return events.disconnects == 1; }));
    EXPECT_FALSE(client.Connected());
    ASSERT_TRUE(peer.Start("socketio-peer.js", {"--port", std::to_string(port)}));
    ASSERT_TRUE(FramesUntil([&] { return events.echoes.size() == 2; }, 15));
    EXPECT_EQ(events.reconnects, 1);
    EXPECT_EQ(events.connects, 2);
    EXPECT_EQ(events.echoes[1], json::array({{{"register", 2}}}));
}

TEST_F(SocketIoClientTest, TlsIsVerifiedOnPollingAndOnTheWebSocket) {
    const auto dir = testing_assets::ScratchDir("tls");
    ASSERT_TRUE(testing_network::MakeCertificate(dir));
    ASSERT_TRUE(peer.Start("socketio-peer.js",
                           {"--tls-cert", (dir / "cert.pem").string(), "--tls-key", (dir / "key.pem").string()}));
    {
        SocketIoClient untrusted(peer.Url("", "https"), {.timeout = 5});
        Recorder events;
        events.Attach(untrusted);
        untrusted.Connect();
        ASSERT_TRUE(FramesUntil([&] { return events.errors == 1; }));
        EXPECT_NE(events.lastReason.find("tls"), std::string::npos) << events.lastReason;
    }
    HttpClient::SetExtraCertificates(dir / "cert.pem");
    SocketIoClient client(peer.Url("", "https"));
    Recorder events;
    events.Attach(client);
    client.Connect();
    ASSERT_TRUE(FramesUntil([&] { return client.Transport() == "websocket"; }));
    client.Emit("echo", kPayload);
    ASSERT_TRUE(FramesUntil([&] { return events.echoes.size() == 1; }));
    EXPECT_EQ(events.echoes[0], json::array({kPayload}));
    std::filesystem::remove_all(dir);
}

namespace {
std::string Base64(const std::string& bytes) {
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.pop_back(); // the terminating NUL
    return out;
}
std::string Framed(const std::string& packet) { return std::to_string(packet.size()) + ":" + packet; }
const std::string kOpen = R"(0{"sid":"s1","upgrades":[],"pingInterval":25000,"pingTimeout":5000})";
} // namespace

TEST_F(SocketIoClientTest, HostileRepliesEndInAnErrorEvent) {
    NodePeer hostile;
    ASSERT_TRUE(hostile.Start("http-peer.js"));
    struct Case {
        const char* what;
        std::optional<std::string> open, reply; // bodies of the handshake and of later polls; none: no answer
        bool connectsFirst;
    };
    const Case cases[] = {
        {"wrong types",
         Framed(R"(0{"sid":5,"upgrades":"websocket","pingInterval":"25000","pingTimeout":[]})"),
         {},
         false},
        {"a null open", Framed("0null"), {}, false},
        {"null fields", Framed(R"(0{"sid":null,"upgrades":null,"pingInterval":null,"pingTimeout":null})"), {}, false},
        {"huge numbers",
         Framed(R"(0{"sid":"s","pingInterval":1e400,"pingTimeout":99999999999999999999999})"),
         {},
         false},
        {"negative times", Framed(R"(0{"sid":"s","pingInterval":-1,"pingTimeout":5000})"), {}, false},
        {"deep nesting", Framed("0" + std::string(100000, '[')), {}, false},
        {"cut short", "96:0{\"sid\":", {}, false},
        {"a length that isn't one", "abc:0{}", {}, false},
        {"not a payload", "<html></html>", {}, false},
        {"empty", "", {}, false},
        {"never answered", {}, {}, false},
        {"never connects", Framed(kOpen), {}, false},
        {"an event named by a number", Framed(kOpen) + "2:40", Framed("42[5]"), true},
        {"an event that isn't an array", Framed(kOpen) + "2:40", Framed(R"(42{"a":1})"), true},
        {"deep nesting in an event", Framed(kOpen) + "2:40", Framed("42" + std::string(5000, '[')), true},
        {"an unknown packet", Framed(kOpen) + "2:40", "1:9", true},
        {"a length inside an emoji", Framed(kOpen) + "2:40", "4:42\"😀\"", true},
        {"bytes that aren't UTF-8", Framed(kOpen) + "2:40", "3:4\xff\xfe", true},
        {"a close", Framed(kOpen) + "2:40", "1:1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SocketIoOptions options{.timeout = 1, .path = "/reply/socket.io/"};
        if (c.open) options.headers.emplace_back("x-open", Base64(*c.open));
        if (c.reply) options.headers.emplace_back("x-reply", Base64(*c.reply));
        SocketIoClient client(hostile.Url(), options);
        Recorder events;
        events.Attach(client);
        client.Connect();
        ASSERT_TRUE(FramesUntil([&] { return events.errors + events.disconnects > 0; }, 5));
        EXPECT_EQ(events.connects, c.connectsFirst ? 1 : 0);
        EXPECT_EQ(c.connectsFirst ? events.disconnects : events.errors, 1);
    }
}

TEST_F(SocketIoClientTest, TheHeartbeatKeepsWallTimeThroughSlowFrames) {
    // A server that opens and then never answers: after pingInterval + pingTimeout of wall time (30 s) the
    // client gives up, though frames capped at a quarter second have counted only a fraction of it.
    NodePeer silent;
    ASSERT_TRUE(silent.Start("http-peer.js"));
    double wall = 0;
    Time::SetSteadyClock([&] { return wall; });
    SocketIoOptions options{.path = "/reply/socket.io/"};
    options.headers.emplace_back("x-open", Base64(Framed(kOpen) + "2:40"));
    SocketIoClient client(silent.Url(), options);
    Recorder events;
    events.Attach(client);
    client.Connect();
    ASSERT_TRUE(FramesUntil([&] { return client.Connected(); }));
    for (int frame = 0; frame < 20 && events.disconnects == 0; ++frame) {
        wall += 2; // each frame took two seconds
        Runtime::Main().Frame(2);
    }
    EXPECT_LT(Time::UnscaledNow(), 25);
    EXPECT_EQ(events.disconnects, 1);
    EXPECT_EQ(events.lastReason, "ping timeout");
    Time::Reset();
}

TEST(SocketIoReconnect, TheDelayGrowsFromOneToFiveSecondsSpreadByHalf) {
    Random::Seed(11);
    const SocketIoOptions options;
    const double bases[] = {1, 2, 4, 5, 5, 5};
    for (int attempt = 0; attempt < 6; ++attempt) {
        const double base = bases[attempt];
        double low = 99, high = 0;
        for (int i = 0; i < 200; ++i) {
            const double d = SocketIoClient::ReconnectDelay(attempt, options);
            low = std::min(low, d);
            high = std::max(high, d);
        }
        EXPECT_GE(low, base * 0.5) << attempt;
        EXPECT_LE(high, std::min(base * 1.5, 5.0)) << attempt;
        EXPECT_LT(low, base * 0.7) << attempt; // it does spread
        EXPECT_EQ(SocketIoClient::ReconnectDelay(attempt, {.randomizationFactor = 0}), base);
    }
}

TEST(SocketIoWire, PollingLengthsCountUtf16Units) {
    using namespace engine::network::wire;
    const std::vector<Packet> packets{{PacketType::Message, R"(2["echo","سلام😀"])"}, {PacketType::Ping, "probe"}};
    const std::string body = R"(19:42["echo","سلام😀"]6:2probe)";
    EXPECT_EQ(EncodePayload(packets), body);
    EXPECT_EQ(DecodePayload(body), packets);
    for (const char* broken : {"20:42[\"echo\",\"سلام😀\"]", "18:42[\"echo\",\"سلام😀\"]", "", ":4", "99999999999:4"})
        EXPECT_FALSE(DecodePayload(broken)) << broken;

    const auto event = DecodeMessage(R"(2/chat,17["reply",{"a":1}])");
    ASSERT_TRUE(event);
    EXPECT_EQ(event->nsp, "/chat");
    EXPECT_EQ(event->id, 17u);
    EXPECT_EQ(event->data, json::array({"reply", {{"a", 1}}}));
    EXPECT_EQ(EncodeMessage(*event), R"(2/chat,17["reply",{"a":1}])");
}

TEST_F(SocketIoClientTest, AClientStillConnectedAtExitIsTornDownSafely) {
    // A client held by a function-local static made before any client existed (as the game's connection manager
    // holds its one) outlives the list of live clients at exit; its destructor must not touch that list freed.
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process: no client made before the holder
    EXPECT_EXIT(
        {
            static std::unique_ptr<SocketIoClient> holder;
            if (!peer.Start("socketio-peer.js")) std::_Exit(3);
            holder = std::make_unique<SocketIoClient>(peer.Url());
            holder->Connect();
            if (!FramesUntil([&] { return holder->Connected(); })) std::_Exit(4);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
