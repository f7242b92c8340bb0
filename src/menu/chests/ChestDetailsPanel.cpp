/*
 * Shows one chest over the menu and sends the request that starts its unlock or skips the wait.
 * Open takes a slot's chest, keeps its id and a copy of its record, fills the texts, buttons and
 * content cards, and subscribes to the one-second tick that repaints the time. The presses and the
 * tick find the chest again through chest(), which prefers the account's live record to that copy.
 * A successful answer goes to the slot that opened the panel and then closes it. Instance() finds
 * the panel once MenuStart has run Setup.
 */
#include "menu/chests/ChestDetailsPanel.h"

#include "engine/assets/LoadContext.h"
#include "engine/assets/ObjectFiles.h"
#include "engine/rendering/Sprite.h"
#include "engine/tweens/CurveAssets.h"
#include "engine/tweens/Tweens.h"
#include "foundation/Extensions.h"
#include "foundation/GameDebug.h"
#include "foundation/Notifications.h"
#include "foundation/TimeManager.h"
#include "menu/chests/RewardVisual.h"
#include "menu/chests/TimeChestHolder.h"
#include "menu/shop/Purchase.h"
#include "server/ChestBalanceManager.h"
#include "server/ConfigManager.h"
#include "server/RestfulManager.h"
#include "server/UserManager.h"
#include "server/Wire.h"

#include <fmt/format.h>

using ServerConnection::BundleTypes;
using ServerConnection::ChestContent;
using ServerConnection::ChestStates;
using ServerConnection::UserChest;
using ServerConnection::Restful::RestfulManager;

namespace {
// Anchored y positions of mainObject: OnOpen slides it to -30 and OnClose down to -1000, 970 units
// at full travel.
constexpr float kShownY = -30, kHiddenY = -1000;
} // namespace

void ChestDetailsPanel::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    Panel::Load(data, ctx);
    ctx.Ref(data, "mainObject", mainObject);
    panelOpenDuration = ctx.Get(data, "panelOpenDuration", panelOpenDuration);
    engine::CurveAssets::Read(data, ctx, "panelOpenCurve", panelOpenCurve);
    ctx.Ref(data, "StartUnlockButton", StartUnlockButton);
    ctx.Ref(data, "SkipUnlockButton", SkipUnlockButton);
    ctx.Ref(data, "SkipUnlockButtonText", SkipUnlockButtonText);
    ctx.Ref(data, "GemCostText", GemCostText);
    ctx.Ref(data, "ChestNameText", ChestNameText);
    ctx.Ref(data, "ChestUnlockRemainingTime", ChestUnlockRemainingTime);
    ctx.Ref(data, "ChestImage", ChestImage);
    ctx.Ref(data, "ChestContentsParent", ChestContentsParent);
    RewardVisual = ctx.Get(data, "RewardVisual", RewardVisual);
}

void ChestDetailsPanel::Setup() { instance = GetHandle<ChestDetailsPanel>(); }

engine::Task<> ChestDetailsPanel::MenuStart(MainMenuManager& /*menu*/) {
    Setup();
    co_return;
}

// Looked up anew at each use, because the account's list can change while the panel is open. The
// copy taken in Open stands in when the account no longer has the id. Before the first Open there
// may be neither, so the callers test for null.
UserChest* ChestDetailsPanel::chest() {
    if (UserChest* live = AccountChest(chestId)) return live;
    return shownChest ? &*shownChest : nullptr;
}

