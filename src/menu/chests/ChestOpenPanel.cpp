/*
 * Builds a card for each reward of a grant, opens the panel on them, and destroys the cards again
 * when it closes.
 */
#include "menu/chests/ChestOpenPanel.h"

#include "engine/assets/LoadContext.h"
#include "engine/assets/ObjectFiles.h"
#include "menu/chests/RewardVisual.h"

void ChestOpenPanel::Setup(const std::vector<ServerConnection::Reward>& rewards) {
    if (ChestRewardHolderParent && !RewardVisual.Empty())
        for (const auto& reward : rewards) {
            engine::Object* made = engine::ObjectFiles::Instantiate(RewardVisual.path, ChestRewardHolderParent.Get());
            // The leading :: reaches the card class; inside this panel the plain name means the
            // AssetRef member.
            if (auto* card = made ? made->GetComponent<::RewardVisual>() : nullptr) card->Setup(reward, true, false);
        }
    Open();
}

void ChestOpenPanel::OnOpen() { GetObject().SetActive(true); }

void ChestOpenPanel::OnClose() {
    // Setup adds cards without clearing the parent, so any left here would show up beside the next
    // grant's.
    if (ChestRewardHolderParent) {
        const auto& cards = ChestRewardHolderParent->Children();
        for (auto it = cards.rbegin(); it != cards.rend(); ++it)
            engine::Object::Destroy(it->get());
    }
    GetObject().SetActive(false);
}

void ChestOpenPanel::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    PanelSystem::Panel::Load(data, ctx);
    ctx.Ref(data, "ChestRewardHolderParent", ChestRewardHolderParent);
    RewardVisual = ctx.Get(data, "RewardVisual", RewardVisual);
}
