// The realtime connection against the real embedded backend: the envelope as the server reads it, the
// account's token in the handshake as the proof of "register", and a new registration after the server
// has gone and come back.
#include "GameStart.h"
#include "app/Services.h"
#include "backend/Backend.h"
#include "engine/core/Time.h"
#include "engine/device/DataDirectory.h"
#include "engine/device/SecureStore.h"
#include "engine/network/HttpClient.h"
#include "engine/scene/Runtime.h"
#include "server/RestfulManager.h"
#include "server/SocketConnectionManager.h"
#include "server/SocketData.h"
#include "server/UserManager.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <sodium.h>
#include <unistd.h>

using ServerConnection::Messages::Socket::EncodeEnvelope;
using ServerConnection::Messages::Socket::EndMatchResponse;
using ServerConnection::Messages::Socket::Message;
using Rest = ServerConnection::Restful::RestfulManager;

// The comparison is on the exact text, so the order of the keys and the null for an unset token
// are part of what is checked. The register message is given an empty envelope token explicitly,
// while the search below is given none and picks up the socket manager's.
TEST(SocketRecords, EnvelopesAreWrittenAsTheServerReadsThem) {
    ServerConnection::Register hello;
    hello.UserID = 7;
    EXPECT_EQ(EncodeEnvelope(Message<ServerConnection::Register>(hello, "")),
              R"({"payload":{"userID":7,"token":null},"token":""})");
    SocketConnectionManager::Instance().Token = "rt-1";
    ServerConnection::Messages::Socket::FindMatch find;
    find.UserID = 7;
    find.MatchName = "quick";
    // The envelope takes the realtime token of the moment it is made.
    EXPECT_EQ(EncodeEnvelope(Message(find)), R"({"payload":{"userID":7,"matchName":"quick"},"token":"rt-1"})");
    // The token was put on a process-wide manager, so it is cleared here or later tests would
    // start with "rt-1".
    SocketConnectionManager::ResetForTests();
}

TEST(SocketRecords, ServerPayloadsDecodeOrEndInAMessage) {
    // A payload is the list of an event's arguments, and the record is its first element. Here the
    // winner is 2, which is player two, so the loser comes out as player one, 1.
    const auto verdict = Utility::GetSocketData<EndMatchResponse>(nlohmann::json::parse(
        R"([{"playerOneID":1,"playerTwoID":2,"uuid":"m","winnerID":2,"flags":[{"userID":1,"flag":-12}]}])"));
    ASSERT_TRUE(verdict);
    EXPECT_EQ(verdict->LoserID(), 1u);
    EXPECT_EQ((*verdict->Flags)[0].Flag, -12);
    // A winner who is neither player still gives a loser: 9 matches neither 1 nor 2, and LoserID
    // answers player one's id.
    EndMatchResponse neither;
    neither.PlayerOneID = 1;
    neither.PlayerTwoID = 2;
    neither.WinnerID = 9;
    EXPECT_EQ(neither.LoserID(), 1u);
    // The first argument may come as a text holding the JSON.
    EXPECT_TRUE(Utility::GetSocketData<EndMatchResponse>(nlohmann::json::array({R"({"winnerID":3})"})));

    // In order: no argument at all, a record outside a list, text for a number, a negative id, an
    // object where a list belongs, a text whose JSON breaks off, and a null record. Each has to
    // come back empty with a message; an exception would fail the test too.
    for (const char* hostile : {R"([])", R"({"winnerID":1})", R"([{"winnerID":"one"}])", R"([{"winnerID":-1}])",
                                R"([{"flags":{}}])", R"(["{\"winnerID\":"])", R"([null])"}) {
        std::string error;
        EXPECT_FALSE(Utility::GetSocketData<EndMatchResponse>(nlohmann::json::parse(hostile), &error)) << hostile;
        EXPECT_FALSE(error.empty()) << hostile;
    }
}

namespace {

// Holds one embedded backend, the client's connection to it and counters of the two connection
// events. There is no window loop: frames run and replies arrive only while a test waits in Until,
// so what a test does between two waits happens within one frame.
struct RealtimeConnection : ::testing::Test {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zelkora-realtime-" + std::to_string(getpid()));
    std::unique_ptr<engine::device::SecureStore> store;
    std::unique_ptr<backend::Backend> server;
    backend::BackendOptions options; // the server's, kept for its restarts
    int registered = 0, dropped = 0;

