/*
 * Shows whose turn it is and how much time is left. Setup subscribes to the turn manager and the
 * match end, whose events lead to Show, which updates the label, side markers, face and hand;
 * Update refreshes the remaining time separately. Until Setup has stored the match, Show and
 * Update do nothing.
 */
#include "battle/match/TurnClock.h"

#include "battle/match/GamePlayManager.h"
#include "engine/assets/LoadContext.h"
#include "engine/text/Text.h"
#include "engine/tweens/Tweens.h"
#include "engine/widgets/Image.h"
#include "foundation/ColorManager.h"
#include "foundation/Extensions.h"
#include "foundation/Localization.h"
#include "foundation/Preferences.h"

void TurnClock::Load(const nlohmann::json& json, engine::LoadContext& ctx) {
    ctx.Ref(json, "face", face);
    ctx.Ref(json, "hand", hand);
    ctx.Ref(json, "timeText", timeText);
    ctx.Ref(json, "leftTurn", leftTurn);
    ctx.Ref(json, "rightTurn", rightTurn);
    ctx.Ref(json, "turnText", turnText);
}

void TurnClock::Setup(GamePlayManager& owner) {
    match = &owner;
    GetObject().SetActive(owner.TurnManager.HasTimer());
    owner.TurnManager.OnTimerChanged.Subscribe(Life(), [this](bool timer) { GetObject().SetActive(timer); });
    // Before the first turn the text reads the other side's turn: nobody may act yet.
    if (turnText) turnText->SetKey("enemy-turn");
    owner.TurnManager.OnTurnShown.Subscribe(Life(), [this](const Logic::TurnData& turn) { Show(turn.Team); });
    // At the end no side is on turn any more.
    owner.OnMatchEnded.Subscribe(Life(), [this](const GameplaySystem::Data::EndMatchData&) {
        if (match) Show(match->TurnManager.CurrentTeam);
    });
    // Neither side is marked until the first turn is shown.
    if (leftTurn) leftTurn->SetActive(false);
    if (rightTurn) rightTurn->SetActive(false);
    PaintFace(owner.TurnManager.CurrentTeam);
}

::Side TurnClock::SideOf(::Team team) const {
    // With the local player on the left, their team maps to Left and the other to Right. Without
    // player data, every team counts as the other side.
    const bool local = match && match->PlayerData && team == match->PlayerData->Team;
    return local ? Preferences::Side() : Extensions::GetOpposite(Preferences::Side());
}

// When the match is no longer playing, both markers go off and the face is still painted, but the
// label and hand are left as they are.
void TurnClock::Show(::Team team) {
    if (!match) return;
    const bool playing = match->IsPlaying();
    const ::Side side = SideOf(team);
    if (turnText && playing) {
        turnText->SetKey(team == ::Team::Opponent ? "enemy-turn" : "your-turn");
        // A punch still running is finished first, so the new one starts from the resting scale.
        engine::Tweens::Complete(turnText->GetObject());
        engine::Tweens::PunchScale(turnText->GetObject(), {0.4f, 0.4f}, 0.5f, 1, 1);
    }
    if (leftTurn) leftTurn->SetActive(playing && side == ::Side::Left);
    if (rightTurn) rightTurn->SetActive(playing && side == ::Side::Right);
    PaintFace(team);
    // The hand goes round once over the turn's time, whether or not the clock is stopped meanwhile.
    if (engine::Object* h = hand.Get(); h && playing) {
        // The previous rotation must end before the reset, or it would go on turning the hand.
        // RemainingTime is read once as the duration, so it must already hold the new turn's time:
        // 30 means one round in 30 seconds.
        engine::Tweens::Complete(*h);
        h->transform.SetLocalRotation(0);
        engine::Tweens::LocalRotate(*h, 360, match->TurnManager.RemainingTime, engine::RotateMode::Beyond360);
    }
}

void TurnClock::PaintFace(::Team team) {
    const auto color = Extensions::GetColorChoice(team);
    // A colour without a sprite leaves the current face in place.
    if (face)
        if (const auto* sprite = ColorManager::Instance().clockSpritePerColor.GetValue(color)) face->SetSprite(sprite);
}

void TurnClock::Update() {
    if (!match) return;
    const auto& turns = match->TurnManager;
    if (timeText) timeText->SetText(turns.RemainingText());
}
