#include "LoopbackServer.h"
#include "engine/device/DataDirectory.h"
#include "engine/device/SecureStore.h"
#include "engine/network/HttpClient.h"
#include "foundation/FoundationFixture.h"
#include "foundation/GamePlayBalance.h"
#include "foundation/GlobalData.h"
#include "foundation/SaveObject.h"
#include "server/RestfulManager.h"
#include "server/RestfulOperations.h"
#include "server/UserManager.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace ServerConnection;
using Restful::RestfulManager;

namespace {

/// The request's lines up to the body, less those that the HTTP library adds of its own accord.
std::vector<std::string> OurLines(const std::string& raw) {
    std::vector<std::string> lines;
    const std::string head = raw.substr(0, raw.find("\r\n\r\n"));
    for (std::size_t at = 0; at <= head.size();) {
        auto end = head.find("\r\n", at);
        if (end == std::string::npos) end = head.size();
        const std::string line = head.substr(at, end - at);
        if (!line.starts_with("Host:") && !line.starts_with("Accept:") && !line.starts_with("Accept-Encoding:") &&
            !line.starts_with("Content-Length:"))
            lines.push_back(line);
        at = end + 2;
    }
    return lines;
}

std::string Body(const std::string& raw) { return raw.substr(raw.find("\r\n\r\n") + 4); }

struct RestfulFixture : ::testing::Test {
    std::filesystem::path dir;
    std::unique_ptr<engine::device::SecureStore> store;
    std::unique_ptr<RestfulManager> manager;
    LoopbackServer server;

