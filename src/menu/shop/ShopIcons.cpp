// The picture of a timed offer: the one its address names, else one chosen by its kind.
#include "engine/assets/ObjectFiles.h"
#include "engine/network/PictureDownload.h"
#include "engine/rendering/Sprite.h"
#include "engine/rendering/Texture.h"
#include "engine/scene/Object.h"
#include "foundation/AssetManager.h"
#include "foundation/GameDebug.h"
#include "foundation/Icons.h"
#include "menu/shop/Purchase.h"
#include "menu/shop/ShopManager.h"
#include "menu/shop/ShopOffers.h"
#include "server/ArmyBalance.h"

#include <memory>

using ServerConnection::ShopTypes;
using ShopOffers::PictureSource;

namespace {

/// A downloaded picture and the sprite over it; lives as long as the widget's object.
struct Downloaded {
    // The sprite holds a bare pointer to this texture, so the two are kept together. Members are
    // destroyed in reverse order, which means the sprite goes before the texture it points to.
    std::unique_ptr<engine::Texture> texture;
    engine::Sprite sprite;
};

void Show(engine::Object* o, bool on) {
    if (o) o->SetActive(on);
}

} // namespace

// Shows the loading picture first, then tries the offer's own address, and picks by kind only if
// there is no address or ChooseIcon returns false. The address is copied into a local string
// because the offer may change while the download is awaited.
engine::Task<> DynamicShopUI::SetShopIcon() {
    if (iconImage) iconImage->SetSprite(AssetManager::Instance().LoadingImageSprite());
    const auto* offer = Offer();
    if (!offer || !offer->Shop) co_return;
    const std::string picUrl = offer->Shop->PicUrl;
    if (!picUrl.empty() && co_await ChooseIcon(ShopOffers::ParsePicUrl(picUrl))) co_return;

    // The pointer from before the wait may no longer be valid, so the offer is looked up and
    // checked again.
    offer = Offer();
    if (!offer || !offer->Shop) co_return;
    const auto& shop = *offer->Shop;
    const ServerConnection::Bundle* first = shop.Bundles && !shop.Bundles->empty() ? &shop.Bundles->front() : nullptr;
    // An offer without bundles gets the id 0, which the unit and spell cases below treat as
    // nothing named and answer with the random picture.
    const std::uint32_t id = first ? first->ID : 0;
    switch (shop.Type) {
    case ShopTypes::NEW_ARMY_STAR:
        Show(CardVisualParent.Get(), false);
        id ? UnitPicture(id) : RandomPicture();
        break;
    // Only the card frame is hidden; the loading picture set at the start stays.
    case ShopTypes::CHEST_4:
        Show(CardVisualParent.Get(), false);
        break;
    case ShopTypes::UPGRADE_CARD:
    case ShopTypes::UPGRADE_ULTRA_POWER:
        Show(CardVisualParent.Get(), true);
        // Both upgrade kinds share this case, and the ultra power one additionally turns on its
        // marker.
        if (shop.Type == ShopTypes::UPGRADE_ULTRA_POWER) Show(UltimateIcon.Get(), true);
        id ? UnitPicture(id) : RandomPicture();
        break;
    case ShopTypes::SPELL: {
        Show(CardVisualParent.Get(), true);
        const engine::Sprite* sprite = nullptr;
        if (id)
            for (const auto& spell : SpellBalanceManager::Instance().data)
                if (spell.ID() == id) sprite = engine::Sprites::Find(spell.icon);
        // A spell id the balance doesn't know, or one whose icon isn't found, gets the random
        // picture, whereas an unknown unit id leaves the picture blank.
        if (sprite && iconImage)
            iconImage->SetSprite(sprite);
        else
            RandomPicture();
        break;
    }
    case ShopTypes::MEDAL_OFF:
    case ShopTypes::STAR_OFF:
    case ShopTypes::AD: {
        Show(CardVisualParent.Get(), false);
        if (!first) break;
        // Only the first bundle decides, and every kind other than STAR takes the medal picture.
        const std::string name = first->Type == ServerConnection::BundleTypes::STAR ? "STARSHOP" : "MEDALSHOP";
        auto target = iconImage;
        IconSystem::IconManager::Instance().GetShopIcon(name, [target](const engine::Sprite* s) {
            if (target) target->SetSprite(s);
        });
        break;
    }
    default:
        break; // fixed and event offers keep the loading picture
    }
}

// Prefers the unit's spine object and falls back to its flat icon. The two are exclusive:
// whichever is shown, the other's object is switched off.
void DynamicShopUI::UnitPicture(std::uint32_t armyID) {
    const UnitBalanceManager::UnitLocalBalance* unit = nullptr;
    for (const auto& entry : UnitBalanceManager::Instance().data)
        if (entry.ID() == armyID) unit = &entry;
    if (!unit) {
        // An id the balance doesn't know leaves the picture blank.
        if (iconImage) iconImage->GetObject().SetActive(false);
        return;
    }
    // The condition also does the work: Instantiate creates the object under the parent, and runs
    // only when there is a path and a parent to put it in. If it yields nothing, the flat icon
    // below is used.
    if (!unit->spineIcon.empty() && SpineIconParent &&
        engine::ObjectFiles::Instantiate(unit->spineIcon, SpineIconParent.Get())) {
        if (iconImage) iconImage->GetObject().SetActive(false);
        SpineIconParent->SetActive(true);
        return;
    }
    if (iconImage) {
        iconImage->SetSprite(engine::Sprites::Find(unit->icon));
        // Switched on again because an earlier call may have hidden the image for a spine object
        // or an unknown id.
        iconImage->GetObject().SetActive(true);
    }
    Show(SpineIconParent.Get(), false);
}

