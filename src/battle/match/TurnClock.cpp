#include "battle/match/TurnClock.h"

#include "battle/match/GamePlayManager.h"
#include "engine/assets/LoadContext.h"
#include "engine/text/Text.h"
#include "engine/widgets/Image.h"
#include "foundation/ColorManager.h"
#include "foundation/Extensions.h"
#include "foundation/Preferences.h"

void TurnClock::Load(const nlohmann::json& json, engine::LoadContext& ctx) {
    ctx.Ref(json, "face", face);
    ctx.Ref(json, "hand", hand);
    ctx.Ref(json, "timeText", timeText);
    ctx.Ref(json, "leftTurn", leftTurn);
    ctx.Ref(json, "rightTurn", rightTurn);
}

void TurnClock::Setup(GamePlayManager& owner) {
    match = &owner;
    GetObject().SetActive(owner.TurnManager.HasTimer());
    owner.TurnManager.OnTurnShown.Subscribe(Life(), [this](const Logic::TurnData& turn) { Show(turn.Team); });
    // At the end no side is on turn any more.
    owner.OnMatchEnded.Subscribe(Life(), [this](const GameplaySystem::Data::EndMatchData&) {
        if (match) Show(match->TurnManager.CurrentTeam);
    });
    if (leftTurn) leftTurn->SetActive(false);
    if (rightTurn) rightTurn->SetActive(false);
}

::Side TurnClock::SideOf(::Team team) const {
    const bool local = match && match->PlayerData && team == match->PlayerData->Team;
    return local ? Preferences::Side() : Extensions::GetOpposite(Preferences::Side());
}

void TurnClock::Show(::Team team) {
    if (!match) return;
    const bool playing = match->IsPlaying();
    const ::Side side = SideOf(team);
    if (leftTurn) leftTurn->SetActive(playing && side == ::Side::Left);
    if (rightTurn) rightTurn->SetActive(playing && side == ::Side::Right);
    const auto color = Extensions::GetColorChoice(team);
    if (face)
        if (const auto* sprite = ColorManager::Instance().clockSpritePerColor.GetValue(color)) face->SetSprite(sprite);
    roundTime = match->TurnManager.RemainingTime;
}

void TurnClock::Update() {
    if (!match) return;
    const auto& turns = match->TurnManager;
    if (timeText) timeText->SetText(turns.RemainingText());
    if (engine::Object* h = hand.Get()) {
        const float done = roundTime > 0 ? 1.0f - turns.RemainingTime / roundTime : 0.0f;
        h->transform.SetLocalRotation(-360.0f * done); // clockwise
    }
}
