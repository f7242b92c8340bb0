/*
 * Fills two sorts of card from server records: RewardVisual for a reward with one amount, and
 * ChestRewardVisual for what a chest may hold, with a range. Both Setup methods write the text
 * first, reject a kind that is out of range, then switch on the kind to tint the card and choose a
 * picture, such as the random icon for an id of 0 or the one from a balance record. The
 * localization objects are members of the card, so a new title or label replaces the last one.
 * Icons come through callbacks that can outlast the card.
 */
#include "menu/chests/RewardVisual.h"

#include "deck/DeckUnits.h"
#include "engine/assets/LoadContext.h"
#include "engine/assets/ObjectFiles.h"
#include "engine/rendering/Sprite.h"
#include "engine/text/Unicode.h"
#include "foundation/ColorManager.h"
#include "foundation/GameDebug.h"
#include "server/ArmyBalance.h"
#include "server/ChestBalanceManager.h"
#include "server/Wire.h"

using IconSystem::IconID;
using ServerConnection::BundleTypes;

namespace {

// Both Setup methods ask this before their switch, so the default branches see kinds inside the
// bounds: 1 and 12 pass, 0 and 13 fail. A new kind beyond 12 needs this bound raised as well as a
// name below.
bool InRange(BundleTypes t) {
    const auto n = static_cast<std::uint32_t>(t);
    return n >= 1 && n <= 12;
}

/// Hands the icon to the image when both still exist.
void PaintIcon(const engine::Handle<engine::Image>& image, IconID id) {
    if (!image) return;
    // The manager calls back with the sprite, so the lambda keeps a copy of the handle and tests
    // it again. A null sprite leaves the picture already there.
    IconSystem::IconManager::Instance().GetIcon(id, [image](const engine::Sprite* s) {
        if (image && s) image->SetSprite(s);
    });
}

void PaintIcon(const engine::Handle<engine::Image>& image, BundleTypes kind) {
    if (!image) return;
    IconSystem::IconManager::Instance().GetIcon(kind, [image](const engine::Sprite* s) {
        if (image && s) image->SetSprite(s);
    });
}

void Show(const engine::Handle<engine::Image>& image, bool on) {
    if (image) image->GetObject().SetActive(on);
}
void Show(const engine::Handle<engine::Object>& o, bool on) {
    if (o) o->SetActive(on);
}
void Tint(const engine::Handle<engine::Image>& image, const engine::Color& c) {
    if (image) image->SetColor(c);
}

const engine::Sprite* ClosedChest(std::uint32_t chestId) {
    auto* chest = ChestBalanceManager::Instance().GetData(chestId);
    return chest ? engine::Sprites::Get(chest->localData.closeChest) : nullptr;
}

} // namespace

// The names also serve as localization keys for card titles, so changing one changes the key
// looked up. There is no default case, which lets a compiler warn about an enumerator left out; a
// value outside the enum falls through to an empty name.
std::string_view BundleTypeName(BundleTypes type) {
    switch (type) {
    case BundleTypes::STAR:
        return "STAR";
    case BundleTypes::MEDAL:
        return "MEDAL";
    case BundleTypes::ARMY:
        return "ARMY";
    case BundleTypes::SPELL:
        return "SPELL";
    case BundleTypes::ULTRA_POWER:
        return "ULTRA_POWER";
    case BundleTypes::NEW_ARMY:
        return "NEW_ARMY";
    case BundleTypes::NEW_SPELL:
        return "NEW_SPELL";
    case BundleTypes::CHEST:
        return "CHEST";
    case BundleTypes::XP:
        return "XP";
    case BundleTypes::HAT:
        return "HAT";
    case BundleTypes::AVATAR:
        return "AVATAR";
    case BundleTypes::NEW_CHEST:
        return "NEW_CHEST";
    }
    return {};
}

// ---- RewardVisual ----

void RewardVisual::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    ctx.Ref(data, "icon", icon);
    ctx.Ref(data, "miniIcon", miniIcon);
    ctx.Ref(data, "text", text);
    ctx.Ref(data, "spineIconParent", spineIconParent);
    ctx.Ref(data, "cardVisualParent", cardVisualParent);
    ctx.Ref(data, "rewardTitle", rewardTitle);
    ctx.Ref(data, "TopCardVisual", TopCardVisual);
    ctx.Ref(data, "BotCardVisual", BotCardVisual);
    ctx.Ref(data, "MiddleCardVisual", MiddleCardVisual);
}

void RewardVisual::Repaint(IconID id) { PaintIcon(icon, id); }

void RewardVisual::RepaintMiniIcon(IconID id) {
    Show(miniIcon, true);
    PaintIcon(miniIcon, id);
}

