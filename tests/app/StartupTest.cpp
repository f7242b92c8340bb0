// The start-up as a player meets it: the real splash scene on the headless app, against the real embedded
// backend on loopback. A new player registers a Persian name, watches the bar fill and is signed in again
// after a restart; failures end in the sign-in choice or a try-again dialogue, never in a wait without
// end; and no secret reaches the log or a file in the clear. Pictures go to $ZELKORA_SCREENSHOTS, else
// ./screens.
#include "GameStart.h"
#include "app/Boot.h"
#include "app/Services.h"
#include "app/SignInPanels.h"
#include "app/SplashScreenManager.h"
#include "backend/Backend.h"
#include "battle/match/MatchMode.h"
#include "engine/assets/Assets.h"
#include "engine/device/DataDirectory.h"
#include "engine/device/DeepLinks.h"
#include "engine/device/SecureStore.h"
#include "engine/device/Url.h"
#include "engine/network/HttpClient.h"
#include "engine/rendering/Sprite.h"
#include "engine/scene/Object.h"
#include "engine/scene/Runtime.h"
#include "engine/testing/Harness.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Slider.h"
#include "foundation/Extensions.h"
#include "foundation/GameDebug.h"
#include "foundation/GamePlayBalance.h"
#include "foundation/LoadScreen.h"
#include "foundation/Localization.h"
#include "foundation/Notifications.h"
#include "foundation/Preferences.h"
#include "foundation/Tag.h"
#include "menu/MainMenuManager.h"
#include "menu/settings/SettingsPanel.h"
#include "server/AvatarManager.h"
#include "server/ConfigManager.h"
#include "server/RestfulManager.h"
#include "server/SocketConnectionManager.h"
#include "server/UserManager.h"
#include "tutorial/runner/TutorialManager.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sodium.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>
#include <sstream>
#include <unistd.h>

namespace {

using Rest = ServerConnection::Restful::RestfulManager;
using Localization::Language;
using Localization::LocalizationManager;

struct Startup : ::testing::Test {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zelkora-startup-" + std::to_string(getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::path content = dir / "assets" / "server"; // beside the game's own Managers, as it reads them
    std::unique_ptr<engine::device::SecureStore> store;
    std::unique_ptr<backend::Backend> server;
    std::unique_ptr<engine::Harness> h;
    std::string url; // the server's, also once it has stopped

    void SetUp() override {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "data");
        std::filesystem::create_directories(content.parent_path());
        std::filesystem::copy(backend::Backend::DefaultContentDir(), content);
        std::filesystem::create_directory_symlink(backend::Backend::DefaultContentDir().parent_path() / "Managers",
                                                  content.parent_path() / "Managers");
        engine::device::SetDataDirectory(dir / "data");
        engine::device::SetUrlOpener("true"); // the browser: accepts the page and does nothing
        store =
            std::make_unique<engine::device::SecureStore>(dir / "data" / "s.sealed", dir / "data" / "s.key", nullptr);
        game_start::ResetGameManagers();
    }
    void TearDown() override {
        h.reset();
        app::UseEmbedded(nullptr);
        game_start::ResetGameManagers();
        server.reset();
        GamePlayBalance::Instance().debug = 0;
        engine::device::SetUrlOpener("xdg-open");
        engine::device::SetDataDirectory({});
        std::filesystem::remove_all(dir);
    }

