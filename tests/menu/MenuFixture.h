#pragma once
// The real game, headless, signed in to its own embedded server as a new player, with a canvas of the
// menu's screens to press on. `FreshSignIn` asks the server for the account as a new sign-in would see it.
#include "app/Boot.h"
#include "app/Services.h"
#include "engine/assets/ObjectFiles.h"
#include "engine/device/DataDirectory.h"
#include "engine/device/SecureStore.h"
#include "engine/network/HttpClient.h"
#include "engine/scene/Runtime.h"
#include "engine/testing/Harness.h"
#include "foundation/Extensions.h"
#include "foundation/LoadScreen.h"
#include "foundation/Localization.h"
#include "foundation/Notifications.h"
#include "foundation/Panel.h"
#include "foundation/Preferences.h"
#include "menu/shop/ShopManager.h"
#include "server/ArmyBalance.h"
#include "server/ChestBalanceManager.h"
#include "server/RestfulManager.h"
#include "server/UserManager.h"
#include "server/Wire.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace menu_testing {

using ServerConnection::User;
using ServerConnection::Restful::RestfulManager;

/// What a sign-in tells about the player's progress, in one comparable text.
inline std::string Progress(const User& user) {
    nlohmann::ordered_json j;
    j["star"] = user.Star;
    j["medal"] = user.Medal;
    j["xp"] = user.XP;
    j["flag"] = user.Flag;
    nlohmann::ordered_json armies = nlohmann::ordered_json::object();
    if (user.Armies)
        for (const auto& a : *user.Armies)
            armies[a.UUID] = {a.Army ? a.Army->ID : 0, a.Level, a.Cards, a.UltraPowerLevel, a.UltraPowerCards};
    j["armies"] = armies;
    nlohmann::ordered_json decks = nlohmann::ordered_json::array();
    if (user.Decks)
        for (const auto& d : *user.Decks) {
            nlohmann::ordered_json placed = nlohmann::ordered_json::array();
            if (d.Armies)
                for (const auto& a : *d.Armies)
                    placed.push_back({a.X, a.Y, a.ArmyData ? a.ArmyData->UUID : "", a.ArmyData ? a.ArmyData->Level : 0,
                                      a.ArmyData ? a.ArmyData->UltraPowerLevel : 0});
            decks.push_back({d.ID, d.Order, d.IsActive, placed});
        }
    j["decks"] = decks;
    nlohmann::ordered_json chests = nlohmann::ordered_json::array();
    for (const auto& c : user.Chests)
        chests.push_back({c.ID, c.Chest ? c.Chest->ID : 0, static_cast<int>(c.State)});
    j["chests"] = chests;
    return j.dump();
}

struct MenuFixture : ::testing::Test {
    std::filesystem::path dataDir =
        std::filesystem::temp_directory_path() / ("zelkora-menu-" + std::to_string(getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::unique_ptr<engine::device::SecureStore> store;
    std::unique_ptr<engine::Harness> h;
    engine::Object* canvas = nullptr;
    std::vector<bool> locks; // every raise of the input lock, in order

    void SetUp() override {
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        engine::device::SetDataDirectory(dataDir);
        ResetManagers();
        h = std::make_unique<engine::Harness>(glm::ivec2{1280, 720});
        ASSERT_TRUE(h->Ready());
        ASSERT_TRUE(app::Boot());
        h->Step(2);
        // Only the persistent canvas (toasts, dialogue box) stays; the screens under test go on a canvas of
        // their own.
        for (auto& root : engine::Runtime::Main().ActiveScene().Roots())
            if (root->Name() != "Main Camera") engine::Object::Destroy(root.get());
        h->Step();
        ASSERT_TRUE(app::StartServer(""));
        store = std::make_unique<engine::device::SecureStore>(dataDir / "s.sealed", dataDir / "s.key", nullptr);
        auto& rest = RestfulManager::Instance();
        rest.SetCredentialStore(store.get());
        rest.SetServer(app::ServerUrl(), "embedded");
        rest.OnLockGame.Subscribe([this](bool on) { locks.push_back(on); });
        rest.GenerateData();
        auto done = std::make_shared<bool>(false);
        rest.Register(
            "Tester",
            [done](RestfulManager::ResponseData<User> reply) {
                // The server issues the device's password with the registration.
                RestfulManager::Instance().Password = reply.Data.GoogleID;
                UserManager::Instance().SetUser(std::move(reply.Data));
                *done = true;
            },
            [done](RestfulManager::ErrorCode e) {
                ADD_FAILURE() << "register: " << e.RawData;
                *done = true;
            },
            false);
        ASSERT_TRUE(Until([done] { return *done; }));
        ASSERT_TRUE(UserManager::Instance().UserData.has_value());
        JoinBalance();
        canvas = engine::ObjectFiles::Instantiate(
            "test-canvas",
            nlohmann::json{{"name", "Canvas"}, {"components", {{{"type", "Canvas"}}, {{"type", "Raycaster"}}}}},
            nullptr);
        ASSERT_NE(canvas, nullptr);
    }
    void TearDown() override {
        h.reset();
        app::StopServer();
        ResetManagers();
        store.reset();
        engine::device::SetDataDirectory({});
        std::filesystem::remove_all(dataDir);
    }
    static void ResetManagers() {
        PanelSystem::Panel::OpenPanel.clear();
        LoadScreenManager::ResetForTests();
        Preferences::ResetForTests();
        Localization::LocalizationManager::ResetForTests();
        RestfulManager::ResetForTests();
        UserManager::ResetForTests();
        ShopManager::ResetForTests();
        UnitBalanceManager::ResetForTests();
        SpellBalanceManager::ResetForTests();
        ChestBalanceManager::ResetForTests();
    }

    /// Steps frames until `done` holds or `seconds` of real time have passed.
    bool Until(const std::function<bool()>& done, double seconds = 90) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            engine::network::HttpClient::Main().Wait(0.002);
            h->Step();
        }
        return done();
    }
    /// Runs a task to its end.
    template <typename T>
    T Run(engine::Task<T> task) {
        auto result = std::make_shared<std::optional<T>>();
        auto life = engine::MakeLifeToken();
        engine::Scheduler::Main().Start(
            [](engine::Task<T> inner, std::shared_ptr<std::optional<T>> out) -> engine::Task<> {
                *out = co_await inner;
            }(std::move(task), result),
            life);
        EXPECT_TRUE(Until([&] { return result->has_value(); }));
        return result->value_or(T{});
    }
    void Run(engine::Task<> task) {
        auto done = std::make_shared<bool>(false);
        auto life = engine::MakeLifeToken();
        engine::Scheduler::Main().Start(
            [](engine::Task<> inner, std::shared_ptr<bool> out) -> engine::Task<> {
                co_await inner;
                *out = true;
            }(std::move(task), done),
            life);
        EXPECT_TRUE(Until([&] { return *done; }));
    }

