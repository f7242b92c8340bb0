/*
 * Drives the backend over real HTTP and WebSocket connections, with its data in a temporary
 * directory. Most tests share a fixture that runs the server inside the test process, while the
 * last one starts the server program as a child so that it can be killed. A test registers an
 * account over HTTP first where it needs one, then uses the returned token for requests and the
 * returned password for logins. The two polling tests open bare Engine.IO sessions and check the
 * packets themselves.
 */
#include "Fixture.h"
#include "Http.h"
#include "Process.h"
#include "backend/Backend.h"
#include "backend/EngineIo.h"

#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <future>
#include <thread>

namespace backend::testing {
namespace {

using json = nlohmann::ordered_json;

std::filesystem::path TempDir(const std::string& name) {
    // The process id keeps test programs that run at the same time apart. A leftover directory of
    // that name is removed, and the new one isn't created here.
    auto dir = std::filesystem::temp_directory_path() / ("zelkora-" + name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    return dir;
}

struct Account {
    std::uint32_t id = 0;
    std::string token, device, password;
};

// The password kept for later logins is the googleID from the reply, not the "guess" sent with the
// registration.
Account RegisterOver(const std::string& url, const std::string& device, const std::string& name) {
    HttpReply r =
        HttpCall("POST", url + "user/register", json{{"version", 1}, {"market", "Bazaar"}, {"name", name}}.dump(),
                 {"Authorization: " + Basic(device, "guess")});
    EXPECT_EQ(r.status, 200) << r.body;
    auto user = json::parse(r.body);
    return {user["ID"].get<std::uint32_t>(), user["token"], device, user["googleID"]};
}

class ServerTest : public ::testing::Test {
protected:
    std::filesystem::path dir = TempDir("server");
    std::unique_ptr<Backend> server;

    void SetUp() override {
        BackendOptions options;
        options.dataDir = dir;
        options.contentDir = ContentDir();
        options.accounts = FastHashing();
        server = std::make_unique<Backend>(options);
    }
    void TearDown() override {
        // The server has to go first, or its data directory would be deleted while it is still
        // running.
        server.reset();
        std::filesystem::remove_all(dir);
    }
};

TEST_F(ServerTest, TwoSocketIoClientsPlayAMatch) {
    std::string url = server->Url();
    Account a = RegisterOver(url, "device-a", "Arman"), b = RegisterOver(url, "device-b", "Bahar");
    Child node({"node", std::string(ZELKORA_SOURCE_DIR) + "/tests/backend/match.js"},
               {"SERVER_URL=" + url, "A_ID=" + std::to_string(a.id), "A_TOKEN=" + a.token,
                "B_ID=" + std::to_string(b.id), "B_TOKEN=" + b.token});
    std::string out = node.ReadUntil("", 30);
    int status = node.Wait();
    // WEXITSTATUS means something only after a normal exit, so a script ended by a signal fails
    // here too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    // A zero exit code alone doesn't show that both transports were used, so the script's closing
    // line is checked as well.
    EXPECT_NE(out.find("match played: websocket and polling"), std::string::npos) << out;
}

TEST_F(ServerTest, PollingSpeaksEngineIoThree) {
    std::string base = server->Url() + "socket.io/?EIO=3&transport=polling&b64=1";
    HttpReply open = HttpCall("GET", base);
    ASSERT_EQ(open.status, 200);
    // The open packet and the namespace's connect come in one reply.
    auto colon = open.body.find(':');
    // With b64=1 a polling body is a row of packets, each written as its length, a colon and the
    // packet. The first character of a packet is its type, which is dropped before the JSON is
    // parsed.
    auto packet = open.body.substr(colon + 1, std::stoul(open.body.substr(0, colon)));
    auto handshake = json::parse(packet.substr(1));
    // Two characters follow: 4 for a message and 0 for the Socket.IO connect.
    EXPECT_EQ(open.body.substr(colon + 1 + packet.size()), "2:40");
    std::string sid = handshake["sid"];
    EXPECT_EQ(handshake["upgrades"], json::array({"websocket"}));

    // A ping is answered on the next poll; an event with Persian and an emoji is framed in UTF-16 units.
    std::string event = R"(42["register",{"payload":{"userID":1,"token":null},"token":"سلام😀"}])";
    // "1:2" is a ping of length 1, and the event follows in the same body. Its length can't be the
    // byte count: the four Persian letters and the emoji take 12 bytes in UTF-8 but 6 UTF-16
    // units, 4 for the letters and 2 for the emoji.
    std::string body = "1:2" + std::to_string(eio::Utf16Length(event)) + ":" + event;
    EXPECT_EQ(HttpCall("POST", base + "&sid=" + sid, body).body, "ok");
    HttpReply poll = HttpCall("GET", base + "&sid=" + sid);
    // The pong comes first, in the order the packets were posted, and the refusal of the event is
    // in the same reply.
    EXPECT_EQ(poll.body.substr(0, 3), "1:3") << poll.body;
    EXPECT_NE(poll.body.find("register refused"), std::string::npos) << poll.body;

    // Two overlapping polls end the session: the one that waited gets a close packet, the other a 400.
    auto poll1 = std::async(std::launch::async, [&] { return HttpCall("GET", base + "&sid=" + sid); });
    auto poll2 = std::async(std::launch::async, [&] { return HttpCall("GET", base + "&sid=" + sid); });
    HttpReply r1 = poll1.get(), r2 = poll2.get();
    // Either poll may arrive first, so the test counts outcomes instead of naming the poll: each
    // comparison adds 0 or 1.
    EXPECT_EQ((r1.status == 400) + (r2.status == 400), 1);
    EXPECT_EQ((r1.body == "1:1") + (r2.body == "1:1"), 1);
    EXPECT_EQ(HttpCall("GET", base + "&sid=" + sid).status, 400); // the session is gone
}

TEST_F(ServerTest, APollThatCrossesTheProbesAnswerReturnsSoTheUpgradeCompletes) {
    namespace beast = boost::beast;
    std::string base = server->Url() + "socket.io/?EIO=3&transport=polling&b64=1";
    HttpReply open = HttpCall("GET", base);
    ASSERT_EQ(open.status, 200);
    auto colon = open.body.find(':');
    // Skipping two characters passes the colon and the packet type, and the length shrinks by one
    // because it counted that type.
    std::string sid = json::parse(open.body.substr(colon + 2, std::stoul(open.body.substr(0, colon)) - 1))["sid"];
    std::string polling = base + "&sid=" + sid;

    boost::asio::io_context io;
    beast::websocket::stream<beast::tcp_stream> ws(io);
    beast::get_lowest_layer(ws).expires_after(std::chrono::seconds(20));
    beast::get_lowest_layer(ws).connect({boost::asio::ip::make_address("127.0.0.1"), server->Port()});
    // The sid ties this socket to the session opened by polling instead of starting a new one.
    ws.handshake("127.0.0.1", "/socket.io/?EIO=3&transport=websocket&sid=" + sid);
    const auto read = [&] {
        beast::flat_buffer buffer;
        ws.read(buffer);
        return beast::buffers_to_string(buffer.data());
    };
    // The buffer only points at the temporary string, which is enough because write blocks and the
    // string lives until the statement ends.
    ws.write(boost::asio::buffer(std::string("2probe")));
    ASSERT_EQ(read(), "3probe");
    // The answer lets the waiting poll go. A client that polled again before it read "3probe" waits for
    // that poll before it sends "5": the poll returns at once instead of holding the session until it
    // times out, with everything sent meanwhile.
    EXPECT_EQ(HttpCall("GET", polling).body, "1:6");
    // A second poll must come back at once too, so the release isn't spent on the first one. "1:6"
    // is a noop packet of length 1.
    EXPECT_EQ(HttpCall("GET", polling).body, "1:6");
    ws.write(boost::asio::buffer(std::string("5")));
    // After the "5" the session belongs to the WebSocket. A packet has no length prefix here,
    // since each message already holds exactly one.
    ws.write(boost::asio::buffer(std::string(R"(42["register",{"payload":{"userID":1,"token":null},"token":""}])")));
    EXPECT_NE(read().find("register refused"), std::string::npos) << "the session goes on over the WebSocket";
}

TEST_F(ServerTest, TheSamePurchaseSentTwiceAtOncePaysOnce) {
    std::string url = server->Url();
    Account a = RegisterOver(url, "device-a", "Arman");
    std::string body =
        json{{"sku", "stars.500"}, {"shopType", 1}, {"token", "6f1c2b1e-3d4a-4b5c-8d6e-7f8091a2b3c4"}}.dump();
    // Both calls send the same body and therefore the same purchase token.
    auto buy = [&] { return HttpCall("POST", url + "shop/purchase", body, {"token: " + a.token}); };
    auto first = std::async(std::launch::async, buy), second = std::async(std::launch::async, buy);
    HttpReply r1 = first.get(), r2 = second.get();
    EXPECT_EQ((r1.status == 200) + (r2.status == 200), 1) << r1.body << " / " << r2.body;
    EXPECT_EQ((r1.status == 403) + (r2.status == 403), 1);
    // A new login reads the balance back from the server: one payment makes 100 + 500 = 600 stars
    // and leaves 20 - 20 = 0 medals, while a double payment would show 1100 stars.
    HttpReply login =
        HttpCall("POST", url + "user/login", R"({"version":1})", {"Authorization: " + Basic(a.device, a.password)});
    auto user = json::parse(login.body);
    EXPECT_EQ(user["star"], 100 + 500);
    EXPECT_EQ(user["medal"], 20 - 20);
}

TEST_F(ServerTest, InjectedFaultsFailRequestsEachWayUntilTurnedOff) {
    std::string url = server->Url();
    Account a = RegisterOver(url, "device-f", "Farid");
    auto login = [&] {
        return HttpCall("POST", url + "user/login", R"({"version":1})",
                        {"Authorization: " + Basic(a.device, a.password)});
    };
    // Every request fails one way or another: an error, no answer (refused or cut off), or a late one.
    server->InjectFaults(7, 1.0);
    int errors = 0, unanswered = 0, late = 0;
    for (int i = 0; i < 16; ++i) {
        const auto start = std::chrono::steady_clock::now();
        HttpReply r = login();
        // A late reply is still a 200, so only the time taken tells it from an undisturbed one.
        // The steady clock isn't moved by changes to the system time.
        const bool slow = std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(100);
        errors += r.status == 500;
        unanswered += r.status == 0;
        late += r.status == 200 && slow;
        EXPECT_TRUE(r.status == 500 || r.status == 0 || (r.status == 200 && slow)) << r.status << " " << r.body;
    }
    // Sixteen requests have to bring up all three kinds at least once, or a kind that never occurs
    // would go unnoticed.
    EXPECT_GT(errors, 0);
    EXPECT_GT(unanswered, 0);
    EXPECT_GT(late, 0);
    server->InjectFaults(7, 0);
    // The same login must work several times in a row, which also shows that the faults left the
    // account usable.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(login().status, 200);
}

TEST(ZelkoraServer, KilledMidPurchasesKeepsWhatItAcknowledged) {
    auto dir = TempDir("kill");
    auto start = [&] {
        // Port 0 lets the system choose a free port, so the address has to be read from what the
        // server prints.
        auto child = std::make_unique<Child>(
            std::vector<std::string>{ZELKORA_SERVER_BIN, "--listen", "127.0.0.1:0", "--data-dir", dir.string()});
        std::string out = child->ReadUntil("/\n", 30);
        auto at = out.find("http://");
        EXPECT_NE(at, std::string::npos) << out;
        return std::pair{std::move(child), out.substr(at, out.find('\n', at) - at)};
    };
    auto [server, url] = start();
    Account a = RegisterOver(url, "device-k", "Kian");
    // Advert purchases of three medals each, with fresh tokens, until the server dies under them.
    std::vector<std::string> sent, acknowledged;
    std::atomic<bool> stop = false;
    std::atomic<size_t> acknowledgedCount = 0;
    std::atomic<bool> done = false;
    std::thread buyer([&] {
        for (int i = 0; i < 400 && !stop; ++i) {
            std::string token = "kill-" + std::to_string(i);
            // The token is noted before the call, so a purchase that was stored but never answered
            // is still checked after the restart.
            sent.push_back(token);
            HttpReply r =
                HttpCall("POST", url + "shop/purchase",
                         json{{"sku", "medals.ad"}, {"shopType", 4}, {"token", token}}.dump(), {"token: " + a.token});
            if (r.status == 200) {
                acknowledged.push_back(token);
                ++acknowledgedCount;
            } else if (r.status == 0) {
                break;
            }
        }
        done = true;
    });
    // Without the check of done, this loop would never end if the buyer stopped before its
    // twentieth success.
    while (acknowledgedCount < 20 && !done)
        std::this_thread::yield();
    // SIGKILL can't be caught, so the server gets no chance to flush or close anything.
    server->Kill(SIGKILL);
    stop = true;
    buyer.join();
    server->Wait();
    ASSERT_GE(acknowledged.size(), 20u);

    // The second server opens the same directory and has to work from what the killed one left
    // there.
    auto [again, url2] = start();
    HttpReply login =
        HttpCall("POST", url2 + "user/login", R"({"version":1})", {"Authorization: " + Basic(a.device, a.password)});
    ASSERT_EQ(login.status, 200) << login.body;
    auto user = json::parse(login.body);
    std::string token = user["token"];
    size_t used = 0;
    // Sending every token again shows which ones were spent: a 403 means the purchase had gone
    // through before the kill. A token that is still unused may pay now, but user was read before
    // this loop, so its medal count isn't affected.
    for (const auto& t : sent) {
        HttpReply r = HttpCall("POST", url2 + "shop/purchase",
                               json{{"sku", "medals.ad"}, {"shopType", 4}, {"token", t}}.dump(), {"token: " + token});
        bool wasUsed = r.status == 403;
        used += wasUsed;
        if (std::find(acknowledged.begin(), acknowledged.end(), t) != acknowledged.end()) EXPECT_TRUE(wasUsed) << t;
    }
    // Every purchase that went through paid in full, and no other did.
    EXPECT_EQ(user["medal"].get<std::uint32_t>(), 20 + 3 * used);
    // The buyer sends one request at a time, so at most one can be stored without its answer
    // having arrived.
    EXPECT_LE(used, acknowledged.size() + 1);
    again->Kill(SIGTERM);
    again->Wait();
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace backend::testing
