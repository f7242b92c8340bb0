/*
 * Fills the build settings and the local team from JSON, and opens the app's store page.
 * GlobalData::Load reads the team and then the name of a second asset, whose record goes into the
 * BuildConfig member. BuildConfig::Load parses that record: version, market, tutorial switches and
 * default preferences. Bad values are reported to the load context and reading goes on.
 */
#include "foundation/GlobalData.h"

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/device/Url.h"
#include "foundation/Extensions.h"

namespace MarketSystem {
namespace {
// Shared by the update panel and the review prompt, which lead to the same page and differ only in
// the line they log for CafeBazaar.
void OpenStore(const Market& market) {
    if (!engine::device::OpenUrl(market.StoreLink()))
        engine::log::Error("the store page could not be opened: nothing handles {}", market.StoreLink());
}
} // namespace

const std::string& Market::MarketName() const {
    // Function statics, so the returned reference stays valid after the call.
    static const std::string bazaar = "Bazaar", myket = "Myket";
    return Kind == Adapter::Myket ? myket : bazaar;
}

std::string Market::StoreLink() const { return "market://details?id=" + PackageId; }

void Market::OpenMarketPanel() const {
    if (Kind == Adapter::CafeBazaar) engine::log::Info("OnOpenMarketPanel function entered");
    OpenStore(*this);
}
void Market::GiveReview() const {
    if (Kind == Adapter::CafeBazaar) engine::log::Info("Give review function entered");
    OpenStore(*this);
}
} // namespace MarketSystem

void BuildConfig::Load(const nlohmann::json& json, engine::LoadContext& ctx) {
    BuildName = ctx.Require<std::string>(json, "BuildName", "");
    IsDebug = ctx.Get(json, "IsDebug", false); // the developer keys and popups; false in the shipped build
    const int version = ctx.Require<int>(json, "Version", 0);
    if (version <= 0) ctx.Error("Version", "must be a whole number above 0");
    // Negative numbers are cut to 0 before the cast, which would turn -1 into 4294967295.
    Version = static_cast<std::uint32_t>(std::max(version, 0));
    if (auto it = json.find("Market"); it != json.end() && it->is_object()) {
        const std::string adapter = ctx.Require<std::string>(*it, "Adapter", "");
        // CafeBazaar needs no assignment because it is the default Kind. Other text, including
        // "myket" in small letters, is reported and leaves Kind unchanged.
        if (adapter == "Myket")
            Market.Kind = MarketSystem::Market::Adapter::Myket;
        else if (adapter != "CafeBazaar")
            ctx.Error("Market", "Adapter must be CafeBazaar or Myket");
        Market.PackageId = ctx.Require<std::string>(*it, "PackageId", "");
    } else {
        ctx.Error("Market", "must be an object with Adapter and PackageId");
    }
    TutorialIsFullUnlocked = ctx.Get(json, "TutorialIsFullUnlocked", false);
    TutorialIsTesting = ctx.Get(json, "TutorialIsTesting", false);
    TutorialTestingPath = ctx.Get<std::string>(json, "TutorialTestingPath", "");
    if (auto it = json.find("DefaultPrefData"); it != json.end()) DefaultPrefData.Read(*it);
}

Team GlobalData::OppositeTeam() const { return Extensions::GetOppositeTeam(DefaultTeam); }

void GlobalData::Load(const nlohmann::json& json, engine::LoadContext& ctx) {
    // A missing team means Player without an error; a misspelt one is reported and leaves
    // DefaultTeam unchanged.
    const std::string team = ctx.Get<std::string>(json, "DefaultTeam", "Player");
    if (team == "Opponent")
        DefaultTeam = Team::Opponent;
    else if (team != "Player")
        ctx.Error("DefaultTeam", "must be Player or Opponent");
    const std::string config = ctx.Require<std::string>(json, "BuildConfig", "");
    // Inside this class BuildConfig names the member, not the type, so the record is read straight
    // into it. An empty name skips the lookup.
    if (!config.empty() && !engine::Assets::LoadRecord(config, BuildConfig))
        ctx.Error("BuildConfig", "'" + config + "' could not be read");
}
