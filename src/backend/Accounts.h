#pragma once
// The account server's rules: every REST route, over the SQLite store. The server is the authority: a
// request is checked against the account (ownership, prices, cards, levels, timers, slots, deck rules) and
// then applied in one transaction, or refused with 400, 403 or 404 and a short reason, changing nothing.
//
// Credentials: a device signs in with HTTP Basic (device id and the password this server issued); it gets
// an account token for the "token" header of every other route. Passwords are kept as Argon2 hashes and
// tokens as keyed hashes, so the database holds neither.
#include "backend/Content.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <random>
#include <string>

namespace backend {

class Clock;
class Store;

struct Request {
    std::string method; // "GET" or "POST"
    std::string route;  // the path without its leading "/", such as "chest/unlock"
    std::string token;  // the "token" header
    std::string authorization;
    std::string body;
};

struct Reply {
    int status = 200;
    std::string body; // JSON on 200, a short reason otherwise
};

struct AccountOptions {
    /// Argon2 work for passwords; the defaults are libsodium's interactive limits.
    unsigned long long hashOps = 0, hashMemory = 0;
    std::uint64_t seed = 0; // chest rolls and bot picks; 0 draws a seed
};

/// How a match ended, as the realtime server decided.
struct MatchOutcome {
    std::string uuid, matchName;
    std::uint32_t playerOne = 0, playerTwo = 0, winner = 0; // winner 0: a draw
    bool bot = false;                                       // player two is the computer
};

class Accounts {
public:
    Accounts(const Content& content, Store& store, const Clock& clock, std::string key, AccountOptions options = {});
    ~Accounts();

    /// Runs one REST request. Safe to call from several threads; requests run one at a time.
    Reply Handle(const Request& request);

    /// The account whose token this is.
    std::optional<std::uint32_t> AccountOfToken(std::string_view token);
    /// The account's realtime token: the same until the account signs in again.
    std::string RealtimeToken(std::uint32_t account);
    /// The account as a match player ("TinyUser"), with its active deck.
    nlohmann::ordered_json MatchPlayer(std::uint32_t account);
    /// The mean level of the active deck's units, at least 1.
    std::uint32_t DeckLevel(std::uint32_t account);
    /// Pays a finished match once and answers each person's verdict ("EndMatchResponse"), by account: a
    /// verdict's rewards for the player's result are that player's own. A second call for the same match
    /// answers the first verdicts and pays nothing.
    std::map<std::uint32_t, nlohmann::ordered_json> FinishMatch(const MatchOutcome& outcome);
    /// Points a new device id at the account (0: a new account) and answers the device's new password.
    std::optional<std::string> LinkDevice(std::uint32_t account, const std::string& deviceId);

    const Content& content;

private:
    struct Context;
    Reply Route(Context& cx, const Request& request);

    // Routes, in Accounts.cpp, AccountsItems.cpp and AccountsPlay.cpp.
    Reply Register(Context& cx, const Request& request);
    Reply Login(Context& cx, const Request& request);
    Reply ChangeName(Context& cx);
    Reply Armies();
    Reply ChangeDeck(Context& cx);
    Reply Upgrade(Context& cx, bool ultimate);
    Reply ChestList();
    Reply UnlockChest(Context& cx);
    Reply ClaimChest(Context& cx);
    Reply SkipChest(Context& cx);
    Reply FreeChest(Context& cx);
    Reply ChestAdvert(Context& cx);
    Reply Shop(Context& cx);
    Reply Purchase(Context& cx);
    Reply Avatars();
    Reply SelectedAvatar(Context& cx);
    Reply Season(Context& cx);
    Reply ClaimSeason(Context& cx);
    Reply Leaderboard(Context& cx);
    Reply Inbox(Context& cx);
    Reply ClaimInbox(Context& cx);
    Reply Feedback(Context& cx);
    Reply SetTutorial(Context& cx);
    Reply TutorialReward(Context& cx);

    // Shared pieces.
    void Migrate();
    std::string HashToken(std::string_view token) const;
    std::string IssueToken(std::uint32_t account);
    std::string HashPassword(const std::string& password) const;
    std::uint32_t CreateAccount(const std::string& deviceId, const std::string& name, std::uint32_t version,
                                const std::string& market);
    nlohmann::ordered_json UserJson(std::uint32_t account);
    nlohmann::ordered_json OwnedArmyJson(std::uint32_t account, const std::string& uuid);
    nlohmann::ordered_json DeckJson(std::uint32_t account, std::int64_t deckId);
    nlohmann::ordered_json HeldChestJson(std::int64_t chestId);
    nlohmann::ordered_json UserSeasonJson(std::uint32_t account);
    double SeasonRemaining() const;
    std::int64_t SeasonIndex() const;

    /// Grants reward lines and answers the "Reward" records. A chest line pays its contents at once unless
    /// `holdChests`, when it becomes a held chest (only while a slot is free). `strict` refuses (403) lines
    /// that cannot be paid as named instead of skipping them.
    nlohmann::ordered_json Grant(std::uint32_t account, const std::vector<Line>& lines, bool holdChests, bool strict);
    /// Rolls a chest's contents and grants them.
    nlohmann::ordered_json OpenChest(std::uint32_t account, const ChestDef& chest);
    std::uint32_t Roll(std::uint32_t min, std::uint32_t max);

    Store& store;
    const Clock& clock;
    std::string key; // 32 bytes for the keyed token hashes
    AccountOptions options;
    std::mt19937_64 random;
    std::mutex mutex;
};

} // namespace backend