    /// The designers' entries for every army the server knows, joined with its numbers, as the start-up does.
    void JoinBalance() {
        auto done = std::make_shared<bool>(false);
        auto got = std::make_shared<std::vector<ServerConnection::Army>>();
        RestfulManager::Instance().GetArmy(
            [done, got](RestfulManager::ResponseData<std::vector<ServerConnection::Army>> reply) {
                *got = std::move(reply.Data);
                *done = true;
            },
            [done](RestfulManager::ErrorCode) { *done = true; }, false);
        ASSERT_TRUE(Until([done] { return *done; }));
        const auto& armies = *got;
        ASSERT_FALSE(armies.empty());
        auto& units = UnitBalanceManager::Instance();
        auto& spells = SpellBalanceManager::Instance();
        // The game's catalog may have made the entries already; the others are made here.
        auto has = [](const auto& entries, const std::string& key) {
            return std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e.Key() == key; });
        };
        for (const auto& army : armies) {
            if (army.Type == 3 && !has(spells.data, army.Name))
                spells.data.emplace_back(std::make_unique<Balance::OpaqueKindPart>(army.Name));
            else if (army.Type != 3 && !has(units.data, army.Name))
                units.data.emplace_back(std::make_unique<Balance::OpaqueKindPart>(army.Name));
        }
        // Pictures for entries that have none of their own yet.
        for (auto& e : spells.data)
            if (e.icon.empty()) e.icon = "icons/spells/" + e.Key();
        for (auto& e : units.data)
            if (e.icon.empty()) e.icon = "icons/rewards/army";
        units.RepaintData(armies);
        spells.RepaintData(armies);
    }

    /// The account as a new sign-in on this device receives it.
    std::string FreshSignIn() {
        auto done = std::make_shared<bool>(false);
        auto got = std::make_shared<std::optional<User>>();
        RestfulManager::Instance().Login(
            [done, got](RestfulManager::ResponseData<User> reply) {
                *got = std::move(reply.Data);
                *done = true;
            },
            [done](RestfulManager::ErrorCode e) {
                ADD_FAILURE() << "sign-in: " << e.RawData;
                *done = true;
            },
            false);
        EXPECT_TRUE(Until([done] { return *done; }));
        auto& user = *got;
        // A sign-in ends the session before it: the menu goes on with the new token.
        if (user.has_value() && UserManager::Instance().UserData) UserManager::Instance().UserData->Token = user->Token;
        return user ? Progress(*user) : std::string("no sign-in");
    }
    std::string Client() const { return Progress(*UserManager::Instance().UserData); }

    /// Saves the frame as a PNG into $ZELKORA_SCREENSHOTS, else ./screens.
    void Shot(const std::string& name) {
        const char* dir = std::getenv("ZELKORA_SCREENSHOTS");
        const std::filesystem::path folder = dir && *dir ? dir : "screens";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(h->Screenshot((folder / name).string())) << name;
    }
    static void Speak(Localization::Language language) {
        Localization::LocalizationManager::Instance().SetLanguage(language);
    }
    static const char* Suffix(Localization::Language language) {
        return language == Localization::Language::FA ? "fa" : "en";
    }
    /// Makes one of the menu's screens from its template on the test canvas.
    template <typename T>
    T* Make(const char* file) {
        auto* made = engine::ObjectFiles::Instantiate(file, canvas);
        EXPECT_NE(made, nullptr) << file;
        T* screen = made ? made->GetComponentInChildren<T>(true) : nullptr;
        EXPECT_NE(screen, nullptr) << file;
        return screen;
    }

    /// Points the client at another server for the rest of the test.
    void Serve(const std::string& url) {
        auto& rest = RestfulManager::Instance();
        const std::string id = rest.DeviceID, password = rest.Password;
        rest.SetServer(url, "test-server");
        rest.DeviceID = id;
        rest.Password = password;
    }
    /// Whether every lock taken was given back.
    bool Unlocked() const { return locks.empty() || !locks.back(); }
    /// The texts of the toasts now on the persistent canvas, oldest first.
    static std::vector<std::string> Toasts() {
        std::vector<QuickNotificationSystem::ToastObject*> toasts;
        if (auto* canvas = Extensions::DontDestroyCanvas()) canvas->GetObject().GetComponentsInChildren(toasts, true);
        std::vector<std::string> texts;
        for (auto* t : toasts)
            if (t->text) texts.push_back(t->text->GetText());
        return texts;
    }
};

} // namespace menu_testing
