/*
 * Drives the account server through the same request entry point a game uses, and checks the
 * replies, the balances and, in places, the rows in the database. Each test registers its own
 * players through the fixture, acts with Call or Ok, then reads the account back with Me. Time
 * moves only when a test advances the manual clock, so waits are exact to the second. Matches skip
 * the request path: the tests hand an outcome to FinishMatch and read the verdict it returns for
 * each player.
 */
#include "Fixture.h"
#include "backend/Realtime.h"
#include "server/Records.h"
#include "server/Wire.h"

namespace backend::testing {
namespace {

using json = nlohmann::ordered_json;

// Units are keyed by their cell, so two units listed on one cell would collapse into one entry and
// the count of seven would fail. Armies of type 3 are spells; they have no place in that map and
// are gathered apart.
TEST_F(AccountsTest, NewAccountHasTheTutorialLayout) {
    Player p = Register();
    json user = p.user;
    ASSERT_EQ(user["decks"].size(), 3u);
    json active;
    for (const auto& d : user["decks"])
        if (d["isActive"]) active = d;
    // Stops here if no deck is flagged active, since the lookups below need an object.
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
    // The googleID field carries the password the server issued, which must differ from the one
    // the client proposed when registering.
    EXPECT_NE(user["googleID"], "first-guess");
    // Each of the three decks is accepted as it stands.
    for (const auto& d : user["decks"]) {
        // Turns the deck as the server sent it into the shape army/deck expects: the nested army
        // record is flattened to its ID and uuid beside the cell.
        json armies = json::array();
        for (const auto& item : d["armies"])
            armies.push_back(
                {{"x", item["x"]}, {"y", item["y"]}, {"armyID", item["army"]["ID"]}, {"uuid", item["army"]["uuid"]}});
        Ok(p, "POST", "army/deck", {{"order", d["order"]}, {"armies", armies}});
    }
}

// The password proposed at registration is refused with 403; the one the server answered with is
// the one that signs in. One account has one live token, so a fresh sign-in invalidates the token
// a player still holds.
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
    // One account is registered, so the first row is the one under test.
    ASSERT_TRUE(s.Step());
    EXPECT_EQ(s.Text(0).find(p.password), std::string::npos);
    EXPECT_NE(s.Text(1), token);
}

// Two chests are needed, because the rule that one unlock excludes another can't be seen with a
// single one. The tutorial gives the first and a won bot match the second.
TEST_F(AccountsTest, ChestsUnlockOneAtATimeAndPayOnce) {
    Player p = Register();
    json first = Ok(p, "GET", "tutorial/reward");
    EXPECT_EQ(first["chest"]["name"], "Tutorial_Chest");
    EXPECT_EQ(first["state"], 0);
    EXPECT_EQ(Ok(p, "GET", "tutorial/reward")["ID"], first["ID"]); // a repeat answers the same chest
    // A won match adds a second chest.
    json verdict = accounts.FinishMatch({"m-1", "normal", p.id, Realtime::kBotBase + 1, p.id, true})[p.id];
    // A reward of type 8 is a chest, and its bundleID is the ID the chest routes take as
    // userChestID. The test relies on it being the last reward in the list.
    ASSERT_EQ(verdict["winnerReward"].back()["type"], 8);
    json second = {{"ID", verdict["winnerReward"].back()["bundleID"]}};

    json unlocking = Ok(p, "POST", "chest/unlock", {{"userChestID", first["ID"]}});
    EXPECT_EQ(unlocking["state"], 1);
    EXPECT_EQ(unlocking["remainingTime"], 1800);
    // The second chest is refused because the first is still unlocking, and the first can't be
    // claimed before its 1800 seconds have run.
    EXPECT_EQ(Call(p, "POST", "chest/unlock", {{"userChestID", second["ID"]}}).status, 403);
    EXPECT_EQ(Call(p, "POST", "chest/claim", {{"userChestID", first["ID"]}}).status, 403);
    clock.Advance(1800);
    json rewards = Ok(p, "POST", "chest/claim", {{"userChestID", first["ID"]}});
    EXPECT_FALSE(rewards.empty());
    for (const auto& r : rewards)
        EXPECT_TRUE(r["isChestContent"]);
    // A claimed chest is gone, so the repeat is 404 (no such chest) and not the 403 of a chest
    // that isn't ready.
    EXPECT_EQ(Call(p, "POST", "chest/claim", {{"userChestID", first["ID"]}}).status, 404);

    // Skipping pays the full unlock time's price in medals: 3600 s at 10 a hour.
    std::uint32_t medals = Me(p)["medal"];
    // The refused unlock left this chest untouched, so none of its time has run and the skip costs
    // the whole 10 medals.
    Ok(p, "POST", "chest/skip", {{"userChestID", second["ID"]}});
    EXPECT_EQ(Me(p)["medal"], medals - 10);
}

// The bonus is tied to an opening of the free chest, not to the clock alone: one opening allows
// one bonus, and the next opening, twelve hours later, allows one more.
TEST_F(AccountsTest, AnAdvertBonusOnceForEachOpening) {
    Player p = Register();
    Ok(p, "GET", "chest/claim/free");
    EXPECT_EQ(Call(p, "GET", "chest/claim/free").status, 403); // twelve hours until the next
    json bonus = Ok(p, "POST", "chest/ads", {{"chestID", 1}});
    ASSERT_EQ(bonus.size(), 1u);
    EXPECT_EQ(Call(p, "POST", "chest/ads", {{"chestID", 1}}).status, 403);
    clock.Advance(12 * 3600);
    Ok(p, "GET", "chest/claim/free");
    Ok(p, "POST", "chest/ads", {{"chestID", 1}});
}

TEST_F(AccountsTest, UpgradesPayStarsAndCardsUpToTheTopLevel) {
    Player p = Register();
    std::string gunner;
    for (const auto& a : p.user["armies"])
        if (a["ID"] == 1) gunner = a["uuid"];
    // The first upgrade is affordable from a new account's balance and leaves 1 card, which is why
    // the second attempt further down fails for want of cards.
    json up = Ok(p, "POST", "army/upgrade", {{"uuid", gunner}});
    EXPECT_EQ(up["newLevel"], 2);
    EXPECT_EQ(up["cards"], 1);
    EXPECT_EQ(up["newXP"], 5);
    json me = Me(p);
    EXPECT_EQ(me["star"], 80);
    // A new account starts with a power of 7, and raising one unit from level 1 to 2 makes it 8.
    EXPECT_EQ(me["mmp"], 8);                                                    // the deck's power follows the levels
    EXPECT_EQ(Call(p, "POST", "army/upgrade", {{"uuid", gunner}}).status, 403); // 1 card of 10
    // At the top level nothing more is sold, whatever the balance.
    store.Exec("UPDATE armies SET level = 10 WHERE army = 1");
    // Cards and stars are filled by hand so that neither can be the cause of the refusal; only the
    // level is left.
    store.Exec("UPDATE cards SET cards = 100000 WHERE army = 1");
    store.Exec("UPDATE accounts SET star = 100000");
    Reply top = Call(p, "POST", "army/upgrade", {{"uuid", gunner}});
    EXPECT_EQ(top.status, 403);
    // Too few cards also gives 403, so the text is what proves which rule refused.
    EXPECT_EQ(top.body, "already at the top level");
}

TEST_F(AccountsTest, OffersAndMailPayOnce) {
    Player p = Register();
    // Sends a purchase and returns the raw reply, since several of these are meant to fail.
    auto buy = [&](const std::string& sku, int kind, const std::string& token) {
        return Call(p, "POST", "shop/purchase", {{"sku", sku}, {"shopType", kind}, {"token", token}});
    };
    EXPECT_EQ(buy("timed.event", 1, "a").status, 200);
    EXPECT_EQ(buy("timed.event", 1, "b").status, 403); // one timed offer for each period
    json shop = Ok(p, "GET", "shop");
    // Compares both ways: the bought offer must be flagged and the others must not.
    for (const auto& offer : shop["DynamicShops"])
        EXPECT_EQ(offer["isPurchased"], offer["shop"]["sku"] == "timed.event");
    // 604800 seconds are seven days, enough to bring a new offer period.
    clock.Advance(604800);
    EXPECT_EQ(buy("timed.event", 1, "c").status, 200);
    // Token "c" was spent on the timed offer just above. Using it for another sku and another shop
    // type is refused too, so a token is spent for the whole shop and not for one offer.
    EXPECT_EQ(buy("medals.ad", 4, "c").status, 403); // a token pays once

    // A mail's chest pays its contents at once; a mail pays once.
    json contents = Ok(p, "POST", "inbox/claim", {{"inboxID", 2}});
    EXPECT_FALSE(contents.empty());
    // Type 8 would be a chest still to be opened; its contents must stand here in its place.
    for (const auto& r : contents)
        EXPECT_NE(r["type"], 8);
    EXPECT_EQ(Call(p, "POST", "inbox/claim", {{"inboxID", 2}}).status, 403);
    // A claimed mail stays in the inbox list, marked as claimed.
    bool claimed = false;
    for (const auto& mail : Ok(p, "GET", "inbox"))
        if (mail["ID"] == 2) claimed = mail["isClaimed"];
    EXPECT_TRUE(claimed);
}

// A saved step can rise but not fall: a request with a lower step is answered with the step
// already held, not with an error.
TEST_F(AccountsTest, TutorialProgressNeverReopensAFinishedRoute) {
    Player p = Register();
    // The game decodes the reply as a deck record.
    Reply saved = Call(p, "POST", "tutorial/set", {{"ID", "gameplay-basics"}, {"step", 7}});
    std::string error;
    EXPECT_TRUE(ServerConnection::Wire::Decode<ServerConnection::UserDeck>(saved.body, &error)) << error;
    // ordered_json compares the order of members as well, so route must come before step.
    EXPECT_EQ(json::parse(saved.body), json({{"route", "gameplay-basics"}, {"step", 7}}));
    EXPECT_EQ(Ok(p, "POST", "tutorial/set", {{"ID", "gameplay-basics"}, {"step", 20}})["step"], 20);
    EXPECT_EQ(Ok(p, "POST", "tutorial/set", {{"ID", "gameplay-basics"}, {"step", 1}})["step"], 20);
    Ok(p, "GET", "tutorial/reward");
    // After the reward call the spell route already stands at 29, so the lower 23 is answered with
    // 29.
    EXPECT_EQ(Ok(p, "POST", "tutorial/set", {{"ID", "gameplay-spell"}, {"step", 23}})["step"], 29);
    std::map<std::string, int> steps;
    json me = Me(p);
    for (const auto& d : me["tutorial"]["data"])
        steps[d["ID"]] = d["step"];
    EXPECT_EQ(steps["gameplay-basics"], 20);
    EXPECT_EQ(steps["gameplay-spell"], 29);
}

// The outcome lists match uuid, match name, player one, player two, winner and whether the
// opponent is the computer. The uuid identifies a match: finishing it again returns the stored
// verdicts, and the totals of 1 below show that nothing was counted twice.
TEST_F(AccountsTest, AMatchPaysOnceAndFlagsStayAboveZero) {
    Player a = Register("Arman", "device-1"), b = Register("Bahar", "device-2");
    MatchOutcome outcome{"m-2", "normal", a.id, b.id, a.id, false};
    auto verdicts = accounts.FinishMatch(outcome);
    EXPECT_EQ(accounts.FinishMatch(outcome), verdicts);
    ASSERT_EQ(verdicts.size(), 2u);
    EXPECT_EQ(verdicts[a.id], verdicts[b.id]); // a win tells both the same
    json verdict = verdicts[a.id];
    std::map<std::uint32_t, int> flags;
    for (const auto& f : verdict["flags"])
        flags[f["userID"]] = f["flag"];
    EXPECT_EQ(flags[a.id], 15);
    EXPECT_EQ(flags[b.id], 0); // the loser had no flags to lose
    EXPECT_EQ(Me(a)["totalWin"], 1);
    EXPECT_EQ(Me(b)["totalLose"], 1);
    EXPECT_EQ(Me(b)["flag"], 0);
    for (const auto& r : verdict["winnerReward"])
        EXPECT_TRUE(r["type"] == 1 || r["type"] == 9 || r["type"] == 10 || r["type"] == 8);

    // With every slot taken a win gives no chest.
    for (int i = 0; i < 4; ++i)
        accounts.FinishMatch({"fill-" + std::to_string(i), "normal", a.id, b.id, a.id, false});
    // Five matches are won by now, m-2 and the four fills, yet the chests stop at four.
    EXPECT_EQ(Me(a)["chests"].size(), 4u);
    json full = accounts.FinishMatch({"m-3", "normal", a.id, b.id, a.id, false})[a.id];
    for (const auto& r : full["winnerReward"])
        EXPECT_NE(r["type"], 8);

    // The leaderboard lists the two accounts, best first, and marks the player.
    json board = Ok(b, "GET", "leaderboard/season");
    // The board is asked for by the loser, so the isPlayer mark belongs on the second row.
    ASSERT_EQ(board["total"].size(), 2u);
    EXPECT_EQ(board["total"][0]["userID"], a.id);
    EXPECT_TRUE(board["total"][1]["isPlayer"]);
    EXPECT_GT(board["remainingTime"].get<double>(), 0);
}

TEST_F(AccountsTest, EachPlayerIsToldTheirOwnDrawRewards) {
    // A draw that pays a held chest: each player's verdict must name their own chest.
    Content content = SharedContent();
    // Changes a local copy of the content; the shared one serves the other tests and must stay as
    // loaded.
    content.matches.front().draw.push_back({kChest, 3, 1});
    // A second account server over the same store and clock, with the changed match rewards.
    // Players still register and sign in through the fixture's server, and both see the same rows.
    Accounts drawing{content, store, clock, std::string(32, 'k'), FastHashing()};
    Player a = Register("Arman", "device-1"), b = Register("Bahar", "device-2");
    MatchOutcome outcome{"m-draw", "normal", a.id, b.id, 0, false};
    auto verdicts = drawing.FinishMatch(outcome);
    for (Player* p : {&a, &b}) {
        json chests = Me(*p)["chests"];
        ASSERT_EQ(chests.size(), 1u);
        std::vector<std::uint32_t> named;
        for (const auto& r : verdicts[p->id]["drawRewards"])
            if (r["type"] == kChest) named.push_back(r["bundleID"]);
        // The verdict must name exactly the one chest this player holds, compared by the chest's
        // own ID.
        EXPECT_EQ(named, std::vector<std::uint32_t>{chests[0]["ID"].get<std::uint32_t>()}) << p->id;
        EXPECT_EQ(verdicts[p->id]["winnerID"], 0);
    }
    EXPECT_EQ(drawing.FinishMatch(outcome), verdicts);

    // A match paid before verdicts were kept per player answers its one verdict to both, paying nothing.
    json old{{"uuid", "m-old"}, {"winnerID", 0}, {"drawRewards", json::array({RewardJson(kStar, 0, 5, false)})}};
    // Writes the older form straight into the table: a single verdict object, not one for each
    // player.
    store.Prepare("INSERT INTO matches(uuid, verdict, at) VALUES(?, ?, ?)")
        .Bind("m-old")
        .Bind(old.dump())
        .Bind(1.0)
        .Run();
    // Taken before the replay, so that the comparison below shows whether anything was paid.
    json before = Me(a);
    auto replayed = drawing.FinishMatch({"m-old", "normal", a.id, b.id, 0, false});
    EXPECT_EQ(replayed, (std::map<std::uint32_t, json>{{a.id, old}, {b.id, old}}));
    json after = Me(a);
    EXPECT_EQ(after["totalDraw"], before["totalDraw"]);
    EXPECT_EQ(after["star"], before["star"]);
}

} // namespace
} // namespace backend::testing
