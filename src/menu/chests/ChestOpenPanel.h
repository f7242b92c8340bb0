#pragma once
// A panel that lays out the rewards of one grant as cards, without an opening animation: one card per
// reward, with its frame and without a title. Closing takes the cards away.
#include "engine/assets/AssetRef.h"
#include "foundation/Panel.h"
#include "server/Records.h"

#include <vector>

class ChestOpenPanel : public engine::Named<"ChestOpenPanel", PanelSystem::Panel> {
public:
    engine::Handle<engine::Object> ChestRewardHolderParent;
    engine::AssetRef RewardVisual; // the card's template

    bool CanBeOpenedOnTopOfOtherPanels() const override { return true; }
    bool CanBeClosedByOutsideTouching() const override { return true; }

    void Setup(const std::vector<ServerConnection::Reward>& rewards);
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

protected:
    void OnOpen() override;
    void OnClose() override;
};