    /// The version row of the server's configuration: its value, or none to leave the row out.
    void SetVersionRow(std::optional<nlohmann::json> value) {
        auto config = nlohmann::json::parse(std::ifstream(content / "config.json"));
        auto& rows = config["config"];
        for (auto it = rows.begin(); it != rows.end(); ++it)
            if ((*it)["key"] == "version") {
                rows.erase(it);
                break;
            }
        if (value) rows.push_back({{"ID", 1}, {"key", "version"}, {"value", *value}});
        std::ofstream(content / "config.json") << config.dump();
    }
    void StartServer(std::uint16_t port = 0) {
        backend::BackendOptions options;
        options.dataDir = dir / "backend";
        options.contentDir = content;
        options.port = port;
        options.googleSignIn = true;
        options.accounts = {.hashOps = crypto_pwhash_OPSLIMIT_MIN, .hashMemory = crypto_pwhash_MEMLIMIT_MIN};
        server = std::make_unique<backend::Backend>(options);
        url = server->Url();
    }
    /// The game starts: its managers fresh, pointed at our server and store, and the splash scene loaded.
    void Launch() {
        ASSERT_NO_FATAL_FAILURE(
            game_start::Launch(h, store.get(), server.get(), game_start::ResetGameManagers, 1, 1.0f / 60, url));
        h->Step(2);
        ASSERT_NE(SplashScreenManager::Instance(), nullptr);
    }
    /// Frames, with the network's replies let in between, until `done` holds (at most `seconds` of real time).
    bool Until(const std::function<bool()>& done, double seconds = 240) {
        return game_start::Until(*h, done, seconds, 0.002);
    }
    static std::string Stage() { return SplashScreenManager::Stage(); }
    bool Shown(const char* path) const {
        auto* o = h->Find(path);
        return o && o->ActiveInHierarchy();
    }
    static DialogueBoxSystem::DialogueBoxController& Dialogue() {
        return *DialogueBoxSystem::DialogueBoxController::Instance();
    }
    static std::string DialogueKey() { return Dialogue().TextArea ? Dialogue().TextArea->Key() : std::string(); }
    void Shot(const std::string& name) {
        const char* env = std::getenv("ZELKORA_SCREENSHOTS");
        const std::filesystem::path folder = env && *env ? env : "screens";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(h->Screenshot((folder / name).string())) << name;
    }
    /// Registers `name` through the user-name panel, as a player does.
    void RegisterByName(const std::string& name) { game_start::Register(*h, name); }
    /// Runs `press` (a press of a Google sign-in button) and returns the page address it opened.
    std::string GooglePageOf(const std::function<void()>& press) {
        LogCapture log;
        GamePlayBalance::Instance().debug = GameDebug::StartUp;
        press();
        const std::string said = log.out.str();
        const auto at = said.find("Google Login ");
        EXPECT_NE(at, std::string::npos) << said;
        if (at == std::string::npos) return {};
        return said.substr(at + 13, said.find('\n', at) - at - 13);
    }
    /// The stand-in page answers as the browser would, and its link comes back to the game.
    void AnswerGooglePage(const std::string& page) {
        std::string body;
        engine::network::HttpClient::Main().Send(
            {.url = engine::device::SafeUrl(page).value_or("")},
            [&](const engine::network::HttpResponse& reply) { body = reply.body; });
        ASSERT_TRUE(Until([&] { return !body.empty(); }));
        const auto link = body.find("zelkora://auth?");
        ASSERT_NE(link, std::string::npos) << body;
        app::DeepLinks().Deliver(body.substr(link, body.find('"', link) - link));
    }
    /// The texts of the toasts in view: slid down from their place above the top edge.
    static std::vector<std::string> ToastsInView() {
        std::vector<std::string> texts;
        engine::Canvas* canvas = Extensions::DontDestroyCanvas();
        if (!canvas) return texts;
        for (const auto& child : canvas->GetObject().Children())
            if (auto* toast = child->GetComponent<QuickNotificationSystem::ToastObject>())
                if (toast->Rect().anchoredPosition.y <= 0 && toast->text) texts.push_back(toast->text->GetText());
        return texts;
    }
    std::string StoredCredential() const {
        auto read = store->Read("authID@embedded");
        return read.state == engine::device::SecretState::Found ? read.value : std::string();
    }
};

} // namespace

