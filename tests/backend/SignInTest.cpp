/*
 * Checks the Google sign-in page, first by calling its function directly and then through a
 * running server with sign-in turned on. In the second test an account is registered from one
 * device, and the page for a new device is refused until the server has been told to expect that
 * device. The page then hands out a password once, and logging in with it must reach the same
 * account.
 */
#include "Fixture.h"
#include "Http.h"
#include "backend/Backend.h"

namespace backend::testing {
namespace {

using json = nlohmann::ordered_json;

TEST(SignInPage, TheStandaloneServerSaysItIsNotSetUp) {
    // The callback returns a value for whatever it is given, so the 404 comes from the false flag
    // and not from a failed link.
    Page page =
        SignInPage("/auth/google/{}", false, [](const std::string&) -> std::optional<std::string> { return "x"; });
    EXPECT_EQ(page.status, 404);
    EXPECT_NE(page.html.find("isn't set up"), std::string::npos);
    EXPECT_NE(page.html.find("never asks for a password"), std::string::npos);
}

TEST(SignInPage, TheEmbeddedPageLinksTheExpectedDeviceOnceAndKeepsTheAccount) {
    auto dir = std::filesystem::temp_directory_path() / ("zelkora-signin-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    {
        BackendOptions options;
        options.dataDir = dir;
        options.contentDir = ContentDir();
        options.accounts = FastHashing();
        options.googleSignIn = true;
        Backend server(options);
        std::string url = server.Url();
        HttpReply reg = HttpCall("POST", url + "user/register", R"({"version":1,"market":"Bazaar","name":"Arman"})",
                                 {"Authorization: " + Basic("old-device", "x")});
        ASSERT_EQ(reg.status, 200);
        std::uint32_t id = json::parse(reg.body)["ID"];

        // The page as the browser asks for it: the model's JSON, percent-encoded, right after the path.
        std::string page =
            url + "auth/google/%7B%22deviceID%22:%22new-device%22,%22market%22:%22Bazaar%22,%22version%22:1%7D";
        EXPECT_EQ(HttpCall("GET", page).status, 403); // nobody asked for this device yet
        server.ExpectGoogleSignIn(id, "other-device");
        EXPECT_EQ(HttpCall("GET", page).status, 403); // another device is expected
        server.ExpectGoogleSignIn(id, "new-device");
        HttpReply linked = HttpCall("GET", page);
        ASSERT_EQ(linked.status, 200);
        auto at = linked.body.find("zelkora://auth?");
        ASSERT_NE(at, std::string::npos);
        std::string password = linked.body.substr(at + 15, linked.body.find('"', at) - at - 15);
        EXPECT_EQ(HttpCall("GET", page).status, 403); // once

        // The new device logs in with the password from the page, not with the "x" used at
        // registration.
        HttpReply login = HttpCall("POST", url + "user/login", R"({"version":1})",
                                   {"Authorization: " + Basic("new-device", password)});
        ASSERT_EQ(login.status, 200) << login.body;
        EXPECT_EQ(json::parse(login.body)["ID"], id); // the same account and its progress
    }
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace backend::testing
