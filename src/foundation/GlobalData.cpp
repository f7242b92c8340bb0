#include "foundation/GlobalData.h"

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/device/Url.h"
#include "foundation/Extensions.h"

namespace MarketSystem {
void Market::OpenMarketPanel() const {
    engine::log::Info("OnOpenMarketPanel function entered");
    if (!engine::device::OpenUrl(StorePage)) engine::log::Error("the store page could not be opened");
}
void Market::GiveReview() const {
    engine::log::Info("Give review function entered");
    if (!engine::device::OpenUrl(StorePage)) engine::log::Error("the store page could not be opened");
}
} // namespace MarketSystem

void BuildConfig::Load(const nlohmann::json& json, engine::LoadContext& ctx) {
    BuildName = ctx.Require<std::string>(json, "BuildName", "");
    IsDebug = ctx.Get(json, "IsDebug", false); // the developer keys and popups; false in the shipped build
    const int version = ctx.Require<int>(json, "Version", 0);
    if (version <= 0) ctx.Error("Version", "must be a whole number above 0");
    Version = static_cast<std::uint32_t>(std::max(version, 0));
    if (auto it = json.find("Market"); it != json.end() && it->is_object()) {
        Market.StoreName = ctx.Require<std::string>(*it, "StoreName", "");
        Market.StorePage = ctx.Require<std::string>(*it, "StorePage", "");
    } else {
        ctx.Error("Market", "must be an object with StoreName and StorePage");
    }
    TutorialIsFullUnlocked = ctx.Get(json, "TutorialIsFullUnlocked", false);
    TutorialIsTesting = ctx.Get(json, "TutorialIsTesting", false);
    TutorialTestingPath = ctx.Get<std::string>(json, "TutorialTestingPath", "");
    if (auto it = json.find("DefaultPrefData"); it != json.end()) DefaultPrefData.Read(*it);
}

Team GlobalData::OppositeTeam() const { return Extensions::GetOppositeTeam(DefaultTeam); }

void GlobalData::Load(const nlohmann::json& json, engine::LoadContext& ctx) {
    const std::string team = ctx.Get<std::string>(json, "DefaultTeam", "Player");
    if (team == "Opponent")
        DefaultTeam = Team::Opponent;
    else if (team != "Player")
        ctx.Error("DefaultTeam", "must be Player or Opponent");
    const std::string config = ctx.Require<std::string>(json, "BuildConfig", "");
    if (!config.empty() && !engine::Assets::LoadRecord(config, BuildConfig))
        ctx.Error("BuildConfig", "'" + config + "' could not be read");
}
