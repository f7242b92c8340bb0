/*
 * Leads the player through a short chain of questions in the shared dialogue box. Show offers like
 * and dislike; each answer's callback hides the box and starts the next step, a second question
 * about rating or the criticism panel. Setup has to run before Show, since it fills in those
 * callbacks and wires the panel's buttons. The panel sends what was typed and closes.
 */
#include "menu/feedback/Feedback.h"

#include "engine/assets/LoadContext.h"
#include "engine/scene/Object.h"
#include "engine/tweens/Tweens.h"
#include "foundation/GameDebug.h"
#include "foundation/GlobalData.h"
#include "foundation/Notifications.h"
#include "foundation/Preferences.h"
#include "server/RestfulManager.h"

#include <nlohmann/json.hpp>

using DialogueBoxSystem::DialogueBoxController;
using ServerConnection::Restful::RestfulManager;

// ---- the question ----

void FeedbackManager::Setup() {
    // The panel doesn't wire its own buttons on load; they react only after this call.
    if (criticismPanel) criticismPanel->Setup();
    // Empty functions until here, and the dialogue buttons are given these very members.
    OnLaterAction = [this] { ShowLater(); };
    OnDislikeAction = [this] { Disliked(); };
    OnLikeAction = [this] { Liked(); };
    OnRateUsAction = [this] { RateUs(); };
}

engine::Task<> FeedbackManager::MenuStart(MainMenuManager&) {
    Setup();
    co_return;
}

void FeedbackManager::Show() {
    Preferences::SetFeedbackPanel(true); // asked once per install, whatever the answer
    GameDebug::Log("showing feedback box", GameDebug::Custom);
    if (auto* box = DialogueBoxController::Instance())
        box->SetTextKey("give-us-feedback")
            .OnOkButton("like", OnLikeAction)
            .OnNoButton("dislike", OnDislikeAction)
            .Show(true, 0);
}

void FeedbackManager::Liked() {
    GameDebug::Log("liked", GameDebug::Custom);
    if (auto* box = DialogueBoxController::Instance()) box->Hide();
    // The wait runs as a task, so the button's callback returns at once.
    StartTask(AskForRating());
}

engine::Task<> FeedbackManager::AskForRating() {
    co_await engine::WaitForSecondsRealtime(1);
    // Looked up afresh, since the box may have gone during the wait.
    if (auto* box = DialogueBoxController::Instance())
        box->SetTextKey("rate-us-please")
            .OnOkButton("rate-us", OnRateUsAction)
            .OnNoButton("rate-later", OnLaterAction)
            .Show(true, 0);
}

void FeedbackManager::RateUs() {
    GameDebug::Log("rating", GameDebug::Custom);
    GlobalData::Instance().Market().GiveReview();
    if (auto* box = DialogueBoxController::Instance()) box->Hide();
}

void FeedbackManager::ShowLater() {
    GameDebug::Log("showing later", GameDebug::Custom);
    // Hiding the box is all that happens; no later reminder is scheduled here.
    if (auto* box = DialogueBoxController::Instance()) box->Hide();
}

void FeedbackManager::Disliked() {
    GameDebug::Log("disliked", GameDebug::Custom);
    if (auto* box = DialogueBoxController::Instance()) box->Hide();
    if (criticismPanel) criticismPanel->Open();
}

void FeedbackManager::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    ctx.Ref(data, "CriticismPanel", criticismPanel);
}

// ---- the panel ----

void CriticismPanel::Setup() {
    // Call once per panel: handlers add up, and a second set would send the message twice on one
    // tap.
    if (close) close->onClick.Subscribe(Life(), [this] { Close(); });
    if (sendFeedback) sendFeedback->onClick.Subscribe(Life(), [this] { SendFeedback(); });
}

void CriticismPanel::SendFeedback() {
    ServerConnection::FeedbackMessage message;
    message.Message = input ? input->GetText() : std::string();
    // No callback is passed, so the panel closes without waiting for the server's answer. Without
    // an input field the message goes out empty.
    RestfulManager::Instance().SendMessage(message, nullptr, true);
    Close();
}

void CriticismPanel::OnOpen() {
    // The object is switched on before the body starts to slide and the input takes focus.
    GetObject().SetActive(true);
    if (FeedbackPanel && endPos && startPos) {
        // Put back to the start on every opening, as the last one moved the body to `endPos`. If
        // any of the three handles is missing, the panel still opens, with the body left where it
        // is.
        FeedbackPanel->GetObject().transform.SetPosition(startPos->transform.Position());
        engine::Tweens::Move(FeedbackPanel->GetObject(), endPos->transform.Position(), slideSeconds);
    }
    if (input) input->Focus();
}

void CriticismPanel::OnClose() {
    if (FeedbackPanel && startPos)
        engine::Tweens::Move(FeedbackPanel->GetObject(), startPos->transform.Position(), slideSeconds);
    GetObject().SetActive(false);
}

void CriticismPanel::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    PanelSystem::Panel::Load(data, ctx);
    ctx.Ref(data, "FeedbackPanel", FeedbackPanel);
    ctx.Ref(data, "sendFeedback", sendFeedback);
    ctx.Ref(data, "close", close);
    ctx.Ref(data, "input", input);
    ctx.Ref(data, "endPos", endPos);
    ctx.Ref(data, "startPos", startPos);
    // A layout without this key keeps the default of 2 seconds.
    slideSeconds = ctx.Get(data, "slideSeconds", slideSeconds);
}
