/*
 * Fills the static hooks through which the menu's classes reach other layers. ConnectMenu assigns
 * plain functions and captureless lambdas, so calling it again just stores the same hooks. The
 * singletons behind them are looked up when a hook runs.
 */
#include "app/MenuHooks.h"

#include "app/SignInPanels.h"
#include "deck/TacticsManager.h"
#include "menu/MainMenuManager.h"
#include "menu/MenuParts.h"
#include "menu/adverts/AdManager.h"
#include "menu/settings/SettingsPanel.h"
#include "menu/shop/Purchase.h"
#include "menu/upgrade/UpgradePanel.h"
#include "server/AvatarManager.h"
#include "tutorial/runner/TutorialManager.h"

#include <functional>
#include <string>
#include <utility>

namespace app {

namespace {

// A coroutine, so it takes a handle by value and no reference to the part. A part that is gone, or
// one without a TacticsManager, is skipped and the task still finishes.
engine::Task<> SetUpTactics(engine::Handle<engine::Object> part) {
    if (auto* panel = part ? part->GetComponent<TacticsSystem::TacticsManager>() : nullptr) panel->Setup();
    co_return;
}

bool AskTutorial(const std::string& route) { return TutorialManager::Instance().HasTutorial(route); }

void ShowShopAdvert(std::function<void(std::string token)> onWatched) {
    AdManager::Ad& ad = AdManager::Instance().shopAD;
    // The placement calls back the offer pressed last, as the chests' does.
    ad.OnSuccess = [onWatched = std::move(onWatched)](AdManager::Ad::SuccessfullData watched) {
        if (onWatched) onWatched(std::move(watched.token));
    };
    // The callback is in place before either call. When no advert is ready, this press only asks
    // for one to load.
    if (ad.IsLoaded())
        ad.Show();
    else
        ad.Load();
}

} // namespace

void ConnectMenu() {
    Menu::MenuStartHooks()["tactics"] = [](engine::Object& part, MainMenuManager&) {
        return SetUpTactics(part.GetHandle());
    };
    MainMenuManager::HasTutorial = AskTutorial;
    UpgradePanel::HasTutorial = AskTutorial;
    MainMenuManager::GetAvatar = [](std::uint32_t id) { return AvatarSystem::AvatarManager::Instance().GetAvatar(id); };
    SettingsPanel::GoogleLogin = [](const std::function<void()>& done) { Utility::GoogleLogin(done); };
    ShopPurchase::ShowAdvert = ShowShopAdvert;
}

} // namespace app
