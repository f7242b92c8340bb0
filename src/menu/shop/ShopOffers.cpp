/*
 * Paints the shop's offer widgets and carries a click through the confirmation box to a purchase.
 * A fixed offer works on its own copy of the server's record. A timed offer keeps just an ID and
 * looks its record up in ShopManager for each step, so a purchase marked there outlives the
 * widget. Advert purchases take two tasks: the first starts the advert, and the second runs once a
 * token comes back.
 */
#include "menu/shop/ShopOffers.h"

#include "engine/assets/LoadContext.h"
#include "engine/assets/ObjectFiles.h"
#include "engine/network/PictureDownload.h"
#include "engine/rendering/Sprite.h"
#include "engine/rendering/Texture.h"
#include "engine/scene/Object.h"
#include "engine/tweens/Tweens.h"
#include "foundation/AssetManager.h"
#include "foundation/ColorManager.h"
#include "foundation/Extensions.h"
#include "foundation/GameDebug.h"
#include "foundation/Icons.h"
#include "foundation/Notifications.h"
#include "foundation/TimeManager.h"
#include "menu/adverts/AdManager.h"
#include "menu/chests/RewardVisual.h"
#include "menu/shop/Purchase.h"
#include "menu/shop/ShopManager.h"
#include "server/ArmyBalance.h"
#include "server/ChestBalanceManager.h"
#include "server/UserManager.h"
#include "server/Wire.h"

#include <charconv>
#include <nlohmann/json.hpp>

using ServerConnection::BundleTypes;
using ServerConnection::ChestContent;
using ServerConnection::PriceTypes;
using ServerConnection::ShopTypes;

namespace ShopOffers {

// Splits the lines into those copied as they are and those added into a per-type range. Random
// army lines of 1 to 2 and 3 to 4 become one card of 4 to 6, placed after the copied ones.
std::vector<ChestContent> SummariseContents(const std::vector<ChestContent>& lines) {
    std::vector<ChestContent> cards;
    struct Range {
        BundleTypes type;
        std::uint32_t min = 0, max = 0;
    };
    // The order here is the order of the summary cards at the end.
    Range ranges[] = {{BundleTypes::ARMY}, {BundleTypes::SPELL}, {BundleTypes::ULTRA_POWER}};
    for (const auto& line : lines) {
        Range* random = nullptr;
        for (auto& r : ranges)
            if (line.ID == 0 && line.Type == r.type) random = &r;
        if (!random) {
            cards.push_back(line);
            continue;
        }
        random->min += line.Min;
        random->max += line.Max;
    }
    for (const auto& r : ranges) {
        // A zero maximum means that no random line of this type came, or that they add up to
        // nothing, so no card is made.
        if (r.max == 0) continue;
        ChestContent summary;
        summary.ID = 0;
        summary.Type = r.type;
        summary.Min = r.min;
        summary.Max = r.max;
        cards.push_back(summary);
    }
    return cards;
}

// Cuts the text at the first ":/", then reads a local reference as a letter and a number.
// "local:/i/7" leaves "i/7", whose number part "7" gives a Sprite with key 7. Text without ":/"
// gives the Fallback kind.
PictureSource ParsePicUrl(const std::string& picUrl) {
    const auto split = picUrl.find(":/");
    if (split == std::string::npos) return {};
    const std::string reference = picUrl.substr(split + 2);
    if (!picUrl.starts_with("local")) return {PictureSource::Kind::Download, 0, reference};
    // Just the first letter counts, so "icon/7" reads the same as "i/7".
    const bool sprite = reference.starts_with("i"), prefab = reference.starts_with("p");
    if (!sprite && !prefab) return {PictureSource::Kind::UnknownLocal, 0, reference};
    const auto slash = reference.find('/');
    const std::string number = slash == std::string::npos ? std::string() : reference.substr(slash + 1);
    std::int32_t key = 0;
    // from_chars stops at the first character that doesn't fit and still reports success, so "7x"
    // would pass as 7. Comparing the end pointer with the end of the text rejects it; a number too
    // large for 32 bits comes back as an error.
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), key);
    if (number.empty() || error != std::errc() || end != number.data() + number.size())
        return {PictureSource::Kind::BadNumber, 0, number};
    return {sprite ? PictureSource::Kind::Sprite : PictureSource::Kind::Template, key, {}};
}

std::string OfferTimer(float seconds) {
    // A day is 86400 seconds, so 90000 gets the format with days and 86399 the one that starts at
    // hours.
    return Extensions::ToTimer(seconds, seconds >= 86400 ? "dd':'hh':'mm':'ss" : "hh':'mm':'ss");
}

} // namespace ShopOffers

