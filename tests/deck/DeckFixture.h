#pragma once
// The tactics panel of the real game, driven by real gestures through the headless app, against the
// embedded backend. The backend's content is the shipped one with a few more owned armies on the new
// account (machines of two and four cells, and larger spells), so footprints and spell room show.
#include "app/Boot.h"
#include "backend/Backend.h"
#include "deck/TacticsManager.h"
#include "engine/assets/Assets.h"
#include "engine/assets/ObjectFiles.h"
#include "engine/device/DataDirectory.h"
#include "engine/device/SecureStore.h"
#include "engine/network/HttpClient.h"
#include "engine/rigs/RigData.h"
#include "engine/scene/Runtime.h"
#include "engine/tasks/Scheduler.h"
#include "engine/testing/Harness.h"
#include "engine/widgets/Canvas.h"
#include "foundation/ColorManager.h"
#include "foundation/Icons.h"
#include "foundation/LoadScreen.h"
#include "foundation/Localization.h"
#include "foundation/Notifications.h"
#include "foundation/Preferences.h"
#include "menu/MainMenuManager.h"
#include "server/ArmyBalance.h"
#include "server/RestfulManager.h"
#include "server/UserManager.h"
#include "tutorial/runner/TutorialManager.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sodium.h>
#include <unistd.h>

namespace deckfixture {

using ServerConnection::Restful::RestfulManager;
using TacticsSystem::TacticsManager;

struct DeckFixture : ::testing::Test {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zelkora-deck-" + std::to_string(getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::unique_ptr<backend::Backend> server;
    std::unique_ptr<engine::device::SecureStore> store;
    std::unique_ptr<engine::Harness> h;
    TacticsManager* panel = nullptr;
    engine::Object* badge = nullptr;
    glm::ivec2 window{1280, 720};
    bool lessons = false; // the tutorial's lessons are shown

    void SetUp() override {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::device::SetDataDirectory(dir / "device");
        WriteContent();
        StartServer();
        Start(true);
    }
    void TearDown() override {
        Stop();
        server.reset();
        engine::device::SetDataDirectory({});
        std::filesystem::remove_all(dir);
    }

    /// The shipped server content, with more armies on a new account.
    void WriteContent() {
        const auto shipped = engine::Assets::PathOf("server");
        std::filesystem::create_directories(dir / "content" / "server");
        std::filesystem::create_directories(dir / "content" / "Managers");
        for (const auto& file : std::filesystem::directory_iterator(shipped))
            std::filesystem::copy_file(file.path(), dir / "content" / "server" / file.path().filename());
        std::filesystem::copy_file(engine::Assets::PathOf("Managers/GamePlayBalance.json"),
                                   dir / "content" / "Managers" / "GamePlayBalance.json");
        auto path = dir / "content" / "server" / "account.json";
        nlohmann::json account = nlohmann::json::parse(std::ifstream(path));
        for (auto [key, army] : std::vector<std::pair<const char*, int>>{
                 {"tank", 4}, {"dome", 12}, {"overlord", 15}, {"jet", 10}, {"bomber", 18}, {"atomic", 19}})
            account["armies"].push_back({{"key", key}, {"army", army}});
        std::ofstream(path) << account.dump();
    }
    void StartServer() {
        backend::BackendOptions options;
        options.dataDir = dir / "backend";
        options.contentDir = dir / "content" / "server";
        // The least password work libsodium allows: tests sign up often, many at once.
        options.accounts = {.hashOps = crypto_pwhash_OPSLIMIT_MIN, .hashMemory = crypto_pwhash_MEMLIMIT_MIN, .seed = 7};
        server = std::make_unique<backend::Backend>(std::move(options));
    }

    /// Runs frames, and the network between them, until `done` holds (two minutes at most: a sign-up
    /// hashes a password, and the menu behind the panel fetches its mail, shop and season first, all slow
    /// on a loaded machine).
    bool Until(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            engine::network::HttpClient::Main().Wait(0.01);
            h->Step();
        }
        return done();
    }

