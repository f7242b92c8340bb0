#pragma once
// The chest details: the chest, what it may hold, its unlock time, and the button that starts its unlock
// or, while some chest is unlocking, skips it for medals. Random contents of one kind are summed into one
// card with the range of the sums.
#include "engine/assets/AssetRef.h"
#include "engine/text/Text.h"
#include "engine/tweens/Ease.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"
#include "foundation/Localization.h"
#include "foundation/Panel.h"
#include "menu/MenuParts.h"
#include "server/Records.h"

#include <memory>

class TimeChestHolder;

class ChestDetailsPanel : public engine::Named<"ChestDetailsPanel", PanelSystem::Panel>, public Menu::MenuSetup {
public:
    static ChestDetailsPanel* Instance() { return instance.Get(); }

    engine::Handle<engine::RectTransform> mainObject;
    float panelOpenDuration = 0.3f;
    std::shared_ptr<const engine::Curve> panelOpenCurve; // the slide's ease, both ways
    engine::Handle<engine::Button> StartUnlockButton, SkipUnlockButton;
    engine::Handle<engine::Text> SkipUnlockButtonText, GemCostText, ChestNameText, ChestUnlockRemainingTime;
    engine::Handle<engine::Image> ChestImage;
    engine::Handle<engine::Object> ChestContentsParent;
    engine::AssetRef RewardVisual;

    int gemCost = 0;
    std::uint32_t minUnits = 0, maxUnits = 0, minSpells = 0, maxSpells = 0, minUltimate = 0, maxUltimate = 0;
    std::unique_ptr<Localization::LocalizationObject> localizationObject;

    bool CanBeClosedByOutsideTouching() const override { return true; }
    bool CanBeOpenedOnTopOfOtherPanels() const override { return true; }

    void Setup();
    engine::Task<> MenuStart(MainMenuManager& menu) override;
    void Open(TimeChestHolder& holder);
    /// The chest shown: the account's record while it holds it.
    ServerConnection::UserChest* chest();
    void OnSecondPassed();
    void StartOpening();
    void SkipUnlock();

    void OnDestroy() override;
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

protected:
    void OnOpen() override;
    void OnClose() override;

private:
    void PaintTime();
    static inline engine::Handle<ChestDetailsPanel> instance;
    std::uint64_t chestId = 0;
    std::optional<ServerConnection::UserChest> shownChest;
    engine::Handle<TimeChestHolder> timeChestHolder;
    engine::SubscriptionId secondSub = 0, startSub = 0, skipSub = 0;
};