// ---- shared ----

void ShopOfferUI::ShowPriceIcon(PriceTypes type) {
    // The callback holds a copy of the handle instead of the widget, so a sprite that arrives
    // after the image is gone is simply dropped.
    auto target = priceImage;
    IconSystem::IconManager::Instance().GetShopIcon(ServerConnection::PriceTypeName(type),
                                                    [target](const engine::Sprite* s) {
                                                        if (target) target->SetSprite(s);
                                                    });
}

// Only adds cards under the parent and removes none, so each call leaves another set there.
// Without a parent or a template it does nothing.
void ShopOfferUI::BuildContents(const std::vector<ChestContent>& lines, bool hasTitle) {
    if (!ChestContentParent || RewardVisualPrefab.Empty()) return;
    for (const auto& card : ShopOffers::SummariseContents(lines)) {
        engine::Object* made = engine::ObjectFiles::Instantiate(RewardVisualPrefab.path, ChestContentParent.Get());
        // A template that can't be made, or that lacks the visual component, costs its own card
        // and not the rest.
        if (auto* visual = made ? made->GetComponent<ChestRewardVisual>() : nullptr)
            visual->Setup(card, true, hasTitle);
    }
}

void ShopOfferUI::NameFromKey(std::string key, std::string prefix) {
    if (!packNameText) return;
    // Made on first use and kept as a member, so later calls change the same binding instead of
    // putting a second one on the text.
    if (!localizationObject)
        localizationObject = std::make_unique<Localization::LocalizationObject>(packNameText.Get(), std::string());
    // Set on every call, even when empty, so an amount from an earlier name can't stay in front of
    // a new one.
    localizationObject->SetPrefix(std::move(prefix));
    localizationObject->SetKey(std::move(key));
}

// Without a dialogue box nothing is bought, as `buy` is reached through its confirm button alone.
// Here just the cancel button hides the box; the purchase tasks hide it themselves.
void ShopOfferUI::Confirm(std::function<void()> buy) {
    auto* box = DialogueBoxSystem::DialogueBoxController::Instance();
    if (!box) return;
    box->SetTextKey("confirm-purchase")
        .OnOkButton("confirm-button", std::move(buy))
        .OnNoButton("cancel-button", [box] { box->Hide(); })
        .Show(false, 0.2f);
}

// Each of these references may stay empty, and the code that uses them tests for that. A new use
// needs the same test.
void ShopOfferUI::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    ctx.Ref(data, "mainButton", mainButton);
    ctx.Ref(data, "packNameText", packNameText);
    ctx.Ref(data, "packPriceText", packPriceText);
    ctx.Ref(data, "iconImage", iconImage);
    ctx.Ref(data, "priceImage", priceImage);
    ctx.Ref(data, "informationButton", informationButton);
    ctx.Ref(data, "ChestContentParent", ChestContentParent);
    RewardVisualPrefab = ctx.Get(data, "RewardVisualPrefab", RewardVisualPrefab);
}

namespace {
// Toggles the object's own flag and ignores null, which lets callers pass an optional part
// straight in.
void Flip(engine::Object* o) {
    if (o) o->SetActive(!o->ActiveSelf());
}
void HideBox() {
    if (auto* box = DialogueBoxSystem::DialogueBoxController::Instance()) box->Hide();
}
} // namespace

// ---- fixed offers ----

void StaticShopUI::Setup() {
    const auto* shop = ShopManager::Instance().GetStaticShop(staticID);
    if (!shop) {
        // The server doesn't sell it (any more): nothing to show or buy.
        GetObject().SetActive(false);
        return;
    }
    // A copy, because the pointer leads into ShopManager's pack, which the next reply replaces.
    // Newer server data reaches this widget when Setup runs again.
    shopData = *shop;
    if (mainButton) mainButton->onClick.Subscribe(Life(), [this] { OnClick(); });
    if (informationButton) informationButton->onClick.Subscribe(Life(), [this] { ChangeVisualState(); });
    Repaint();
}