    void SetUp() override {
        engine::Runtime::Main().Reset();
        game_start::OpenHome(dir, store, server, game_start::ResetAccountManagers,
                             [this](backend::BackendOptions& o) { options = o; });
        Rest::Instance().SetCredentialStore(store.get());
        app::UseEmbedded(server.get());
        auto& socket = SocketConnectionManager::Instance();
        socket.OnConnectionRegistered.Subscribe([this] { ++registered; });
        socket.OnDisconnected.Subscribe([this] { ++dropped; });
    }
    void TearDown() override {
        // The handlers subscribed in SetUp capture this fixture while the manager outlives it, so
        // the manager is reset first, before the server closes and could cause another event.
        SocketConnectionManager::ResetForTests();
        std::unique_ptr<engine::Harness> none; // these tests drive the runtime without a window
        game_start::CloseHome(dir, none, server, game_start::ResetAccountManagers);
        engine::Runtime::Main().Reset();
    }
    /// The server again, on `port`, with the accounts it kept.
    void Start(std::uint16_t port) {
        // The new backend is built before the assignment releases the old one. Callers therefore
        // reset the server first, or two backends would want the same port.
        options.port = port;
        server = std::make_unique<backend::Backend>(options);
    }
    // The condition is tested before the first frame, so one that already holds costs nothing.
    // Running out of time gives false, which the caller has to check.
    static bool Until(const std::function<bool()>& done, double seconds = 120) { // a loaded machine is slow
        const auto start = std::chrono::steady_clock::now();
        auto last = start;
        while (!done()) {
            const auto now = std::chrono::steady_clock::now();
            if (std::chrono::duration<double>(now - start).count() > seconds) return false;
            // Each frame is given the real time since the last one, so the game's timers keep pace
            // with the wall clock that limits the wait.
            engine::Runtime::Main().Frame(std::chrono::duration<float>(now - last).count());
            last = now;
            engine::network::HttpClient::Main().Wait(0.002);
        }
        return true;
    }
    /// A new account through the game's own client; the account state holds it.
    void SignUp() {
        bool done = false;
        auto& rest = Rest::Instance();
        rest.GenerateData();
        // Both answers set the flag, so a refused registration ends the wait at once instead of
        // using up its 120 seconds. The check for account data at the end then tells success from
        // refusal.
        rest.Register(
            "Arman",
            [&](Rest::ResponseData<ServerConnection::User> reply) {
                UserManager::Instance().SetUser(std::move(reply.Data));
                done = true;
            },
            [&](const Rest::ErrorCode&) { done = true; }, false);
        ASSERT_TRUE(Until([&] { return done; }));
        ASSERT_TRUE(UserManager::Instance().UserData);
    }
};

} // namespace

TEST_F(RealtimeConnection, RegistersOnlyWithTheAccountsTokenInTheHandshake) {
    SignUp();
    auto& socket = SocketConnectionManager::Instance();
    auto& user = *UserManager::Instance().UserData;
    const std::string token = user.Token;

    user.Token = "somebody-elses"; // the payload still names this account
    socket.StartConnection();
    ASSERT_TRUE(Until([&] { return socket.Connected(); }));
    const double at = engine::Time::UnscaledNow();
    // Nothing announces a registration that does not happen, so the test gives it 1.5 seconds to
    // turn up. The result of the wait is ignored because either outcome ends it; the checks below
    // decide.
    Until([&] { return registered > 0 || engine::Time::UnscaledNow() - at > 1.5; });
    EXPECT_EQ(registered, 0);
    EXPECT_FALSE(socket.Registered());
    EXPECT_TRUE(socket.Token.empty());

    user.Token = token;
    socket.StartConnection(); // the old connection closes first, unreported
    // With the right token the count goes from 0 to exactly 1, and the replaced connection must
    // not count as a drop.
    ASSERT_TRUE(Until([&] { return registered == 1; }));
    EXPECT_EQ(dropped, 0);
    EXPECT_GE(socket.Token.size(), 16u);
}

TEST_F(RealtimeConnection, RegistersAgainWhenTheServerComesBack) {
    SignUp();
    auto& socket = SocketConnectionManager::Instance();
    socket.StartConnection();
    ASSERT_TRUE(Until([&] { return registered == 1; }));
    const std::string first = socket.Token;

    // The port is read while the server still exists. The client is not told of a new address, so
    // the server has to return on the same port to be found again.
    const std::uint16_t port = server->Port();
    server.reset();
    ASSERT_TRUE(Until([&] { return dropped == 1; }));
    EXPECT_EQ(socket.Token, first); // kept across the drop
    Start(port);
    ASSERT_TRUE(Until([&] { return registered == 2; }));
    EXPECT_TRUE(socket.Registered());
    EXPECT_FALSE(socket.Token.empty());
}

TEST_F(RealtimeConnection, ASearchSentBeforeTheRegistrationIsAnsweredGoesOutAfterIt) {
    SignUp();
    auto& socket = SocketConnectionManager::Instance();
    int found = 0, refused = 0;
    socket.On("find-match", [&](const nlohmann::json&) { ++found; });
    socket.On("err", [&](const nlohmann::json&) { ++refused; });
    const auto search = [&] {
        ServerConnection::Messages::Socket::FindMatch find;
        find.UserID = UserManager::Instance().UserData->ID;
        find.MatchName = "normal";
        socket.Emit("find-bot", Message(find));
    };
    // Before the first registration, and again while the server is away: each search is answered.
    socket.StartConnection();
    // No frame has run since StartConnection, so the registration cannot have been answered yet
    // and the search has to be held back.
    search();
    ASSERT_TRUE(Until([&] { return found == 1; })) << refused << " refused";
    const std::uint16_t port = server->Port();
    server.reset();
    ASSERT_TRUE(Until([&] { return dropped == 1; }));
    // This search is made after the drop was reported and before a server exists again, so it has
    // to survive the reconnection and the second registration.
    search();
    Start(port);
    ASSERT_TRUE(Until([&] { return found == 2; })) << refused << " refused";
    // A search that went out too early and was refused would be counted here, even if a later
    // attempt had found a match.
    EXPECT_EQ(refused, 0);
}
