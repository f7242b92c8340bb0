/*
 * Shows one side's battery and fury during a match and passes clicks on its ultimate button back
 * to the match data. Setup binds the panel to a side, and events drive it from then on. A battery
 * report only stores curBattery; the turn change then lights the points between preBattery, the
 * number shown, and curBattery. Spending the battery starts a task that puts the points out one at
 * a time and then sets preBattery to 0, so later gains light from the first point. Fury changes
 * animate at once, without waiting for the turn.
 */
#include "battle/match/PlayerInGameHUD.h"

#include "battle/match/TurnManager.h"
#include "engine/assets/LoadContext.h"
#include "engine/text/Text.h"
#include "engine/tweens/Tweens.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Slider.h"
#include "foundation/GamePlayBalance.h"
#include "foundation/Icons.h"
#include "foundation/Localization.h"
#include "foundation/Sound.h"
#include "server/UserManager.h"

#include <cmath>
#include <string>

namespace {

int MaxBattery() { return GamePlayBalance::Instance().maxBattery; }

/// A share of the maximum in whole percent, an exact half going to the even neighbour.
int Percent(int value, int max) {
    // Without a positive maximum the division could give infinity or NaN, which can't be cast to
    // int.
    if (max <= 0) return 0;
    // In the default rounding mode 1 of 8 is 12.5 and gives 12, while 3 of 8 is 37.5 and gives 38.
    return static_cast<int>(std::nearbyint(static_cast<float>(value) / static_cast<float>(max) * 100.0f));
}

// Runs from the highest index down and waits for each punch before hiding its point, so the row
// empties one by one. It takes a handle because the HUD may be destroyed while the task is
// suspended.
engine::Task<> EmptyBattery(engine::Handle<PlayerInGameHUD> self) {
    for (int i = MaxBattery() - 1; i >= 0; --i) {
        if (!self) co_return;
        // The maximum comes from the balance data and the list from the layout, so the list may be
        // shorter.
        if (i >= static_cast<int>(self->BatteryImages.size())) continue;
        engine::Object* image = self->BatteryImages[static_cast<std::size_t>(i)].Get();
        if (!image) continue;
        co_await engine::Tweens::PunchScale(*image, {0.3f, 0.3f}, 0.5f, 1, 1);
        if (!self) co_return;
        image->SetActive(false);
    }
    // Set only once the row is dark: ChangeBattery lights points from this index on.
    self->preBattery = 0;
    self->RefreshBatteryCountText();
}

} // namespace

void PlayerInGameHUD::Load(const nlohmann::json& json, engine::LoadContext& ctx) {
    ctx.Ref(json, "username", username);
    ctx.Ref(json, "ultimateButton", ultimateButton);
    ctx.Ref(json, "furySlider", furySlider);
    ctx.Ref(json, "furyObject", furyObject);
    ctx.Ref(json, "furyText", furyText);
    ctx.Ref(json, "flagRatingText", flagRatingText);
    ctx.Ref(json, "batteryCount", batteryCount);
    ctx.RefList(json, "BatteryImages", BatteryImages);
    ctx.Ref(json, "avatarImageHolder", avatarImageHolder);
    ctx.Ref(json, "flagImageHolder", flagImageHolder);
}

// Both references are kept as plain pointers, so the player data and the turn manager must stay
// alive as long as the HUD uses them.
void PlayerInGameHUD::Setup(GameplaySystem::Data::PlayerData& player, TurnManager& turnManager) {
    data = &player;
    turns = &turnManager;
    player.OnBatteryChanged.Subscribe(Life(), [this](int pre, int current) { OnBatteryChanged(pre, current); });
    player.OnBatteryUsed.Subscribe(Life(), [this] { OnBatteryUsed(); });
    turnManager.SubscribeTurnChangedAtOnce(Life(), [this](const Logic::TurnData&) { ChangeBattery(); });
    player.OnFuryChanged.Subscribe(Life(), [this](int pre, int current) { OnFuryChanged(pre, current); });

    if (furySlider) {
        furySlider->maxValue = static_cast<float>(player.MaxFury);
        furySlider->SetValueWithoutNotify(static_cast<float>(player.Fury()));
    }
    if (furyText) furyText->SetText(std::to_string(Percent(player.Fury(), player.MaxFury)) + "%");
    if (ultimateButton) ultimateButton->onClick.Subscribe(Life(), [this] { OnUltimateClicked(); });
    if (username) username->SetText(player.Username);
    if (flagRatingText) {
        if (player.Flag != 0)
            flagRatingText->SetText(std::to_string(player.Flag));
        else if (auto* parent = flagRatingText->GetObject().Parent())
            parent->SetActive(false);
    }
    // Read before the count text is written, which shows this value. Points the side already holds
    // are lit at a later turn change, as preBattery starts at 0.
    curBattery = player.Battery();
    RefreshBatteryCountText();
    OnBatteryUsed();
    SetAvatarImage();
    SetFlagImage();
}

// The previous value isn't needed: preBattery remembers what is on screen, so several gains within
// one turn are lit together.
void PlayerInGameHUD::OnBatteryChanged(int, int current) { curBattery = current; }

