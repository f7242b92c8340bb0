#include "menu/adverts/AdManager.h"

#include "engine/assets/LoadContext.h"
#include "engine/assets/ObjectFiles.h"
#include "engine/core/Time.h"
#include "engine/scene/Object.h"
#include "engine/widgets/Canvas.h"
#include "foundation/Extensions.h"
#include "server/RestfulManager.h"

namespace {
std::unique_ptr<Menu::RewardedAdService>& ServiceSlot() {
    static std::unique_ptr<Menu::RewardedAdService> service;
    return service;
}
} // namespace

namespace Menu {

void StandInAdService::Show(const std::string& zoneId) {
    engine::Canvas* canvas = Extensions::DontDestroyCanvas();
    engine::Object* o = engine::ObjectFiles::Instantiate(advert.path, canvas ? &canvas->GetObject() : nullptr);
    auto* screen = o ? o->GetComponent<AdStandIn>() : nullptr;
    if (!screen) {
        OnError.Invoke(zoneId);
        return;
    }
    o->SetAsLastSibling();
    // Start copies seconds into the countdown, so these fields have to be set before the screen
    // starts.
    screen->seconds = seconds;
    screen->zoneId = zoneId;
    screen->service = this;
}

void AdStandIn::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    ctx.Ref(data, "countdownText", countdownText);
    ctx.Ref(data, "closeButton", closeButton);
    ctx.Ref(data, "claimMark", claimMark);
    seconds = ctx.Get(data, "seconds", seconds);
}

void AdStandIn::Start() {
    remaining = seconds;
    if (closeButton) closeButton->onClick.Subscribe(Life(), [this] { Close(); });
    Paint();
}

void AdStandIn::Update() {
    if (closed || remaining <= 0) return;
    // Unscaled: an advert runs on the wall clock, whatever the game's time scale.
    remaining -= engine::Time::UnscaledDeltaTime();
    Paint();
}

void AdStandIn::Paint() {
    // Rounded up, so 4.2 seconds show as 5 and 0.1 as 1. Zero appears exactly when Watched turns
    // true, which keeps the claim mark and the reward in step. As shown begins at -1, the first
    // call paints whatever the value.
    const int left = remaining > 0 ? static_cast<int>(std::ceil(remaining)) : 0;
    if (left == shown) return;
    shown = left;
    if (countdownText) countdownText->SetText(left > 0 ? std::to_string(left) : std::string());
    if (claimMark) claimMark->SetActive(left == 0);
}

void AdStandIn::Close() {
    if (closed) return;
    // Set before the event goes out, so a second click, or a listener that closes the screen
    // again, can't report the advert twice.
    closed = true;
    const bool earned = Watched();
    if (service) service->OnClosed.Invoke(zoneId, earned);
    engine::Object::Destroy(&GetObject());
}

} // namespace Menu

Menu::RewardedAdService& AdManager::Service() {
    auto& slot = ServiceSlot();
    if (!slot) {
        auto standIn = std::make_unique<Menu::StandInAdService>();
        standIn->advert = engine::AssetRef::Parse("templates/menu/advert.json");
        slot = std::move(standIn);
    }
    return *slot;
}

void AdManager::SetService(std::unique_ptr<Menu::RewardedAdService> service) { ServiceSlot() = std::move(service); }

void AdManager::Load(const nlohmann::json& json, engine::LoadContext& ctx) {
    APP_ID = ctx.Get(json, "APP_ID", APP_ID);
    shopAD.zoneID = ctx.Get(json, "shopZoneID", shopAD.zoneID);
    chestAD.zoneID = ctx.Get(json, "chestZoneID", chestAD.zoneID);
    auto advert = ctx.Get(json, "standInAdvert", engine::AssetRef{});
    const float seconds = ctx.Get(json, "standInSeconds", 5.0f);
    // A service already in the slot wins over the one described by the asset's data.
    if (!ServiceSlot() && !advert.Empty()) {
        auto standIn = std::make_unique<Menu::StandInAdService>();
        standIn->advert = advert;
        standIn->seconds = seconds;
        ServiceSlot() = std::move(standIn);
    }
}

// Another service has to be put in before this runs: the placements subscribe to the one found
// here, and SetService doesn't carry subscriptions over.
void AdManager::OnSetup() {
    Service().Configure(APP_ID);
    shopAD.Setup();
    chestAD.Setup();
}

void AdManager::Ad::Setup() {
    auto& service = Service();
    listener = engine::MakeLifeToken();
    service.OnClosed.Subscribe(listener, [this](const std::string& zone, bool earned) { OnAdFinished(zone, earned); });
    service.OnLoaded.Subscribe(listener, [this](const std::string& zone) { OnAdLoaded(zone); });
    service.OnError.Subscribe(listener, [](const std::string&) {}); // errors are the service's own business
}

bool AdManager::Ad::IsLoaded() const { return Service().IsLoaded(zoneID); }
void AdManager::Ad::Load() { Service().Prepare(zoneID); }
void AdManager::Ad::Show() {
    // When nothing is loaded, the call ends without a callback.
    if (IsLoaded()) Service().Show(zoneID);
}

void AdManager::Ad::OnAdFinished(const std::string& zone, bool earned) {
    // The service's events reach both placements, so each drops those of the other's zone.
    if (zone != zoneID) return;
    if (earned) {
        if (OnSuccess) OnSuccess({ServerConnection::Restful::RestfulManager::NewGuid()});
    } else if (OnFail) {
        OnFail();
    }
}

void AdManager::Ad::OnAdLoaded(const std::string& zone) {
    if (zone != zoneID) return;
    if (OnLoaded) OnLoaded();
}
