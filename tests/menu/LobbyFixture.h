#pragma once
// The main menu against the embedded server: a fresh account registered on a loopback backend, its
// configuration and chests fetched as the start-up would, then the real menu scene in the headless app,
// driven by presses. A stand-in realtime link records what the lobby emits and answers on demand.
#include "app/Registry.h"
#include "backend/Backend.h"
#include "backend/Clock.h"
#include "engine/assets/Assets.h"
#include "engine/assets/ObjectFiles.h"
#include "engine/device/DataDirectory.h"
#include "engine/device/SecureStore.h"
#include "engine/rendering/Sprite.h"
#include "engine/rigs/RigData.h"
#include "engine/scene/Runtime.h"
#include "engine/testing/Harness.h"
#include "engine/tweens/Tweens.h"
#include "engine/widgets/Canvas.h"
#include "foundation/Extensions.h"
#include "foundation/Icons.h"
#include "foundation/LoadScreen.h"
#include "foundation/Localization.h"
#include "foundation/Preferences.h"
#include "foundation/TimeManager.h"
#include "menu/MainMenuManager.h"
#include "menu/Realtime.h"
#include "server/ArmyBalance.h"
#include "server/ChestBalanceManager.h"
#include "server/ConfigManager.h"
#include "server/RestfulManager.h"
#include "server/UserManager.h"
#include "tutorial/runner/TutorialManager.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <thread>
#include <unistd.h>

struct FakeRealtime : Menu::RealtimeLink {
    std::vector<std::pair<std::string, nlohmann::json>> sent;
    std::map<std::string, Handler> handlers;
    bool connected = true;
    void Emit(const std::string& event, const nlohmann::json& payload) override { sent.emplace_back(event, payload); }
    void On(const std::string& event, Handler handler) override { handlers[event] = std::move(handler); }
    bool Connected() const override { return connected; }
    void Answer(const std::string& event, const nlohmann::json& arg) {
        if (auto it = handlers.find(event); it != handlers.end() && it->second)
            it->second(nlohmann::json::array({arg}));
    }
    int Count(const std::string& event) const {
        int n = 0;
        for (auto& [e, p] : sent)
            n += e == event;
        return n;
    }
};

