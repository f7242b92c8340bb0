/*
 * Plays the opening of a chest: Show puts the chest back in its rest pose, builds the reward
 * cards, hides them, and starts a sequence that jumps, squeezes and releases the chest, revealing
 * the cards at the release and the done button at the end. Setup must run before the first Show,
 * since it records that rest pose and subscribes the done button. An advert card receives the
 * whole ShowConfig; its press runs PlayAd, the advert's success runs RequestBonus, and the
 * server's answer credits the account and turns the card into the reward.
 */
#include "menu/chests/ChestOpenController.h"

#include "engine/assets/LoadContext.h"
#include "engine/assets/ObjectFiles.h"
#include "engine/input/Input.h"
#include "engine/rendering/Sprite.h"
#include "engine/tweens/CurveAssets.h"
#include "engine/tweens/Tweens.h"
#include "foundation/GameDebug.h"
#include "foundation/GlobalData.h"
#include "foundation/Notifications.h"
#include "menu/adverts/AdManager.h"
#include "menu/chests/RewardVisual.h"
#include "menu/shop/Purchase.h"
#include "server/ChestBalanceManager.h"
#include "server/RestfulManager.h"
#include "server/UserManager.h"
#include "server/Wire.h"

#include <fmt/format.h>

using ServerConnection::BundleTypes;
using ServerConnection::Reward;
using ServerConnection::Restful::RestfulManager;

void ChestOpenController::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    Panel::Load(data, ctx);
    ctx.Ref(data, "chestImage", chestImage);
    ctx.Ref(data, "jumpEndPos", jumpEndPos);
    rewardVisual = ctx.Get(data, "rewardVisual", rewardVisual);
    adRewardPrefab = ctx.Get(data, "adRewardPrefab", adRewardPrefab);
    ctx.Ref(data, "rewardParent", rewardParent);
    ctx.Ref(data, "doneButton", doneButton);
    chestEnterDuration = ctx.Get(data, "chestEnterDuration", chestEnterDuration);
    chestEnterJumpPower = ctx.Get(data, "chestEnterJumpPower", chestEnterJumpPower);
    chestEnterDelayDuration = ctx.Get(data, "chestEnterDelayDuration", chestEnterDelayDuration);
    chestOpenZoomInDuration = ctx.Get(data, "chestOpenZoomInDuration", chestOpenZoomInDuration);
    chestOpenZoomOutDuration = ctx.Get(data, "chestOpenZoomOutDuration", chestOpenZoomOutDuration);
    engine::CurveAssets::Read(data, ctx, "chestOpenCurve", chestOpenCurve);
    chestOpenZoomInDelayDuration = ctx.Get(data, "chestOpenZoomInDelayDuration", chestOpenZoomInDelayDuration);
    showTextDetailDuration = ctx.Get(data, "showTextDetailDuration", showTextDetailDuration);
    ctx.Ref(data, "amountText", amountText);
    ctx.Ref(data, "detailText", detailText);
}

void ChestOpenController::Setup() {
    instance = GetHandle<ChestOpenController>();
    AdManager::Instance().chestAD.Load();
    if (chestImage) {
        // The pose is read while the chest still stands where the layout put it. Show goes back to
        // these values each time, so a Setup in the middle of an opening would record a wrong rest
        // pose.
        if (auto* r = chestImage->GetObject().GetComponent<engine::RectTransform>())
            chestStartPos = r->anchoredPosition;
        chestStartScale = chestImage->GetObject().transform.LocalScale();
    }
    if (doneButton) {
        doneButton->onClick.Unsubscribe(doneSub);
        doneSub = doneButton->onClick.Subscribe(Life(), [this] { Close(); });
    }
}

engine::Task<> ChestOpenController::MenuStart(MainMenuManager& /*menu*/) {
    Setup();
    co_return;
}

void ChestOpenController::OnOpen() { GetObject().SetActive(true); }
void ChestOpenController::OnClose() { GetObject().SetActive(false); }

void ChestOpenController::OnDestroy() {
    // A newer controller may have registered itself already, and Instance() must keep finding it.
    if (instance.Get() == this) instance = {};
    Panel::OnDestroy();
}

