/*
 * Runs the start-up as a chain of coroutines started on this manager. Start leads to the sign-in
 * choice or to LoginFlow, which passes the account to AfterLogin; that one loads the
 * configuration, checks the version, runs the loading steps and opens the realtime connection.
 * Request callbacks and step work report through shared state blocks, which the coroutines poll
 * with WaitUntil. The chain ends in OnSocketConnected, subscribed before the connection starts,
 * which sets handedOver and moves to the next scene. A branch that can't go on returns after
 * asking for a dialogue, whose buttons pick the chain up again or quit.
 */
#include "app/SplashScreenManager.h"

#include "app/SignInPanels.h"
#include "app/StartupHooks.h"
#include "engine/app/App.h"
#include "engine/assets/LoadContext.h"
#include "engine/core/Time.h"
#include "engine/rendering/Sprite.h"
#include "engine/rendering/Texture.h"
#include "engine/scene/Object.h"
#include "engine/tweens/Tweens.h"
#include "foundation/Format.h"
#include "foundation/GameDebug.h"
#include "foundation/GlobalData.h"
#include "foundation/LoadScreen.h"
#include "foundation/Notifications.h"
#include "foundation/Sound.h"
#include "server/ArmyBalance.h"
#include "server/AvatarManager.h"
#include "server/ChestBalanceManager.h"
#include "server/ConfigManager.h"
#include "server/Market.h"
#include "server/RestfulManager.h"
#include "server/SocketConnectionManager.h"
#include "server/UserManager.h"
#include "server/Wire.h"

#include <cmath>

using Rest = ServerConnection::Restful::RestfulManager;
using ServerConnection::User;

namespace {

// Replaced by each new splash's manager, in Awake and again in Start, since a retry can open the
// scene anew.
engine::Handle<SplashScreenManager> instance;

std::string Text(std::string_view key) { return Localization::LocalizationManager::Instance().GetText(key); }

void Toast(const std::string& message) {
    // MakeErrorNotif may give null; the message is then dropped and the start-up goes on.
    if (auto* toast = ToastNotificationManager::Instance().MakeErrorNotif(message)) toast->Show();
}

// Only these answers send LoginFlow back to the sign-in choice. Adding a code that merely reports
// server trouble would make a player with a good credential sign in anew.
bool RefusesCredential(Rest::ResponseCode code) {
    return code == Rest::ResponseCode::BadRequest || code == Rest::ResponseCode::Forbidden ||
           code == Rest::ResponseCode::NotFound;
}

void Quit() {
    if (engine::App* app = engine::App::Current()) app->Quit();
}

// Both arguments are taken by value, so they live in the coroutine's frame while the work is
// suspended. The waits look at done before anything else, so work that fails has to stay
// unfinished and report through its failed function; if it returned, the step would count as
// finished.
engine::Task<> Track(engine::Task<> work, std::shared_ptr<SplashScreenManager::StepState> state) {
    co_await work;
    state->done = true;
}

/// The account as the log may show it: without its token and without the issued password.
std::string LoggableAccount(const User& user) {
    // Whatever else WriteValue puts out reaches the log, so a new secret field in the account
    // needs its own erase here.
    auto j = ServerConnection::Wire::WriteValue(user);
    j.erase("token");
    j.erase("googleID");
    // With the replace handler, text that isn't valid UTF-8 is written with substitute characters;
    // the default handler would throw and break off the start-up over a log line.
    return j.dump(-1, ' ', false, ServerConnection::Wire::OrderedJson::error_handler_t::replace);
}

} // namespace

SplashScreenManager* SplashScreenManager::Instance() { return instance.Get(); }

void SplashScreenManager::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    ctx.Ref(data, "splashLoginPanel", splashLoginPanel);
    ctx.Ref(data, "splashUsernamePanel", splashUsernamePanel);
    ctx.Ref(data, "loadingBar", loadingBar);
    ctx.Ref(data, "loadingPercentText", loadingPercentText);
    ctx.Ref(data, "loadingText", loadingText);
    ctx.Ref(data, "loginText", loginText);
    ctx.Ref(data, "clientDetailText", clientDetailText);
    ctx.Ref(data, "debugPopup", debugPopup);
    // Here and for the two limits the present value is passed as the fallback, so scene data
    // without the key keeps the default from the header.
    menuPictures = ctx.Get(data, "menuPictures", menuPictures);
    stepTimeout = ctx.Get(data, "stepTimeout", stepTimeout);
    registerTimeout = ctx.Get(data, "registerTimeout", registerTimeout);
}