TEST(StartupRules, UserNamesFollowTheRule) {
    const struct {
        const char* name;
        bool valid;
    } cases[] = {
        {"ab", false},
        {"abc", true},
        {"1abc", false},
        {".abc", false},
        {"_abc", false},
        {"-abc", false},
        {"abcdefghijklmnopq", true},   // 17
        {"abcdefghijklmnopqr", false}, // 18
        {"a.b-c_d", true},
        {"آرش", true},
        {"آرش_۱۴۰۳", true},
        {"ab c", false},
        {"abc😀", false},
        {"ab\xff", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplashSystem::IsValidUsername(c.name), c.valid) << c.name;
}

TEST(StartupRules, TheBarShowsEachSeventhRoundedDown) {
    const int shown[] = {14, 28, 42, 57, 71, 85};
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(SplashScreenManager::Percent(i, 7), shown[i - 1]) << i;
}

TEST(StartupRules, TheSignInPageAndItsAnswerAreReadAsWritten) {
    EXPECT_EQ(Utility::GooglePageAddress("http://127.0.0.1:9", Utility::GoogleAuthModel("dev-1", "Bazaar", 12)),
              R"(http://127.0.0.1:9/auth/google/{"deviceID":"dev-1","market":"Bazaar","version":12})");
    EXPECT_EQ(Utility::DeepLinkPassword("zelkora://auth?p4ss&other=1"), "p4ss");
    EXPECT_EQ(Utility::DeepLinkPassword("zelkora://auth?a%2Bb"), "a%2Bb"); // unchanged
    EXPECT_EQ(Utility::DeepLinkPassword("zelkora://auth"), "");
}

TEST_F(Startup, ANewPlayerRegistersAPersianNameWatchesTheBarAndIsSignedInAfterARestart) {
    SetVersionRow(nlohmann::json{{"currentVersion", 1}, {"forceVersion", 1}}); // this build's: it passes
    StartServer();
    GamePlayBalance::Instance().debug = ~0u; // every log category on: no secret may show anyway
    LogCapture log;
    Launch();
    // No credential: the choice, and nothing asked of the server until the player picks.
    EXPECT_EQ(Stage(), "choosing-sign-in");
    EXPECT_TRUE(Shown("SplashCanvas/SignInChoice/Content"));
    EXPECT_EQ(engine::network::HttpClient::Main().InFlight(), 0u);
    for (auto language : {Language::FA, Language::EN}) {
        LocalizationManager::Instance().SetLanguage(language);
        h->Step(2);
        Shot(std::string("signin-") + (language == Language::FA ? "fa" : "en") + ".png");
    }
    LocalizationManager::Instance().SetLanguage(Language::FA);

    ASSERT_TRUE(h->Tap("Username"));
    h->Step(2);
    EXPECT_FALSE(Shown("SplashCanvas/SignInChoice/Content"));
    ASSERT_TRUE(h->Tap("Field"));
    h->Type("آرش_کبیر");
    for (auto language : {Language::EN, Language::FA}) {
        LocalizationManager::Instance().SetLanguage(language);
        h->Step(2);
        Shot(std::string("username-") + (language == Language::FA ? "fa" : "en") + ".png");
    }
    ASSERT_TRUE(h->Tap("Register"));

    // The bar fills a seventh after each step, strictly in order, and stops short of the end.
    int pictured = 0; // in Persian, then a frame later in English
    auto bar = h->Find("SplashCanvas/LoadingBar")->GetComponent<engine::Slider>()->GetHandle<engine::Slider>();
    ASSERT_TRUE(Until([&] {
        if (bar && bar->Value() >= 3 && pictured < 2) {
            Shot(pictured == 0 ? "splash-loading-fa.png" : "splash-loading-en.png");
            LocalizationManager::Instance().SetLanguage(pictured == 0 ? Language::EN : Language::FA);
            ++pictured;
        }
        return Stage() == "handed-over";
    })) << Stage();
    std::vector<std::string> shown;
    const std::string lines = log.out.str();
    for (auto at = lines.find("% after "); at != std::string::npos; at = lines.find("% after ", at + 1))
        shown.push_back(lines.substr(lines.rfind(' ', at) + 1, at - lines.rfind(' ', at)) +
                        lines.substr(at + 8, lines.find('\n', at) - at - 8));
    EXPECT_EQ(shown,
              (std::vector<std::string>{"14%loading-tutorials", "28%loading-unit-balance", "42%loading-chest-balance",
                                        "57%loading-avatars", "71%loading-market", "85%loading-shop"}));
    // A new player lands in the first lesson, whose match opens in place of the menu.
    EXPECT_EQ(LoadScreenManager::loadingScene, LoadScreenManager::SceneName::GamePlay);
    EXPECT_TRUE(TutorialManager::Instance().Routes.at("gameplay-basics").IsRunning());

    auto& rest = Rest::Instance();
    const auto& user = *UserManager::Instance().UserData;
    EXPECT_EQ(user.Username, "آرش_کبیر");
    const std::uint32_t account = user.ID;
    // The password kept is the one the server issued, not the one sent with the registration.
    EXPECT_EQ(rest.Password, user.GoogleID);
    EXPECT_FALSE(rest.HasPendingCredential());
    EXPECT_NE(StoredCredential().find(rest.DeviceID), std::string::npos);
    EXPECT_TRUE(SocketConnectionManager::Instance().Registered());

    const std::vector<std::string> secrets = {rest.Password, user.Token, SocketConnectionManager::Instance().Token};
    for (const auto& secret : secrets)
        ASSERT_GE(secret.size(), 16u);
    const std::string said = log.out.str();
    EXPECT_NE(said.find("LoggedIn Data"), std::string::npos); // the account line is there, without them
    for (const auto& secret : secrets)
        EXPECT_EQ(said.find(secret), std::string::npos) << "a secret is in the log";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir / "data")) {
        if (!entry.is_regular_file()) continue;
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        for (const auto& secret : secrets)
            EXPECT_EQ(bytes.find(secret), std::string::npos) << entry.path() << " holds a secret in the clear";
    }

    // Quit and start again: signed in at once, to the same account.
    Launch();
    EXPECT_FALSE(Shown("SplashCanvas/SignInChoice/Content"));
    ASSERT_TRUE(Until([] { return Stage() == "handed-over"; })) << Stage();
    EXPECT_EQ(UserManager::Instance().UserData->ID, account);
}