    void SetUp() override {
        dir =
            std::filesystem::temp_directory_path() / ("zelkora-rest-" + std::to_string(getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::device::SetDataDirectory(dir);
        store = std::make_unique<engine::device::SecureStore>(dir / "s.sealed", dir / "s.key", nullptr);
        UserManager::ResetForTests();
        manager = MakeManager();
    }
    void TearDown() override {
        manager.reset();
        UserManager::ResetForTests();
        engine::device::SetDataDirectory({});
        std::filesystem::remove_all(dir);
    }
    std::unique_ptr<RestfulManager> MakeManager(std::string scope = "test") {
        auto made = std::make_unique<RestfulManager>();
        made->SetCredentialStore(store.get());
        made->SetServer(server.Url("/api/"), std::move(scope));
        return made;
    }
    /// Runs the HTTP client until `done` holds, for at most ten seconds.
    static bool Until(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        auto& http = engine::network::HttpClient::Main();
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            http.Wait(0.05);
            http.Poll();
        }
        return done();
    }
    void SignIn(std::string token) {
        User user;
        user.Token = std::move(token);
        UserManager::Instance().SetUser(std::move(user));
    }
};

} // namespace

TEST_F(RestfulFixture, SignInSendsTheDeviceCredentialAndItsBodyAsJson) {
    manager->DeviceID = "device";
    manager->Password = "secret";
    server.Reply(200, R"({"ID": 5, "token": "tk", "username": "sara"})");
    std::optional<RestfulManager::ResponseData<User>> reply;
    manager->Login([&](auto r) { reply = std::move(r); }, nullptr, false);
    ASSERT_TRUE(Until([&] { return reply.has_value(); }));
    EXPECT_EQ(reply->ResponseCode, 200);
    EXPECT_EQ(reply->Data.ID, 5u);
    EXPECT_EQ(reply->RawData, R"({"ID": 5, "token": "tk", "username": "sara"})");

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(OurLines(requests[0]), (std::vector<std::string>{
                                         "POST /api/user/login HTTP/1.1",
                                         "Cache-Control: max-age=0, no-cache, no-store",
                                         "Pragma: no-cache",
                                         "AUTHORIZATION: Basic ZGV2aWNlOnNlY3JldA==",
                                         "Content-Type: application/json",
                                     }));
    EXPECT_EQ(Body(requests[0]), "{\"version\":" + std::to_string(GlobalData::Instance().Version()) + "}");
}

TEST_F(RestfulFixture, OtherRoutesSendTheAccountTokenAndGetsHaveNoBody) {
    SignIn("account-token");
    std::optional<ShopPack> pack;
    server.Reply(200, R"({"StaticShops": [{"sku": "a"}]})");
    manager->GetShop([&](const auto& r) { pack = r.Data; }, nullptr, false);
    ASSERT_TRUE(Until([&] { return pack.has_value(); }));
    EXPECT_EQ(pack->StaticShops->front().Sku, "a");

    int rewards = -1;
    server.Reply(200, "[]");
    manager->ShopPurchase(
        ShopTypes::STATIC, "gems", "5f0c", [&](const auto& r) { rewards = int(r.Data.size()); }, nullptr, false);
    ASSERT_TRUE(Until([&] { return rewards == 0; }));

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(OurLines(requests[0]),
              (std::vector<std::string>{"GET /api/shop HTTP/1.1", "Cache-Control: max-age=0, no-cache, no-store",
                                        "Pragma: no-cache", "token: account-token"}));
    EXPECT_EQ(Body(requests[0]), "");
    EXPECT_EQ(OurLines(requests[1]).front(), "POST /api/shop/purchase HTTP/1.1");
    EXPECT_EQ(OurLines(requests[1]).back(), "Content-Type: application/json");
    EXPECT_EQ(Body(requests[1]), R"({"sku":"gems","shopType":1,"token":"5f0c"})");
}

TEST_F(RestfulFixture, TheDispatchTableAndEveryWrapperAnswerTheirCaller) {
    // status 0 is a connection closed without a reply; "bad" is a 200 that does not decode.
    const struct {
        int status;
        bool array;
        const char* body;
        const char* operation; // what the bare operation calls: "ok", "fail" or "none"
    } cases[] = {
        {200, false, "{}", "ok"},    {400, false, "no", "fail"},
        {403, false, "", "fail"},    {404, true, "", "fail"},
        {0, false, "", "fail"},      {0, true, "", "none"},
        {401, false, "", "none"},    {500, true, "", "none"},
        {200, false, "[1]", "none"}, {200, true, R"({"ID": "x"})", "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + (c.array ? " array" : " record"));
        for (bool wrapped : {false, true}) {
            std::string seen;
            RestfulManager::ErrorCode error{};
            auto ok = [&](const auto&) { seen = "ok"; };
            auto fail = [&](const RestfulManager::ErrorCode& e) {
                seen = "fail";
                error = e;
            };
            server.Reply(c.status, c.body);
            const std::size_t before = server.Requests().size();
            if (c.array)
                manager->GetArray<Avatar>("avatar", ok, fail, false, false,
                                          wrapped ? RestfulManager::Failure(fail) : RestfulManager::Failure());
            else
                manager->Post<User>(FeedbackMessage{}, "user/name", ok, fail, false, false,
                                    wrapped ? RestfulManager::Failure(fail) : RestfulManager::Failure());
            ASSERT_TRUE(Until([&] { return !seen.empty() || engine::network::HttpClient::Main().InFlight() == 0; }));
            EXPECT_EQ(server.Requests().size(), before + 1);
            const std::string expected = wrapped && std::string(c.operation) == "none" ? "fail" : c.operation;
            EXPECT_EQ(seen.empty() ? "none" : seen, expected) << (wrapped ? "wrapped" : "bare");
            if (seen == "fail") EXPECT_EQ(static_cast<int>(error.ResponseCode), c.status);
        }
    }
}

TEST_F(RestfulFixture, AnArrayPostWritesItsReplyToTheLogWhateverTheCategories) {
    GamePlayBalance::Instance().debug = 0;
    LogCapture log;
    bool answered = false;
    server.Reply(200, R"([{"bundleType": 1, "amount": 5}])");
    manager->ClaimChest(7, [&](const auto&) { answered = true; }, [&](const auto&) { answered = true; }, false);
    ASSERT_TRUE(Until([&] { return answered; }));
    EXPECT_NE(log.Take().find("info|[{\"bundleType\": 1, \"amount\": 5}]\n"), std::string::npos);
}

TEST_F(RestfulFixture, TheLockIsReleasedWhateverTheOutcome) {
    std::vector<bool> locks;
    manager->OnLockGame.Subscribe([&](bool locked) { locks.push_back(locked); });
    bool failed = false;
    server.Reply(500, "");
    manager->GetInbox(nullptr, [&](const auto&) { failed = true; }, true);
    EXPECT_EQ(locks, std::vector<bool>{true});
    ASSERT_TRUE(Until([&] { return failed; }));
    EXPECT_EQ(locks, (std::vector<bool>{true, false}));
}

TEST_F(RestfulFixture, AppliedRepliesChangeTheAccountBeforeTheCallerAndFailuresChangeNothing) {
    User user;
    user.Decks = std::vector<UserDeck>{UserDeck(1, 1, std::nullopt, true), UserDeck(2, 2, std::nullopt, false)};
    UserManager::Instance().SetUser(user);
    const auto& decks = *UserManager::Instance().UserData->Decks;

    bool refused = false;
    server.Reply(400, "");
    manager->ChangeDeck({}, nullptr, [&](const auto&) { refused = true; }, false);
    ASSERT_TRUE(Until([&] { return refused; }));
    ASSERT_EQ(decks.size(), 2u);
    EXPECT_TRUE(decks[0].IsActive);

    std::size_t seenDecks = 0;
    server.Reply(200, R"({"ID": 9, "order": 2, "isActive": true})");
    manager->ChangeDeck({}, [&](const auto& r) { seenDecks = decks.size() + r.Data.ID; }, nullptr, false);
    ASSERT_TRUE(Until([&] { return seenDecks != 0; }));
    EXPECT_EQ(seenDecks, 2u + 9u);
    EXPECT_FALSE(decks[0].IsActive);
    EXPECT_EQ(decks[1].ID, 9u);
    EXPECT_TRUE(decks[1].IsActive);

    // The tutorial chest is kept even with no callback to hear of it.
    server.Reply(200, R"({"ID": 77, "state": 0})");
    manager->GetTutorialChest(nullptr, nullptr, false);
    ASSERT_TRUE(Until([&] { return !UserManager::Instance().UserData->Chests.empty(); }));
    EXPECT_EQ(UserManager::Instance().UserData->Chests.back().ID, 77u);
}

TEST_F(RestfulFixture, TheCredentialInForceChangesOnlyWhenTheCandidateSignsIn) {
    manager->DeviceID = "old-id";
    manager->Password = "old-pw";
    ASSERT_TRUE(manager->Save());

    manager->OfferCredential("new-id", "new-pw");
    bool failed = false;
    server.Reply(403, "");
    manager->Login(nullptr, [&](const auto&) { failed = true; }, false);
    ASSERT_TRUE(Until([&] { return failed; }));
    EXPECT_NE(server.Requests().back().find("Basic bmV3LWlkOm5ldy1wdw=="), std::string::npos);
    EXPECT_EQ(manager->DeviceID, "old-id");
    EXPECT_FALSE(manager->HasPendingCredential());

    manager->GenerateData();
    EXPECT_EQ(manager->DeviceID, "old-id");
    bool registered = false;
    server.Reply(200, R"({"ID": 1})");
    manager->Register("سارا", [&](const auto&) { registered = true; }, nullptr, false);
    ASSERT_TRUE(Until([&] { return registered; }));
    EXPECT_EQ(manager->DeviceID.size(), 36u);
    EXPECT_EQ(manager->Password.size(), 36u);
    EXPECT_NE(manager->DeviceID, manager->Password);
    EXPECT_EQ(manager->DeviceID[14], '4');
    EXPECT_EQ(
        Body(server.Requests().back()),
        "{\"version\":" + std::to_string(GlobalData::Instance().Version()) + ",\"market\":" +
            (GlobalData::Instance().MarketName().empty() ? "null" : "\"" + GlobalData::Instance().MarketName() + "\"") +
            ",\"name\":\"سارا\"}");

    // Nothing is stored until Save: a new process still finds the old credential.
    EXPECT_EQ(MakeManager()->DeviceID, "old-id");

    // A candidate the server has issued (the account is already on it) outlives a trip back to the splash and
    // a server in trouble; only a refusal drops it.
    manager->OfferCredential("linked-id", "linked-pw", true);
    manager->DropCredentialCandidate();
    EXPECT_TRUE(manager->HasPendingCredential());
    failed = false;
    server.Reply(500, "");
    manager->Login(nullptr, [&](const auto&) { failed = true; }, false);
    ASSERT_TRUE(Until([&] { return failed; }));
    EXPECT_TRUE(manager->HasPendingCredential());
    failed = false;
    server.Reply(403, "");
    manager->Login(nullptr, [&](const auto&) { failed = true; }, false);
    ASSERT_TRUE(Until([&] { return failed; }));
    EXPECT_NE(server.Requests().back().find("Basic bGlua2VkLWlkOmxpbmtlZC1wdw=="), std::string::npos);
    EXPECT_FALSE(manager->HasPendingCredential());
    EXPECT_NE(manager->DeviceID, "linked-id");
}

TEST_F(RestfulFixture, EachServerKeepsItsOwnCredentialAndTheOldPlainFileMovesIntoTheStore) {
    SaveFiles::EnsureFolder();
    nlohmann::json legacy{{"Username", "plain-id"}, {"Password", "plain-pw"}};
    ASSERT_TRUE(SaveFiles::Write(SaveFiles::Folder() / "userCred.data", legacy.dump()));
    manager = MakeManager("embedded");
    EXPECT_EQ(manager->DeviceID, "plain-id");
    EXPECT_EQ(manager->Password, "plain-pw");
    EXPECT_FALSE(std::filesystem::exists(SaveFiles::Folder() / "userCred.data"));

    const auto other = MakeManager("https://elsewhere.example:443");
    EXPECT_EQ(other->DeviceID, "");
    EXPECT_EQ(other->Password, "");
    EXPECT_EQ(MakeManager("embedded")->Password, "plain-pw");

    // The sealed file holds neither half in the clear.
    std::ifstream sealed(dir / "s.sealed", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(sealed)), {});
    EXPECT_EQ(bytes.find("plain-pw"), std::string::npos);
}