// A holder without a chest record, or a record without its definition, returns before anything
// changes, so a panel already showing another chest keeps it.
void ChestDetailsPanel::Open(TimeChestHolder& holder) {
    UserChest* c = holder.data();
    if (!c || !c->Chest) return;
    Panel::Open();
    // The sums below are built with +=, so the last chest's totals have to go first.
    minUnits = maxUnits = minSpells = maxSpells = minUltimate = maxUltimate = 0;
    chestId = c->ID;
    shownChest = *c;
    timeChestHolder = holder.GetHandle<TimeChestHolder>();

    // One unlocking chest in the account, this one or another, decides the buttons. With none, a
    // chest in LOCK shows start; with one, start is hidden and skip appears. A chest in another
    // state while nothing is unlocking gets neither.
    bool busy = false;
    if (auto& users = UserManager::Instance(); users.UserData)
        for (const auto& other : users.UserData->Chests)
            busy = busy || other.State == ChestStates::UNLOCKING;

    const ServerConnection::Chest& def = *c->Chest;
    if (auto* balance = ChestBalanceManager::Instance().GetData(def.ID); balance && ChestImage)
        ChestImage->SetSprite(engine::Sprites::Get(balance->localData.closeChest));
    if (ChestNameText)
        localizationObject = std::make_unique<Localization::LocalizationObject>(ChestNameText.Get(), def.Name);

    if (StartUnlockButton) {
        // Each opening subscribes again; without dropping the last subscription one press would
        // send the request twice.
        StartUnlockButton->onClick.Unsubscribe(startSub);
        startSub = StartUnlockButton->onClick.Subscribe(Life(), [this] { StartOpening(); });
        StartUnlockButton->GetObject().SetActive(c->State == ChestStates::LOCK && !busy);
    }
    if (SkipUnlockButton) {
        SkipUnlockButton->onClick.Unsubscribe(skipSub);
        skipSub = SkipUnlockButton->onClick.Subscribe(Life(), [this] { SkipUnlock(); });
        SkipUnlockButton->GetObject().SetActive(busy);
    }
    // The price counts the chest's whole unlock time, however much of it has run.
    const auto config = ConfigManager::Instance().GetChestConfig();
    gemCost = config ? static_cast<int>(config->CalculateCost(static_cast<std::int32_t>(def.UnlockTime))) : 0;
    if (SkipUnlockButtonText)
        SkipUnlockButtonText->SetText(Localization::LocalizationManager::Instance().GetText("chest-unlock"));
    PaintTime();
    if (GemCostText) GemCostText->SetText(std::to_string(gemCost));

    if (ChestContentsParent) {
        for (auto& child : ChestContentsParent->Children())
            engine::Object::Destroy(child.get());
        const auto card = [this](const ChestContent& content, bool title) {
            engine::Object* o = engine::ObjectFiles::Instantiate(RewardVisual.path, ChestContentsParent.Get());
            if (auto* v = o ? o->GetComponent<ChestRewardVisual>() : nullptr) v->Setup(content, true, title);
        };
        // A null Contents gives an empty list and no cards. The conditional yields a temporary
        // vector, which the range-for keeps alive for the whole loop.
        for (const ChestContent& content : def.Contents ? *def.Contents : std::vector<ChestContent>{}) {
            // An ID of 0 stands for a random pick of the kind. Two random ARMY entries of 2 to 4
            // and 3 to 5 raise minUnits to 5 and maxUnits to 9 and end as one card; an entry with
            // an ID, or of another kind, gets a card of its own at once.
            const bool random = content.ID == 0;
            if (random && content.Type == BundleTypes::ARMY) {
                minUnits += content.Min;
                maxUnits += content.Max;
            } else if (random && content.Type == BundleTypes::SPELL) {
                minSpells += content.Min;
                maxSpells += content.Max;
            } else if (random && content.Type == BundleTypes::ULTRA_POWER) {
                minUltimate += content.Min;
                maxUltimate += content.Max;
            } else {
                card(content, false);
            }
        }
        const std::tuple<BundleTypes, std::uint32_t, std::uint32_t> sums[] = {
            {BundleTypes::ARMY, minUnits, maxUnits},
            {BundleTypes::SPELL, minSpells, maxSpells},
            {BundleTypes::ULTRA_POWER, minUltimate, maxUltimate}};
        for (auto [type, lo, hi] : sums) {
            // A kind whose upper sum stayed 0 had nothing to add up and gets no card.
            if (hi == 0) continue;
            ChestContent sum;
            sum.Type = type;
            sum.Min = lo;
            sum.Max = hi;
            card(sum, true);
        }
    }
    // Opening twice without a close between would otherwise leave two ticks running, with the id
    // of just one kept for OnClose.
    TimeManager::Instance().OnSecondPassed.Unsubscribe(secondSub);
    secondSub = TimeManager::Instance().OnSecondPassed.Subscribe(Life(), [this] { OnSecondPassed(); });
}