void StaticShopUI::Repaint() {
    if (!shopData) return;
    const auto& shop = *shopData;
    const bool chest = staticID.find("Chest") != std::string::npos;
    if (chest) {
        std::string key = shop.Name;
        // The name in lower case is the localization key, so "Chest2" looks up "chest2". The cast
        // to unsigned char is needed because tolower is undefined for negative values.
        for (auto& c : key)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        NameFromKey(key);
    } else if (packNameText) {
        const bool star = staticID.find("Star") != std::string::npos;
        // The amount is that of the first bundle, or 0 when there is none. A first bundle of 500
        // gives the prefix "500 ".
        const std::uint32_t amount = shop.Bundles && !shop.Bundles->empty() ? shop.Bundles->front().Amount : 0;
        // One space between the number and the word reads right in both languages.
        NameFromKey(star ? "star" : "medal", std::to_string(amount) + " ");
    }
    if (packPriceText) packPriceText->SetText(std::to_string(shop.Price));
    ShowPriceIcon(shop.PriceType);
    if (chest) {
        // The contents come from the chest balance data and not from the shop offer. Any level of
        // it may be absent, and then the offer is painted without cards.
        if (auto* entry = ChestBalanceManager::Instance().GetData(staticID);
            entry && entry->serverData && entry->serverData->Contents)
            BuildContents(*entry->serverData->Contents, true);
        if (informationButton) informationButton->GetObject().SetActive(true);
    }
    // The contents start hidden, which is the state ChangeVisualState needs for its first flip to
    // reveal them.
    if (ChestContentParent) ChestContentParent->SetActive(false);
    // Logged after the painting, so an offer without bundles still shows its price and an amount
    // of 0.
    if (!shop.Bundles)
        GameDebug::LogError("ShopData.Bundle is null " + ServerConnection::Wire::Encode(shop), GameDebug::Custom);
}

// Each part is flipped on its own and not set from one flag. The swap therefore works only while
// the contents are in the opposite state to the picture and shadow.
void StaticShopUI::ChangeVisualState() {
    Flip(ChestContentParent.Get());
    if (iconImage) Flip(&iconImage->GetObject());
    if (shadowImage) Flip(&shadowImage->GetObject());
}

void StaticShopUI::OnClick() {
    Confirm([this] { StartTask(Purchase()); });
}

engine::Task<> StaticShopUI::Purchase() {
    // An offer that the server lacks is hidden and has nothing to sell.
    if (!shopData) {
        HideBox();
        co_return;
    }
    // Copied into the task's own frame, so the offer stays the same while the request is awaited,
    // even if Setup replaces shopData meanwhile.
    const auto shop = *shopData;
    switch (shop.PriceType) {
    case PriceTypes::STAR:
    case PriceTypes::MEDAL:
        // The result isn't needed, since a fixed offer has no bought state. The box stays up until
        // this returns.
        co_await ShopPurchase::BuyWithCurrency(shop);
        break;
    case PriceTypes::AD:
        if (ShopPurchase::ShowAdvert) {
            // The advert may finish after the widget is gone. The handle then tests false and the
            // token is dropped, where a captured `this` would dangle.
            auto self = GetHandle<StaticShopUI>();
            ShopPurchase::ShowAdvert([self](std::string token) {
                if (self) self->StartTask(self->AdvertPurchase(std::move(token)));
            });
        }
        break;
    // Other price types have no way to pay here, so confirming one just closes the box.
    default:
        break;
    }
    HideBox();
}

engine::Task<> StaticShopUI::AdvertPurchase(std::string token) {
    if (shopData) co_await ShopPurchase::BuyWithAdvert(*shopData, std::move(token));
}

void StaticShopUI::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    ShopOfferUI::Load(data, ctx);
    staticID = ctx.Get(data, "staticID", staticID);
    ctx.Ref(data, "shadowImage", shadowImage);
}

// ---- timed offers ----

ServerConnection::UserShop* DynamicShopUI::Offer() const {
    // Searches afresh on every call, as a new reply replaces the whole pack. Don't keep the
    // pointer across an await. It leads to the shared record itself, which is how MarkBought can
    // write to it from a widget.
    auto& pack = ShopManager::Instance().ShopPack;
    if (!pack || !pack->DynamicShops) return nullptr;
    for (auto& offer : *pack->DynamicShops)
        if (offer.ID == offerID) return &offer;
    return nullptr;
}

void DynamicShopUI::Setup(const ServerConnection::UserShop& offer) {
    // Only the ID is kept, so the offer must already be in ShopManager's pack; otherwise Repaint
    // finds nothing and hides the widget.
    offerID = offer.ID;
    if (mainButton) mainButton->onClick.Subscribe(Life(), [this] { OnClick(); });
    if (informationButton) informationButton->onClick.Subscribe(Life(), [this] { ChangeVisualState(); });
    Repaint();
}

