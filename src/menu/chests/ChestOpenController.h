#pragma once
// The chest opening: the chest jumps in, squeezes and bursts, then one card per reward and the done
// button appear. A chest that holds an advert adds a last card offering a bonus for watching one. The
// opening only shows: its callers have already applied the rewards to the account.
#include "engine/assets/AssetRef.h"
#include "engine/text/Text.h"
#include "engine/tweens/Tween.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"
#include "foundation/Icons.h"
#include "foundation/Localization.h"
#include "foundation/Panel.h"
#include "menu/MenuParts.h"
#include "server/Records.h"

#include <glm/vec2.hpp>
#include <memory>
#include <optional>
#include <vector>

class RewardVisual;

class ChestOpenController : public engine::Named<"ChestOpenController", PanelSystem::Panel>, public Menu::MenuSetup {
public:
    struct ShowConfig {
        std::string chestName;
        std::uint32_t chestID = 0;
        std::uint64_t userChestID = 0; // 0 for the free chest
        std::vector<ServerConnection::Reward> rewards;
        bool HasAd = false;
    };

    static ChestOpenController* Instance() { return instance.Get(); }

    engine::Handle<engine::Image> chestImage;
    engine::Handle<engine::Object> jumpEndPos;
    engine::AssetRef rewardVisual;
    engine::AssetRef adRewardPrefab;
    engine::Handle<engine::Object> rewardParent;
    engine::Handle<engine::Button> doneButton;
    float chestEnterDuration = 0.5f, chestEnterJumpPower = 200, // seconds; reference pixels
        chestEnterDelayDuration = 0.2f;
    float chestOpenZoomInDuration = 0.25f, chestOpenZoomOutDuration = 0.3f, chestOpenZoomInDelayDuration = 0.1f;
    std::shared_ptr<const engine::Curve> chestOpenCurve; // the release's ease
    float showTextDetailDuration = 0.3f;
    engine::Handle<engine::Text> amountText, detailText;

    bool CanBeOpenedOnTopOfOtherPanels() const override { return true; }

    void Setup();
    engine::Task<> MenuStart(MainMenuManager& menu) override;
    void Show(const ShowConfig& config);
    void ShowNextReward(const ServerConnection::Reward& reward);
    void RepaintInfo(const ServerConnection::Reward& reward);

    void Update() override;
    void OnDestroy() override;
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

protected:
    void OnOpen() override;
    void OnClose() override;

private:
    static inline engine::Handle<ChestOpenController> instance;
    glm::vec2 chestStartPos{0, 0};
    glm::vec2 chestStartScale{1, 1};
    std::optional<engine::Sequence> seq;
    engine::SubscriptionId doneSub = 0;
};

/// The advert card of a chest opening: watch an advert to the end for a bonus from the server.
class AdRewardVisual : public engine::Named<"AdRewardVisual"> {
public:
    engine::Handle<engine::Image> icon;
    engine::Handle<engine::Text> text, rewardTitle;
    engine::Handle<engine::Button> button;
    engine::Handle<RewardVisual> rewardVisual;
    std::unique_ptr<Localization::LocalizationObject> localizationObject, titleLocalizationObject;
    ChestOpenController::ShowConfig chestConfig;

    void Setup(const ChestOpenController::ShowConfig& config, bool useCard = false, bool hasTitle = false);
    void PlayAd();
    void Repaint(IconSystem::IconID id);
    /// The bonus request, once the advert was watched to the end.
    void RequestBonus();

    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

private:
    engine::SubscriptionId buttonSub = 0;
};
