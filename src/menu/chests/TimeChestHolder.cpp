/*
 * Paints one chest into its slot and keeps it in step with the account until it is opened or
 * replaced. Repaint copies the chest, shows the parts for its state and hooks two callbacks onto
 * the account's own record, which then drive the timer text. A tap goes by the current state: an
 * unlocked chest is claimed and its rewards go to Open, any other leads to the details panel. Open
 * takes the chest off the account, credits the rewards and empties the slot. All of this finds the
 * chest through the id in `shown`.
 */
#include "menu/chests/TimeChestHolder.h"

#include "engine/assets/LoadContext.h"
#include "foundation/Extensions.h"
#include "foundation/GameDebug.h"
#include "foundation/Localization.h"
#include "foundation/Notifications.h"
#include "menu/chests/ChestDetailsPanel.h"
#include "menu/chests/ChestOpenController.h"
#include "menu/shop/Purchase.h"
#include "server/ChestBalanceManager.h"
#include "server/RestfulManager.h"
#include "server/UserManager.h"
#include "server/Wire.h"

#include <fmt/format.h>

using ServerConnection::ChestStates;
using ServerConnection::UserChest;
using ServerConnection::Restful::RestfulManager;

// The pointer leads into the account's own list, so use it at once and look it up again after
// anything that adds or removes chests.
ServerConnection::UserChest* AccountChest(std::uint64_t id) {
    auto& users = UserManager::Instance();
    if (!users.UserData) return nullptr;
    for (auto& c : users.UserData->Chests)
        if (c.ID == id) return &c;
    return nullptr;
}

void TimeChestHolder::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    ctx.Ref(data, "icon", icon);
    ctx.Ref(data, "emptyIcon", emptyIcon);
    ctx.Ref(data, "timer", timer);
    ctx.Ref(data, "clickButton", clickButton);
    ctx.Ref(data, "timerObject", timerObject);
    ctx.Ref(data, "lockedText", lockedText);
}

void TimeChestHolder::Awake() {
    if (clickButton) clickButton->onClick.Subscribe(Life(), [this] { OnClick(); });
}

void TimeChestHolder::OnDestroy() { Detach(); }

// The account's record goes first because its state and remaining time move on, while the copy
// stays as it was painted.
UserChest* TimeChestHolder::data() {
    if (!shown) return nullptr;
    if (UserChest* live = AccountChest(shown->ID)) return live;
    return &*shown;
}

// Finds the record through `shown`, so it has to run before `shown` is replaced or reset. A record
// has room for one follower, the slot painted last, and this clears whatever callbacks it holds.
void TimeChestHolder::Detach() {
    if (!shown) return;
    if (UserChest* live = AccountChest(shown->ID)) {
        live->OnRemainedTimeChanged = nullptr;
        live->OnRemainedTimeFinished = nullptr;
    }
}

void TimeChestHolder::Repaint(const UserChest* chest) {
    Detach();
    if (!chest) {
        shown.reset();
        Empty();
        return;
    }
    shown = *chest;
    // The copy brought the record's callbacks along; they are meant for the live record, so the
    // copy drops them.
    shown->OnRemainedTimeChanged = nullptr;
    shown->OnRemainedTimeFinished = nullptr;
    if (shown->Chest)
        if (auto* balance = ChestBalanceManager::Instance().GetData(shown->Chest->Name); balance && icon)
            icon->SetSprite(engine::Sprites::Get(balance->localData.closeChest));
    if (icon) icon->GetObject().SetActive(true);
    if (emptyIcon) emptyIcon->GetObject().SetActive(false);
    if (timerObject) timerObject->SetActive(true);
    CheckState(*shown);
    // A chest the account doesn't hold is painted once and gets no countdown updates.
    if (UserChest* live = AccountChest(shown->ID)) {
        // The callbacks sit in the account's record, which can outlast this slot, so they hold a
        // handle and test it instead of keeping `this`.
        auto self = GetHandle<TimeChestHolder>();
        live->OnRemainedTimeChanged = [self](UserChest& c, float t) {
            if (self) self->OnRemainedTimeChanged(c, t);
        };
        live->OnRemainedTimeFinished = [self](UserChest& c) {
            if (self) self->OnRemainedTimeFinsihed(c);
        };
    }
}