void RewardVisual::Title(std::string key) {
    if (!rewardTitle) return;
    titleLocalizationObject = std::make_unique<Localization::LocalizationObject>(rewardTitle.Get(), std::move(key));
}

void RewardVisual::UnitPicture(std::uint32_t unitId) {
    auto* unit = UnitBalanceManager::Instance().GetBalance(unitId);
    if (!unit) return;
    // The unit as the deck shows it: its animated icon, else its rig, else its still picture.
    TacticsSystem::ShowUnitIcon(unit, spineIconParent.Get(), icon.Get());
    Title(unit->GetName());
}

// Returns false just for a kind out of range, and by then the amount and the title's visibility
// are already set. A missing unit, spell or chest record still returns true, with the picture and
// title left as they were.
bool RewardVisual::Setup(const ServerConnection::Reward& reward, bool useCard, bool hasTitle) {
    if (text) text->SetText("x" + std::to_string(reward.Amount));
    if (rewardTitle) rewardTitle->GetObject().SetActive(hasTitle);
    GameDebug::Log(ServerConnection::Wire::Encode(reward), GameDebug::Custom);
    if (!InRange(reward.BundleType)) {
        engine::log::Error("reward kind {} is out of range", static_cast<std::uint32_t>(reward.BundleType));
        return false;
    }
    Show(cardVisualParent, useCard);
    const ColorManager& colors = ColorManager::Instance();
    const std::uint32_t id = reward.SourceID;
    const auto spell = [&]() -> SpellBalanceManager::SpellLocalBalance* {
        return id ? SpellBalanceManager::Instance().GetBalance(id) : nullptr;
    };
    switch (reward.BundleType) {
    case BundleTypes::ARMY:
    case BundleTypes::ULTRA_POWER:
    case BundleTypes::NEW_ARMY: {
        const bool isNew = reward.BundleType == BundleTypes::NEW_ARMY;
        RepaintMiniIcon(reward.BundleType == BundleTypes::ULTRA_POWER ? IconID::ULTRA_POWER : IconID::ARMY);
        Tint(MiddleCardVisual, isNew                                           ? colors.newArmyColor
                               : reward.BundleType == BundleTypes::ULTRA_POWER ? colors.ultrapowerColor
                                                                               : colors.armyColor);
        if (isNew) Tint(BotCardVisual, colors.newColor);
        // Without an id there is no unit to name or draw, so the "new" label, the title and the
        // rig are all skipped and the amount stays.
        if (id == 0) {
            Repaint(IconID::RANDOM);
            Show(icon, false); // the random picture stays hidden on unit cards
            break;
        }
        if (isNew && text) {
            amountLocalizationObject = std::make_unique<Localization::LocalizationObject>(text.Get(), "new");
            // The suffix is set before Refresh, so that the text Refresh writes includes it.
            amountLocalizationObject->SetSuffix(" !");
            amountLocalizationObject->Refresh();
        }
        UnitPicture(id);
        break;
    }
    case BundleTypes::SPELL:
    case BundleTypes::NEW_SPELL: {
        const bool isNew = reward.BundleType == BundleTypes::NEW_SPELL;
        RepaintMiniIcon(IconID::SPELL);
        Tint(MiddleCardVisual, isNew ? colors.newSpellColor : colors.spellColor);
        if (id == 0) {
            Repaint(IconID::RANDOM);
            break;
        }
        if (isNew && text) {
            amountLocalizationObject = std::make_unique<Localization::LocalizationObject>(text.Get(), "new");
            amountLocalizationObject->SetSuffix(" !");
            amountLocalizationObject->Refresh();
        }
        if (auto* s = spell()) {
            GameDebug::Log("painting spell icon and title", GameDebug::Custom);
            if (icon) icon->SetSprite(engine::Sprites::Get(s->icon));
            Title(s->GetName());
        }
        break;
    }
    case BundleTypes::CHEST:
    case BundleTypes::NEW_CHEST:
        // Both chest kinds show the closed chest and keep the x amount, as no "new" label is set
        // for them.
        if (auto* chest = ChestBalanceManager::Instance().GetData(id)) {
            if (icon) icon->SetSprite(engine::Sprites::Get(chest->localData.closeChest));
            Title(chest->GetName());
        }
        break;
    // STAR, MEDAL, XP, HAT and AVATAR arrive here. No record is looked up for them: the kind
    // itself picks the icon and its name is the title key, so XP gives the key XP.
    default:
        PaintIcon(icon, reward.BundleType);
        Title(std::string(BundleTypeName(reward.BundleType)));
        break;
    }
    return true;
}