void SplashScreenManager::Awake() { instance = GetHandle<SplashScreenManager>(); }

void SplashScreenManager::SetStage(std::string value) {
    stage = std::move(value);
    GameDebug::LogFormat("Start-up: {0}", GameDebug::StartUp, stage);
}

void SplashScreenManager::Start() {
    SetStage("starting");
    if (debugPopup) debugPopup->SetActive(GlobalData::Instance().BuildConfig.IsDebug);
    // These stay hidden until their phase: LoginFlow shows the sign-in text, StartLoadingBar the
    // bar and its text.
    if (loginText) loginText->GetObject().SetActive(false);
    if (loadingBar) loadingBar->GetObject().SetActive(false);
    if (loadingText) loadingText->GetObject().SetActive(false);
    instance = GetHandle<SplashScreenManager>();
    // Coming back here starts over: the old realtime connection closes before a new one opens.
    SocketConnectionManager::Instance().CloseConnection();
    if (splashLoginPanel) splashLoginPanel->Setup(splashUsernamePanel.Get());
    if (splashUsernamePanel) splashUsernamePanel->Setup(splashLoginPanel.Get());
    engine::App::SetTargetFrameRate(engine::App::DisplayRefreshRate());
    if (auto* dialogue = DialogueBoxSystem::DialogueBoxController::Instance()) dialogue->Setup();
    LoadScreenManager::Disappear();

    auto& rest = Rest::Instance();
    // A sign-in abandoned before (a Google page never answered) must not stand in for the credential in force;
    // one the server has issued (the page answered, as from the settings) is the account's now and signs in.
    rest.DropCredentialCandidate();
    if (!rest.CredentialReachable()) {
        // The stored credential may be there but can't be read now: never offer to replace it.
        SetStage("credential-unreachable");
        Toast(Text("credential-unreachable"));
        // The retry sets the same address and scope again and then reopens the splash, so that
        // Start makes the whole decision from the top.
        OfferRetry([] {
            auto& manager = Rest::Instance();
            manager.SetServer(manager.Address, manager.CredentialScope());
            LoadScreenManager::OpenScene(LoadScreenManager::SceneName::Splash);
        });
        return;
    }
    // The choice appears only when there is neither a stored device id nor a pending credential;
    // either one is enough to try signing in.
    if (rest.DeviceID.empty() && !rest.HasPendingCredential()) {
        GameDebug::Log(std::string("No Device ID Found In ") + rest.DEVICE_ID_AUTH() + " Showing LogIn Options",
                       GameDebug::StartUp);
        SetStage("choosing-sign-in");
        if (splashLoginPanel) splashLoginPanel->Open();
    } else {
        StartLogin();
    }
}

void SplashScreenManager::StartLogin() { StartTask(LoginFlow()); }

engine::Task<> SplashScreenManager::LoginFlow() {
    if (splashLoginPanel) splashLoginPanel->Close();
    if (loginText) loginText->GetObject().SetActive(true);
    SetStage("signing-in");
    GameDebug::Log("Signing in with the device credential", GameDebug::StartUp);
    // Names without a sprite, or sprites without a texture, are skipped: this only warms up
    // pictures and must not hold up the sign-in.
    for (const std::string& name : menuPictures)
        if (const engine::Sprite* sprite = engine::Sprites::Get(name); sprite && sprite->texture)
            sprite->texture->Prefetch();
    auto& rest = Rest::Instance();
    // Noted before the wait, so that the decision to save below rests on what this sign-in started
    // with.
    const bool candidate = rest.HasPendingCredential();
    struct Outcome {
        std::optional<User> user;
        std::optional<Rest::ErrorCode> error;
    };
    auto outcome = std::make_shared<Outcome>(); // the callbacks may outlive this scene
    rest.Login([outcome](Rest::ResponseData<User> reply) { outcome->user = std::move(reply.Data); },
               [outcome](Rest::ErrorCode error) { outcome->error = std::move(error); }, true);
    // This wait has no limit of its own; it relies on Login calling one of its two callbacks.
    co_await engine::WaitUntil([outcome] { return outcome->user || outcome->error; });
    if (loginText) loginText->GetObject().SetActive(false);
    Outcome& result = *outcome;
    if (result.user) {
        // A new credential (from the Google sign-in) is stored only now that it has signed in.
        if (candidate) rest.Save();
        OnLoginSuccessful(std::move(*result.user));
        co_return;
    }
    const Rest::ResponseCode code = result.error ? result.error->ResponseCode : Rest::ResponseCode::CantConnectServer;
    const std::string text = "Login Error " + ResponseCodeName(code);
    Toast(text);
    GameDebug::LogError(text, GameDebug::StartUp);
    if (RefusesCredential(code)) {
        SetStage("choosing-sign-in");
        if (splashLoginPanel) splashLoginPanel->Open();
    } else {
        // No connection or a server in trouble says nothing about the credential: keep it, try again.
        OfferRetry([this] { StartLogin(); });
    }
}

