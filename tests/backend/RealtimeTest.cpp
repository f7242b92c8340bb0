/*
 * Plays matches against the realtime server without a network. Events go in through
 * Realtime::Event under made-up session numbers, and whatever the server emits is caught by
 * Recorder, where the tests take it out by session and name. The usual order is Register, Join,
 * Start, then ticks and reports through Send. Nothing happens on its own: a test advances the
 * clock and then calls realtime.Tick() to let timeouts take effect.
 */
#include "backend/Realtime.h"

#include "Fixture.h"

namespace backend::testing {
namespace {

using json = nlohmann::ordered_json;

// Stands in for the network and keeps each event in the order it was emitted.
struct Recorder : Realtime::Transport {
    struct Sent {
        std::uint64_t session;
        std::string event;
        json payload;
    };
    std::vector<Sent> sent;
    void Emit(std::uint64_t session, const std::string& event, const json& payload) override {
        sent.push_back({session, event, payload});
    }
    /// The events of one session since the last call, by name.
    std::vector<json> Take(std::uint64_t session, const std::string& event) {
        std::vector<json> out;
        // Removes only what matches, so events of other sessions or names wait for their own Take.
        // An event nobody takes is still there for a later check of the same name.
        std::erase_if(sent, [&](const Sent& s) {
            if (s.session != session || s.event != event) return false;
            out.push_back(s.payload);
            return true;
        });
        return out;
    }
};

// Adds the realtime server on top of the fixture's account server, with the same clock, so a
// verdict's effect can be read back with Me.
class RealtimeTest : public AccountsTest {
protected:
    Recorder wire;
    Realtime realtime{accounts, clock, wire, 3};
    std::map<std::uint64_t, std::string> tokens;