void DynamicShopUI::RandomPicture() {
    // The callback captures a copy of the handle instead of this, so a late icon can't reach into
    // a destroyed widget.
    auto target = iconImage;
    IconSystem::IconManager::Instance().GetIcon(IconSystem::IconID::RANDOM, [target](const engine::Sprite* s) {
        if (target) target->SetSprite(s);
    });
}

// Returns true when a picture has been put in place, and false to let SetShopIcon choose by the
// offer's kind. The source is taken by value because the download suspends this coroutine.
engine::Task<bool> DynamicShopUI::ChooseIcon(PictureSource source) {
    Show(CardVisualParent.Get(), false);
    auto& shops = ShopManager::Instance();
    switch (source.kind) {
    case PictureSource::Kind::Download:
        co_return co_await DownloadFile(source.text);
    case PictureSource::Kind::Sprite:
        // Without an image widget no row is accepted, so that case also ends in the error below.
        for (const auto& row : shops.ShopIcons)
            if (row.key == source.key && iconImage) {
                iconImage->SetSprite(engine::Sprites::Find(row.icon));
                co_return true;
            }
        engine::log::Error("No Shop Icon found with id:{}", source.key);
        co_return false;
    case PictureSource::Kind::Template:
        // The first matching row settles it: if its object can't be created the answer is false,
        // and later rows are not tried.
        for (const auto& row : shops.ShopIconsPrefabs)
            if (row.key == source.key && ShopIconPrefabParent)
                co_return engine::ObjectFiles::Instantiate(row.gameObject.path, ShopIconPrefabParent.Get()) != nullptr;
        engine::log::Error("No Shop Icon prefab found with id:{}", source.key);
        co_return false;
    case PictureSource::Kind::BadNumber: {
        // Which table it was meant for only matters for the message.
        const auto* offer = Offer();
        // The source carries only the bad text, so the offer's full address is searched again: one
        // containing ":/p" is reported as a prefab address, any other as an icon address.
        const bool prefab = offer && offer->Shop && offer->Shop->PicUrl.find(":/p") != std::string::npos;
        ShopPurchase::Toast(
            prefab ? "incorrect format for shop icon prfab url:" : "incorrect format for shop icon url:", {},
            source.text);
        engine::log::Error("bad shop picture number: {}", source.text);
        co_return false;
    }
    case PictureSource::Kind::UnknownLocal:
        engine::log::Error("No Path for Shop local icon {}", source.text);
        co_return false;
    case PictureSource::Kind::Fallback:
        co_return false;
    }
    co_return false;
}

engine::Task<bool> DynamicShopUI::DownloadFile(std::string address) {
    // Two levels of emptiness: the outer optional says whether the download has answered, the
    // inner pointer whether it brought a picture. A failed download stores a null pointer, so
    // has_value() turns true and the wait still ends.
    auto result = std::make_shared<std::optional<std::unique_ptr<engine::Texture>>>();
    // The engine's download takes http and https only, within a size and time limit.
    engine::network::DownloadPicture(
        address, [result](std::unique_ptr<engine::Texture> texture) { *result = std::move(texture); }, Life());
    co_await engine::WaitUntil([result] { return result->has_value(); });
    auto& arrived = *result;
    std::unique_ptr<engine::Texture> texture = arrived ? std::move(*arrived) : nullptr;
    // The image is tested only after the wait, since it may have been destroyed in the meantime;
    // that counts as a failure too.
    if (!texture || !iconImage) {
        ShopPurchase::Toast("Sprite Download Failed");
        engine::log::Error("Sprite Download failed: {}", address);
        co_return false;
    }
    auto kept = std::make_shared<Downloaded>();
    kept->texture = std::move(texture);
    kept->sprite.name = address;
    kept->sprite.texture = kept->texture.get();
    // The sprite is half the texture's pixel size, so 256 by 128 becomes 128 by 64. Dividing by
    // 2.0f keeps the half of an odd size: 255 gives 127.5.
    kept->sprite.size = {kept->texture->Width() / 2.0f, kept->texture->Height() / 2.0f};
    kept->sprite.pivot = {0.5f, 0.5f};
    // The image receives a pointer into kept, so kept has to be stored in the widget afterwards.
    // Setting the new sprite before replacing downloaded means an earlier picture is released only
    // once the image has stopped using it.
    iconImage->SetSprite(&kept->sprite);
    downloaded = kept; // the picture lives as long as the widget
    GameDebug::Log("Downloaded Sprite applied", GameDebug::Custom);
    co_return true;
}