    /// A fresh start of the game: signs up (or in, with the stored credential), brings the main menu up and
    /// joins the balance; the menu's own tactics panel is the one under test.
    void Start(bool signUp) {
        Preferences::ResetForTests();
        Localization::LocalizationManager::ResetForTests();
        UserManager::ResetForTests();
        RestfulManager::ResetForTests();
        UnitBalanceManager::ResetForTests();
        SpellBalanceManager::ResetForTests();
        LoadScreenManager::ResetForTests();
        TacticsSystem::ActiveDeckManager::isDone = true;
        engine::RigLibrary::Clear(); // its rigs hold the sprites of the renderer they were loaded for
        h = std::make_unique<engine::Harness>(window, 7);
        ASSERT_TRUE(h->Ready());
        ASSERT_TRUE(app::Boot());
        // A new start of the game: the lessons are built afresh and, unless the test is about them, done.
        TutorialManager::ResetForTests();
        TutorialManager::Instance().IsFullUnlocked = !lessons;
        h->Step(2); // the splash brings the canvas that outlives scenes (toasts stand on it)
        Localization::LocalizationManager::Instance().SetLanguage(Localization::Language::EN);

        store = std::make_unique<engine::device::SecureStore>(dir / "cred.sealed", dir / "cred.key", nullptr);
        auto& rest = RestfulManager::Instance();
        rest.SetCredentialStore(store.get());
        rest.SetServer(server->Url(), "embedded");
        bool signed_ = false;
        auto onUser = [&](RestfulManager::ResponseData<ServerConnection::User> reply) {
            if (!reply.Data.GoogleID.empty()) rest.Password = reply.Data.GoogleID; // issued at registration
            UserManager::Instance().SetUser(reply.Data);
            signed_ = true;
        };
        if (signUp) {
            rest.GenerateData();
            rest.Register("Planner", onUser, [](auto) {}, false);
        } else {
            rest.Login(
                onUser,
                [](RestfulManager::ErrorCode e) {
                    ADD_FAILURE() << "sign-in refused: " << static_cast<int>(e.ResponseCode) << " " << e.RawData;
                },
                false);
        }
        ASSERT_TRUE(Until([&] { return signed_; }));
        if (signUp) ASSERT_TRUE(rest.Save());
        // The menu comes up once the slow sign-in is done, as it would in the game; the panel is its own.
        engine::Runtime::Main().LoadScene(static_cast<int>(LoadScreenManager::SceneName::MainMenu));
        h->Step(3);
        bool joined = false, failed = false;
        rest.GetArmy(
            [&](RestfulManager::ResponseData<std::vector<ServerConnection::Army>> reply) {
                UnitBalanceManager::Instance().RefreshData(reply);
                SpellBalanceManager::Instance().RefreshData(reply);
                joined = true;
            },
            [&](RestfulManager::ErrorCode e) {
                ADD_FAILURE() << "the army balance was refused: " << static_cast<int>(e.ResponseCode) << " "
                              << e.RawData;
                failed = true;
            },
            false);
        ASSERT_TRUE(Until([&] { return joined || failed; }));
        ASSERT_TRUE(joined);

        ASSERT_TRUE(Until([] { return MainMenuManager::Instance() && MainMenuManager::Instance()->IsReady(); }));
        panel = MainMenuManager::Instance()->PartAs<TacticsManager>("tactics");
        ASSERT_NE(panel, nullptr);
        badge = panel->notifyObject.Get();
        ASSERT_NE(badge, nullptr);
        h->Step();
    }
    void Stop() {
        h.reset();
        panel = nullptr;
        engine::Scheduler::Main().Clear();
        // These keep sprites of the atlas that the next start loads again.
        IconSystem::IconManager::ResetForTests();
        ColorManager::ResetForTests();
        UnitBalanceManager::ResetForTests();
        SpellBalanceManager::ResetForTests();
        RestfulManager::ResetForTests();
        UserManager::ResetForTests();
        LoadScreenManager::ResetForTests();
        Preferences::ResetForTests();
        Localization::LocalizationManager::ResetForTests();
    }
    void Restart() {
        Stop();
        server.reset();
        StartServer();
        Start(false);
    }
    void OpenPanel() {
        ASSERT_NE(panel, nullptr);
        panel->Open();
        h->Step(3);
    }

