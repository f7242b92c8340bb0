/*
 * Gives the backend tests a complete account server in one process and the helpers to talk to it.
 * Register creates a player and keeps the credentials, Call and Ok send requests with that
 * player's token, and Me signs in again to read the account. Each test gets its own empty store,
 * while the loaded content is shared by all of them.
 */
#pragma once
// An account server over an in-memory database, a stepped clock and cheap password hashing.
#include "backend/Accounts.h"
#include "backend/AccountsDetail.h"
#include "backend/Clock.h"
#include "backend/Content.h"
#include "backend/Store.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sodium.h>

namespace backend::testing {

// A non-empty environment variable wins; otherwise the path starts from the running executable, so
// the working directory doesn't matter.
inline std::filesystem::path ContentDir() {
    if (const char* env = std::getenv("ZELKORA_ASSETS"); env && *env) return std::filesystem::path(env) / "server";
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / ".." / "assets" / "server";
}

// Loaded on first use and kept for the whole process. It is const: a test that needs other content
// copies it.
inline const Content& SharedContent() {
    static Content content = Content::Load(ContentDir());
    return content;
}

inline std::string Basic(const std::string& id, const std::string& password) {
    std::string raw = id + ":" + password;
    std::string out(sodium_base64_ENCODED_LEN(raw.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(raw.data()), raw.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    // The encoded length counts the terminating zero that libsodium writes, which must not end up
    // in the header.
    out.pop_back();
    return "Basic " + out;
}

// The lowest cost libsodium accepts, since every registration and sign-in hashes a password.
inline AccountOptions FastHashing() {
    return {.hashOps = crypto_pwhash_OPSLIMIT_MIN, .hashMemory = crypto_pwhash_MEMLIMIT_MIN, .seed = 7};
}

class AccountsTest : public ::testing::Test {
protected:
    ManualClock clock;
    Store store{":memory:"};
    // Declared after the clock and the store because it is built from them and must be destroyed
    // first.
    Accounts accounts{SharedContent(), store, clock, std::string(32, 'k'), FastHashing()};

    struct Player {
        std::uint32_t id = 0;
        std::string token, device, password;
        nlohmann::ordered_json user;
    };

    // The password sent is only a proposal. The Player keeps the one issued in googleID, the one
    // that later sign-ins need.
    Player Register(const std::string& name = "Arman", const std::string& device = "device-1") {
        Reply r =
            accounts.Handle({"POST", "user/register", "", Basic(device, "first-guess"),
                             nlohmann::ordered_json{{"version", 1}, {"market", "Bazaar"}, {"name", name}}.dump()});
        EXPECT_EQ(r.status, 200) << r.body;
        auto user = nlohmann::ordered_json::parse(r.body);
        return {user["ID"].get<std::uint32_t>(), user["token"].get<std::string>(), device,
                user["googleID"].get<std::string>(), user};
    }

    Reply Call(const Player& p, const std::string& method, const std::string& route,
               const nlohmann::ordered_json& body = {}) {
        // An omitted body is a null JSON value and is sent as empty text, not as "null".
        return accounts.Handle({method, route, p.token, "", body.is_null() ? "" : body.dump()});
    }

    nlohmann::ordered_json Ok(const Player& p, const std::string& method, const std::string& route,
                              const nlohmann::ordered_json& body = {}) {
        Reply r = Call(p, method, route, body);
        EXPECT_EQ(r.status, 200) << route << ": " << r.body;
        // A failed call yields null, so the test goes on with the failure already recorded.
        return r.status == 200 ? nlohmann::ordered_json::parse(r.body) : nlohmann::ordered_json();
    }

    /// The account as sign-in answers it; the player takes the new token.
    nlohmann::ordered_json Me(Player& p) {
        // Signing in ends the previous token, so the player is taken by reference and updated; a
        // copy made earlier would be left with a dead token.
        Reply r = accounts.Handle({"POST", "user/login", "", Basic(p.device, p.password), R"({"version":1})"});
        EXPECT_EQ(r.status, 200) << r.body;
        auto user = nlohmann::ordered_json::parse(r.body);
        p.token = user["token"];
        // Removed because it differs at each sign-in.
        user.erase("token");
        return user;
    }
};

} // namespace backend::testing