void PlayerInGameHUD::ChangeBattery() {
    if (!data || preBattery >= curBattery) return; // a loss shows only through the battery-used animation
    const int max = MaxBattery();
    SFXSystem::SoundManager::Instance().PlaySFX(curBattery < max ? "perfectshot-hit" : "perfectshot-full");
    // With 1 point shown and 3 held, indexes 1 and 2 light up; index 0 is already lit.
    for (int i = preBattery; i < curBattery; ++i)
        if (i >= 0 && i < static_cast<int>(BatteryImages.size()))
            if (auto* image = BatteryImages[static_cast<std::size_t>(i)].Get()) image->SetActive(true);
    // Once shown it stays: after the ultimate it waits, inert, for the next full battery.
    if (data->IsLocal && data->Battery() >= max && ultimateButton) ultimateButton->GetObject().SetActive(true);
    preBattery = curBattery;
    RefreshBatteryCountText();
}

void PlayerInGameHUD::RefreshBatteryCountText() {
    if (!batteryCount) return;
    const std::string current = std::to_string(curBattery), max = std::to_string(MaxBattery());
    // Right to left, "max/current" reads current first; the order follows the language on screen.
    const bool persian = Localization::LocalizationManager::Instance().CurrentLanguage == Localization::Language::FA;
    // With 3 of 5 points this gives "5/3" in Persian and "3/5" otherwise.
    batteryCount->SetText(persian ? max + "/" + current : current + "/" + max);
}

void PlayerInGameHUD::OnBatteryUsed() {
    // A drain still running is stopped first, so two tasks never hide points and reset preBattery
    // side by side.
    if (batteryTask) StopTask(batteryTask);
    batteryTask = StartTask(EmptyBattery(GetHandle<PlayerInGameHUD>()));
}

// The button stays visible once shown, so the full battery and the side's turn are checked at each
// click. A second click switches the ultimate off again.
void PlayerInGameHUD::OnUltimateClicked() {
    if (!data || !turns) return;
    if (data->IsBatteryFull() && turns->CurrentTeam == data->Team) data->UltimateState(!data->UltimateState());
}

void PlayerInGameHUD::OnFuryChanged(int pre, int current) {
    if (!data) return;
    // The running count is finished before any new text is set; otherwise it would go on
    // overwriting the new percentage or the "max-fury" text.
    percentTween.Complete();
    if (furySlider) {
        // Must come before the new tween starts, or that one would be completed too.
        engine::Tweens::Complete(*furySlider);
        engine::Tweens::Complete(furySlider->GetObject());
        engine::Slider* slider = furySlider.Get();
        engine::Tweens::To(
            *slider, [slider] { return slider->Value(); }, [slider](float v) { slider->SetValue(v); },
            static_cast<float>(current), 0.3f);
    }
    if (furyObject) engine::Tweens::Complete(*furyObject);
    if (current == data->MaxFury) {
        if (engine::Object* frame = furyObject.Get()) {
            const float sign = frame->transform.LocalScale().x < 0 ? -1.0f : 1.0f; // a mirrored HUD
            // It swells mostly in height: the fire icon sits 4 px from either end, and the bar's half-width
            // may grow by no more than that.
            engine::Tweens::PunchScale(*frame, {0.03f * sign, 0.45f}, 0.5f, 10, 1).OnComplete([frame, sign] {
                // Puts the frame back at exactly unit size and keeps a mirrored one at -1 across.
                frame->transform.SetLocalScale({sign, 1});
            });
        }
        if (furyText) furyText->SetText(Localization::LocalizationManager::Instance().GetText("max-fury"));
        return;
    }
    const int from = Percent(pre, data->MaxFury), to = Percent(current, data->MaxFury);
    if (!furyText) return;
    engine::Text* text = furyText.Get();
    text->SetText(std::to_string(from) + "%");
    // The cast drops the fraction, so on the way from 25 to 40 a value of 39.7 still reads 39%.
    percentTween = engine::Tweens::Value(*this, static_cast<float>(from), static_cast<float>(to), 1.0f,
                                         [text](float v) { text->SetText(std::to_string(static_cast<int>(v)) + "%"); });
}

void PlayerInGameHUD::SetAvatarImage() {
    const auto& user = UserManager::Instance().UserData;
    if (!user || !user->Avatars || !GetAvatar || !avatarImageHolder) return;
    for (const auto& avatar : *user->Avatars) {
        if (!avatar.IsSelected) continue;
        const std::uint32_t id = avatar.Avatar ? avatar.Avatar->ID : avatar.ID;
        // The callback holds the image's handle, not the HUD, and checks it, so an answer that
        // comes after the image is gone does nothing.
        GetAvatar(id, [image = avatarImageHolder](const engine::Sprite* sprite) {
            if (image && sprite) image->SetSprite(sprite);
        });
        return;
    }
}

void PlayerInGameHUD::SetFlagImage() {
    const auto& user = UserManager::Instance().UserData;
    if (!user || !flagImageHolder) return;
    if (const auto* flag = IconSystem::IconManager::Instance().GetCountryFlag(user->Country))
        flagImageHolder->SetSprite(flag);
}
