#include "Fixture.h"

namespace backend::testing {
namespace {

using json = nlohmann::ordered_json;

TEST_F(AccountsTest, NewAccountHasTheTutorialLayout) {
    Player p = Register();
    json user = p.user;
    ASSERT_EQ(user["decks"].size(), 3u);
    json active;
    for (const auto& d : user["decks"])
        if (d["isActive"]) active = d;
    ASSERT_TRUE(active.is_object());
    std::map<std::pair<int, int>, std::uint32_t> cells;
    std::vector<std::uint32_t> spells;
    for (const auto& item : active["armies"]) {
        if (item["army"]["army"]["type"] == 3)
            spells.push_back(item["army"]["ID"]);
        else
            cells[{item["x"], item["y"]}] = item["army"]["ID"];
    }
    EXPECT_EQ(cells.size(), 7u);
    EXPECT_EQ(cells[std::pair(5, 5)], 1u);
    EXPECT_EQ(cells[std::pair(2, 3)], 3u);
    EXPECT_EQ(cells[std::pair(1, 1)], 2u);
    EXPECT_EQ(cells[std::pair(1, 5)], 2u);
    ASSERT_FALSE(spells.empty());
    EXPECT_EQ(spells.front(), 16u); // the Grenade
    EXPECT_EQ(user["mmp"], 7u);
    EXPECT_NE(user["token"], "");
    EXPECT_NE(user["googleID"], "first-guess");
    // Each of the three decks is accepted as it stands.
    for (const auto& d : user["decks"]) {
        json armies = json::array();
        for (const auto& item : d["armies"])
            armies.push_back(
                {{"x", item["x"]}, {"y", item["y"]}, {"armyID", item["army"]["ID"]}, {"uuid", item["army"]["uuid"]}});
        Ok(p, "POST", "army/deck", {{"order", d["order"]}, {"armies", armies}});
    }
}

TEST_F(AccountsTest, SignInNeedsTheIssuedPassword) {
    Player p = Register();
    Reply wrong = accounts.Handle({"POST", "user/login", "", Basic(p.device, "first-guess"), R"({"version":1})"});
    EXPECT_EQ(wrong.status, 403);
    Reply right = accounts.Handle({"POST", "user/login", "", Basic(p.device, p.password), R"({"version":1})"});
    ASSERT_EQ(right.status, 200);
    std::string token = json::parse(right.body)["token"];
    EXPECT_NE(token, p.token);
    EXPECT_EQ(Call(p, "GET", "army").status, 403); // the old token ended with the new sign-in
    EXPECT_EQ(accounts.AccountOfToken(token), p.id);
    // Neither the password nor the token is stored as sent.
    auto s = store.Prepare("SELECT password_hash, token_hash FROM accounts");
    ASSERT_TRUE(s.Step());
    EXPECT_EQ(s.Text(0).find(p.password), std::string::npos);
    EXPECT_NE(s.Text(1), token);
}

} // namespace
} // namespace backend::testing
