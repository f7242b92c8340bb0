// The season's standings and the feedback prompt, on the game's own server.
#include "MenuFixture.h"
#include "foundation/ColorManager.h"
#include "foundation/Notifications.h"
#include "menu/feedback/Feedback.h"
#include "menu/leaderboard/Leaderboard.h"
#include "server/LoopbackServer.h"

using namespace menu_testing;
using Localization::Language;

// Drives the leaderboard panel and the feedback prompt through their real templates, stepping
// frames until the interface reaches the expected state. Each test makes its own component from
// JSON and stops early if that fails, since everything after it uses the pointer. Tests that need
// a chosen reply start a LoopbackServer and point the client at it with Serve before the action
// that sends the request. They then check both sides: what the server received and what the panel
// shows.
TEST_F(MenuFixture, LeaderboardShowsBothListsAndTheSeasonClock) {
    auto* board = Make<LeaderboardPanel>("templates/menu/leaderboard-panel.json");
    ASSERT_NE(board, nullptr);
    h->Step();
    for (auto language : {Language::EN, Language::FA}) {
        Speak(language);
        board->Open();
        ASSERT_TRUE(Until([&] { return board->GetObject().ActiveSelf(); }));
        h->StepSeconds(0.3f);
        Shot(std::string("leaderboard-") + Suffix(language) + ".png");
        board->Close();
    }
    ASSERT_FALSE(board->totalLeaderboard.empty());
    std::vector<LeaderBoardUIObject*> rows;
    board->LeaderboardTotalParent->GetComponentsInChildren(rows, true);
    EXPECT_EQ(rows.size(), board->totalLeaderboard.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (board->totalLeaderboard[i].IsPlayer)
            EXPECT_EQ(rows[i]->Bg->Tint(), ColorManager::Instance().leaderboardPlayerColor);
    // The only player wears the first place's medal, and the short list ends with how to climb it.
    ASSERT_EQ(rows.size(), 1u);
    // The size assertion above ends the test on a mismatch, so index 0 is valid here.
    EXPECT_TRUE(rows[0]->medal->GetObject().ActiveSelf());
    EXPECT_TRUE(board->totalHint->ActiveSelf());
    EXPECT_EQ(board->totalHint.Get(), board->LeaderboardTotalParent->Children().back().get());

    // The clock counts down once a second and stops at zero.
    auto& clock = *board->seasonTimeController;
    // 90061 is 86400 + 3600 + 60 + 1, one each of day, hour, minute and second. A single tick
    // leaves 90060, hence 01:01:01:00.
    clock.Setup(90061);
    Speak(Language::EN);
    clock.OnSecondPassed();
    EXPECT_EQ(clock.remainedTimeText->GetText(), "01:01:01:00");
    clock.Setup(0);
    clock.OnSecondPassed();
    EXPECT_EQ(clock.TimeRemaining(), 0);
    EXPECT_EQ(clock.remainedTimeText->GetText(), "00:00:00:00");
}

TEST_F(MenuFixture, LeaderboardOpensEmptyWhenTheServerFails) {
    struct Case {
        const char* name;
        int status; // 0: the connection is closed unanswered; -1: no server at all
    } cases[] = {{"refused", 400}, {"failing", 500}, {"silent", 0}, {"gone", -1}};
    // Every case gets a new panel and a new server, so neither an earlier load nor an earlier
    // request count carries over.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* board = Make<LeaderboardPanel>("templates/menu/leaderboard-panel.json");
        ASSERT_NE(board, nullptr);
        LoopbackServer server;
        server.Reply(c.status, c.status == 0 ? "" : "{}");
        Serve(c.status < 0 ? "http://127.0.0.1:1/" : server.Url("/"));
        // Taken after Serve and before Open, so the later comparison covers only what the failed
        // load does.
        const std::string kept = Client();
        locks.clear();
        board->Open();
        ASSERT_TRUE(Until([&] { return board->GetObject().ActiveSelf(); }));
        EXPECT_TRUE(board->totalLeaderboard.empty());
        EXPECT_TRUE(Unlocked());
        EXPECT_EQ(Client(), kept);
        board->Close();
        board->Open(); // no second request in the same visit
        // Two openings must give one request, even when the first got an error or no answer. The
        // "gone" case never points the client at this server, so it has nothing to count.
        if (c.status >= 0) EXPECT_EQ(server.Requests().size(), 1u);
        board->Close();
    }
}

TEST_F(MenuFixture, TheFeedbackAndRatingQuestionsLeaveTheMenuUndimmedAndCanBeDismissed) {
    auto* feedback = Make<FeedbackManager>("templates/menu/feedback-panel.json");
    ASSERT_NE(feedback, nullptr);
    h->Step();
    feedback->Setup();
    auto* box = DialogueBoxSystem::DialogueBoxController::Instance();
    ASSERT_NE(box, nullptr);
    feedback->Show();
    h->StepSeconds(0.5f);
    ASSERT_TRUE(box->isShowing);
    EXPECT_TRUE(box->canIgnore);
    EXPECT_FLOAT_EQ(box->PanelBG->GetColor().a, 0.0f);
    ASSERT_TRUE(h->Tap("Ok")); // liked: the rating question follows
    // Both questions use the same box, so isShowing alone could still be true for the first one.
    // The text key tells them apart.
    ASSERT_TRUE(Until([&] { return box->isShowing && box->TextArea->Key() == "rate-us-please"; }));
    EXPECT_TRUE(box->canIgnore);
    EXPECT_FLOAT_EQ(box->PanelBG->GetColor().a, 0.0f);
}

TEST_F(MenuFixture, ADislikeSendsWhatThePlayerWrote) {
    auto* feedback = Make<FeedbackManager>("templates/menu/feedback-panel.json");
    ASSERT_NE(feedback, nullptr);
    h->Step();
    feedback->Setup();
    LoopbackServer server;
    server.Reply(200, R"({"message":"thanks"})");
    Serve(server.Url("/"));
    Speak(Language::EN);
    feedback->Show();
    EXPECT_TRUE(Preferences::ShowedFeedback()); // asked once, whatever the answer
    h->StepSeconds(0.5f);
    Shot("feedback-question-en.png");
    ASSERT_TRUE(h->Tap("No"));
    h->StepSeconds(2.2f);
    ASSERT_TRUE(feedback->criticismPanel->IsOpen());
    h->Tap("Canvas/Feedback/Criticism/Body/Input");
    h->Type("More maps, please");
    h->Step();
    Shot("feedback-panel-en.png");
    ASSERT_TRUE(h->Tap("Canvas/Feedback/Criticism/Body/Send"));
    // The request reaches the server before the client has handled the reply. Waiting for
    // Unlocked() too lets the closed-panel check below run after that.
    ASSERT_TRUE(Until([&] { return server.Requests().size() == 1 && Unlocked(); }));
    const std::string request = server.Requests().front();
    EXPECT_NE(request.find("POST /report/set"), std::string::npos);
    // Matches raw request text, so the body must be compact JSON with no space after the colon.
    EXPECT_NE(request.find(R"({"message":"More maps, please"})"), std::string::npos) << request;
    EXPECT_FALSE(feedback->criticismPanel->IsOpen());
}
