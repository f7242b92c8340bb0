#pragma once
// The first scene's controller: from the moment the splash opens until the main menu or the first
// tutorial takes over.
//
// It signs in with the stored device credential or offers the sign-in choice, hands the account to the
// account state, loads the server configuration, refuses builds older than the server's forced version,
// runs the six loading steps side by side behind a progress bar that advances strictly in their order,
// starts the realtime connection and, once the realtime server has registered the account, opens the main
// menu unless the first tutorial starts instead.
//
// No wait is left open: a step that fails (its toast shown), a configuration without a "version" row, a
// sign-in that fails for another reason than the server refusing the credential (400, 403, 404), a step
// that takes longer than `stepTimeout` and a realtime server that doesn't register us within
// `registerTimeout` each end in a dialogue that offers to try again or quit.
#include "engine/scene/Component.h"
#include "engine/tasks/Task.h"
#include "engine/text/Text.h"
#include "engine/widgets/Slider.h"
#include "foundation/Localization.h"
#include "server/Records.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace SplashSystem {
class SplashLoginPanel;
class SplashUsernamePanel;
} // namespace SplashSystem

class SplashScreenManager : public engine::Named<"SplashScreenManager"> {
public:
    /// Where a loading step stands; shared between the step's work and the bar.
    struct StepState {
        bool done = false;
        std::function<bool()> failed;
        bool Failed() const { return failed && failed(); }
    };
    /// One loading step, already running, and the text key shown while the bar waits for it.
    struct LoadingTasks {
        std::shared_ptr<StepState> task;
        std::string hit;
    };

    static SplashScreenManager* Instance();

    engine::Handle<SplashSystem::SplashLoginPanel> splashLoginPanel;
    engine::Handle<SplashSystem::SplashUsernamePanel> splashUsernamePanel;
    engine::Handle<engine::Slider> loadingBar;
    engine::Handle<engine::Text> loadingPercentText;
    engine::Handle<Localization::LocalizationText> loadingText;
    engine::Handle<Localization::LocalizationText> loginText;
    engine::Handle<engine::Text> clientDetailText;
    engine::Handle<engine::Object> debugPopup;
    /// Sprites the main menu opens with: while a returning player signs in, the pictures they lie on are
    /// read in the background, so that the menu does not wait for them when it first draws.
    std::vector<std::string> menuPictures;
    float stepTimeout = 45;     // seconds a loading step may take (a request ends within 15)
    float registerTimeout = 30; // seconds the realtime server has to register us

    /// Signs in with the stored (or a freshly offered) credential.
    void StartLogin();
    /// Continues the start-up with the signed-in account.
    void OnLoginSuccessful(ServerConnection::User user);
    bool CheckVersion() const;
    /// Starts a loading step, bound to this manager.
    LoadingTasks Begin(std::string hit, engine::Task<> work, std::function<bool()> failed = {});
    /// The unit and spell balance step; `failed` is set when its request fails.
    engine::Task<> RefreshUnitData(std::shared_ptr<bool> failed);
    /// Awaits the steps in order and moves the bar; false when one failed or took too long.
    engine::Task<bool> StartLoadingBar(std::vector<LoadingTasks> tasks);
    void OnSocketConnected();
    void CheckForScene();
    /// The percentage shown after `index` of `count` parts: floor(index / count · 100) in 32-bit float.
    static int Percent(int index, int count);
    /// Where the last start-up stands ("handed-over" once it has), for tests and the log; it outlives the
    /// scene.
    static const std::string& Stage() { return stage; }

    void Awake() override;
    void Start() override;
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

private:
    engine::Task<> LoginFlow();
    engine::Task<> AfterLogin(ServerConnection::User user);
    engine::Task<> AwaitRegistration();
    /// The toast is shown already: offer to try `again` (by default the whole start-up) or to quit.
    void OfferRetry(std::function<void()> again = {});
    void ShowForceUpdate();
    void SetStage(std::string value);

    static inline std::string stage = "starting";
    engine::SubscriptionId registeredSub = 0;
    bool handedOver = false;
};