    // ---- What the panel shows ----
    static std::vector<ServerConnection::UserArmy>& Owned() { return *UserManager::Instance().UserData->Armies; }
    static const ServerConnection::UserArmy& OwnedOf(std::uint32_t armyId, int nth = 0) {
        for (const auto& a : Owned())
            if (TacticsSystem::ArmyId(a) == armyId && nth-- == 0) return a;
        throw std::runtime_error("not owned: " + std::to_string(armyId));
    }
    static TacticsSystem::InDeckUnitsManager& Grid() { return *TacticsSystem::InDeckUnitsManager::Instance; }
    static TacticsSystem::InDeckSpellsManager& Row() { return *TacticsSystem::InDeckSpellsManager::Instance; }
    /// uuid -> root cell of the working deck.
    static std::map<std::string, std::pair<int, int>> Placements() {
        std::map<std::string, std::pair<int, int>> out;
        for (const auto& p : Grid().Deck.data)
            out[p.UUID] = {static_cast<int>(p.X), static_cast<int>(p.Y)};
        return out;
    }
    static std::vector<std::string> RowSpells() {
        std::vector<std::string> out;
        for (const auto& slot : Row().Spells)
            if (slot && slot->data) out.push_back(slot->data->army.UUID);
        return out;
    }
    static std::string Cell(int x, int y) { return "Cell " + std::to_string(x) + "," + std::to_string(y); }
    static std::string Entry(const std::string& uuid) { return "Owned " + uuid; }

    /// Everything that must hold after any gesture.
    ::testing::AssertionResult Consistent() {
        auto& grid = Grid();
        std::map<std::pair<int, int>, std::string> covered; // cell -> uuid of the root covering it
        std::set<std::string> inDeck;
        for (const auto& p : grid.Deck.data) {
            if (!inDeck.insert(p.UUID).second) return ::testing::AssertionFailure() << p.UUID << " placed twice";
            const auto* owned = TacticsSystem::FindOwned(p.UUID);
            if (!owned) return ::testing::AssertionFailure() << p.UUID << " not owned";
            for (const auto c : TacticsSystem::Data(*owned).coords) {
                const int x = static_cast<int>(p.X) + c.x, y = static_cast<int>(p.Y) + c.y;
                if (x < 0 || y < 0 || x >= grid.row || y >= grid.col)
                    return ::testing::AssertionFailure() << p.UUID << " leaves the grid at " << x << "," << y;
                if (!covered.emplace(std::pair{x, y}, p.UUID).second)
                    return ::testing::AssertionFailure() << "two units cover " << x << "," << y;
            }
        }
        if (grid.Units.size() != grid.Deck.data.size() ||
            static_cast<int>(grid.Units.size()) != panel->DeckUnitUsedCapacity ||
            panel->DeckUnitUsedCapacity > panel->UnitSlots)
            return ::testing::AssertionFailure()
                   << "counts: " << grid.Units.size() << " roots, " << grid.Deck.data.size() << " placements, "
                   << panel->DeckUnitUsedCapacity << " used";
        for (int x = 0; x < grid.row; ++x)
            for (int y = 0; y < grid.col; ++y) {
                auto* cell = grid.GetInDeckUnitFromCoord({x, y});
                const auto it = covered.find({x, y});
                const auto& occ = cell->Occupacy();
                if (it == covered.end()) {
                    if (occ.isOccupied || cell->data)
                        return ::testing::AssertionFailure() << "stale cell " << x << "," << y;
                    continue;
                }
                if (!occ.isOccupied || !occ.root || !occ.root->data || occ.root->data->army.UUID != it->second)
                    return ::testing::AssertionFailure()
                           << "cell " << x << "," << y << " not covered by " << it->second;
                const bool root = occ.root.Get() == cell;
                if (root != static_cast<bool>(cell->data))
                    return ::testing::AssertionFailure() << "data at " << x << "," << y;
            }
        // Every owned unit is in exactly one place: the grid or the list.
        std::size_t units = 0;
        for (const auto& army : Owned()) {
            if (TacticsSystem::IsSpell(army)) continue;
            ++units;
            auto* entry = TacticsSystem::StoredUnitsManager::Instance->FindEntry(army.UUID);
            if (!entry) return ::testing::AssertionFailure() << army.UUID << " has no entry";
            if (entry->IsDraggable() == inDeck.contains(army.UUID))
                return ::testing::AssertionFailure() << army.UUID << (entry->IsDraggable() ? " doubled" : " lost");
        }
        if (TacticsSystem::StoredUnitsManager::Instance->StoredUnits.size() != units)
            return ::testing::AssertionFailure() << "owned entries";
        // The same for spells, and the room they take.
        int room = 0;
        std::set<std::string> inRow;
        for (const auto& uuid : RowSpells()) {
            inRow.insert(uuid);
            room += TacticsSystem::SpellData(*TacticsSystem::FindOwned(uuid)).space;
        }
        if (room != panel->DeckSpellUsedCapacity || room > panel->SpellMaxCapacity ||
            inRow.size() != Row().Deck.data.size())
            return ::testing::AssertionFailure() << "spell room " << room;
        for (const auto& army : Owned()) {
            if (!TacticsSystem::IsSpell(army)) continue;
            auto* entry = TacticsSystem::StoredSpellsManager::Instance->FindEntry(army.UUID);
            if (!entry || entry->IsDraggable() == inRow.contains(army.UUID))
                return ::testing::AssertionFailure() << "spell " << army.UUID << " lost or doubled";
        }
        if (panel->cloneObj->IsCloning() || panel->spellCloneObj->IsCloning())
            return ::testing::AssertionFailure() << "a copy is still carried";
        return ::testing::AssertionSuccess();
    }

