#pragma once
// Rewarded adverts: one manager asset with two placements, the shop's and the chests'. The advert itself
// comes from a rewarded-video service behind `RewardedAdService`; the game ships with its own stand-in,
// which shows a picture of ours with a countdown for a few seconds, is always ready, and counts as watched
// only when the countdown ran out before the player closed it.
#include "engine/assets/AssetRef.h"
#include "engine/tasks/Event.h"
#include "engine/text/Text.h"
#include "engine/widgets/Button.h"
#include "foundation/Singletons.h"

#include <functional>
#include <memory>
#include <string>

namespace Menu {

/// The rewarded-video service as the advert flow uses it. Its events are raised on the main thread.
class RewardedAdService {
public:
    virtual ~RewardedAdService() = default;
    virtual void Configure(const std::string& appId) = 0;
    virtual void Prepare(const std::string& zoneId) = 0;
    virtual bool IsLoaded(const std::string& zoneId) const = 0;
    virtual void Show(const std::string& zoneId) = 0;

    engine::Event<std::string, bool> OnClosed; // placement, whether the reward was earned
    engine::Event<std::string> OnLoaded;       // placement
    engine::Event<std::string> OnError;        // placement
};

/// The stand-in service: `advert` (a template holding an `AdStandIn`) is shown on the persistent canvas.
class StandInAdService : public RewardedAdService {
public:
    engine::AssetRef advert;
    float seconds = 5;

    void Configure(const std::string& /*appId*/) override {}
    void Prepare(const std::string& zoneId) override { OnLoaded.Invoke(zoneId); }
    bool IsLoaded(const std::string& /*zoneId*/) const override { return true; }
    void Show(const std::string& zoneId) override;
};

/// The stand-in's screen: a countdown, then the close button earns the reward; closing earlier doesn't.
class AdStandIn : public engine::Named<"AdStandIn"> {
public:
    engine::Handle<engine::Text> countdownText;
    engine::Handle<engine::Button> closeButton;
    engine::Handle<engine::Object> claimMark; // shown once the advert has been watched
    float seconds = 5;
    std::string zoneId;
    StandInAdService* service = nullptr;

    bool Watched() const { return remaining <= 0; }
    void Close();

    void Start() override;
    void Update() override;
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

private:
    void Paint();
    float remaining = 1;
    bool closed = false;
    int shown = -1;
};

} // namespace Menu

class AdManager : public SingletonScriptableObject<AdManager, ICreationMethodLocated> {
public:
    static constexpr const char* FullName = "AdManager";

    struct Ad {
        struct SuccessfullData {
            std::string token;
        };
        std::string zoneID;
        std::function<void(SuccessfullData)> OnSuccess;
        std::function<void()> OnLoaded;
        std::function<void()> OnFail;

        void Setup();
        bool IsLoaded() const;
        void Load();
        void Show();

    private:
        void OnAdFinished(const std::string& zone, bool earned);
        void OnAdLoaded(const std::string& zone);
        engine::LifeToken listener = engine::MakeLifeToken();
    };

    std::string APP_ID;
    Ad shopAD, chestAD;

    /// The service in use: the stand-in unless a test or a platform put another in.
    static Menu::RewardedAdService& Service();
    static void SetService(std::unique_ptr<Menu::RewardedAdService> service);

    void Load(const nlohmann::json& json, engine::LoadContext& ctx) override;

protected:
    void OnSetup() override;
};