void SplashScreenManager::OnLoginSuccessful(User user) { StartTask(AfterLogin(std::move(user))); }

SplashScreenManager::LoadingTasks SplashScreenManager::Begin(std::string hit, engine::Task<> work,
                                                             std::function<bool()> failed) {
    // The state is shared by the tracked work and the returned step, so the bar can ask about work
    // that ended long before its turn. Without a failed function, Failed() stays false and only
    // done or the time limit ends the wait.
    auto state = std::make_shared<StepState>();
    state->failed = std::move(failed);
    StartTask(Track(std::move(work), state));
    return {state, std::move(hit)};
}

engine::Task<> SplashScreenManager::AfterLogin(User user) {
    SetStage("loading-configuration");
    auto& socket = SocketConnectionManager::Instance();
    // A second pass through here would otherwise leave two subscriptions; 0 means there is none.
    if (registeredSub) socket.OnConnectionRegistered.Unsubscribe(registeredSub);
    registeredSub = socket.OnConnectionRegistered.Subscribe(Life(), [this] { OnSocketConnected(); });
    Localization::LocalizationManager::Instance();
    UserManager::Instance().SetUser(user);

    auto& config = ConfigManager::Instance();
    std::vector<LoadingTasks> configuration;
    // The configuration goes first and alone, because the version check needs it and a refused
    // build should not start the other steps. Its text key is empty as the bar isn't showing yet.
    configuration.push_back(Begin("", config.Refresh(), [] { return ConfigManager::Instance().failed; }));
    const double configStart = engine::Time::UnscaledNow();
    const auto configState = configuration.front().task;
    co_await engine::WaitUntil([configState, configStart, this] {
        return configState->done || configState->Failed() || engine::Time::UnscaledNow() - configStart > stepTimeout;
    });
    if (!configState->done) {
        // A failed step has shown its own toast, so this one is for the time limit only.
        if (!configState->Failed()) Toast(Text("startup-step-timeout"));
        OfferRetry();
        co_return;
    }

    const auto version = config.GetVersionConfig();
    const User& account = user; // as it signed in
    // Filled in before the version checks, so the label is there even when they stop the start-up.
    // Version 120 with current 125, forced 110 and account 7 reads "cv120cuv125fv110/i7"; without
    // a version row both server numbers are 0.
    if (clientDetailText)
        clientDetailText->SetText(Format("cv{0}cuv{1}fv{2}/i{3}", GlobalData::Instance().Version(),
                                         version ? version->CurrentVersion : 0u, version ? version->ForceVersion : 0u,
                                         account.ID));
    if (!version) {
        SetStage("version-missing");
        Toast(Text("version-missing"));
        OfferRetry();
        co_return;
    }
    if (!CheckVersion()) {
        ShowForceUpdate();
        co_return;
    }

    SetStage("loading");
    auto& hooks = app::StartupHooks::TutorialState;
    auto& shop = app::StartupHooks::ShopData;
    auto unitsFailed = std::make_shared<bool>(false);
    std::vector<LoadingTasks> steps;
    // Each Begin starts its work at once, so the steps overlap; their order in the vector only
    // decides the order in which the bar waits for them.
    steps.push_back(Begin("loading-tutorials", hooks.run ? hooks.run() : engine::Task<>(), hooks.failed));
    steps.push_back(
        Begin("loading-unit-balance", RefreshUnitData(unitsFailed), [unitsFailed] { return *unitsFailed; }));
    steps.push_back(Begin("loading-chest-balance", ChestBalanceManager::Instance().RefreshData()));
    steps.push_back(Begin("loading-avatars", AvatarSystem::AvatarManager::Instance().GetData(),
                          [] { return AvatarSystem::AvatarManager::Instance().failed; }));
    auto marketFailed = std::make_shared<bool>(false);
    steps.push_back(
        Begin("loading-market", MarketSystem::Initialize(marketFailed), [marketFailed] { return *marketFailed; }));
    steps.push_back(Begin("loading-shop", shop.run ? shop.run() : engine::Task<>(), shop.failed));
    if (!co_await StartLoadingBar(std::move(steps))) {
        OfferRetry();
        co_return;
    }

    SFXSystem::SoundManager::Instance();
    if (loadingText) loadingText->SetKey("connecting-to-server");
    GameDebug::LogFormat("Server Current Version {0} Client Current Version {1} Force Version {2} ", GameDebug::StartUp,
                         version->CurrentVersion, GlobalData::Instance().Version(), version->ForceVersion);
    GameDebug::LogFormat("User {0}#{1} LoggedIn Data {2}", GameDebug::StartUp, account.Username, account.Tag,
                         LoggableAccount(account));
    SetStage("connecting");
    socket.StartConnection();
    co_await AwaitRegistration();
}