    // ---- Gestures ----
    engine::Object* Find(const std::string& name) { return h->Find(name); }
    glm::vec2 At(const std::string& name) {
        engine::Object* o = h->Find(name);
        EXPECT_NE(o, nullptr) << name;
        return o ? h->ScreenPoint(*o) : glm::vec2{-1, -1};
    }
    void Tap(const std::string& name) {
        h->TapAt(At(name));
        h->Step(2);
    }
    /// A tap by the mouse (finger 0) or by a finger on the touch screen.
    void TapAt(glm::vec2 at, int finger) {
        h->PressAt(at, finger);
        h->ReleaseAt(at, finger);
        h->Step(2);
    }
    /// Presses on one item, moves in steps and lets go where the carried copy stands over the other.
    /// Screen pixels from the carried copy down to the finger.
    glm::vec2 Lift() const {
        return engine::Canvas::WorldToScreen(glm::vec2{0, 0}) - engine::Canvas::WorldToScreen(panel->cloneObj->Offset);
    }
    void Drag(glm::vec2 from, glm::vec2 to, int finger = 0, int frames = 12) {
        h->DragAt(from, to + Lift(), frames, finger);
        h->Step(2);
    }
    void Drag(const std::string& from, const std::string& to) { Drag(At(from), At(to)); }
    /// Toasts on screen now.
    int Toasts() {
        engine::Object* one = h->Find("Toast");
        if (!one || !one->Parent()) return 0;
        int n = 0;
        for (const auto& child : one->Parent()->Children())
            n += child->ActiveSelf() && child->GetComponent<QuickNotificationSystem::ToastObject>() ? 1 : 0;
        return n;
    }
    /// Takes every toast away, so the next count starts at none.
    void ClearToasts() {
        while (engine::Object* toast = h->Find("Toast")) {
            if (!toast->GetComponent<QuickNotificationSystem::ToastObject>()) break;
            engine::Object::DestroyImmediate(toast);
        }
    }
    /// Somewhere no item lies, level with `from`: the gap between the grid and the lists.
    static glm::vec2 Nowhere(glm::vec2 from) { return {624, from.y}; }
};

} // namespace deckfixture
