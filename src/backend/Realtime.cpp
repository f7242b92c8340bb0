/*
 * Runs live matches between two players, or a player and a bot, from the search to the verdict.
 * Event checks each message of a connection and hands it to a handler; a search pairs with a
 * queued player or waits until Tick supplies a bot. Moves pass through Action to Relay, which
 * numbers, logs and forwards them, and every ending passes through Finish. Connections and players
 * are kept apart, so a match outlives a lost connection. A connection must register before its
 * other events count, and Tick must be called regularly, since it alone acts on waits and
 * deadlines.
 */
#include "backend/Realtime.h"

#include "backend/Accounts.h"
#include "backend/AccountsDetail.h"
#include "backend/Clock.h"

#include <algorithm>

namespace backend {

using json = nlohmann::ordered_json;

// State of one running match, owned by the matches map under its room name. In the paired arrays
// index 0 belongs to player one and index 1 to player two. An even turn means player one moves
// next, an odd one player two.
struct Realtime::Match {
    std::string room, uuid, name;
    std::uint32_t id = 0, one = 0, two = 0; // player one and player two (a bot id when `bot`)
    bool bot = false;
    std::uint32_t turn = 0; // the last number relayed
    std::vector<json> ticks;
    double deadline = 0;    // when the turn on hand times up
    int missed[2] = {0, 0}; // time-ups in a row on each player's own turns
    // The winner each side has reported, 0 for a draw; empty until that side reports.
    std::optional<std::uint32_t> claim[2];
    double claimAt[2] = {0, 0};
    bool tickedSinceClaim[2] = {false, false}; // the other player sent a tick after this one's claim

