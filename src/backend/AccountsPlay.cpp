// Avatars, the season and its leaderboard, mail, feedback, tutorial progress and match results.
#include "backend/Accounts.h"
#include "backend/AccountsDetail.h"
#include "backend/Clock.h"

#include <algorithm>
#include <cmath>

namespace backend {

using json = nlohmann::ordered_json;

namespace {
// The first list of the leaderboard holds at most this many rows, counted from rank 1.
constexpr int kLeaderboardTop = 50;
// Rows shown on either side of the player's own, so the second list holds at most 2 * 5 + 1 = 11
// rows.
constexpr int kLeaderboardAround = 5;
} // namespace

Reply Accounts::Avatars() {
    json list = json::array();
    for (const auto& a : content.avatars)
        list.push_back({{"ID", a.id}, {"name", a.name}});
    return {200, list.dump()};
}

Reply Accounts::SelectedAvatar(Context& cx) {
    auto s = store.Prepare("SELECT avatar FROM avatars WHERE account = ? AND selected = 1");
    s.Bind(cx.account);
    if (!s.Step()) Refuse(404, "no avatar is selected");
    auto id = static_cast<std::uint32_t>(s.Int(0));
    // Stays empty when the content has no avatar with the stored id; the reply still names the id
    // and succeeds.
    std::string name;
    for (const auto& a : content.avatars)
        if (a.id == id) name = a.name;
    return {200, json{{"ID", id}, {"isSelected", true}, {"avatar", {{"ID", id}, {"name", name}}}}.dump()};
}

// Counts whole season lengths since the configured start, so seasons follow one another without
// any stored state. With 30-day seasons, 45 days after the start gives 1.5 and so index 1. The
// floor matters before the start: one second early gives -1, where a plain cast would cut it to 0
// and merge it with the first season.
std::int64_t Accounts::SeasonIndex() const {
    return static_cast<std::int64_t>(std::floor((clock.Now() - content.season.start) / content.season.length));
}

double Accounts::SeasonRemaining() const {
    double end = content.season.start + (static_cast<double>(SeasonIndex()) + 1) * content.season.length;
    // SeasonIndex reads the clock on its own, so time may pass the season's end between that call
    // and this one. The clamp turns the small negative result into 0.
    return std::max(0.0, end - clock.Now());
}

// Builds the season as one player sees it: the pass from the content, which is alike for
// everybody, and beside it one tier for each pass entry with this player's progress. ClaimSeason
// calls it too, inside its transaction, so it has to read the store afresh each time.
json Accounts::UserSeasonJson(std::uint32_t account) {
    const SeasonDef& s = content.season;
    auto h = store.Prepare("SELECT hat FROM accounts WHERE id = ?");
    h.Bind(account);
    h.Step();
    auto hats = static_cast<std::uint32_t>(h.Int(0));
    json pass = json::array(), tiers = json::array();
    for (const auto& p : s.pass) {
        json rewards = json::array();
        for (const auto& l : p.rewards)
            rewards.push_back(BundleJson(l));
        pass.push_back({{"order", p.order}, {"hat", p.hat}, {"isVip", false}, {"rewards", rewards}});
        auto c = store.Prepare("SELECT 1 FROM season_claims WHERE account = ? AND season = ? AND ord = ?");
        // Claims are stored under the running season's index, so a claim from an earlier season
        // doesn't count and the tier can be claimed again in the next.
        c.Bind(account).Bind(SeasonIndex()).Bind(p.order);
        // The claim is looked at first, so a claimed tier stays 2 whatever the hat count is now.
        // With 30 hats, an unclaimed tier at 20 is ready and one at 50 is locked.
        std::uint32_t state = c.Step() ? 2 : hats >= p.hat ? 1 : 0; // 0 locked, 1 ready, 2 claimed
        // The progress value stops at the tier's own goal: 30 hats show as 20 of 20 on the first
        // of those tiers and as 30 of 50 on the second.
        tiers.push_back({{"order", p.order}, {"state", state}, {"value", std::min(hats, p.hat)}, {"maxValue", p.hat}});
    }
    json season{
        {"ID", s.id},   {"name", s.name},           {"picUrl", ""}, {"price", s.price}, {"priceType", s.priceType},
        {"sku", s.sku}, {"battlePassRewards", pass}};
    return json{{"season", season}, {"remainingTime", SeasonRemaining()}, {"isVip", false}, {"tiers", tiers}};
}

Reply Accounts::Season(Context& cx) { return {200, UserSeasonJson(cx.account).dump()}; }

// Pays one pass reward, once per account, season and order. The claim row, the grant and the reply
// are all made before the commit, so a refusal or an exception on the way leaves before the claim
// is committed.
Reply Accounts::ClaimSeason(Context& cx) {
    auto order = cx.body->Unsigned("order");
    const PassReward* reward = nullptr;
    for (const auto& p : content.season.pass)
        if (p.order == order) reward = &p;
    if (!reward) Refuse(404, "no such season reward");
    Store::Transaction tx(store);
    auto h = store.Prepare("SELECT hat FROM accounts WHERE id = ?");
    h.Bind(cx.account);
    h.Step();
    if (h.Int(0) < reward->hat) Refuse(403, "not enough hats for this reward");
    // The insert doubles as the check for an earlier claim: if the row exists it is ignored and
    // Changes() is 0. Changes() speaks of the latest write, so no other write may come between the
    // two.
    store.Prepare("INSERT OR IGNORE INTO season_claims(account, season, ord) VALUES(?, ?, ?)")
        .Bind(cx.account)
        .Bind(SeasonIndex())
        .Bind(order)
        .Run();
    if (store.Changes() == 0) Refuse(403, "this season reward was claimed already");
    json rewards = Grant(cx.account, reward->rewards, false, false);
    // Must follow the insert and the grant, so that the returned season already shows this tier as
    // claimed.
    json reply{{"userSeason", UserSeasonJson(cx.account)}, {"rewards", rewards}};
    tx.Commit();
    return {200, reply.dump()};
}

// Answers two lists: the top of the table, and the rows around the caller. Both use the same
// order, flags descending and then id ascending, and the count that finds the caller's rank has to
// follow that order as well, or the ranks in the two lists would disagree.
Reply Accounts::Leaderboard(Context& cx) {
    // Ranks by flags, then by the older account; only accounts, never the computer players.
    auto row = [&](Statement& s, std::int64_t rank) {
        auto id = static_cast<std::uint32_t>(s.Int(0));
        return json{{"rank", rank},         {"userID", id},      {"flag", s.Int(1)},
                    {"country", s.Text(2)}, {"name", s.Text(3)}, {"isPlayer", id == cx.account}};
    };
    json total = json::array(), close = json::array();
    {
        auto s = store.Prepare("SELECT id, flag, country, username FROM accounts ORDER BY flag DESC, id ASC LIMIT ?");
        s.Bind(kLeaderboardTop);
        std::int64_t rank = 0;
        while (s.Step())
            total.push_back(row(s, ++rank));
    }
    std::int64_t mine = 0;
    {
        // Counts the accounts that stand before the caller: more flags, or equal flags and a
        // smaller id. The rank is that count plus one, so a caller with nobody ahead is 1. Ids
        // break ties, so no two accounts share a rank.
        auto s = store.Prepare("SELECT COUNT(*) FROM accounts a, accounts me WHERE me.id = ? AND "
                               "(a.flag > me.flag OR (a.flag = me.flag AND a.id < me.id))");
        s.Bind(cx.account);
        s.Step();
        mine = s.Int(0) + 1;
    }
    {
        // For rank 20 the window starts at 15 and runs to 25. Near the top it can't start below 1,
        // so rank 3 gets ranks 1 to 11, with more rows below the player than above.
        std::int64_t first = std::max<std::int64_t>(1, mine - kLeaderboardAround);
        auto s = store.Prepare("SELECT id, flag, country, username FROM accounts ORDER BY flag DESC, id ASC "
                               "LIMIT ? OFFSET ?");
        s.Bind(2 * kLeaderboardAround + 1).Bind(first - 1);
        // One less than the first rank, because the counter is raised before each row is built.
        std::int64_t rank = first - 1;
        while (s.Step())
            close.push_back(row(s, ++rank));
    }
    return {200, json{{"total", total}, {"close", close}, {"remainingTime", SeasonRemaining()}}.dump()};
}

namespace {

/// Seconds left of a mail for an account made at `created`; a mail without days never ends.
double MailRemaining(const MailDef& mail, double created, double now) {
    // The 0 for an endless mail looks like an expired one, so callers have to test durationDays
    // before they compare the result with 0. A 7-day mail on an account made 2 days ago has 5 *
    // 86400 = 432000 seconds left.
    return mail.durationDays ? created + mail.durationDays * 86400.0 - now : 0;
}

} // namespace

// Mails are not stored per account: they come from the content, and their time runs from the
// creation of the account. The store only remembers which ones were claimed.
Reply Accounts::Inbox(Context& cx) {
    auto a = store.Prepare("SELECT created FROM accounts WHERE id = ?");
    a.Bind(cx.account);
    a.Step();
    double created = a.Real(0);
    json list = json::array();
    for (const auto& mail : content.mails) {
        double remaining = MailRemaining(mail, created, cx.now);
        if (mail.durationDays && remaining <= 0) continue;
        auto c = store.Prepare("SELECT 1 FROM mail_claims WHERE account = ? AND mail = ?");
        c.Bind(cx.account).Bind(mail.id);
        json rewards = json::array();
        for (const auto& l : mail.rewards)
            rewards.push_back(RewardJson(l.type, l.id, l.amount, false));
        list.push_back({{"ID", mail.id},
                        {"type", mail.type},
                        {"url", mail.url},
                        {"title", mail.title},
                        {"description", mail.description},
                        {"isInfinite", mail.durationDays == 0},
                        {"remainingTime", remaining},
                        {"isClaimed", c.Step()},
                        {"rewardsData", rewards}});
    }
    return {200, list.dump()};
}

Reply Accounts::ClaimInbox(Context& cx) {
    auto id = static_cast<std::uint32_t>(cx.body->Unsigned("inboxID"));
    const MailDef* mail = content.Mail(id);
    auto a = store.Prepare("SELECT created FROM accounts WHERE id = ?");
    a.Bind(cx.account);
    a.Step();
    // An expired mail is answered like an unknown one, which matches Inbox, where it is no longer
    // listed. The null test has to come first, since the rest reads through the pointer.
    if (!mail || (mail->durationDays && MailRemaining(*mail, a.Real(0), cx.now) <= 0)) Refuse(404, "no such mail");
    if (mail->type != 3 || mail->rewards.empty()) Refuse(400, "this mail holds no rewards");
    Store::Transaction tx(store);
    // As with season rewards, the ignored insert is what reveals a second claim, and it shares a
    // transaction with the grant.
    store.Prepare("INSERT OR IGNORE INTO mail_claims(account, mail) VALUES(?, ?)").Bind(cx.account).Bind(id).Run();
    if (store.Changes() == 0) Refuse(403, "this mail was claimed already");
    json rewards = Grant(cx.account, mail->rewards, false, false);
    tx.Commit();
    return {200, rewards.dump()};
}

Reply Accounts::Feedback(Context& cx) {
    std::string message = cx.body->Text("message", kMaxMessage, true);
    Store::Transaction tx(store);
    store.Prepare("INSERT INTO feedback(account, message, at) VALUES(?, ?, ?)")
        .Bind(cx.account)
        .Bind(message)
        .Bind(cx.now)
        .Run();
    tx.Commit();
    return {200, json{{"message", message}}.dump()};
}

// Stores how far the player is in a tutorial route and answers the step that is now stored, which
// need not be the one sent. With a last step of 4, a player at 4 who sends 1 gets 4 back; a player
// at 3 who sends 1 is moved back to 1.
Reply Accounts::SetTutorial(Context& cx) {
    std::string route = cx.body->Text("ID", kMaxText);
    auto step = cx.body->Signed("step");
    auto last = content.tutorialLast.find(route);
    if (last == content.tutorialLast.end()) Refuse(400, "no such tutorial route");
    if (step < 0 || step > last->second) Refuse(400, "no such tutorial step");
    Store::Transaction tx(store);
    auto s = store.Prepare("SELECT step FROM tutorial WHERE account = ? AND route = ?");
    s.Bind(cx.account).Bind(route);
    // -1 stands for a route not begun. It lies below every valid step, so even a route whose last
    // step is 0 gets its row written the first time.
    std::int64_t stored = s.Step() ? s.Int(0) : -1;
    // A finished route stays finished.
    if (stored < last->second) {
        store
            .Prepare("INSERT INTO tutorial(account, route, step) VALUES(?, ?, ?) "
                     "ON CONFLICT(account, route) DO UPDATE SET step = excluded.step")
            .Bind(cx.account)
            .Bind(route)
            .Bind(step)
            .Run();
        stored = step;
    }
    tx.Commit();
    // The game reads this reply as a deck record; "ID" is a number there, so the route goes by another name.
    return {200, json{{"route", route}, {"step", stored}}.dump()};
}

// Grants the tutorial chest once per account. The id kept in accounts.tutorial_chest is the mark:
// 0 means not granted yet, anything else leads to the repeat answer, which grants nothing.
Reply Accounts::TutorialReward(Context& cx) {
    Store::Transaction tx(store);
    auto s = store.Prepare("SELECT tutorial_chest FROM accounts WHERE id = ?");
    s.Bind(cx.account);
    s.Step();
    std::int64_t held = s.Int(0);
    json chest;
    if (held) {
        // A repeat answers the chest granted the first time.
        chest = HeldChestJson(held);
        // When no JSON can be had for the held chest, the answer is put together from the content
        // under the old id, as unlocked with no time left. If the content lacks the chest as well,
        // its "chest" field is null.
        if (chest.is_null()) {
            const ChestDef* def = content.ChestNamed("Tutorial_Chest");
            chest = json{{"ID", held},
                         {"chest", def ? content.ChestJson(*def) : json(nullptr)},
                         {"state", kUnlocked},
                         {"remainingTime", 0}};
        }
        tx.Commit();
        return {200, chest.dump()};
    }
    const ChestDef* def = content.ChestNamed("Tutorial_Chest");
    if (!def) Refuse(404, "there is no tutorial chest");
    store.Prepare("INSERT INTO chests(account, chest, state) VALUES(?, ?, ?)")
        .Bind(cx.account)
        .Bind(def->id)
        .Bind(static_cast<std::uint32_t>(kLocked))
        .Run();
    // Has to be read before the tutorial insert below, which could replace the last inserted id
    // with its own.
    held = store.LastInsertId();
    store.Prepare("UPDATE accounts SET tutorial_chest = ? WHERE id = ?").Bind(held).Bind(cx.account).Run();
    // Taking the chest also finishes this route: its last step is stored, or 0 if the content
    // doesn't list the route. SetTutorial then can't move it back.
    const std::string route = "gameplay-spell";
    store
        .Prepare("INSERT INTO tutorial(account, route, step) VALUES(?, ?, ?) "
                 "ON CONFLICT(account, route) DO UPDATE SET step = excluded.step")
        .Bind(cx.account)
        .Bind(route)
        .Bind(content.tutorialLast.count(route) ? content.tutorialLast.at(route) : 0)
        .Run();
    chest = HeldChestJson(held);
    tx.Commit();
    return {200, chest.dump()};
}

// Gives the match server a player's active deck and its strength. It takes the mutex itself,
// unlike the request handlers here, and reuses UserJson, so the field names read below must stay
// in step with that JSON.
json Accounts::MatchPlayer(std::uint32_t account) {
    std::lock_guard lock(mutex);
    json user = UserJson(account);
    json deck = json::array();
    std::uint32_t power = 0;
    for (const auto& d : user["decks"]) {
        if (!d["isActive"].get<bool>()) continue;
        for (const auto& item : d["armies"]) {
            const json& owned = item["army"];
            // An owned army whose definition is not an object gets type 0. It is then not a spell,
            // so its level still counts towards the power.
            std::uint32_t type = owned["army"].is_object() ? owned["army"]["type"].get<std::uint32_t>() : 0;
            if (type != kSpellType) power += owned["level"].get<std::uint32_t>();
            deck.push_back({{"x", item["x"]},
                            {"y", item["y"]},
                            {"type", type},
                            {"uuid", owned["uuid"]},
                            {"armyID", owned["ID"]},
                            {"level", owned["level"]},
                            {"ultraPowerLevel", owned["ultraPowerLevel"]}});
        }
    }
    return json{{"ID", account}, {"username", user["username"]}, {"tag", user["tag"]},        {"deck", deck},
                {"mmp", power},  {"flag", user["flag"]},         {"country", user["country"]}};
}

std::uint32_t Accounts::DeckLevel(std::uint32_t account) {
    json player = MatchPlayer(account);
    std::uint32_t sum = 0, count = 0;
    for (const auto& item : player["deck"])
        if (item["type"] != kSpellType) sum += item["level"].get<std::uint32_t>(), ++count;
    // Integer division with half the count added rounds to the nearest level: 3, 4 and 4 give (11
    // + 1) / 3 = 4, while 1, 1 and 2 give (4 + 1) / 3 = 1. A deck without units counts as level 1,
    // which also avoids dividing by zero.
    return count ? std::max<std::uint32_t>(1, (sum + count / 2) / count) : 1;
}

// Settles a finished match exactly once per uuid and returns one verdict per human player.
// Counters, rewards and the stored verdict are committed together, and a repeated call reads the
// stored verdict back instead of paying again.
std::map<std::uint32_t, json> Accounts::FinishMatch(const MatchOutcome& outcome) {
    std::lock_guard lock(mutex);
    Store::Transaction tx(store);
    // A bot has no account to update, so with one in the match only player one is paid and gets a
    // verdict.
    std::vector<std::uint32_t> people{outcome.playerOne};
    if (!outcome.bot) people.push_back(outcome.playerTwo);
    std::map<std::uint32_t, json> verdicts;
    {
        auto s = store.Prepare("SELECT verdict FROM matches WHERE uuid = ?");
        s.Bind(outcome.uuid);
        if (s.Step()) {
            // Paid once already. A row is a list of {userID, verdict}; an older row holds one verdict for both.
            json stored = json::parse(s.Text(0));
            if (stored.is_array())
                for (const auto& entry : stored)
                    verdicts[entry["userID"].get<std::uint32_t>()] = entry["verdict"];
            else
                for (auto player : people)
                    verdicts[player] = stored;
            return verdicts;
        }
    }
    const MatchDef* match = content.Match(outcome.matchName);
    // An unknown match name falls back to the first match of the content. The pointer stays null
    // only if there are none; then wins, losses and draws are still counted, but flags don't
    // change and nothing is granted.
    if (!match && !content.matches.empty()) match = &content.matches.front();
    json common{{"playerOneID", outcome.playerOne},
                {"playerTwoID", outcome.playerTwo},
                {"uuid", outcome.uuid},
                {"winnerID", outcome.winner},
                {"winnerReward", json::array()},
                {"loserRewards", json::array()},
                {"drawRewards", json::array()},
                {"flags", json::array()}};
    bool draw = outcome.winner == 0;
    std::map<std::uint32_t, json> drawRewards;
    for (std::uint32_t player : people) {
        bool won = outcome.winner == player;
        auto s = store.Prepare("SELECT flag, wins FROM accounts WHERE id = ?");
        s.Bind(player);
        if (!s.Step()) continue;
        std::int64_t flag = s.Int(0), wins = s.Int(1);
        int change = !match ? 0 : draw ? match->drawFlags : won ? match->winFlags : match->loseFlags;
        // A player with 10 flags who would lose 30 gets a change of -10. The clamped number is
        // also the one reported in the verdict.
        change = static_cast<int>(std::max<std::int64_t>(change, -flag)); // flags never go below zero
        store
            .Prepare(draw  ? "UPDATE accounts SET flag = flag + ?, draws = draws + 1 WHERE id = ?"
                     : won ? "UPDATE accounts SET flag = flag + ?, wins = wins + 1 WHERE id = ?"
                           : "UPDATE accounts SET flag = flag + ?, losses = losses + 1 WHERE id = ?")
            .Bind(change)
            .Bind(player)
            .Run();
        common["flags"].push_back({{"userID", player}, {"flag", change}});
        if (!match) continue;
        std::vector<Line> lines = draw ? match->draw : won ? match->win : match->lose;
        // Win chests go round in a cycle, picked by the number of wins before this one. With 4
        // chests the first win takes entry 0, and a player with 5 earlier wins takes entry 5 % 4 =
        // 1.
        if (won && !match->winChests.empty())
            lines.push_back({kChest, match->winChests[static_cast<size_t>(wins) % match->winChests.size()], 1});
        json rewards = Grant(player, lines, true, false);
        if (draw)
            drawRewards[player] = std::move(rewards); // both read "drawRewards": each gets their own
        else
            common[won ? "winnerReward" : "loserRewards"] = std::move(rewards);
    }
    json stored = json::array();
    // Needs a loop of its own: the common part holds the flag changes and rewards of both players,
    // so it is complete only after the first loop has handled everyone. The verdict is copied into
    // the stored list before it is moved into the result.
    for (std::uint32_t player : people) {
        json verdict = common;
        if (draw) verdict["drawRewards"] = drawRewards.count(player) ? drawRewards[player] : json::array();
        stored.push_back({{"userID", player}, {"verdict", verdict}});
        verdicts[player] = std::move(verdict);
    }
    store.Prepare("INSERT INTO matches(uuid, verdict, at) VALUES(?, ?, ?)")
        .Bind(outcome.uuid)
        .Bind(stored.dump())
        .Bind(clock.Now())
        .Run();
    tx.Commit();
    return verdicts;
}

} // namespace backend