void TimeChestHolder::Empty() {
    if (timer) timer->GetObject().SetActive(false);
    if (lockedText) lockedText->GetObject().SetActive(false);
    if (icon) icon->GetObject().SetActive(false);
    if (timerObject) timerObject->SetActive(false);
    if (emptyIcon) emptyIcon->GetObject().SetActive(true);
}

void TimeChestHolder::CheckState(const UserChest& chest) {
    if (lockedText) lockedText->GetObject().SetActive(chest.State == ChestStates::LOCK);
    if (!timer) return;
    switch (chest.State) {
    case ChestStates::LOCK:
        timer->GetObject().SetActive(false);
        break;
    case ChestStates::UNLOCKING:
        timer->GetObject().SetActive(true);
        // Written here so the timer doesn't keep its former text until the first callback arrives.
        UnlockingState(chest.RemainingTime);
        break;
    case ChestStates::UNLOCKED:
        timer->GetObject().SetActive(true);
        timer->SetText(Localization::LocalizationManager::Instance().GetText(CHEST_FINSIHED_KEY));
        break;
    }
}

void TimeChestHolder::UnlockingState(float seconds) {
    if (timer) timer->SetText(Extensions::ToTimer(seconds, "hh':'mm':'ss"));
}

void TimeChestHolder::OnRemainedTimeChanged(UserChest& /*chest*/, float seconds) { UnlockingState(seconds); }

// Changing the text is enough, as the UNLOCKING state has already made the timer visible.
void TimeChestHolder::OnRemainedTimeFinsihed(UserChest& /*chest*/) {
    if (timer) timer->SetText(Localization::LocalizationManager::Instance().GetText(CHEST_FINSIHED_KEY));
}

void TimeChestHolder::OnClick() {
    // Reads the live state where there is one, so a chest that unlocked after the last Repaint can
    // be claimed without another.
    UserChest* chest = data();
    if (!chest) return;
    switch (chest->State) {
    case ChestStates::UNLOCKED: {
        GameDebug::LogFormat("Chest ID: {0} is Unlocked", GameDebug::Custom, chest->ID);
        auto self = GetHandle<TimeChestHolder>();
        RestfulManager::Instance().ClaimChest(
            chest->ID,
            [self](const RestfulManager::ResponseData<std::vector<ServerConnection::Reward>>& r) {
                GameDebug::Log("succeed in claim", GameDebug::Custom);
                if (self) self->Open(r.Data);
            },
            [](const RestfulManager::ErrorCode& e) {
                // Slot and account stay as they were, so another tap can try the claim again.
                GameDebug::LogFormat("failed to claim {0}", GameDebug::Custom, e.RawData);
                ShopPurchase::Toast("Error while Opening Chest Code {0}", {ResponseCodeName(e.ResponseCode)});
            },
            true);
        break;
    }
    case ChestStates::UNLOCKING:
        GameDebug::LogFormat("Chest ID: {0} is Unlocking", GameDebug::Custom, chest->ID);
        [[fallthrough]];
    case ChestStates::LOCK:
        if (auto* details = ChestDetailsPanel::Instance()) details->Open(*this);
        break;
    }
}

void TimeChestHolder::Open(const std::vector<ServerConnection::Reward>& rewards) {
    UserChest* chest = data();
    // Null once the slot has been emptied, so a repeated call then credits nothing a second time.
    if (!chest) return;
    // A copy, because the erase below invalidates `chest` while its id, name and advert flag are
    // still needed for the opening.
    const UserChest opened = *chest;
    Detach();
    auto& users = UserManager::Instance();
    if (users.UserData) std::erase_if(users.UserData->Chests, [&](const UserChest& c) { return c.ID == opened.ID; });
    shown.reset();
    users.AddReward(rewards);
    if (auto* opening = ChestOpenController::Instance()) {
        ChestOpenController::ShowConfig config;
        if (opened.Chest) {
            config.chestName = opened.Chest->Name;
            config.chestID = opened.Chest->ID;
            config.HasAd = opened.Chest->ContainsAd;
        }
        config.userChestID = opened.ID;
        config.rewards = rewards;
        opening->Show(config);
    }
    Repaint(nullptr);
}