TEST_F(Startup, ARefusedSignInOpensTheChoiceAndAnyOtherFailureKeepsTheCredentialAndOffersToTryAgain) {
    StartServer();
    const std::string credential = R"({"Username":"device-x","Password":"not-the-password"})";
    ASSERT_TRUE(store->Write("authID@embedded", credential));

    Launch(); // the server doesn't know the credential
    ASSERT_TRUE(Until([] { return Stage() == "choosing-sign-in"; })) << Stage();
    EXPECT_TRUE(Shown("SplashCanvas/SignInChoice/Content"));
    EXPECT_FALSE(Dialogue().isShowing);
    EXPECT_EQ(StoredCredential(), credential);

    const std::uint16_t port = server->Port();
    server.reset(); // nobody answers: that says nothing about the credential
    Launch();
    ASSERT_TRUE(Until([] { return Dialogue().isShowing; })) << Stage();
    EXPECT_EQ(DialogueKey(), "startup-failed");
    EXPECT_FALSE(Shown("SplashCanvas/SignInChoice/Content"));
    EXPECT_EQ(StoredCredential(), credential);
    h->StepSeconds(0.6f); // the box slides in
    EXPECT_EQ(ToastsInView(), std::vector<std::string>{"Login Error CantConnectServer"});
    for (auto language : {Language::EN, Language::FA}) {
        LocalizationManager::Instance().SetLanguage(language);
        h->Step(2);
        Shot(std::string("startup-failed-") + (language == Language::FA ? "fa" : "en") + ".png");
    }

    // The server is back; trying again signs in again (and is refused again, as this credential is unknown).
    StartServer(port);
    h->StepSeconds(0.6f); // the box slides in
    ASSERT_TRUE(h->Tap("Ok"));
    ASSERT_TRUE(Until([] { return Stage() == "choosing-sign-in"; })) << Stage();
}

TEST_F(Startup, AnOldBuildSeesOnlyTheUpdateDialogueAndAMissingVersionRowOffersToTryAgain) {
    const struct {
        std::optional<nlohmann::json> row;
        const char* stage;
        const char* dialogue;
        const char* toast; // a key, or empty for none
    } cases[] = {
        {nlohmann::json{{"currentVersion", 9}, {"forceVersion", 9}}, "force-update", "force-update", ""},
        {std::nullopt, "version-missing", "startup-failed", "version-missing"},
    };
    for (const auto& c : cases) {
        SetVersionRow(c.row);
        StartServer();
        Launch();
        RegisterByName("Arman");
        ASSERT_TRUE(Until([&] { return Stage() == c.stage; })) << c.stage << ": " << Stage();
        if (*c.dialogue) {
            h->StepSeconds(0.6f); // the box slides in
            EXPECT_TRUE(Dialogue().isShowing) << c.stage;
            EXPECT_EQ(DialogueKey(), c.dialogue);
            EXPECT_FALSE(Shown("SplashCanvas/LoadingBar")) << "no loading step starts";
            EXPECT_EQ(ToastsInView(), *c.toast
                                          ? std::vector<std::string>{LocalizationManager::Instance().GetText(c.toast)}
                                          : std::vector<std::string>{})
                << c.stage;
            if (std::string(c.stage) == "force-update") {
                EXPECT_FALSE(Dialogue().canIgnore);
                for (auto language : {Language::EN, Language::FA}) {
                    LocalizationManager::Instance().SetLanguage(language);
                    h->Step(2);
                    Shot(std::string("force-update-") + (language == Language::FA ? "fa" : "en") + ".png");
                }
            }
        }
        h.reset();
        server.reset();
        std::filesystem::remove_all(dir / "backend");
        ASSERT_TRUE(store->Erase("authID@embedded"));
    }
}

