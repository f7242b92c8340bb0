/*
 * Fills one card from either a chest line or a reward. Both Setup overloads only turn their amount
 * into text and pass it to Paint, which does the drawing for both. Paint prefers the picture of
 * the unit or spell the id names and falls back to the kind's icon, which arrives through a
 * callback. Each widget is optional and is skipped when its reference is empty.
 */
#include "menu/shop/OfferCard.h"

#include "engine/assets/LoadContext.h"
#include "engine/rendering/Sprite.h"
#include "foundation/Icons.h"
#include "server/ArmyBalance.h"

#include <nlohmann/json.hpp>

using ServerConnection::BundleTypes;

// The result serves both as the title's text key and as the name passed along when asking for the
// kind's icon, so changing a key affects both uses.
std::string OfferCard::KindKey(BundleTypes type) {
    switch (type) {
    case BundleTypes::STAR:
        return "offer-kind-star";
    case BundleTypes::MEDAL:
        return "offer-kind-medal";
    case BundleTypes::ARMY:
        return "offer-kind-army";
    case BundleTypes::SPELL:
        return "offer-kind-spell";
    case BundleTypes::ULTRA_POWER:
        return "offer-kind-ultra-power";
    case BundleTypes::NEW_ARMY:
        return "offer-kind-new-army";
    case BundleTypes::NEW_SPELL:
        return "offer-kind-new-spell";
    case BundleTypes::CHEST:
    case BundleTypes::NEW_CHEST:
        return "offer-kind-chest";
    case BundleTypes::XP:
        return "offer-kind-xp";
    default:
        return "offer-kind-other";
    }
}

// A Min of 3 and a Max of 5 give "3–5", while 4 and 4 give just "4".
void OfferCard::Setup(const ServerConnection::ChestContent& line, bool hasTitle) {
    const std::string range =
        line.Min == line.Max ? std::to_string(line.Max) : std::to_string(line.Min) + "–" + std::to_string(line.Max);
    Paint(line.Type, line.ID, range, hasTitle);
}

void OfferCard::Setup(const ServerConnection::Reward& reward, bool hasTitle) {
    Paint(reward.BundleType, reward.SourceID, "×" + std::to_string(reward.Amount), hasTitle);
}

void OfferCard::Paint(BundleTypes type, std::uint32_t id, const std::string& amount, bool hasTitle) {
    if (amountText) amountText->SetText(amount);
    if (titleText) {
        titleText->GetObject().SetActive(hasTitle);
        if (hasTitle) ShowKey(*titleText, KindKey(type));
    }
    if (!icon) return;
    // A named unit or spell shows its own picture; anything else the kind's icon.
    std::string own;
    // An id of 0 means no particular unit or spell. An ultra power is looked up among the units,
    // since its id is compared with unit ids.
    if (id != 0 && (type == BundleTypes::ARMY || type == BundleTypes::ULTRA_POWER || type == BundleTypes::NEW_ARMY)) {
        for (const auto& unit : UnitBalanceManager::Instance().data)
            if (unit.ID() == id) own = unit.icon;
    } else if (id != 0 && (type == BundleTypes::SPELL || type == BundleTypes::NEW_SPELL)) {
        for (const auto& spell : SpellBalanceManager::Instance().data)
            if (spell.ID() == id) own = spell.icon;
    }
    // Both an empty name and a name with no sprite end up as null here, and so fall through to the
    // kind's icon.
    if (const engine::Sprite* sprite = own.empty() ? nullptr : engine::Sprites::Find(own)) {
        icon->SetSprite(sprite);
        return;
    }
    // The callback keeps its own copy of the handle and tests it, so it needs nothing from the
    // card and drops an icon whose image has gone.
    auto target = icon;
    IconSystem::IconManager::Instance().GetRewardIcon(static_cast<int>(type), KindKey(type),
                                                      [target](const engine::Sprite* s) {
                                                          if (target) target->SetSprite(s);
                                                      });
}

void OfferCard::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    ctx.Ref(data, "icon", icon);
    ctx.Ref(data, "amountText", amountText);
    ctx.Ref(data, "titleText", titleText);
}