    // Connects with the account behind the player's sign-in token, registers, and stores the
    // realtime token from the reply. The two tokens are different things: later events carry the
    // second.
    void Join(std::uint64_t session, const Player& p) {
        realtime.Connected(session, accounts.AccountOfToken(p.token));
        realtime.Event(session, "register", {{"payload", {{"userID", p.id}, {"token", nullptr}}}, {"token", ""}});
        auto replies = wire.Take(session, "register");
        ASSERT_EQ(replies.size(), 1u);
        tokens[session] = replies[0]["token"];
    }
    void Send(std::uint64_t session, const std::string& event, json payload) {
        realtime.Event(session, event, {{"payload", std::move(payload)}, {"token", tokens[session]}});
    }
    // Session s1 searches first, so its player becomes player one. Each side's start message is
    // taken, and the one sent to s1 is returned.
    json Start(std::uint64_t s1, const Player& a, std::uint64_t s2, const Player& b) {
        Send(s1, "find-match", {{"userID", a.id}, {"matchName", "normal"}});
        Send(s2, "find-match", {{"userID", b.id}, {"matchName", "normal"}});
        auto starts = wire.Take(s1, "find-match");
        EXPECT_EQ(wire.Take(s2, "find-match").size(), 1u);
        return starts.empty() ? json() : starts[0];
    }
    // n is the last turn number the sender knows; the server relays the tick as n + 1. A first
    // tick with 0 therefore comes back as 1.
    json Tick(const Player& p, const json& start, std::uint32_t n) {
        return {{"userID", p.id},
                {"roomID", start["roomID"]},
                {"turnNumber", n},
                {"type", 1},
                {"Command",
                 {{"ClassType", "Visual.GunnerUnit+ShootCommand"},
                  {"Side", 0},
                  {"Type", 1},
                  {"ShooterID", 1},
                  {"Degree", 5}}}};
    }
};

TEST_F(RealtimeTest, RegistrationNeedsTheHandshakeAccountAndItsToken) {
    Player a = Register("Arman", "device-1"), b = Register("Bahar", "device-2");
    realtime.Connected(1, accounts.AccountOfToken(a.token));
    // The connection was opened with Arman's account, so a registration for Bahar is refused even
    // though that account exists.
    realtime.Event(1, "register", {{"payload", {{"userID", b.id}, {"token", nullptr}}}, {"token", ""}});
    EXPECT_EQ(wire.Take(1, "err").size(), 1u);
    EXPECT_TRUE(wire.Take(1, "register").empty());
    Join(2, a);
    std::string first = tokens[2];
    realtime.Disconnected(2);
    Join(3, a);
    EXPECT_EQ(tokens[3], first); // the same across reconnections
    // A registered session still needs the right token on each event.
    realtime.Event(3, "find-bot", {{"payload", {{"userID", a.id}}}, {"token", "not-it"}});
    EXPECT_EQ(wire.Take(3, "err").size(), 1u);
    Send(3, "cancel-match", {{"userID", a.id}, {"matchName", "normal"}});
    EXPECT_EQ(wire.Take(3, "cancel-match").size(), 1u); // always answered
}

// The number a tick carries tells whose turn it is: player one moves on even numbers, player two
// on odd ones.
TEST_F(RealtimeTest, TicksAreNumberedInTurnAndMissedTurnsForfeit) {
    Player a = Register("Arman", "device-1"), b = Register("Bahar", "device-2");
    Join(1, a);
    Join(2, b);
    json start = Start(1, a, 2, b);
    ASSERT_EQ(start["playerOne"]["ID"], a.id); // the player who searched first
    EXPECT_FALSE(start["userMatch"]["isBot"]);

    Send(2, "action", Tick(b, start, 0));
    EXPECT_EQ(wire.Take(2, "err").size(), 1u); // player two moves on odd numbers
    Send(1, "action", Tick(a, start, 0));
    // The sender gets the relayed tick too, with the server's number on it.
    for (std::uint64_t s : {1, 2}) {
        auto ticks = wire.Take(s, "action");
        ASSERT_EQ(ticks.size(), 1u);
        EXPECT_EQ(ticks[0]["turnNumber"], 1);
        EXPECT_EQ(ticks[0]["userID"], a.id);
        EXPECT_EQ(ticks[0]["Command"]["Degree"], 5);
    }
    // The match now stands at 1. A tick with 0 is behind it, and 1 is an odd number, which belongs
    // to player two.
    Send(2, "action", Tick(b, start, 0)); // stale
    Send(1, "action", Tick(a, start, 1)); // out of turn
    EXPECT_EQ(wire.Take(2, "err").size() + wire.Take(1, "err").size(), 2u);

    // A time-up waits for the turn and its playback, then relays N + 1 with no command.
    const Timing& t = SharedContent().timing;
    // One second short of the limit, to show that the time-up isn't sent early.
    clock.Advance(t.turn + t.playback - 1);
    realtime.Tick();
    EXPECT_TRUE(wire.Take(1, "action").empty());
    clock.Advance(1);
    realtime.Tick();
    auto timeUp = wire.Take(2, "action");
    ASSERT_EQ(timeUp.size(), 1u);
    EXPECT_EQ(timeUp[0]["turnNumber"], 2);
    EXPECT_EQ(timeUp[0]["type"], 0);
    EXPECT_TRUE(timeUp[0]["Command"].is_null());

    // Player two has now missed one turn; two more of its own in a row forfeit the match.
    json verdict;
    // The missed numbers run 1, 2, 3, 4, 5, and player two's are 1, 3 and 5. Number 1 was missed
    // above; the loop relays 3, 4 and 5, and its fourth pass ends the match. Player one has missed
    // just 2 and 4 by then. The bound of 10 keeps a match that never ends from hanging the test.
    for (int i = 0; i < 10 && verdict.is_null(); ++i) {
        clock.Advance(t.turn + t.playback);
        realtime.Tick();
        auto v = wire.Take(1, "end-match");
        if (!v.empty()) verdict = v[0];
    }
    ASSERT_TRUE(verdict.is_object());
    EXPECT_EQ(verdict["winnerID"], a.id);
    // The third miss gives the verdict and no further tick, so 5 is the last number relayed.
    EXPECT_EQ(wire.Take(1, "action").back()["turnNumber"], 5);
}

// Four matches in a row between the same two players, each settled in a different way; the totals
// at the end cover all of them.
TEST_F(RealtimeTest, ClaimsOfVictory) {
    Player a = Register("Arman", "device-1"), b = Register("Bahar", "device-2");
    Join(1, a);
    Join(2, b);
    auto report = [&](std::uint64_t s, const json& start, std::uint32_t winner) {
        Send(s, "end-match",
             {{"playerOneID", a.id},
              {"playerTwoID", b.id},
              {"userMatchUUID", start["userMatch"]["UUID"]},
              {"winnerID", winner}});
    };
    // Empties both players' queues, so a verdict can't be mistaken for the next match's, and
    // returns player two's copy, or null if there is none.
    auto verdict = [&] {
        auto v = wire.Take(2, "end-match");
        wire.Take(1, "end-match");
        return v.empty() ? json() : v[0];
    };
    // A lone claim stands after 30 seconds.
    json m1 = Start(1, a, 2, b);
    report(1, m1, a.id);
    clock.Advance(29);
    realtime.Tick();
    EXPECT_TRUE(verdict().is_null());
    clock.Advance(1);
    realtime.Tick();
    EXPECT_EQ(verdict()["winnerID"], a.id);

    // ... unless the other player sent a tick since: a draw.
    json m2 = Start(1, a, 2, b);
    Send(1, "action", Tick(a, m2, 0));
    report(1, m2, a.id);
    // Player two's tick arrives after the claim, which shows a device still playing.
    Send(2, "action", Tick(b, m2, 1));
    clock.Advance(30);
    realtime.Tick();
    EXPECT_EQ(verdict()["winnerID"], 0);

    // Conflicting claims are a draw; a reported loss ends the match at once.
    json m3 = Start(1, a, 2, b);
    report(1, m3, a.id);
    report(2, m3, b.id);
    // No clock advance is needed: two claims that disagree settle the match at once.
    EXPECT_EQ(verdict()["winnerID"], 0);
    json m4 = Start(1, a, 2, b);
    // Sent by player two and naming player one, so it admits a loss and needs no second voice.
    report(2, m4, a.id);
    EXPECT_EQ(verdict()["winnerID"], a.id);
    report(2, m4, a.id); // the match is over: its verdict again, to the sender only, and it counts once
    EXPECT_EQ(wire.Take(2, "end-match").at(0)["winnerID"], a.id);
    EXPECT_TRUE(wire.Take(1, "end-match").empty());
    EXPECT_TRUE(wire.Take(2, "err").empty());
    // Wins come from the first and fourth match, draws from the second and third.
    EXPECT_EQ(Me(a)["totalWin"], 2);
    EXPECT_EQ(Me(a)["totalDraw"], 2);
}

TEST_F(RealtimeTest, AMalformedReportOrSearchIsRefusedAndChangesNothing) {
    Player a = Register("Arman", "device-1"), b = Register("Bahar", "device-2");
    Join(1, a);
    Join(2, b);
    json start = Start(1, a, 2, b);
    json report{{"playerOneID", a.id}, {"playerTwoID", b.id}, {"userMatchUUID", start["userMatch"]["UUID"]}};
    // Null stands for a report without a winnerID. The others are a negative number, a valid ID
    // sent as text, and a fraction; each must bring exactly one error.
    for (const json& winner : {json(), json(-1), json(std::to_string(b.id)), json(1.5)}) {
        json sent = report;
        if (!winner.is_null()) sent["winnerID"] = winner;
        Send(2, "end-match", sent);
        EXPECT_EQ(wire.Take(2, "err").size(), 1u) << winner;
    }
    // A search that can't be read does not concede the match it would leave.
    Send(2, "find-match", {{"userID", b.id}, {"matchName", 5}});
    EXPECT_EQ(wire.Take(2, "err").size(), 1u);
    // Nothing was claimed: no verdict stands later, and the match plays on.
    clock.Advance(SharedContent().timing.claim);
    // A claim accepted by mistake would have stood by now, as the clock has passed the full claim
    // time.
    realtime.Tick();
    EXPECT_TRUE(wire.Take(1, "end-match").empty());
    EXPECT_TRUE(wire.Take(2, "end-match").empty());
    EXPECT_EQ(realtime.OpenMatches(), 1u);
    // Turn 0 is still player one's to play, so the relay of number 1 shows that the match didn't
    // move.
    Send(1, "action", Tick(a, start, 0));
    EXPECT_EQ(wire.Take(2, "action").at(0)["turnNumber"], 1);
    EXPECT_EQ(Me(a)["totalDraw"], 0);
}

TEST_F(RealtimeTest, BotMatches) {
    Player a = Register("Arman", "device-1");
    Join(1, a);
    // Alone in the queue for a few seconds: the computer plays.
    Send(1, "find-match", {{"userID", a.id}, {"matchName", "normal"}});
    // Still one second short of the wait, so no start may be sent.
    clock.Advance(SharedContent().timing.botWait - 1);
    realtime.Tick();
    EXPECT_TRUE(wire.Take(1, "find-match").empty());
    clock.Advance(1);
    realtime.Tick();
    auto starts = wire.Take(1, "find-match");
    ASSERT_EQ(starts.size(), 1u);
    json start = starts[0];
    EXPECT_TRUE(start["userMatch"]["isBot"]);
    // IDs from kBotBase up belong to computer players, which keeps them apart from accounts.
    EXPECT_GE(start["playerTwo"]["ID"].get<std::uint32_t>(), Realtime::kBotBase);
    int units = 0;
    // Counts the units only; type 3 entries are spells.
    for (const auto& item : start["playerTwo"]["deck"]) {
        EXPECT_EQ(item["level"], 1);
        units += item["type"] != 3;
    }
    EXPECT_EQ(units, 7);

    // The person sends both sides' ticks; a number ahead of the server's is adopted.
    Send(1, "action", Tick(a, start, 5));
    // The server stood at 0 and was sent 5, so it goes on from there and relays 6.
    EXPECT_EQ(wire.Take(1, "action").at(0)["turnNumber"], 6);
    // Between two people a number this far behind is an error. Here the server keeps its own count
    // and goes on from 6 to 7.
    Send(1, "action", Tick(a, start, 0));
    EXPECT_EQ(wire.Take(1, "action").at(0)["turnNumber"], 7);

    // Registering again mid-match brings back the last tick; a new search concedes.
    realtime.Disconnected(1);
    Join(5, a);
    // The last tick goes to the new session, so the device can see where the match stands.
    EXPECT_EQ(wire.Take(5, "action").at(0)["turnNumber"], 7);
    // One request does both: it ends the running match in the computer's favour and starts the
    // next. find-bot also skips the wait in the queue.
    Send(5, "find-bot", {{"userID", a.id}, {"matchName", "normal"}});
    auto conceded = wire.Take(5, "end-match");
    ASSERT_EQ(conceded.size(), 1u);
    EXPECT_EQ(conceded[0]["winnerID"], start["playerTwo"]["ID"]);
    json next = wire.Take(5, "find-match").at(0);
    // Against the computer the report stands at once.
    Send(5, "end-match",
         {{"playerOneID", a.id},
          {"playerTwoID", next["playerTwo"]["ID"]},
          {"userMatchUUID", next["userMatch"]["UUID"]},
          {"winnerID", a.id}});
    // No clock advance lies between the report and the verdict, as there is no other person to
    // wait for.
    EXPECT_EQ(wire.Take(5, "end-match").at(0)["winnerID"], a.id);
}

TEST_F(RealtimeTest, AVerdictReachedWhileAwayIsSentOnRegistering) {
    Player a = Register("Arman", "device-1"), b = Register("Bahar", "device-2");
    Join(1, a);
    Join(2, b);
    json start = Start(1, a, 2, b);
    // Player one is away before the match is decided, so the server has to keep the verdict for
    // them.
    realtime.Disconnected(1);
    Send(2, "end-match",
         {{"playerOneID", a.id},
          {"playerTwoID", b.id},
          {"userMatchUUID", start["userMatch"]["UUID"]},
          {"winnerID", a.id}});
    Join(3, a);
    // Join takes only the register reply, so a verdict sent along with it is still in the
    // recorder.
    auto missed = wire.Take(3, "end-match");
    ASSERT_EQ(missed.size(), 1u);
    EXPECT_EQ(missed[0]["winnerID"], a.id);
}

TEST_F(RealtimeTest, ARepeatedReportOfADecidedMatchGetsItsVerdictAgain) {
    Player a = Register("Arman", "device-1"), b = Register("Bahar", "device-2");
    Join(1, a);
    Join(2, b);
    json start = Start(1, a, 2, b);
    json report = {{"playerOneID", a.id},
                   {"playerTwoID", b.id},
                   {"userMatchUUID", start["userMatch"]["UUID"]},
                   {"winnerID", a.id}};
    Send(2, "end-match", report); // a reported loss: the verdict goes to connection 1, which died unnoticed
    // Session 1 was never reported as disconnected, so to the server this verdict has been
    // delivered.
    json verdict = wire.Take(1, "end-match").at(0);
    wire.Take(2, "end-match");
    Join(3, a);
    EXPECT_TRUE(wire.Take(3, "end-match").empty()) << "the server holds no missed verdict";
    // A device still playing asks for the log: the match is decided, and its verdict comes instead.
    Send(3, "get-ticks", {{"userID", a.id}, {"roomID", start["roomID"]}, {"turnNumber", 0}, {"type", 0}});
    // The request for the log is answered by an end-match event, and no get-ticks reply follows.
    auto asked = wire.Take(3, "end-match");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], verdict);
    EXPECT_TRUE(wire.Take(3, "get-ticks").empty());
    // Asked twice, to show that answering doesn't use up the stored verdict.
    for (int i = 0; i < 2; ++i) {
        Send(3, "end-match", report);
        auto again = wire.Take(3, "end-match");
        ASSERT_EQ(again.size(), 1u) << "request " << i;
        EXPECT_EQ(again[0], verdict);
    }
    EXPECT_TRUE(wire.Take(1, "end-match").empty());
    EXPECT_TRUE(wire.Take(2, "end-match").empty()) << "only the sender hears it";
    // A match ID the server doesn't know gets an error, although the rest of the report is the
    // same.
    report["userMatchUUID"] = "another";
    Send(3, "end-match", report);
    EXPECT_TRUE(wire.Take(3, "end-match").empty());
    EXPECT_EQ(wire.Take(3, "err").size(), 1u);
}

} // namespace
} // namespace backend::testing