// Looks the record up once and paints everything from it. Setup is the one caller, and a further
// call would add another tick subscription and, for a chest, another set of cards.
void DynamicShopUI::Repaint() {
    const auto* offer = Offer();
    if (!offer || !offer->Shop) {
        GetObject().SetActive(false);
        return;
    }
    const auto& shop = *offer->Shop;
    if (shop.Type == ShopTypes::CHEST_4 && shop.Chest && shop.Chest->Contents) {
        BuildContents(*shop.Chest->Contents, false);
        if (ChestContentParent) ChestContentParent->SetActive(false);
        if (informationButton) informationButton->GetObject().SetActive(true);
        // Flipping from the hidden state set just above leaves the contents shown and the picture
        // hidden. A timed chest therefore opens on its contents, where a fixed one opens on its
        // picture.
        ChangeVisualState();
    }
    // An advert offer readies its advert while it can still be bought.
    if (shop.Type == ShopTypes::AD && !offer->isPurchased) AdManager::Instance().shopAD.Load();
    // Runs as a task of its own, so name, price and countdown don't wait for the picture.
    StartTask(SetShopIcon());
    SetShopName();
    if (packPriceText) {
        // A price of 0 shows the word for "free", bound through a kept localization object,
        // instead of a number.
        if (shop.Price > 0)
            packPriceText->SetText(std::to_string(shop.Price));
        else
            priceLocalizationObject = std::make_unique<Localization::LocalizationObject>(packPriceText.Get(), "free");
    }
    // Painted once here, or the label would keep its template text until the first tick.
    RemainingTime = ShopManager::Instance().RemainingTime(*offer);
    if (remainingTimeText) remainingTimeText->SetText(ShopOffers::OfferTimer(RemainingTime));
    TimeManager::Instance().OnSecondPassed.Subscribe(Life(), [this] { OnSecondPassed(); });
    ShowPriceIcon(shop.PriceType);
    // An offer that was bought earlier also gets the punch when it is painted.
    ChangeActive(offer->isPurchased);
    if (!shop.Bundles) GameDebug::LogError("ShopData.Bundle is null", GameDebug::Custom);
}

void DynamicShopUI::OnSecondPassed() {
    // From the fetch, not from this paint: leaving and reopening the menu doesn't restart it.
    const auto* offer = Offer();
    // An offer that has left the pack shows a countdown of 0.
    RemainingTime = offer ? ShopManager::Instance().RemainingTime(*offer) : 0;
    if (remainingTimeText) remainingTimeText->SetText(ShopOffers::OfferTimer(RemainingTime));
}

void DynamicShopUI::SetShopName() {
    const auto* offer = Offer();
    if (!offer || !offer->Shop || !packNameText) return;
    const auto& shop = *offer->Shop;
    // The first bundle supplies both the amount and the ID that the item's name is found by.
    // Without one, a card shows "x0" and an empty name.
    const ServerConnection::Bundle* first = shop.Bundles && !shop.Bundles->empty() ? &shop.Bundles->front() : nullptr;
    auto& colors = ColorManager::Instance();
    // For offers of a single item the pack name tells the kind, while this fills in the tint, the
    // item's own name and a count such as "x3".
    auto card = [&](const engine::Color& color, const std::string& nameKey) {
        if (CardBgSprite) CardBgSprite->SetTint(color);
        if (cardNameText) {
            if (nameLocalizationObject)
                nameLocalizationObject->SetKey(nameKey);
            else
                nameLocalizationObject =
                    std::make_unique<Localization::LocalizationObject>(cardNameText.Get(), nameKey);
        }
        if (amountText) amountText->SetText("x" + std::to_string(first ? first->Amount : 0));
    };
    // Finds a unit's name by the bundle's ID. Ultimates use it too, so their card carries the name
    // of the unit with that ID.
    auto unitName = [&]() -> std::string {
        if (!first) return {};
        for (const auto& unit : UnitBalanceManager::Instance().data)
            if (unit.ID() == first->ID) return unit.GetName();
        return {};
    };
    const std::string amount = first ? std::to_string(first->Amount) : std::string();
    switch (shop.Type) {
    case ShopTypes::MEDAL_OFF:
    case ShopTypes::AD:
        NameFromKey("medal", amount + " ");
        break;
    case ShopTypes::STAR_OFF:
        NameFromKey("star", amount + " ");
        break;
    case ShopTypes::NEW_ARMY_STAR:
        NameFromKey("new-army");
        break;
    case ShopTypes::CHEST_4:
        NameFromKey("special-chest");
        break;
    case ShopTypes::UPGRADE_CARD:
        NameFromKey("unit");
        card(colors.armyColor, unitName());
        break;
    case ShopTypes::UPGRADE_ULTRA_POWER:
        NameFromKey("ultimate");
        card(colors.ultrapowerColor, unitName());
        break;
    case ShopTypes::SPELL: {
        NameFromKey("spell");
        std::string key;
        if (first)
            for (const auto& spell : SpellBalanceManager::Instance().data)
                if (spell.ID() == first->ID) key = spell.GetName();
        card(colors.spellColor, key);
        break;
    }
    // Any other type keeps the name already on the widget.
    default:
        break;
    }
}