void ChestOpenController::Show(const ShowConfig& config) {
    // A sequence brought to its end can still write its last values and show the done button. The
    // pose and the button are therefore reset after this, not before.
    if (seq) seq->Complete();
    seq.reset();
    GetObject().SetAsLastSibling();
    engine::RectTransform* chestRect =
        chestImage ? chestImage->GetObject().GetComponent<engine::RectTransform>() : nullptr;
    if (chestRect) chestRect->anchoredPosition = chestStartPos;
    if (chestImage) chestImage->GetObject().transform.SetLocalScale(chestStartScale);
    if (doneButton) doneButton->GetObject().SetActive(false);
    Open();

    if (rewardParent) {
        // The last opening's cards go at the end of the frame; destroying them at once would edit the list
        // being walked.
        for (auto it = rewardParent->Children().rbegin(); it != rewardParent->Children().rend(); ++it)
            engine::Object::Destroy(it->get());
        for (const Reward& reward : config.rewards) {
            engine::Object* o = engine::ObjectFiles::Instantiate(rewardVisual.path, rewardParent.Get());
            if (auto* card = o ? o->GetComponent<RewardVisual>() : nullptr) card->Setup(reward, true, true);
        }
        if (config.HasAd) {
            engine::Object* o = engine::ObjectFiles::Instantiate(adRewardPrefab.path, rewardParent.Get());
            if (auto* card = o ? o->GetComponent<AdRewardVisual>() : nullptr) card->Setup(config);
        }
        rewardParent->SetActive(false);
    }
    if (doneButton) doneButton->GetObject().SetActive(false);

    if (chestImage && chestRect) {
        engine::Object& c = chestImage->GetObject();
        // Without a landing object or its rect the chest jumps up and comes down where it started.
        const auto* land = jumpEndPos ? jumpEndPos->GetComponent<engine::RectTransform>() : nullptr;
        const glm::vec2 start = chestStartPos, end = land ? land->anchoredPosition : chestStartPos;
        const float power = chestEnterJumpPower;
        auto self = GetHandle<ChestOpenController>();
        // With the durations from the header the parts take 0.5 + 0.2 + 0.25 + 0.1 + 0.3 seconds:
        // the cards appear at 1.05 and the done button at 1.35.
        engine::Sequence s = engine::Tweens::NewSequence(*this);
        // One arc in the canvas's own units: the layout owns the chest's position, so the jump moves its
        // anchored position rather than its transform.
        s.Append(engine::Tweens::Value(*this, 0, 1, chestEnterDuration, [chestRect, start, end, power](float t) {
            // The height term 4t(1 - t) is 0 at both ends and 1 in the middle. With a power of 200
            // the chest is 150 above the straight line at t = 0.25, 200 above it at 0.5 and back
            // on it at 1.
            chestRect->anchoredPosition = start + (end - start) * t + glm::vec2(0, power * 4 * t * (1 - t));
        }));
        s.AppendInterval(chestEnterDelayDuration);
        // The squeeze is measured from the rest scale, a scale of 1 going down to 0.7, so repeated
        // openings do not shrink the chest further.
        s.Append(
            engine::Tweens::Scale(c, chestStartScale * 0.7f, chestOpenZoomInDuration).SetEase(engine::Ease::Linear));
        s.AppendInterval(chestOpenZoomInDelayDuration);
        s.Append(
            engine::Tweens::Scale(c, chestStartScale, chestOpenZoomOutDuration).SetEase(chestOpenCurve).OnStart([self] {
                if (self && self->rewardParent) self->rewardParent->SetActive(true);
            }));
        s.OnComplete([self] {
            if (self && self->doneButton) self->doneButton->GetObject().SetActive(true);
        });
        seq = s;
        if (auto* balance = ChestBalanceManager::Instance().GetData(config.chestName))
            chestImage->SetSprite(engine::Sprites::Get(balance->localData.closeChest));
    } else {
        // With no chest to animate no callback would reveal these, so they are shown at once.
        if (rewardParent) rewardParent->SetActive(true);
        if (doneButton) doneButton->GetObject().SetActive(true);
    }
}

void ChestOpenController::ShowNextReward(const Reward& reward) {
    // Both texts go to alpha 0, keeping their colour, before RepaintInfo changes the words, so the
    // new ones fade in and the old ones are not seen changing.
    for (auto* t : {amountText.Get(), detailText.Get()}) {
        if (!t) continue;
        engine::Color c = t->GetColor();
        c.a = 0;
        t->SetColor(c);
    }
    RepaintInfo(reward);
    for (auto* t : {amountText.Get(), detailText.Get()})
        if (t) engine::Tweens::Fade(*t, 1, showTextDetailDuration);
}

// The detail line pairs the reward with the account's balance: 50 stars against a balance of 300
// read "50 + 300". A kind without a branch here leaves detailText as it was.
void ChestOpenController::RepaintInfo(const Reward& reward) {
    if (amountText) amountText->SetText(fmt::format("X{0}", reward.Amount));
    if (!detailText) return;
    auto& users = UserManager::Instance();
    if (!users.UserData) return;
    if (reward.BundleType == BundleTypes::STAR)
        detailText->SetText(fmt::format("{0} + {1}", reward.Amount, users.UserData->Star));
    else if (reward.BundleType == BundleTypes::MEDAL || reward.BundleType == BundleTypes::ARMY)
        detailText->SetText(fmt::format("{0} + {1}", reward.Amount, users.UserData->Medal));
}

