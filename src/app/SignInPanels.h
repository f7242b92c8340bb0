#pragma once
// The two sign-in panels of the splash scene: the choice (Google sign-in or a user name) and registration
// by user name; and the Google sign-in road, which leaves the game for the browser and comes back through
// a "zelkora://auth?<password>" link.
//
// Neither road touches the credential in force: the new one is a candidate until a sign-in or a
// registration with it succeeds, and only then is it stored.
#include "engine/scene/Component.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/TextInput.h"
#include "foundation/Localization.h"
#include "foundation/Panel.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace SplashSystem {

class SplashUsernamePanel;

/// A user name is a Latin letter or a letter of the Arabic block (U+0600..U+06FF) and then 2 to 16 more
/// of those, digits, ".", "_" or "-": 3 to 17 characters.
bool IsValidUsername(std::string_view utf8);

class SplashLoginPanel : public engine::Named<"SplashLoginPanel", PanelSystem::Panel> {
public:
    engine::Handle<SplashUsernamePanel> usernamePanel;
    engine::Handle<engine::Object> content;
    engine::Handle<engine::Button> googleButton;
    engine::Handle<engine::Button> usernameButton;

    void Setup(SplashUsernamePanel* other);
    void GoogleLogin();
    void ShowUsernamePanel();

    void Awake() override;
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

protected:
    void OnOpen() override;
    void OnClose() override;
};

class SplashUsernamePanel : public engine::Named<"SplashUsernamePanel", PanelSystem::Panel> {
public:
    engine::Handle<Localization::LocalizationText> registeringText;
    engine::Handle<engine::TextInput> usernameInputText;
    engine::Handle<SplashLoginPanel> _loginPanel;
    engine::Handle<engine::Object> content;
    engine::Handle<engine::Button> registerButton;
    engine::Handle<engine::Button> backButton;

    void Setup(SplashLoginPanel* other);
    void Register();

    void Awake() override;
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

protected:
    void OnOpen() override;
    void OnClose() override;
};

} // namespace SplashSystem

namespace Utility {

/// What the sign-in page is told: the new device id, the store's name and the build version.
struct GoogleAuthModel {
    std::string DeviceID;
    std::string Market;
    std::uint32_t Version = 0;
    GoogleAuthModel(std::string deviceID, std::string market, std::uint32_t version)
        : DeviceID(std::move(deviceID)), Market(std::move(market)), Version(version) {}
    /// {"deviceID":…,"market":…,"version":…}, without spaces.
    std::string ToJson() const;
};

/// The sign-in page's address: `authBase` (no final "/") + "/auth/google/" + the model's JSON.
std::string GooglePageAddress(std::string_view authBase, const GoogleAuthModel& model);
/// The password a deep link carries: its text after the first "?" up to the first "&"; empty without "?".
std::string DeepLinkPassword(std::string_view link);

/// Makes a fresh candidate credential, opens the sign-in page in the browser and, when the page's link
/// comes back, offers the password it carries with the new device id and runs `onSuccessful`. A second
/// press starts afresh; one link is handled once.
void GoogleLogin(const std::function<void()>& onSuccessful);

} // namespace Utility