engine::Task<> SplashScreenManager::AwaitRegistration() {
    const double start = engine::Time::UnscaledNow();
    // Running out of time doesn't cancel the subscription. If the server registers the account
    // while the retry dialogue is open, OnSocketConnected still hands over and CheckForScene hides
    // the dialogue.
    co_await engine::WaitUntil(
        [this, start] { return handedOver || engine::Time::UnscaledNow() - start > registerTimeout; });
    if (handedOver) co_return;
    SetStage("not-registered");
    Toast(Text("realtime-not-registered"));
    // Only the connection is tried again: the account, the loaded data and the subscription from
    // AfterLogin are kept.
    OfferRetry([this] {
        SetStage("connecting");
        SocketConnectionManager::Instance().StartConnection();
        StartTask(AwaitRegistration());
    });
}

// The forced version itself is still accepted: with 12 forced, build 12 passes and 11 is refused.
// A missing row gives false too, so AfterLogin deals with that case first and false there means an
// old build.
bool SplashScreenManager::CheckVersion() const {
    const auto version = ConfigManager::Instance().GetVersionConfig();
    return version && GlobalData::Instance().Version() >= version->ForceVersion;
}

// The count must not be 0. For 3 of 7 the quotient is about 0.4286, times 100 is 42.86, and the
// result is 42.
int SplashScreenManager::Percent(int index, int count) {
    return static_cast<int>(std::floor(static_cast<float>(index) / static_cast<float>(count) * 100.0f));
}

engine::Task<bool> SplashScreenManager::StartLoadingBar(std::vector<LoadingTasks> tasks) {
    // One part more than there are steps, left over for the realtime connection. With six steps
    // the count is 7, so the text goes from 14% after the first to 85% after the last and doesn't
    // reach 100% here.
    const int count = static_cast<int>(tasks.size()) + 1;
    if (loadingBar) {
        loadingBar->GetObject().SetActive(true);
        loadingBar->minValue = 0;
        loadingBar->maxValue = static_cast<float>(count);
        loadingBar->SetValue(0);
    }
    if (loadingText) loadingText->GetObject().SetActive(true);
    if (loadingPercentText) loadingPercentText->SetText("0%");
    int index = 0;
    for (const LoadingTasks& step : tasks) {
        if (loadingText) loadingText->SetKey(step.hit);
        // The clock starts when the bar turns to this step, not when its work began. With a limit
        // of 45 seconds and a first step that took 40, the second has until 85 seconds after the
        // start; one already finished passes at once.
        const double start = engine::Time::UnscaledNow();
        const auto state = step.task;
        const float limit = stepTimeout;
        co_await engine::WaitUntil([state, start, limit] {
            return state->done || state->Failed() || engine::Time::UnscaledNow() - start > limit;
        });
        if (!state->done) {
            if (!state->Failed()) Toast(Text("startup-step-timeout"));
            GameDebug::LogErrorFormat("The start-up step {0} did not finish", GameDebug::StartUp, step.hit);
            co_return false;
        }
        ++index;
        const std::string percent = Format("{0}%", Percent(index, count));
        if (loadingPercentText) loadingPercentText->SetText(percent);
        GameDebug::LogFormat("Loading bar at {0} after {1}", GameDebug::StartUp, percent, step.hit);
        if (loadingBar) {
            engine::Slider* bar = loadingBar.Get();
            // Steps may finish less than 0.4 seconds apart, so the previous move is completed
            // first; otherwise two tweens would write to the same bar.
            engine::Tweens::Complete(*bar);
            engine::Tweens::To(
                *bar, [bar] { return bar->Value(); }, [bar](float v) { bar->SetValue(v); }, static_cast<float>(index),
                0.4f);
        }
    }
    co_return true;
}

