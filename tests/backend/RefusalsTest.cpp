/*
 * Sends the account handler requests it must refuse and checks three things after each one: the
 * status, a body that isn't empty, and a database that reads the same as before. Entries for the
 * deck requests are built from the registered player's own active deck, then spoiled in one way or
 * another. All rows of the table run against one account and one store. A second test covers
 * registration, where a name or a device is what gets refused.
 */
#include "Fixture.h"

namespace backend::testing {
namespace {

using json = nlohmann::ordered_json;

// Every row of every table, as text: a refused request must leave it exactly as it was.
std::string Snapshot(Store& store) {
    std::string out;
    for (const char* table :
         {"accounts", "armies", "cards", "decks", "chests", "tutorial", "avatars", "purchase_tokens", "timed_purchases",
          "mail_claims", "ad_bonuses", "season_claims", "feedback", "matches"}) {
        // Sorting by the first two columns keeps the text independent of the order rows are stored
        // in. SELECT * picks up a new column by itself, but a new table has to be added to the
        // list above.
        auto s = store.Prepare(std::string("SELECT * FROM ") + table + " ORDER BY 1, 2");
        out += table;
        while (s.Step()) {
            out += "\n";
            // The bar after each value keeps neighbours apart: 1 and 23 give "1|23|", while 12 and
            // 3 give "12|3|".
            for (int c = 0; c < s.Columns(); ++c)
                out += s.Text(c) + "|";
        }
        out += "\n";
    }
    return out;
}

class RefusalsTest : public AccountsTest {
protected:
    // The account's JSON nests the army inside the deck item, while the deck request wants its ID
    // and uuid flat beside x and y.
    json Entry(const json& item) {
        return {{"x", item["x"]}, {"y", item["y"]}, {"armyID", item["army"]["ID"]}, {"uuid", item["army"]["uuid"]}};
    }
};

TEST_F(RefusalsTest, EachRefusedRequestLeavesTheAccountAsItWas) {
    Player p = Register();
    Register("Bahar", "device-2");
    json chest = Ok(p, "GET", "tutorial/reward"); // a locked chest to refuse things on
    json active;
    for (const auto& d : p.user["decks"])
        if (d["isActive"]) active = d;
    json units = json::array(), spells = json::array();
    // The conditional picks the array to append to, with type 3 going to the spells and every
    // other type to the units.
    for (const auto& item : active["armies"])
        (item["army"]["army"]["type"] == 3 ? spells : units).push_back(Entry(item));
    std::string sniper, grenade;
    for (const auto& a : p.user["armies"]) {
        if (a["ID"] == 5) sniper = a["uuid"];
        if (a["ID"] == 16) grenade = a["uuid"];
    }
    auto deck = [&](json list) { return json{{"order", 1}, {"armies", std::move(list)}}; };
    // A json copy is a deep one, so each variant below starts from the unspoiled units.
    json six = units;
    six.erase(six.size() - 1);
    json outside = units;
    outside[0]["x"] = 7;
    json overlap = units;
    // Two different armies now claim the same cell.
    overlap[1]["x"] = overlap[0]["x"];
    overlap[1]["y"] = overlap[0]["y"];
    json stranger = units;
    stranger[0]["uuid"] = "00000000-0000-4000-8000-000000000000";
    json wrongId = units;
    // The uuid stays valid, so the refusal has to come from comparing armyID with the army that
    // uuid belongs to.
    wrongId[0]["armyID"] = 15;
    json twice = units;
    twice.push_back(units[0]);
    json spellCell = units;
    // s is a copy, so spells keeps its own x. The comma makes both steps one loop body.
    for (auto s : spells)
        s["x"] = 3, spellCell.push_back(s);
    // The parentheses matter: braces would select the constructor that takes a list of characters.
    std::string name3000(3000, 'a');

    struct Case {
        const char* what;
        std::string method, route;
        json body;
        int status;
        bool signedIn = true;
    };
    // A null body stands for a request without one. The oversized advert id is 4294967296 + 3,
    // whose low 32 bits are 3: cut down, it would name the chest of the row before it and get that
    // row's 403, so the 400 tells the two apart. An unknown tutorial is a 400, unlike a missing
    // deck, army, chest, offer or mail, which is a 404.
    const Case cases[] = {
        {"six units", "POST", "army/deck", deck(six), 400},
        {"a unit off the grid", "POST", "army/deck", deck(outside), 400},
        {"overlapping units", "POST", "army/deck", deck(overlap), 400},
        {"an army of another account", "POST", "army/deck", deck(stranger), 403},
        {"an army id that is not the owned army's", "POST", "army/deck", deck(wrongId), 400},
        {"the same army twice", "POST", "army/deck", deck(twice), 400},
        {"a spell on a grid cell", "POST", "army/deck", deck(spellCell), 400},
        {"a deck that does not exist", "POST", "army/deck", json{{"order", 9}, {"armies", units}}, 404},
        {"an upgrade without cards", "POST", "army/upgrade", json{{"uuid", sniper}}, 403},
        {"an ultimate of a spell", "POST", "army/upgrade/power", json{{"uuid", grenade}}, 400},
        {"an upgrade of nothing", "POST", "army/upgrade", json{{"uuid", "nope"}}, 404},
        {"claiming a locked chest", "POST", "chest/claim", json{{"userChestID", chest["ID"]}}, 403},
        {"unlocking a chest that is not held", "POST", "chest/unlock", json{{"userChestID", 999}}, 404},
        {"an advert bonus without an opening", "POST", "chest/ads", json{{"chestID", 3}}, 403},
        // Ids past 32 bits are refused, not cut down to the id of another chest.
        {"an advert chest id past 32 bits", "POST", "chest/ads", json{{"chestID", (1ull << 32) + 3}}, 400},
        {"a held chest id past 32 bits", "POST", "chest/unlock",
         json{{"userChestID", (1ull << 32) + chest["ID"].get<std::uint64_t>()}}, 400},
        {"an offer that does not exist", "POST", "shop/purchase",
         json{{"sku", "nope"}, {"shopType", 1}, {"token", "t1"}}, 404},
        {"an offer the medals do not cover", "POST", "shop/purchase",
         json{{"sku", "stars.1500"}, {"shopType", 1}, {"token", "t2"}}, 403},
        {"an advert offer sent as a star buy", "POST", "shop/purchase",
         json{{"sku", "medals.ad"}, {"shopType", 1}, {"token", "t3"}}, 400},
        {"a negative shop type", "POST", "shop/purchase", json{{"sku", "stars.500"}, {"shopType", -1}, {"token", "t4"}},
         400},
        {"a link mail claimed for rewards", "POST", "inbox/claim", json{{"inboxID", 3}}, 400},
        {"a mail that does not exist", "POST", "inbox/claim", json{{"inboxID", 77}}, 404},
        {"a season reward without hats", "POST", "season/claim", json{{"order", 1}}, 403},
        {"an unknown tutorial", "POST", "tutorial/set", json{{"ID", "nope"}, {"step", 1}}, 400},
        {"a tutorial step past the end", "POST", "tutorial/set", json{{"ID", "upgrade-basics"}, {"step", 6}}, 400},
        {"a name that starts with a digit", "POST", "user/name", json{{"newName", "1abc"}}, 400},
        {"a feedback too long", "POST", "report/set", json{{"message", name3000}}, 400},
        {"a body that is not an object", "POST", "chest/unlock", json::array({1}), 400},
        {"no token", "GET", "army", nullptr, 403, false},
        {"a route that does not exist", "GET", "armies", nullptr, 404},
        {"a known route with the wrong method", "GET", "shop/purchase", nullptr, 404},
    };
    for (const Case& c : cases) {
        // A fresh snapshot for each case pins a change on the request that made it, not on the
        // rows after it.
        std::string before = Snapshot(store);
        // A null json would dump as the text "null", so it is turned into an empty body here.
        Reply r =
            accounts.Handle({c.method, c.route, c.signedIn ? p.token : "", "", c.body.is_null() ? "" : c.body.dump()});
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
        EXPECT_FALSE(r.body.empty()) << c.what;
        EXPECT_EQ(Snapshot(store), before) << c.what;
    }
}

TEST_F(RefusalsTest, RegistrationRefusesBadNamesAndKnownDevices) {
    Register("Arman", "device-1");
    // The names are too short at 2 characters, led by an underscore, too long at 18, and split by
    // spaces. A refused name must not register device-9, which is why the same device can serve
    // each round.
    for (std::string name : {"ab", "_abc", "abcdefghijklmnopqr", "a b c"}) {
        Reply r = accounts.Handle({"POST", "user/register", "", Basic("device-9", "x"),
                                   json{{"version", 1}, {"market", "Bazaar"}, {"name", name}}.dump()});
        EXPECT_EQ(r.status, 400) << name;
    }
    // These sit just inside the limits, at 3 and 17 characters, or use inner punctuation and
    // letters outside ASCII.
    for (std::string name : {"abc", "abcdefghijklmnopq", "a.b-c_d", "آرمان"})
        EXPECT_TRUE(ValidName(name)) << name;
    // The name is a valid one, so it is the device registered at the top that earns the 403.
    Reply again = accounts.Handle({"POST", "user/register", "", Basic("device-1", "x"),
                                   json{{"version", 1}, {"market", "Bazaar"}, {"name", "Other"}}.dump()});
    EXPECT_EQ(again.status, 403);
    Reply bare = accounts.Handle({"POST", "user/register", "", "", json{{"version", 1}, {"name", "Other"}}.dump()});
    EXPECT_EQ(bare.status, 403);
}

} // namespace
} // namespace backend::testing