void ChestDetailsPanel::PaintTime() {
    UserChest* c = chest();
    if (!ChestUnlockRemainingTime || !c || !c->Chest) return;
    const float seconds = c->State != ChestStates::LOCK ? c->RemainingTime : static_cast<float>(c->Chest->UnlockTime);
    ChestUnlockRemainingTime->SetText(Localization::LocalizationManager::Instance().GetText("chest-unlocktime-text") +
                                      " " + Extensions::ToTimer(seconds, "hh':'mm':'ss"));
}

void ChestDetailsPanel::OnSecondPassed() { PaintTime(); }

void ChestDetailsPanel::StartOpening() {
    UserChest* c = chest();
    if (!c) return;
    // The answer may come after the panel is destroyed. The handle tells the callback so, and the
    // account's record is updated before that test, so the unlock is kept either way.
    auto self = GetHandle<ChestDetailsPanel>();
    RestfulManager::Instance().UnlockChest(
        c->ID,
        [self](RestfulManager::ResponseData<UserChest> r) {
            if (UserChest* live = AccountChest(r.Data.ID)) {
                // Same place in the list; the slot's callbacks are set again by its repaint.
                *live = r.Data;
            }
            if (!self) return;
            if (self->timeChestHolder) {
                UserChest* live = AccountChest(r.Data.ID);
                self->timeChestHolder->Repaint(live ? live : &r.Data);
            }
            self->Close();
        },
        [](const RestfulManager::ErrorCode& e) {
            GameDebug::Log(e.RawData, GameDebug::Custom);
            ShopPurchase::Toast("Error while Opening Chest Code {0}", {ResponseCodeName(e.ResponseCode)});
        },
        true);
}

void ChestDetailsPanel::SkipUnlock() {
    UserChest* c = chest();
    if (!c) return;
    // Copied out because the record behind c can be gone or moved by the time an answer arrives.
    const std::uint64_t id = c->ID;
    auto self = GetHandle<ChestDetailsPanel>();
    RestfulManager::Instance().ChestSkip(
        id,
        [self, id](const RestfulManager::ResponseData<std::vector<ServerConnection::Reward>>& r) {
            GameDebug::LogFormat("Chest Skip Accepted {0}", GameDebug::Custom, id);
            if (!self) return;
            UserManager::Instance().ConsumeCurrency(ServerConnection::PriceTypes::MEDAL,
                                                    static_cast<std::uint32_t>(self->gemCost));
            GameDebug::LogFormat("Successfully claimed chest with rewards:{0}", GameDebug::Custom,
                                 ServerConnection::Wire::Encode(r.Data));
            if (self->timeChestHolder) self->timeChestHolder->Open(r.Data);
            self->Close();
        },
        [id](const RestfulManager::ErrorCode&) {
            GameDebug::LogFormat("Chest Skip Rejected {0}", GameDebug::Custom, id);
        },
        true);
}

void ChestDetailsPanel::OnOpen() {
    GetObject().SetActive(true);
    if (!mainObject) return;
    // A closing slide may still be running, and two tweens on the same y would pull against each
    // other.
    engine::Tweens::Kill(mainObject->GetObject());
    engine::Tweens::AnchorPosY(*mainObject, kShownY, panelOpenDuration).SetEase(panelOpenCurve);
}

void ChestDetailsPanel::OnClose() {
    TimeManager::Instance().OnSecondPassed.Unsubscribe(secondSub);
    secondSub = 0;
    // With nothing to slide, no OnComplete would come to deactivate the object, so it is done at
    // once.
    if (!mainObject) {
        GetObject().SetActive(false);
        return;
    }
    auto self = GetHandle<ChestDetailsPanel>();
    engine::Tweens::Kill(mainObject->GetObject());
    engine::Tweens::AnchorPosY(*mainObject, kHiddenY, panelOpenDuration).SetEase(panelOpenCurve).OnComplete([self] {
        // The panel may have been opened again during the slide, and hiding it then would take an
        // open panel off the screen.
        if (self && !self->IsOpen()) self->GetObject().SetActive(false);
    });
}

void ChestDetailsPanel::OnDestroy() {
    TimeManager::Instance().OnSecondPassed.Unsubscribe(secondSub);
    if (instance.Get() == this) instance = {};
    Panel::OnDestroy();
}