    // Any account but player one counts as side 1, so callers must already know that the account
    // is in this match.
    int Side(std::uint32_t account) const { return account == one ? 0 : 1; }
    std::uint32_t Other(std::uint32_t account) const { return account == one ? two : one; }
    bool HasPlayer(std::uint32_t account) const { return account == one || (!bot && account == two); }
};

namespace {

/// The time a turn may take on the server: the player's own clock plus the playback before it starts.
double TurnAllowance(const Content& c) { return c.timing.turn + c.timing.playback; }

/// A member that holds a whole number from 0 to UINT32_MAX.
std::optional<std::uint32_t> Whole(const json& object, const char* name) {
    auto it = object.find(name);
    // A number written as 2.0 is a float to the JSON library and is refused too.
    if (it == object.end() || !it->is_number_integer()) return std::nullopt;
    if (it->is_number_unsigned()) {
        auto v = it->get<std::uint64_t>();
        // The range is checked in 64 bits before narrowing, so 4294967296 is refused instead of
        // wrapping to 0.
        return v <= UINT32_MAX ? std::optional(static_cast<std::uint32_t>(v)) : std::nullopt;
    }
    auto v = it->get<std::int64_t>();
    return v >= 0 && v <= UINT32_MAX ? std::optional(static_cast<std::uint32_t>(v)) : std::nullopt;
}

// A missing or malformed id reads as 0, which callers then compare with the signed-in account.
std::uint32_t UserId(const json& payload) { return Whole(payload, "userID").value_or(0); }

// Gives an empty text for a missing or non-text room. Room names start with "room-", so an empty
// text cannot match a running match.
std::string RoomId(const json& payload) {
    auto it = payload.find("roomID");
    return it != payload.end() && it->is_string() ? it->get<std::string>() : std::string();
}

} // namespace

// A seed of 0 asks the system for a random one; any other value makes the choice of bot decks and
// names repeatable.
Realtime::Realtime(Accounts& accounts, const Clock& clock, Transport& transport, std::uint64_t seed)
    : accounts(accounts), clock(clock), transport(transport), random(seed ? seed : std::random_device{}()) {}

Realtime::~Realtime() = default;

// The account is the one the handshake proved, if any. The session stays unregistered, with an
// empty token, until Register fills it in.
void Realtime::Connected(std::uint64_t session, std::optional<std::uint32_t> account) {
    sessions[session] = {account, false, {}};
}

// Leaves the queue but not the match: the player's room is kept, so registering again resumes it,
// while Tick goes on counting missed turns.
void Realtime::Disconnected(std::uint64_t session) {
    auto it = sessions.find(session);
    if (it == sessions.end()) return;
    const Session& s = it->second;
    if (s.registered && s.account) {
        Player& p = players[*s.account];
        // If the account has since registered on a newer connection, the late closing of the old
        // one must not detach the player.
        if (p.session == session) {
            p.session = 0;
            if (p.queued) {
                p.queued = false;
                std::erase(queue, *s.account);
            }
        }
    }
    // Erased last, because s refers to this entry.
    sessions.erase(it);
}

void Realtime::Err(std::uint64_t session, const std::string& message) {
    transport.Emit(session, "err", json{{"message", message}});
}

// Drops the message when the player has no connection; session 0 stands for none.
void Realtime::Send(std::uint32_t account, const std::string& event, const json& payload) {
    auto it = players.find(account);
    if (it != players.end() && it->second.session) transport.Emit(it->second.session, event, payload);
}

// The pointer is good only until Finish erases the match, so callers must not use it after a call
// that may end the match.
Realtime::Match* Realtime::MatchOf(std::uint32_t account) {
    auto p = players.find(account);
    if (p == players.end() || p->second.room.empty()) return nullptr;
    auto m = matches.find(p->second.room);
    return m == matches.end() ? nullptr : m->second.get();
}

void Realtime::Event(std::uint64_t session, const std::string& name, const json& argument) {
    auto it = sessions.find(session);
    if (it == sessions.end()) return;
    Session& s = it->second;
    if (!argument.is_object() || !argument.contains("payload") || !argument["payload"].is_object()) {
        Err(session, "an event carries {payload, token}");
        return;
    }
    const json& payload = argument["payload"];
    if (name == "register") {
        Register(session, s, payload);
        return;
    }
    const json* token = argument.contains("token") ? &argument["token"] : nullptr;
    // The token must be the one issued to this very session at registration, so an event sent
    // before registering fails here as well.
    if (!s.registered || !s.account || !token || !token->is_string() || token->get<std::string>() != s.token) {
        Err(session, "register first, and send the realtime token");
        return;
    }
    std::uint32_t account = *s.account;
    // The latest registration wins: an older connection of the same account keeps its session
    // entry but can no longer act.
    if (players[account].session != session) {
        Err(session, "this account registered on another connection");
        return;
    }
    // The userID may be left out, but one that is present has to match; a malformed one reads as
    // 0.
    if (payload.contains("userID") && UserId(payload) != account) {
        Err(session, "userID is not this account");
        return;
    }
    if (name == "find-match")
        FindMatch(account, payload, false);
    else if (name == "find-bot")
        FindMatch(account, payload, true);
    else if (name == "cancel-match")
        CancelMatch(session, account, payload);
    else if (name == "action")
        Action(session, account, payload);
    else if (name == "get-ticks")
        GetTicks(session, account, payload);
    else if (name == "end-match")
        EndMatch(session, account, payload);
    else if (name == "kill") {
        if (!MatchOf(account)) Err(session, "not in a match");
    } else
        Err(session, "unknown event " + name.substr(0, 32));
}

void Realtime::Register(std::uint64_t session, Session& s, const json& payload) {
    std::uint32_t account = UserId(payload);
    // Only the account whose token came with the handshake.
    if (!s.account || account != *s.account) {
        Err(session, "register refused: sign in with this account's token");
        return;
    }
    // The token is stored before the reply goes out, since later events are checked against it.
    s.registered = true;
    s.token = accounts.RealtimeToken(account);
    Player& p = players[account];
    p.session = session;
    transport.Emit(session, "register", json{{"userID", account}, {"token", s.token}});
    // A returning player gets the last tick of a match still running and can fetch the whole log
    // with get-ticks. Otherwise a verdict reached while they were away is delivered once and then
    // cleared.
    if (Match* m = MatchOf(account)) {
        if (!m->ticks.empty()) transport.Emit(session, "action", m->ticks.back());
    } else if (!p.missedVerdict.is_null()) {
        transport.Emit(session, "end-match", p.missedVerdict);
        p.missedVerdict = nullptr;
    }
}

void Realtime::Concede(std::uint32_t account) {
    if (Match* m = MatchOf(account)) Finish(*m, m->Other(account));
}

// Starts a match at once against a bot or a waiting player, or else puts the account in the queue.
// Conceding comes before queueing, so a queued player has no running match.
void Realtime::FindMatch(std::uint32_t account, const json& payload, bool bot) {
    auto it = payload.find("matchName");
    if (it != payload.end() && !it->is_string()) {
        Err(players[account].session, "matchName must be a text"); // refused before it concedes anything
        return;
    }
    std::string name = it != payload.end() ? it->get<std::string>() : "normal";
    Player& p = players[account];
    Concede(account); // a new search concedes an unfinished match
    // An unknown match name falls back to the first match kind, so the content needs at least one.
    p.matchName = accounts.content.Match(name) ? name : accounts.content.matches.front().name;
    if (bot) {
        if (p.queued) std::erase(queue, account), p.queued = false;
        StartMatch(account, 0, true, p.matchName);
        return;
    }
    // The queue is scanned from its oldest entry, and the player who waited becomes player one and
    // moves first. Erasing from the queue inside this loop works only because the function returns
    // right after the match starts.
    for (std::uint32_t other : queue) {
        if (other == account || players[other].matchName != p.matchName) continue;
        std::erase(queue, other);
        players[other].queued = false;
        if (p.queued) std::erase(queue, account), p.queued = false;
        StartMatch(other, account, false, p.matchName);
        return;
    }
    // Searching again while queued keeps the place and the original waiting time, so repeated
    // searches do not put off the bot.
    if (!p.queued) {
        p.queued = true;
        p.queuedAt = clock.Now();
        queue.push_back(account);
    }
}

void Realtime::CancelMatch(std::uint64_t session, std::uint32_t account, const json& payload) {
    Player& p = players[account];
    if (p.queued) {
        p.queued = false;
        std::erase(queue, account);
    }
    // The answer is sent even when the account was not queued.
    transport.Emit(session, "cancel-match",
                   json{{"userID", account}, {"matchName", payload.value("matchName", std::string())}});
}

// Builds the match, stores it, and only then announces it, so that the room is already known when
// a player answers. For a bot the argument two is ignored and replaced by a bot id.
void Realtime::StartMatch(std::uint32_t one, std::uint32_t two, bool bot, const std::string& matchName) {
    auto m = std::make_unique<Match>();
    m->id = nextMatchId++;
    m->uuid = RandomUuid();
    m->room = "room-" + RandomHex(8);
    m->name = matchName;
    m->one = one;
    m->bot = bot;
    json first = accounts.MatchPlayer(one), second;
    if (bot) {
        const Content& c = accounts.content;
        // The bot plays at the player's own deck level, capped at the highest level the content
        // has.
        std::uint32_t level = std::min(accounts.DeckLevel(one), c.maxLevel);
        // Both bot lists must hold at least one entry, because the remainder divides by their
        // size.
        const BotDeck& deck = c.botDecks[random() % c.botDecks.size()];
        std::uint32_t index = static_cast<std::uint32_t>(random() % c.botNames.size());
        // An index of 4 gives the id kBotBase + 5 and the tag "5".
        m->two = two = kBotBase + index + 1;
        json items = json::array();
        std::uint32_t power = 0, n = 0;
        for (const auto& u : deck.units) {
            // The army is used without a null check, so bot decks must name only armies that exist
            // in the content.
            const ArmyDef* def = c.Army(u.army);
            items.push_back({{"x", u.x},
                             {"y", u.y},
                             {"type", def->type},
                             {"uuid", "bot-" + std::to_string(++n)},
                             {"armyID", u.army},
                             {"level", level},
                             {"ultraPowerLevel", level}});
            // Only units add to the power, not spells: seven units at level 3 make 21.
            power += level;
        }
        for (auto spell : deck.spells)
            items.push_back({{"x", 8},
                             {"y", 8},
                             {"type", kSpellType},
                             {"uuid", "bot-" + std::to_string(++n)},
                             {"armyID", spell},
                             {"level", level},
                             {"ultraPowerLevel", 1}});
        second = {{"ID", two},    {"username", c.botNames[index]}, {"tag", std::to_string(index + 1)}, {"deck", items},
                  {"mmp", power}, {"flag", first["flag"]},         {"country", first["country"]}};
    } else {
        m->two = two;
        second = accounts.MatchPlayer(two);
    }
    const MatchDef* def = accounts.content.Match(matchName);
    json start{{"roomID", m->room},
               {"playerOne", first},
               {"playerTwo", second},
               {"userMatch",
                {{"ID", m->id},
                 {"UUID", m->uuid},
                 {"roomID", m->room},
                 {"matchID", def ? def->id : 0},
                 {"playerOneID", one},
                 {"playerTwoID", two},
                 {"winnerID", 0},
                 {"isBot", bot},
                 {"playerOneMmp", first["mmp"]},
                 {"playerTwoMmp", second["mmp"]}}}};
    // The first turn also waits for the match scene to load.
    m->deadline = clock.Now() + accounts.content.timing.load + TurnAllowance(accounts.content);
    players[one].room = m->room;
    // A bot gets no player entry, so its id must not be looked up or stored among the players.
    if (!bot) players[two].room = m->room;
    // The name is copied out first, because m is empty after the move.
    std::string room = m->room;
    matches[room] = std::move(m);
    Send(one, "find-match", start);
    if (!bot) Send(two, "find-match", start);
}

// Gives the tick the next number, adds it to the log and restarts the turn clock. Clients' ticks
// and the server's own time-up ticks both come through here, so the numbering has no second
// source.
void Realtime::Relay(Match& m, json tick) {
    tick["turnNumber"] = ++m.turn;
    tick["roomID"] = m.room;
    m.ticks.push_back(tick);
    m.deadline = clock.Now() + TurnAllowance(accounts.content);
    std::vector<std::uint64_t> targets;
    for (std::uint32_t player : {m.one, m.two}) {
        auto it = players.find(player);
        if (it != players.end() && it->second.session && !(m.bot && player == m.two))
            targets.push_back(it->second.session);
    }
    // The sender gets the tick back as well, now with its final number.
    transport.EmitAll(targets, "action", tick);
}

// The client sends the last number it saw and the relayed tick carries the next: with turn at 4,
// player one sends 4 and both receive 5, after which player two is on turn.
void Realtime::Action(std::uint64_t session, std::uint32_t account, const json& tick) {
    Match* m = MatchOf(account);
    if (!m || RoomId(tick) != m->room) {
        Err(session, "not a player of this room");
        return;
    }
    auto number = Whole(tick, "turnNumber");
    auto type = Whole(tick, "type");
    if (!number || !type || *type > 3) {
        Err(session, "a tick needs turnNumber and type");
        return;
    }
    std::uint32_t n = *number;
    if (m->bot) {
        // With the server at 4 and a tick numbered 6, turn becomes 6 and the relay sends 7. A
        // lower number is still accepted and leaves turn as it is.
        if (n > m->turn) m->turn = n; // the phone runs both sides and may be ahead of us
    } else {
        // Refusing any other number stops a repeated or delayed tick from being played twice.
        if (n != m->turn) {
            Err(session, "stale tick: the last number is " + std::to_string(m->turn));
            return;
        }
        bool oneOnTurn = m->turn % 2 == 0;
        if ((account == m->one) != oneOnTurn) {
            Err(session, "out of turn");
            return;
        }
    }
    int side = m->Side(account);
    // Playing a tick breaks the player's run of missed turns.
    m->missed[side] = 0;
    // If the opponent has already claimed a result, playing on disputes it, and Tick will then
    // settle on a draw.
    if (m->claim[1 - side]) m->tickedSinceClaim[1 - side] = true;
    // The relayed tick is built afresh from checked fields, so the sender's other members are not
    // passed on; Relay fills in the turn number.
    json relayed{{"userID", account},
                 {"roomID", m->room},
                 {"turnNumber", 0},
                 {"type", *type},
                 {"Command", tick.contains("Command") ? tick["Command"] : json(nullptr)}};
    Relay(*m, std::move(relayed));
}

void Realtime::GetTicks(std::uint64_t session, std::uint32_t account, const json& tick) {
    Match* m = MatchOf(account);
    const Player& p = players[account];
    // This applies only while the account has no running match; during a new one, asking for the
    // old room is refused.
    if (!m && !p.lastRoom.empty() && RoomId(tick) == p.lastRoom) {
        // A device that asks for the log of a match already decided missed its end and the verdict, in a
        // connection that died unnoticed: the verdict is sent again, to this connection only.
        transport.Emit(session, "end-match", p.lastVerdict);
        return;
    }
    if (!m || RoomId(tick) != m->room) {
        Err(session, "not a player of this room");
        return;
    }
    transport.Emit(session, "get-ticks", json(m->ticks));
}

void Realtime::EndMatch(std::uint64_t session, std::uint32_t account, const json& report) {
    Match* m = MatchOf(account);
    auto uuid = report.find("userMatchUUID");
    if (!m || uuid == report.end() || !uuid->is_string() || *uuid != m->uuid) {
        // A report of a match already decided is a client that never heard the verdict: it is sent again,
        // to this connection only.
        const Player& p = players[account];
        if (uuid != report.end() && uuid->is_string() && !p.lastUuid.empty() && *uuid == p.lastUuid) {
            transport.Emit(session, "end-match", p.lastVerdict);
            return;
        }
        Err(session, "not a player of this match");
        return;
    }
    // A report names its winner: 0 would claim a draw, so a missing or malformed id is refused, not read as 0.
    auto reported = Whole(report, "winnerID");
    if (!reported) {
        Err(session, "end-match needs winnerID");
        return;
    }
    std::uint32_t winner = *reported;
    if (winner != 0 && winner != m->one && winner != m->two) {
        Err(session, "winnerID is neither player");
        return;
    }
    if (m->bot) {
        Finish(*m, winner); // against the computer the report stands at once
        return;
    }
    // Between two players a report is a claim to be weighed. If each names themselves the match is
    // a draw; if both report 0 they agree on one.
    int side = m->Side(account);
    m->claim[side] = winner;
    m->claimAt[side] = clock.Now();
    m->tickedSinceClaim[side] = false;
    // Nobody gains by reporting their own loss, so it needs no second claim.
    if (winner == m->Other(account)) {
        Finish(*m, winner); // a reported loss ends it
        return;
    }
    if (const auto other = m->claim[1 - side]) Finish(*m, *other == winner ? winner : 0); // two claims: agree or draw
}

// Books the result, then sends each human player their verdict or keeps it for their next
// registration. Player records are cleared and updated here, so every ending has to come this way.
void Realtime::Finish(Match& m, std::uint32_t winner) {
    MatchOutcome outcome{m.uuid, m.name, m.one, m.two, winner, m.bot};
    auto verdicts = accounts.FinishMatch(outcome);
    for (std::uint32_t player : {m.one, m.two}) {
        if (m.bot && player == m.two) continue;
        const json& verdict = verdicts[player];
        Player& p = players[player];
        p.room.clear();
        // Kept after the match is gone, so that EndMatch and GetTicks can recognise a late request
        // about it and send the verdict again.
        p.lastUuid = m.uuid;
        p.lastRoom = m.room;
        p.lastVerdict = verdict;
        if (p.session)
            transport.Emit(p.session, "end-match", verdict);
        else
            p.missedVerdict = verdict;
    }
    // The erase destroys the match, so callers must return or move on without touching it.
    matches.erase(m.room); // m is gone from here on
}

// Works through all that depends on time: queued players first, then unanswered claims, then turns
// that ran out.
void Realtime::Tick() {
    double now = clock.Now();
    const Content& c = accounts.content;
    // Players who waited long enough play the computer.
    std::vector<std::uint32_t> due;
    // Due accounts are gathered first, because removing them from the queue while looping over it
    // would invalidate the loop.
    for (std::uint32_t account : queue)
        if (now - players[account].queuedAt >= c.timing.botWait) due.push_back(account);
    for (std::uint32_t account : due) {
        std::erase(queue, account);
        players[account].queued = false;
        StartMatch(account, 0, true, players[account].matchName);
    }

    // Room names are copied because Finish erases from the map; each one is then looked up afresh.
    std::vector<std::string> rooms;
    rooms.reserve(matches.size());
    for (const auto& [room, m] : matches)
        rooms.push_back(room);
    for (const auto& room : rooms) {
        auto it = matches.find(room);
        if (it == matches.end()) continue;
        Match& m = *it->second;
        // A lone claim stands after its wait, unless the other player went on playing.
        bool finished = false;
        for (int side = 0; side < 2 && !finished; ++side) {
            const auto claim = m.claim[side];
            // With the default 30 seconds, a claim made at 100 is settled by the first Tick at 130
            // or later, for the claimed winner or as a draw.
            if (claim && !m.claim[1 - side] && now - m.claimAt[side] >= c.timing.claim) {
                Finish(m, m.tickedSinceClaim[side] ? 0 : *claim);
                finished = true;
            }
        }
        // While a claim is pending the turn clock is ignored, so nobody forfeits for not moving
        // after reporting the end.
        if (finished || m.claim[0] || m.claim[1] || now < m.deadline) continue;
        bool oneOnTurn = m.turn % 2 == 0;
        std::uint32_t onTurn = oneOnTurn ? m.one : m.two;
        int side = oneOnTurn ? 0 : 1;
        // A bot's time-ups are not counted. With a limit of 3, a player one who never moves misses
        // turns 0, 2 and 4 and loses at the third, though turns 1 and 3 timed out in between.
        if (!(m.bot && side == 1) && ++m.missed[side] >= c.timing.missedTurnsToForfeit) {
            Finish(m, m.Other(onTurn)); // three own turns missed in a row forfeit
            continue;
        }
        // A tick of type 0 without a command stands in for the missed move; relaying it passes the
        // turn on and sets a new deadline.
        Relay(m, json{{"userID", onTurn}, {"roomID", m.room}, {"turnNumber", 0}, {"type", 0}, {"Command", nullptr}});
    }
}

} // namespace backend