void ChestOpenController::Update() {
    Panel::Update();
    // A test opening for developers; a shipped build has no such key.
    if (!GlobalData::Instance().BuildConfig.IsDebug || !engine::Input::GetKeyDown(SDLK_SPACE)) return;
    // The ids stay 0 and HasAd false, so this makes three reward cards and no advert card, and
    // Show itself credits nothing to the account.
    ShowConfig test;
    test.chestName = "Quick_Game_1";
    const auto reward = [](BundleTypes type, std::uint32_t amount) {
        Reward r;
        r.BundleType = type;
        r.Amount = amount;
        return r;
    };
    test.rewards = {reward(BundleTypes::MEDAL, 100), reward(BundleTypes::STAR, 50), reward(BundleTypes::SPELL, 5)};
    Show(test);
}

// ---- AdRewardVisual ----

void AdRewardVisual::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    ctx.Ref(data, "icon", icon);
    ctx.Ref(data, "text", text);
    ctx.Ref(data, "rewardTitle", rewardTitle);
    ctx.Ref(data, "button", button);
    ctx.Ref(data, "rewardVisual", rewardVisual);
}

void AdRewardVisual::Setup(const ChestOpenController::ShowConfig& config, bool /*useCard*/, bool /*hasTitle*/) {
    if (text) localizationObject = std::make_unique<Localization::LocalizationObject>(text.Get(), "ad-chest-watch");
    if (rewardTitle)
        titleLocalizationObject =
            std::make_unique<Localization::LocalizationObject>(rewardTitle.Get(), "ad-title-text");
    // Copied, since the caller's config may be gone when the advert ends and RequestBonus needs
    // chestID.
    chestConfig = config;
    if (icon) {
        auto image = icon;
        IconSystem::IconManager::Instance().GetShopIcon("AD", [image](const engine::Sprite* s) {
            if (image && s) image->SetSprite(s);
        });
    }
    if (rewardVisual) rewardVisual->GetObject().SetActive(false);
    AdManager::Instance().chestAD.Load();
    if (button) {
        button->onClick.Unsubscribe(buttonSub);
        buttonSub = button->onClick.Subscribe(Life(), [this] { PlayAd(); });
    }
}

void AdRewardVisual::Repaint(IconSystem::IconID id) {
    if (!icon) return;
    auto image = icon;
    IconSystem::IconManager::Instance().GetIcon(id, [image](const engine::Sprite* s) {
        if (image && s) image->SetSprite(s);
    });
}

void AdRewardVisual::PlayAd() {
    auto& ad = AdManager::Instance().chestAD;
    // The card pressed last is the one the watched advert pays.
    auto self = GetHandle<AdRewardVisual>();
    // Set before Show, so the advert cannot finish with an earlier card's callback in place.
    ad.OnSuccess = [self](const AdManager::Ad::SuccessfullData&) {
        if (self) self->RequestBonus();
    };
    ad.Show();
}

void AdRewardVisual::RequestBonus() {
    auto self = GetHandle<AdRewardVisual>();
    RestfulManager::Instance().GetChestAdditionalAdReward(
        chestConfig.chestID,
        [self](RestfulManager::ResponseData<std::vector<Reward>> r) {
            // An empty answer credits nothing and leaves the card's texts alone; front() on it
            // would be undefined.
            if (r.Data.empty()) return;
            const Reward first = r.Data.front();
            GameDebug::Log(ServerConnection::Wire::Encode(first), GameDebug::Custom);
            // Credited before the test for the card, so a bonus earned is kept when the card has
            // been destroyed meanwhile. The first reward of the answer is the one used.
            UserManager::Instance().AddReward({first});
            if (!self) return;
            // The localization objects are bound to these texts and are dropped first, so that
            // neither can write the advert prompt over the amount.
            self->localizationObject.reset();
            self->titleLocalizationObject.reset();
            if (self->text) self->text->SetText("x" + std::to_string(first.Amount));
            if (self->rewardTitle) self->rewardTitle->SetText("");
            if (self->rewardVisual) {
                self->rewardVisual->GetObject().SetActive(true);
                self->rewardVisual->Setup(first, true, true);
            }
        },
        [](const RestfulManager::ErrorCode& e) {
            GameDebug::Log(e.RawData, GameDebug::Custom);
            ShopPurchase::Toast("Failed to Claim Ad Reward status {0}", {ResponseCodeName(e.ResponseCode)});
        },
        true);
    // Runs as soon as the request is sent, without waiting for its answer, so a second press
    // cannot start another advert for the same chest.
    if (button) button->SetInteractable(false);
}