TEST_F(Startup, AnInvalidNameIsRefusedWithAToastInViewAndNeverSent) {
    StartServer();
    Launch();
    RegisterByName("1ab");
    h->StepSeconds(0.6f);
    EXPECT_EQ(ToastsInView(), std::vector<std::string>{LocalizationManager::Instance().GetText("username-not-valid")});
    EXPECT_EQ(Stage(), "choosing-sign-in");
    EXPECT_TRUE(Shown("SplashCanvas/UsernamePanel/Content")) << "the panel stays for another try";
    EXPECT_FALSE(Rest::Instance().HasPendingCredential());
}

TEST_F(Startup, ARealtimeServerThatNeverRegistersUsOffersToTryAgain) {
    StartServer();
    Launch();
    SplashScreenManager::Instance()->registerTimeout = 2;
    SocketConnectionManager::Instance().UseAddress("http://127.0.0.1:9/"); // nothing listens there
    RegisterByName("Arman");
    ASSERT_TRUE(Until([] { return Dialogue().isShowing; })) << Stage();
    EXPECT_EQ(Stage(), "not-registered");
    EXPECT_EQ(DialogueKey(), "startup-failed");

    // Trying again opens a new connection, to the server that is there now.
    SocketConnectionManager::Instance().UseAddress(server->Url());
    h->StepSeconds(0.6f); // the box slides in
    ASSERT_TRUE(h->Tap("Ok"));
    ASSERT_TRUE(Until([] { return Stage() == "handed-over"; })) << Stage();
    EXPECT_TRUE(SocketConnectionManager::Instance().Registered());
}

TEST_F(Startup, GoogleSignInKeepsTheOldCredentialUntilTheNewOneSignsIn) {
    StartServer();
    Launch();
    RegisterByName("Arman");
    ASSERT_TRUE(Until([] { return Stage() == "handed-over"; })) << Stage();
    auto& rest = Rest::Instance();
    const std::string oldDevice = rest.DeviceID, oldCredential = StoredCredential();
    const std::uint32_t account = UserManager::Instance().UserData->ID;

    // Pressed and abandoned: the credential in force and the stored one stay, and a new start signs in.
    Utility::GoogleLogin([] {});
    EXPECT_TRUE(rest.HasPendingCredential());
    EXPECT_EQ(rest.DeviceID, oldDevice);
    LoadScreenManager::OpenScene(LoadScreenManager::SceneName::Splash);
    ASSERT_TRUE(Until([] { return Stage() == "handed-over"; })) << Stage();
    EXPECT_EQ(UserManager::Instance().UserData->ID, account);
    EXPECT_EQ(StoredCredential(), oldCredential);

    // From the sign-in choice, pressed and answered: the old credential is in force until the page's link
    // has signed in, and only then is the new one stored.
    const std::string unknown = R"({"Username":"device-x","Password":"not-the-password"})";
    ASSERT_TRUE(store->Write("authID@embedded", unknown));
    Launch();
    ASSERT_TRUE(Until([] { return Stage() == "choosing-sign-in"; })) << Stage();
    const std::string page = GooglePageOf([&] { ASSERT_TRUE(h->Tap("Google")); });
    EXPECT_EQ(Rest::Instance().DeviceID, "device-x");
    EXPECT_EQ(StoredCredential(), unknown);
    AnswerGooglePage(page);
    ASSERT_TRUE(Until([] { return Stage() == "handed-over"; })) << Stage();
    EXPECT_NE(Rest::Instance().DeviceID, "device-x");
    EXPECT_NE(StoredCredential().find(Rest::Instance().DeviceID), std::string::npos);
}