struct LobbyFixture : ::testing::Test {
    using Rest = ServerConnection::Restful::RestfulManager;
    std::filesystem::path dir;
    std::unique_ptr<backend::Backend> server;
    std::unique_ptr<engine::device::SecureStore> store;
    std::unique_ptr<engine::Harness> h;
    FakeRealtime realtime;
    backend::ManualClock clock;     // the server's time; the client's countdowns are stepped by hand
    bool lessons = false;           // the tutorial's lessons are shown
    float frameSeconds = 1.0f / 60; // of each frame the harness steps

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        std::replace(name.begin(), name.end(), '/', '-'); // a parameterised test's names hold slashes
        dir = std::filesystem::temp_directory_path() / ("zelkora-menu-" + std::to_string(getpid()) + "-" + name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::device::SetDataDirectory(dir);
        Fresh();
        backend::BackendOptions options;
        options.dataDir = dir / "backend";
        options.clock = &clock;
        server = std::make_unique<backend::Backend>(options);
        store = std::make_unique<engine::device::SecureStore>(dir / "s.sealed", dir / "s.key", nullptr);
        Window({1280, 720});
        app::RegisterComponents();
        // The lessons are built afresh and, unless the test is about them, done.
        TutorialManager::ResetForTests();
        TutorialManager::Instance().IsFullUnlocked = !lessons;
        ASSERT_TRUE(engine::ObjectFiles::InstallSceneList());
        Rest& rest = Rest::Instance();
        rest.SetCredentialStore(store.get());
        rest.SetServer(server->Url(), "test");
        rest.GenerateData();
        bool done = false;
        rest.Register(
            "Sara",
            [&](Rest::ResponseData<ServerConnection::User> r) {
                // The server issues the device's password with the registration.
                if (!r.Data.GoogleID.empty()) Rest::Instance().Password = r.Data.GoogleID;
                UserManager::Instance().SetUser(std::move(r.Data));
                done = true;
            },
            [&](Rest::ErrorCode) { done = true; }, false);
        ASSERT_TRUE(Wait([&] { return done; }));
        ASSERT_TRUE(UserManager::Instance().UserData.has_value());
        ConfigManager::Instance().isDone = false;
        auto config = ConfigManager::Instance().Refresh();
        auto chests = ChestBalanceManager::Instance().RefreshData();
        engine::Scheduler::Main().Start(std::move(config));
        engine::Scheduler::Main().Start(std::move(chests));
        ASSERT_TRUE(Wait([] { return ConfigManager::Instance().isDone; }));
        h->Step(10);
        Menu::RealtimeLink::SetCurrent(&realtime);
        Persistent();
        if (!lessons) PastTheMenuLessons();
    }
    /// The lessons that the menu starts by itself are behind this player, so the menu opens free.
    static void PastTheMenuLessons() {
        for (const char* id : {TutorialManager::GAMEPLAY_SPELL_ROUTE_ID, TutorialManager::CHEST_BASIC_ROUTE_ID})
            if (auto it = TutorialManager::Instance().Routes.find(id); it != TutorialManager::Instance().Routes.end())
                it->second.PlayerReachedStep = it->second.MaxStep;
    }
    /// The canvas that outlives scenes, which toasts and the advert stand-in are made on.
    void Persistent() {
        engine::Object& root = engine::Object::Create("Persistent");
        auto& canvas = root.AddComponent<engine::Canvas>();
        canvas.sortingLayer = 500;
        root.AddComponent<engine::Raycaster>();
        engine::Object::DontDestroyOnLoad(root);
        Extensions::SetDontDestroyCanvas(&canvas);
    }
    void TearDown() override {
        Extensions::SetDontDestroyCanvas(nullptr);
        h.reset();
        Menu::RealtimeLink::SetCurrent(nullptr);
        server.reset();
        Fresh();
        std::filesystem::remove_all(dir);
        engine::device::SetDataDirectory({});
    }
    static void Fresh() {
        Preferences::OnPrefrencesChange = nullptr;
        Preferences::ResetForTests();
        Localization::LocalizationManager::ResetForTests();
        UserManager::ResetForTests();
        LoadScreenManager::ResetForTests();
        MainMenuManager::CurrentXp = 0;
    }
    /// A new headless window of that size; atlas pages belong to the renderer that loaded them.
    void Window(glm::ivec2 size) {
        Extensions::SetDontDestroyCanvas(nullptr);
        engine::Runtime::Main().Reset(); // nothing may draw with the old renderer's sprites
        h.reset();
        h = std::make_unique<engine::Harness>(size, 1, frameSeconds);
        ASSERT_TRUE(h->Ready());
        engine::Sprites::Clear();
        IconSystem::IconManager::ResetForTests(); // it keeps the flags' sprites
        engine::RigLibrary::Clear();              // and the rigs theirs
        ASSERT_TRUE(engine::Sprites::Load(engine::Assets::PathOf("atlas/index.json").string()));
        if (realtime.connected && Menu::RealtimeLink::Current()) Persistent();
    }
    /// Steps frames until `done` holds: a server's answer takes real time, a frame almost none.
    /// Frames until `done` holds. A reply from the server takes real time, which a loaded machine stretches: past
    /// `frames`, the wait goes on, a frame a millisecond, until a minute has passed in real time as well.
    bool Wait(const std::function<bool()>& done, int frames = 200000) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; !done(); ++i) {
            if (i >= frames) {
                if (std::chrono::steady_clock::now() - start > std::chrono::minutes(1)) return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            h->Step();
        }
        return true;
    }
    /// Opens a scene of the menu and waits until its start-up has run.
    MainMenuManager& OpenMenu(int scene = 1) {
        engine::Runtime::Main().LoadScene(scene);
        h->StepUntil([] { return MainMenuManager::Instance() && MainMenuManager::Instance()->IsReady(); });
        h->StepSeconds(1.2f);
        return *MainMenuManager::Instance();
    }
    const ServerConnection::User& Account() const { return *UserManager::Instance().UserData; }
    /// The designers' entries for every army the server knows, joined with its numbers, as the start-up does.
    void JoinBalance() {
        bool done = false;
        std::vector<ServerConnection::Army> armies;
        Rest::Instance().GetArmy(
            [&](Rest::ResponseData<std::vector<ServerConnection::Army>> r) {
                armies = std::move(r.Data);
                done = true;
            },
            [&](Rest::ErrorCode) { done = true; }, false);
        ASSERT_TRUE(Wait([&] { return done; }));
        ASSERT_FALSE(armies.empty());
        UnitBalanceManager::Instance().RepaintData(armies);
        SpellBalanceManager::Instance().RepaintData(armies);
    }
    /// The account as a fresh sign-in sees it.
    ServerConnection::User SignInAgain() {
        std::optional<ServerConnection::User> user;
        bool done = false;
        Rest::Instance().Login(
            [&](Rest::ResponseData<ServerConnection::User> r) {
                user = std::move(r.Data);
                done = true;
            },
            [&](Rest::ErrorCode) { done = true; }, false);
        Wait([&] { return done; });
        EXPECT_TRUE(user.has_value());
        return user.value_or(ServerConnection::User{});
    }
    void ExpectCurrenciesMatchServer() {
        const auto fresh = SignInAgain();
        const auto& mine = Account();
        EXPECT_EQ(mine.Star, fresh.Star);
        EXPECT_EQ(mine.Medal, fresh.Medal);
        EXPECT_EQ(mine.XP, fresh.XP);
        EXPECT_EQ(mine.Flag, fresh.Flag);
        EXPECT_EQ(mine.Chests.size(), fresh.Chests.size());
    }
    /// The game's dialogue box, which lives on the persistent canvas of the first scene, made on this test's.
    static void MakeDialogueBox() {
        auto scene = engine::Assets::LoadJson("scenes/Splash.json");
        ASSERT_TRUE(scene.has_value());
        for (const auto& root : (*scene)["objects"])
            for (const auto& child : root.value("children", nlohmann::json::array()))
                if (child.value("name", "") == "DialogueBox") {
                    // Its references are written from the scene's root, down through its canvas, which is
                    // named here as there.
                    const nlohmann::json stretch = {
                        {"type", "RectTransform"}, {"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}};
                    const nlohmann::json holder = {
                        {"name", "Scene"},
                        {"components", {stretch}},
                        {"children", {{{"name", "LoadingCanvas"}, {"components", {stretch}}, {"children", {child}}}}}};
                    ASSERT_NE(engine::ObjectFiles::Instantiate("scenes/Splash.json", holder,
                                                               &Extensions::DontDestroyCanvas()->GetObject()),
                              nullptr);
                    return;
                }
        FAIL() << "no dialogue box";
    }
    void Shot(const std::string& name) {
        const char* d = std::getenv("ZELKORA_SCREENSHOTS");
        const std::filesystem::path folder = d && *d ? d : "screens";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(h->Screenshot((folder / name).string())) << name;
    }
};
