#pragma once
// Build-wide data: this build's settings (`BuildConfig`, its own asset, named by GlobalData's) and the
// local player's team. Read-only at run time.
#include "foundation/Preferences.h"
#include "foundation/Singletons.h"
#include "foundation/Types.h"

#include <cstdint>
#include <string>

namespace MarketSystem {
/// The app store this build is published in (the build's data names the adapter and the app's package
/// id): its name as reported to the servers, and its page, a "market://details?id=" link that the system
/// hands to the installed store.
struct Market {
    enum class Adapter { CafeBazaar, Myket };
    Adapter Kind = Adapter::CafeBazaar;
    std::string PackageId;
    /// "Bazaar" or "Myket".
    const std::string& MarketName() const;
    /// The store's details link for the app.
    std::string StoreLink() const;
    /// Opens the app's page in the store (forced update); logged when it can't be handed to the system.
    void OpenMarketPanel() const;
    /// Opens the page to rate the app (the rate-us prompt).
    void GiveReview() const;
};
} // namespace MarketSystem

struct BuildConfig {
    std::string BuildName;
    /// True in a debug build, or when the build's asset asks for it; the shipped release has it false.
    bool IsDebug = false;
    std::uint32_t Version = 0;
    MarketSystem::Market Market;
    bool TutorialIsFullUnlocked = false;
    bool TutorialIsTesting = false;
    std::string TutorialTestingPath;
    Preferences::Data DefaultPrefData;

    void Load(const nlohmann::json& json, engine::LoadContext& ctx);
};

class GlobalData : public SingletonScriptableObject<GlobalData, ICreationMethodLocated> {
public:
    static constexpr const char* FullName = "GlobalData";

    ::BuildConfig BuildConfig;
    Team DefaultTeam = Team::Player;
    /// Selects the alternate credential key names; nothing sets it.
    static inline bool IsClone = false;

    std::uint32_t Version() const { return BuildConfig.Version; }
    const MarketSystem::Market& Market() const { return BuildConfig.Market; }
    const std::string& MarketName() const { return BuildConfig.Market.MarketName(); }
    Team OppositeTeam() const;
    const Preferences::Data& DefaultData() const { return BuildConfig.DefaultPrefData; }

    void Load(const nlohmann::json& json, engine::LoadContext& ctx) override;
};
