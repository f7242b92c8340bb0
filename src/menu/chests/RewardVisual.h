#pragma once
// The cards that paint one reward: `RewardVisual` a granted `Reward` (kind, source, amount), in the chest
// opening, on the advert bonus card and in mails; `ChestRewardVisual` what a chest may hold (a
// `ChestContent` with a minimum and a maximum), in the chest details and on chest offers. Colours, icons
// and the title follow the kind. A source id the balance doesn't know leaves picture and title blank.
#include "engine/text/Text.h"
#include "engine/widgets/Image.h"
#include "foundation/Icons.h"
#include "foundation/Localization.h"
#include "server/Records.h"

#include <memory>

class RewardVisual : public engine::Named<"RewardVisual"> {
public:
    engine::Handle<engine::Image> icon, miniIcon;
    engine::Handle<engine::Text> text;
    engine::Handle<engine::Object> spineIconParent, cardVisualParent;
    engine::Handle<engine::Text> rewardTitle;
    engine::Handle<engine::Image> TopCardVisual, BotCardVisual, MiddleCardVisual;
    std::unique_ptr<Localization::LocalizationObject> titleLocalizationObject;
    std::unique_ptr<Localization::LocalizationObject> amountLocalizationObject;

    /// Paints the card; false when the kind is out of range (the card stays as painted so far).
    bool Setup(const ServerConnection::Reward& reward, bool useCard, bool hasTitle);
    void Repaint(IconSystem::IconID id);
    void RepaintMiniIcon(IconSystem::IconID id);

    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

private:
    void Title(std::string key);
    void UnitPicture(std::uint32_t unitId);
};

class ChestRewardVisual : public engine::Named<"ChestRewardVisual"> {
public:
    engine::Handle<engine::Image> Icon;
    engine::Handle<engine::Text> Text;
    engine::Handle<engine::Object> spineIconParent;
    engine::Handle<engine::Image> bgSprite, bottomSprite;
    engine::Handle<engine::Text> nameText;
    engine::Handle<engine::Object> cardVisual;
    std::unique_ptr<Localization::LocalizationObject> titleLocalizationObject;
    std::unique_ptr<Localization::LocalizationObject> amountLocalizationObject;

    bool Setup(const ServerConnection::ChestContent& content, bool useCard, bool hasTitle);
    void Repaint(IconSystem::IconID id);

    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

private:
    void UnitPicture(std::uint32_t unitId);
};

/// The kind's name ("STAR"), the title key of a kind; empty out of range.
std::string_view BundleTypeName(ServerConnection::BundleTypes type);