TEST_F(Startup, GoogleSignInFromTheSettingsSignsInWithTheNewCredentialAndKeepsItAfterARestart) {
    StartServer();
    Launch();
    TutorialManager::Instance().IsFullUnlocked = true; // a player past the lessons: the menu opens
    RegisterByName("Shirin");
    const auto menuReady = [] { return MainMenuManager::Instance() && MainMenuManager::Instance()->IsReady(); };
    ASSERT_TRUE(Until(menuReady)) << Stage();
    const std::uint32_t account = UserManager::Instance().UserData->ID;
    const std::string oldDevice = Rest::Instance().DeviceID;

    auto* settings = MainMenuManager::Instance()->PartAs<SettingsPanel>("settings");
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(h->Tap("MenuCanvas/Lobby/Right/Settings"));
    ASSERT_TRUE(Until([&] { return settings->IsOpen(); }));
    h->StepSeconds(1.2f);
    engine::Object* google = settings->GetObject().Find("Box/Google");
    ASSERT_TRUE(google && google->ActiveInHierarchy());
    const std::string page = GooglePageOf([&] { h->TapAt(h->ScreenPoint(*google)); });
    // The page moves the account onto the new device: the old credential stops working there.
    AnswerGooglePage(page);
    ASSERT_TRUE(Until([] { return Stage() != "handed-over"; })) << "back to the splash";
    ASSERT_TRUE(Until([] { return Stage() == "handed-over" || Stage() == "choosing-sign-in"; })) << Stage();
    ASSERT_EQ(Stage(), "handed-over");
    ASSERT_TRUE(Until(menuReady)) << Stage();
    auto& rest = Rest::Instance();
    EXPECT_EQ(UserManager::Instance().UserData->ID, account);
    EXPECT_NE(rest.DeviceID, oldDevice);
    EXPECT_FALSE(rest.HasPendingCredential());
    EXPECT_NE(StoredCredential().find(rest.DeviceID), std::string::npos);

    // Quit and start again: the stored credential is the new one and signs in to the same account.
    Launch();
    TutorialManager::Instance().IsFullUnlocked = true;
    ASSERT_TRUE(Until([] { return Stage() == "handed-over" || Stage() == "choosing-sign-in"; })) << Stage();
    ASSERT_EQ(Stage(), "handed-over");
    EXPECT_EQ(UserManager::Instance().UserData->ID, account);
}

TEST_F(Startup, AvatarsFallBackToTheDefaultPicture) {
    StartServer();
    Launch();
    auto& avatars = AvatarSystem::AvatarManager::Instance();
    ASSERT_FALSE(avatars.datas.empty());
    const std::string firstName = avatars.datas[0].name;
    avatars.Apply({{{}, 999, "nobody"}, {{}, avatars.datas[1].id, "renamed"}});
    EXPECT_EQ(avatars.datas[0].name, firstName); // not listed: keeps its name
    EXPECT_EQ(avatars.datas[1].name, "renamed");
    avatars.datas.push_back({77, "no picture"});

    for (std::uint32_t id : {999u, 77u}) {
        const engine::Sprite* sprite = nullptr;
        bool done = false;
        engine::Scheduler::Main().Start([](AvatarSystem::AvatarManager* m, std::uint32_t which,
                                           const engine::Sprite** out, bool* finished) -> engine::Task<> {
            *out = co_await m->GetAvatar(which);
            *finished = true;
        }(&avatars, id, &sprite, &done));
        ASSERT_TRUE(Until([&] { return done; }));
        EXPECT_EQ(sprite, engine::Sprites::Get("avatars/avatars/default")) << id;
    }
    EXPECT_EQ(avatars.SpriteOf(avatars.datas[0].id).ToString(), "avatars/avatars#cadet");

    // Every avatar the server can hand out has a picture of its own.
    std::ifstream listed(engine::Assets::PathOf("server/avatars.json"));
    const auto served = nlohmann::json::parse(listed, nullptr, false);
    ASSERT_TRUE(served.contains("avatars"));
    for (const auto& avatar : served["avatars"])
        EXPECT_FALSE(avatars.SpriteOf(avatar["ID"].get<std::uint32_t>()) == avatars.defualtAvatar) << avatar["ID"];
}