// Brings the widget in line with the purchase mark in the shop data, so the mark must be set
// before the call. `punch` just adds the animation and has no effect on an offer that isn't
// bought.
void DynamicShopUI::ChangeActive(bool punch) {
    const auto* offer = Offer();
    const bool bought = offer && offer->isPurchased;
    if (PurchasedSection) PurchasedSection->SetActive(bought);
    if (bought && punch) {
        for (engine::Object* o : {PurchasedSection.Get(), &GetObject()}) {
            if (!o) continue;
            // A mirrored object has a negative x scale. Giving the punch the same sign makes -1 go
            // towards -1.5, so it grows as an unmirrored one does instead of shrinking.
            const float sign = o->transform.LocalScale().x < 0 ? -1.0f : 1.0f;
            engine::Tweens::PunchScale(*o, {0.5f * sign, 0.5f}, 0.5f, 10, 1)
                .OnComplete([handle = o->GetHandle(), sign] {
                    // Puts the scale back to exactly 1, or -1 across when mirrored, so these
                    // objects are expected to rest at that size. The handle covers an object
                    // destroyed during the half second.
                    if (handle) handle->transform.SetLocalScale({sign, 1});
                });
        }
    }
    if (mainButton) mainButton->SetInteractable(!bought);
}

void DynamicShopUI::ChangeVisualState() {
    Flip(ChestContentParent.Get());
    if (iconImage) Flip(&iconImage->GetObject());
}

void DynamicShopUI::OnClick() {
    const auto* offer = Offer();
    // Tested again in Purchase, because the offer can change while the box waits for an answer.
    if (!offer || offer->isPurchased) return;
    Confirm([this] { StartTask(Purchase()); });
}

engine::Task<> DynamicShopUI::Purchase() {
    auto* offer = Offer();
    HideBox(); // the request goes on behind the menu's input lock
    if (!offer || !offer->Shop || offer->isPurchased) co_return;
    // A copy, since a new reply may replace the pack while the request is awaited.
    const auto shop = *offer->Shop;
    if (shop.PriceType == PriceTypes::AD) {
        if (ShopPurchase::ShowAdvert) {
            auto self = GetHandle<DynamicShopUI>();
            ShopPurchase::ShowAdvert([self](std::string token) {
                if (self) self->StartTask(self->AdvertPurchase(std::move(token)));
            });
        }
        // Nothing is marked yet: the offer counts as bought once AdvertPurchase succeeds with the
        // token.
        co_return;
    }
    if (shop.PriceType != PriceTypes::STAR && shop.PriceType != PriceTypes::MEDAL) co_return;
    // Marked only on a true result, so a failed try leaves the offer open to another.
    if (co_await ShopPurchase::BuyWithCurrency(shop)) MarkBought();
}

engine::Task<> DynamicShopUI::AdvertPurchase(std::string token) {
    const auto* offer = Offer();
    // Time has passed during the advert, so the offer may be gone or already bought by now.
    if (!offer || !offer->Shop || offer->isPurchased) co_return;
    if (co_await ShopPurchase::BuyWithAdvert(*offer->Shop, std::move(token))) MarkBought();
}

void DynamicShopUI::MarkBought() {
    // Written to the shared record first, because ChangeActive reads the state from there. The
    // record is looked up again, as the one seen before the request may have been replaced.
    if (auto* offer = Offer()) offer->isPurchased = true;
    ChangeActive(true);
}

void DynamicShopUI::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    // Reads the shared fields; without this call the buttons, name and price would stay unbound.
    ShopOfferUI::Load(data, ctx);
    ctx.Ref(data, "PurchasedSection", PurchasedSection);
    ctx.Ref(data, "remainingTimeText", remainingTimeText);
    ctx.Ref(data, "SpineIconParent", SpineIconParent);
    ctx.Ref(data, "UltimateIcon", UltimateIcon);
    ctx.Ref(data, "ShopIconPrefabParent", ShopIconPrefabParent);
    ctx.Ref(data, "CardVisualParent", CardVisualParent);
    ctx.Ref(data, "CardBgSprite", CardBgSprite);
    ctx.Ref(data, "amountText", amountText);
    ctx.Ref(data, "cardNameText", cardNameText);
    ctx.Ref(data, "rectTransform", rectTransform);
}
