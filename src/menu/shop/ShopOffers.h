#pragma once
// The two kinds of offer widget of the shop screen.
//
// A fixed offer (StaticShopUI) is placed in the screen's file and bound by name to one of the server's
// fixed offers; it can be bought again and again. A timed offer (DynamicShopUI) is made from a template
// for each of the player's timed offers; once bought it is marked in the shop data and can't be bought
// again. Both ask through the dialogue box before buying. A widget with no offer behind it hides itself.
#include "engine/assets/AssetRef.h"
#include "engine/scene/Component.h"
#include "engine/text/Text.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"
#include "foundation/Localization.h"
#include "server/Records.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ShopOffers {

/// The cards of a chest's contents: lines that name an item or are of another kind first, in order;
/// then one summary per random units, spells and ultimates (ID 0) whose summed Max is not 0.
std::vector<ServerConnection::ChestContent> SummariseContents(const std::vector<ServerConnection::ChestContent>& lines);

/// Where an offer's picture comes from: "local:/i/7" a sprite of the shop's table, "local:/p/7" a
/// template of it, anything else with ":/" the download of what follows the first ":/".
struct PictureSource {
    enum class Kind { Fallback, Sprite, Template, Download, BadNumber, UnknownLocal };
    Kind kind = Kind::Fallback;
    std::int32_t key = 0;
    std::string text; // the download's address, or the text that is not a number
};
PictureSource ParsePicUrl(const std::string& picUrl);

/// The countdown of a timed offer: days while any remain, then hours, minutes and seconds.
std::string OfferTimer(float seconds);

} // namespace ShopOffers

/// Shared fields and behaviour of both widgets.
class ShopOfferUI : public engine::Component {
public:
    engine::Handle<engine::Button> mainButton;
    engine::Handle<engine::Text> packNameText, packPriceText;
    engine::Handle<engine::Image> iconImage, priceImage;
    engine::Handle<engine::Button> informationButton;
    engine::Handle<engine::Object> ChestContentParent;
    engine::AssetRef RewardVisualPrefab; // a ChestRewardVisual template

    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

protected:
    void ShowPriceIcon(ServerConnection::PriceTypes type);
    void BuildContents(const std::vector<ServerConnection::ChestContent>& lines, bool hasTitle);
    /// Binds the name to a key, after `prefix` (an amount), so it follows the language.
    void NameFromKey(std::string key, std::string prefix = {});
    /// Asks in the dialogue box, then runs `buy`.
    void Confirm(std::function<void()> buy);
    std::unique_ptr<Localization::LocalizationObject> localizationObject;
};

class StaticShopUI : public engine::Named<"StaticShopUI", ShopOfferUI> {
public:
    std::string staticID; // the offer's name; "Chest" in it: a chest offer, else "Star": a star pack
    engine::Handle<engine::Image> shadowImage;
    std::optional<ServerConnection::Shop> shopData;

    void Setup();
    void Repaint();
    void OnClick();
    void ChangeVisualState();
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

private:
    engine::Task<> Purchase();
    engine::Task<> AdvertPurchase(std::string token);
};

class DynamicShopUI : public engine::Named<"DynamicShopUI", ShopOfferUI> {
public:
    engine::Handle<engine::Object> PurchasedSection;
    engine::Handle<engine::Text> remainingTimeText;
    engine::Handle<engine::Object> SpineIconParent, UltimateIcon, ShopIconPrefabParent, CardVisualParent;
    engine::Handle<engine::Image> CardBgSprite;
    engine::Handle<engine::Text> amountText;
    engine::Handle<Localization::LocalizationText> cardNameText;
    engine::Handle<engine::RectTransform> rectTransform;

    std::uint32_t offerID = 0; // the UserShop's ID in the shop data
    float RemainingTime = 0;

    void Setup(const ServerConnection::UserShop& offer);
    /// The offer in the shop data; null when it is gone.
    ServerConnection::UserShop* Offer() const;
    void SetShopName();
    void ChangeActive(bool punch);
    void ChangeVisualState();
    void OnClick();
    void OnSecondPassed();
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

    engine::Task<> SetShopIcon();
    engine::Task<bool> ChooseIcon(ShopOffers::PictureSource source);
    engine::Task<bool> DownloadFile(std::string address);

private:
    void Repaint();
    void UnitPicture(std::uint32_t armyID);
    void RandomPicture();
    engine::Task<> Purchase();
    engine::Task<> AdvertPurchase(std::string token);
    void MarkBought();
    std::unique_ptr<Localization::LocalizationObject> priceLocalizationObject, nameLocalizationObject;
    std::shared_ptr<void> downloaded; // the downloaded picture's texture and sprite
};