// One army request feeds both the unit and the spell balances. After an error done stays false and
// this coroutine doesn't return, so the bar learns of it through the failed flag and can't take
// the step for finished.
engine::Task<> SplashScreenManager::RefreshUnitData(std::shared_ptr<bool> failed) {
    auto done = std::make_shared<bool>(false);
    Rest::Instance().GetArmy(
        [done](const Rest::ResponseData<std::vector<ServerConnection::Army>>& reply) {
            UnitBalanceManager::Instance().RefreshData(reply);
            SpellBalanceManager::Instance().RefreshData(reply);
            *done = true;
        },
        [failed](const Rest::ErrorCode& error) {
            *failed = true;
            Toast(Format("Error While getting Unit Balance {0}", ResponseCodeName(error.ResponseCode)));
        },
        true);
    co_await engine::WaitUntil([done] { return *done; });
}

void SplashScreenManager::OnSocketConnected() {
    auto& socket = SocketConnectionManager::Instance();
    // Unsubscribing and the handedOver check together let the hand-over happen once per manager,
    // even if the server registers the account again after a reconnect. The flag also ends the
    // wait in AwaitRegistration.
    socket.OnConnectionRegistered.Unsubscribe(registeredSub);
    registeredSub = 0;
    if (handedOver) return;
    handedOver = true;
    CheckForScene();
}

void SplashScreenManager::CheckForScene() {
    if (auto* dialogue = DialogueBoxSystem::DialogueBoxController::Instance(); dialogue && dialogue->isShowing)
        dialogue->Hide();
    const auto& hasTutorial = app::StartupHooks::HasTutorial;
    SetStage("handed-over");
    // Asking the hook can itself start the tutorial, so it is asked once, as the last step, and
    // nothing may open another scene after it says true.
    if (hasTutorial && hasTutorial("gameplay-basics")) return; // the route opens the match scene itself
    LoadScreenManager::OpenScene(LoadScreenManager::SceneName::MainMenu);
}

// Neither button continues the start-up: one opens the store's panel, the other quits.
void SplashScreenManager::ShowForceUpdate() {
    SetStage("force-update");
    auto* dialogue = DialogueBoxSystem::DialogueBoxController::Instance();
    if (!dialogue) return;
    dialogue->Refresh()
        .SetTextKey("force-update")
        .OnOkButton("update", [] { GlobalData::Instance().Market().OpenMarketPanel(); })
        .OnNoButton("exit", [] { Quit(); })
        .Show(false, 0.2f);
}

// Without a dialogue controller nothing is offered and again is not run.
void SplashScreenManager::OfferRetry(std::function<void()> again) {
    if (!again) again = [] { LoadScreenManager::OpenScene(LoadScreenManager::SceneName::Splash); };
    auto* dialogue = DialogueBoxSystem::DialogueBoxController::Instance();
    if (!dialogue) return;
    dialogue->Refresh()
        .SetTextKey("startup-failed")
        .OnOkButton("startup-try-again",
                    [again] {
                        // Hidden before again runs, so that a dialogue which again opens isn't the
                        // one that gets closed.
                        if (auto* box = DialogueBoxSystem::DialogueBoxController::Instance()) box->Hide();
                        again();
                    })
        .OnNoButton("startup-quit", [] { Quit(); })
        .Show(false, 0.6f);
}
