#pragma once
// What the tests that start the whole game share: the managers of the account and the start-up made anew, as after
// quitting the game, the log capture of the foundation tests, and the start itself: a new window, the game booted
// into its splash scene on a server of the test's, and a new player registering a name as a player does.
#include "app/Boot.h"
#include "app/Services.h"
#include "backend/Backend.h"
#include "battle/match/LocalModes.h"
#include "engine/core/Time.h"
#include "engine/device/DataDirectory.h"
#include "engine/device/SecureStore.h"
#include "engine/device/Url.h"
#include "engine/network/HttpClient.h"
#include "engine/rigs/RigData.h"
#include "engine/tasks/Scheduler.h"
#include "engine/testing/Harness.h"
#include "foundation/ColorManager.h"
#include "foundation/FoundationFixture.h"
#include "foundation/Icons.h"
#include "foundation/LoadScreen.h"
#include "foundation/Localization.h"
#include "foundation/Preferences.h"
#include "foundation/Tag.h"
#include "server/ArmyBalance.h"
#include "server/AvatarManager.h"
#include "server/ConfigManager.h"
#include "server/RestfulManager.h"
#include "server/SocketConnectionManager.h"
#include "server/UserManager.h"
#include "tutorial/runner/TutorialManager.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sodium.h>
#include <string>

namespace game_start {

/// The connection, the account, its configuration and avatars, the loading screen, the preferences and the texts.
inline void ResetAccountManagers() {
    SocketConnectionManager::ResetForTests();
    ServerConnection::Restful::RestfulManager::ResetForTests();
    UserManager::ResetForTests();
    ConfigManager::ResetForTests();
    AvatarSystem::AvatarManager::ResetForTests();
    LoadScreenManager::ResetForTests();
    Preferences::ResetForTests();
    Localization::LocalizationManager::ResetForTests();
}

/// Everything else a new process of the game starts without: the tutorial and its steps' data, the managers that
/// keep sprites and rigs of the last window's atlas, the balance, the current match mode and the tags.
inline void ResetGameManagers() {
    ResetAccountManagers();
    TutorialManager::ResetForTests();
    TutorialManager::Step::ClearData();
    IconSystem::IconManager::ResetForTests();
    ColorManager::ResetForTests();
    UnitBalanceManager::ResetForTests();
    SpellBalanceManager::ResetForTests();
    engine::RigLibrary::Clear();
    GameplaySystem::Modes::MatchMode::CurrentGameMode = nullptr; // the lesson's mode went with the manager
    GameplaySystem::Modes::TutorialMatchMode::OnSendCommand = nullptr;
    GameplaySystem::Modes::TutorialMatchMode::HoldEndCheck = false;
    Tag::Clear();
}

/// The game starts afresh, as after quitting it: the last window goes, `reset` makes the managers anew, and a
/// new window (1280x720, seeded, of fixed frames) boots into the splash scene, pointed at `store` for its credential
/// and at the embedded `server`, or without one at `url` (whose credential is the embedded backend's when
/// `urlIsEmbedded`).
inline void Launch(std::unique_ptr<engine::Harness>& h, engine::device::SecureStore* store, backend::Backend* server,
                   const std::function<void()>& reset, std::uint64_t seed = 1, float frameSeconds = 1.0f / 60,
                   const std::string& url = {}, bool urlIsEmbedded = true) {
    h.reset();
    if (reset) reset();
    ServerConnection::Restful::RestfulManager::Instance().SetCredentialStore(store);
    app::UseEmbedded(server);
    if (!server && !url.empty()) app::UseServer(url, urlIsEmbedded);
    h = std::make_unique<engine::Harness>(glm::ivec2{1280, 720}, seed, frameSeconds);
    ASSERT_TRUE(h->Ready());
    ASSERT_TRUE(app::Boot());
}

/// A wait's patience, on the game's clock and the real one together: it runs out once `seconds` have passed on
/// both. A loaded machine plays fewer frames a second, and a reply from the network takes real time, so neither
/// clock alone says that a game is stuck; a game that waits for ever still runs out of both. A game too slow to
/// play even that much counts as stuck after three times as long in real time. The game's clock is the stepped
/// one, which starts again with every new game.
class Patience {
public:
    explicit Patience(double seconds)
        : seconds(seconds), start(std::chrono::steady_clock::now()), last(engine::Time::UnscaledNow()) {}
    bool RunOut() {
        const double now = engine::Time::UnscaledNow();
        if (now > last) played += now - last;
        last = now;
        const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return (played > seconds && real > seconds) || real > 3 * seconds;
    }

private:
    double seconds;
    std::chrono::steady_clock::time_point start;
    double last;
    double played = 0;
};

/// Frames, with the network's replies let in between, until `done` holds; false when the patience of `seconds`
/// runs out first.
inline bool Until(engine::Harness& h, const std::function<bool()>& done, double seconds = 240, double wait = 0.001) {
    Patience patience(seconds);
    while (!done()) {
        if (patience.RunOut()) return false;
        h.Step();
        engine::network::HttpClient::Main().Wait(wait);
    }
    return true;
}

/// A new player registers `name` through the user-name panel, as a player does.
inline void Register(engine::Harness& h, const std::string& name) {
    ASSERT_TRUE(Until(h, [&] { return h.Find("Username") && h.Tap("Username"); }, 60));
    h.Step(2);
    ASSERT_TRUE(h.Tap("Field"));
    h.Type(name);
    h.Step(2);
    ASSERT_TRUE(h.Tap("Register"));
}

/// A new player's corner for a test, made afresh in `dir`: the game's data folder with its credential `store`,
/// the browser silenced, the managers made anew by `reset`, and an embedded `server` keeping its accounts beside
/// them (its password hashing at the cheapest), its options first handed to `adjust` when there is one.
inline void OpenHome(const std::filesystem::path& dir, std::unique_ptr<engine::device::SecureStore>& store,
                     std::unique_ptr<backend::Backend>& server, const std::function<void()>& reset,
                     const std::function<void(backend::BackendOptions&)>& adjust = {}) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "data");
    engine::device::SetDataDirectory(dir / "data");
    engine::device::SetUrlOpener("true");
    store = std::make_unique<engine::device::SecureStore>(dir / "data" / "s.sealed", dir / "data" / "s.key", nullptr);
    reset();
    backend::BackendOptions options;
    options.dataDir = dir / "backend";
    options.accounts = {.hashOps = crypto_pwhash_OPSLIMIT_MIN, .hashMemory = crypto_pwhash_MEMLIMIT_MIN};
    if (adjust) adjust(options);
    server = std::make_unique<backend::Backend>(options);
}

/// Takes down what `OpenHome` made, with the game in `h` and its waiting tasks first.
inline void CloseHome(const std::filesystem::path& dir, std::unique_ptr<engine::Harness>& h,
                      std::unique_ptr<backend::Backend>& server, const std::function<void()>& reset) {
    h.reset();
    engine::Scheduler::Main().Clear();
    app::UseEmbedded(nullptr);
    reset();
    server.reset();
    engine::device::SetUrlOpener("xdg-open");
    engine::device::SetDataDirectory({});
    std::filesystem::remove_all(dir);
}

} // namespace game_start