// ---- ChestRewardVisual ----

void ChestRewardVisual::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    ctx.Ref(data, "Icon", Icon);
    ctx.Ref(data, "Text", Text);
    ctx.Ref(data, "spineIconParent", spineIconParent);
    ctx.Ref(data, "bgSprite", bgSprite);
    ctx.Ref(data, "bottomSprite", bottomSprite);
    ctx.Ref(data, "nameText", nameText);
    ctx.Ref(data, "cardVisual", cardVisual);
}

void ChestRewardVisual::Repaint(IconID id) { PaintIcon(Icon, id); }

void ChestRewardVisual::UnitPicture(std::uint32_t unitId) {
    if (auto* unit = UnitBalanceManager::Instance().GetBalance(unitId))
        TacticsSystem::ShowUnitIcon(unit, spineIconParent.Get(), Icon.Get());
}

// Equal bounds read as one number and others as a range: 3 and 3 give ×3, 2 and 5 give ×2 ~ 5. The
// text is written before the kind is checked, so a card that returns false still has its amount.
bool ChestRewardVisual::Setup(const ServerConnection::ChestContent& content, bool useCard, bool hasTitle) {
    Show(cardVisual, useCard);
    // Left to right in either language: a Persian line would otherwise put the range's ends and the sign
    // in reverse order.
    if (Text)
        Text->SetText(engine::IsolateLtr(content.Min == content.Max ? "\u00d7" + std::to_string(content.Min)
                                                                    : "\u00d7" + std::to_string(content.Min) + " ~ " +
                                                                          std::to_string(content.Max)));
    if (!InRange(content.Type)) {
        engine::log::Error("chest content kind {} is out of range", static_cast<std::uint32_t>(content.Type));
        return false;
    }
    const ColorManager& colors = ColorManager::Instance();
    // Runs after the range was written, so a new unit or spell reads as new instead of showing its
    // count.
    const auto newText = [&] {
        if (!Text) return;
        amountLocalizationObject = std::make_unique<Localization::LocalizationObject>(Text.Get(), "new");
        amountLocalizationObject->SetSuffix("!");
        amountLocalizationObject->Refresh();
    };
    switch (content.Type) {
    case BundleTypes::ARMY:
        Tint(bgSprite, colors.armyColor);
        if (content.ID == 0)
            Repaint(IconID::RANDOM);
        else
            UnitPicture(content.ID);
        break;
    case BundleTypes::SPELL:
        Tint(bgSprite, colors.spellColor);
        Repaint(IconID::RANDOM);
        break;
    case BundleTypes::ULTRA_POWER:
        Tint(bgSprite, colors.ultrapowerColor);
        // A unit's still picture is used here, where the army kinds go through UnitPicture and may
        // show an animated icon or rig.
        if (content.ID == 0)
            Repaint(IconID::RANDOM);
        else if (auto* unit = UnitBalanceManager::Instance().GetBalance(content.ID); unit && Icon)
            Icon->SetSprite(engine::Sprites::Get(unit->icon));
        break;
    case BundleTypes::NEW_ARMY:
        Tint(bgSprite, colors.newArmyColor);
        Tint(bottomSprite, colors.newColor);
        newText();
        if (content.ID == 0)
            Repaint(IconID::RANDOM);
        else
            UnitPicture(content.ID);
        break;
    case BundleTypes::NEW_SPELL:
        Tint(bgSprite, colors.newSpellColor);
        Tint(bottomSprite, colors.newColor);
        newText();
        if (content.ID == 0)
            Repaint(IconID::RANDOM);
        else if (auto* spell = SpellBalanceManager::Instance().GetBalance(content.ID); spell && Icon)
            Icon->SetSprite(engine::Sprites::Get(spell->icon));
        break;
    case BundleTypes::CHEST:
    case BundleTypes::NEW_CHEST:
        // The sprite is tested first, so an unknown chest does not blank the icon.
        if (Icon)
            if (const engine::Sprite* s = ClosedChest(content.ID)) Icon->SetSprite(s);
        break;
    // The same five kinds as on the reward card; the kind picks the icon and the background keeps
    // the colour it had.
    default:
        PaintIcon(Icon, content.Type);
        break;
    }
    // The title names the kind, not the unit or spell. ChestDetailsPanel asks for it on its summed
    // cards, where an ARMY sum uses the key ARMY; without hasTitle nameText is left untouched.
    if (hasTitle && nameText)
        titleLocalizationObject = std::make_unique<Localization::LocalizationObject>(
            nameText.Get(), std::string(BundleTypeName(content.Type)));
    return true;
}
