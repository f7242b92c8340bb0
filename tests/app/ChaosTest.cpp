// The whole game under seeded random hands, against its own backend failing at random: taps on whatever
// can be pressed and anywhere else, drags, typing and keys, through the sign-in, the lessons, the menu's
// panels and the matches. Now and then a move has a purpose: a new player signs up, a lesson goes the
// tutor's way, a match gets an aimed shot, and from the lobby the hands go to a panel, a match or a chest;
// the frames spent in each place (scene, the panel or card in the middle of the screen, the lesson running)
// are counted and printed. Now and then the hands stop fooling about and look for the way home (the main
// menu's lobby, or the sign-in choice) by pressing only what can be pressed, the buttons that lead away
// first, and following the tutor's finger and drag hints; a screen they can't leave that way is a fault.
// The sanitizers catch the rest. $ZELKORA_CHAOS_SEEDS (comma-separated, in place of the test's seed),
// $ZELKORA_CHAOS_FRAMES (per seed) and $ZELKORA_CHAOS_WINDOW ("WxH", else 640x360) make the long run (filter
// on one of the seeds' tests); the default is a short one. Pictures of a screen that can't be left go to
// $ZELKORA_SCREENSHOTS, else ./screens.
//
// And the game killed: a copy of this program plays the game on one data folder as the game itself starts
// (its embedded backend, its own stores) and is killed at a random moment, $ZELKORA_KILL_ROUNDS times; each
// new start must sign in to the same account and find its saves whole.
#include "GameStart.h"
#include "app/Boot.h"
#include "app/Services.h"
#include "app/SplashScreenManager.h"
#include "backend/Backend.h"
#include "backend/Process.h"
#include "battle/logic/Unit.h"
#include "battle/match/GamePlayManager.h"
#include "battle/match/MatchMode.h"
#include "battle/units/Unit.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/device/DataDirectory.h"
#include "engine/device/SecureStore.h"
#include "engine/device/Url.h"
#include "engine/network/HttpClient.h"
#include "engine/rendering/Camera.h"
#include "engine/scene/Object.h"
#include "engine/scene/Runtime.h"
#include "engine/testing/Harness.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/EventSystem.h"
#include "engine/widgets/TextInput.h"
#include "foundation/GamePlayBalance.h"
#include "foundation/Notifications.h"
#include "foundation/Tag.h"
#include "server/UserManager.h"
#include "tutorial/runner/TutorialManager.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <regex>
#include <sodium.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>
#include <sstream>
#include <unistd.h>

namespace {

/// $ZELKORA_CHAOS_SEEDS (comma-separated), else the test's own seed.
std::vector<std::uint64_t> Seeds(std::uint64_t own) {
    const char* env = std::getenv("ZELKORA_CHAOS_SEEDS");
    if (!env || !*env) return {own};
    std::vector<std::uint64_t> seeds;
    std::stringstream list(env);
    for (std::string item; std::getline(list, item, ',');)
        if (!item.empty()) seeds.push_back(std::stoull(item));
    return seeds;
}

long EnvNumber(const char* name, long fallback) {
    const char* env = std::getenv(name);
    return env && *env ? std::stol(env) : fallback;
}

/// A small window by default: drawing is most of a frame's time.
glm::ivec2 WindowSize() {
    const char* env = std::getenv("ZELKORA_CHAOS_WINDOW");
    const glm::ivec2 fallback{640, 360};
    return env && *env ? engine::App::ParseWindowSize(env).value_or(fallback) : fallback;
}

long FramesPerSeed() {
    const char* env = std::getenv("ZELKORA_CHAOS_FRAMES");
    return env && *env ? std::stol(env) : 1500;
}

bool Leads(const std::string& name) {
    static const char* const words[] = {"Back", "Close",    "Exit",  "exit", "Quit",  "Ok",   "No",   "Cancel",
                                        "Home", "Continue", "Leave", "Done", "Claim", "Skip", "back", "close"};
    return std::any_of(std::begin(words), std::end(words), [&](const char* w) { return name.find(w) == 0; });
}

/// The game's log, read only for the running lesson step's drag hint: a step that starts drops it, a hint
/// sets it. Everything else is let go.
class LessonHints : public spdlog::sinks::base_sink<std::mutex> {
public:
    using Hint = std::optional<std::pair<glm::vec2, glm::vec2>>; // from, to in screen pixels
    Hint Current() {
        std::lock_guard lock(mutex_);
        return hint;
    }

protected:
    void sink_it_(const spdlog::details::log_msg& message) override {
        static const std::regex step(R"(tutorial [^:]+: step \d+)");
        static const std::regex drag(R"(tutorial: a drag hint from (-?\d+) (-?\d+) to (-?\d+) (-?\d+) on the screen)");
        const std::string text(message.payload.data(), message.payload.size());
        if (!text.starts_with("tutorial")) return;
        std::smatch m;
        if (std::regex_match(text, step)) hint.reset();
        if (std::regex_match(text, m, drag))
            hint = std::pair{glm::vec2(std::stof(m[1]), std::stof(m[2])), glm::vec2(std::stof(m[3]), std::stof(m[4]))};
    }
    void flush_() override {}

private:
    Hint hint;
};

struct Chaos : ::testing::Test {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zelkora-chaos-" + std::to_string(getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::unique_ptr<engine::device::SecureStore> store;
    std::unique_ptr<backend::Backend> server;
    std::unique_ptr<engine::Harness> h;
    std::mt19937_64 rng;
    long frames = 0;
    std::map<std::string, long> framesIn; // per scene
    std::vector<engine::UIHit> hits;
    glm::ivec2 size = WindowSize();
    std::shared_ptr<LessonHints> hints;
    std::shared_ptr<spdlog::logger> previousLog;

    void SetUp() override {
        engine::device::SetUrlOpener("true"); // the killed player's presses too
        game_start::ResetGameManagers();
    }
    void TearDown() override { Stop(); }
    void Stop() {
        game_start::CloseHome(dir, h, server, [this] {
            if (previousLog) spdlog::set_default_logger(std::exchange(previousLog, nullptr));
            hints.reset();
            game_start::ResetGameManagers();
        });
    }
    void Start(std::uint64_t seed, double faultRate) {
        Stop();
        game_start::OpenHome(dir, store, server, game_start::ResetGameManagers,
                             [](backend::BackendOptions& o) { o.googleSignIn = true; });
        hints = std::make_shared<LessonHints>();
        previousLog = (engine::log::Get(), spdlog::default_logger());
        spdlog::set_default_logger(std::make_shared<spdlog::logger>("chaos", hints));
        server->InjectFaults(seed, faultRate);
        ServerConnection::Restful::RestfulManager::Instance().SetCredentialStore(store.get());
        app::UseEmbedded(server.get());
        h = std::make_unique<engine::Harness>(size, seed);
        ASSERT_TRUE(h->Ready());
        ASSERT_TRUE(app::Boot());
        rng.seed(seed);
    }
    /// Where the hands are: the scene, what covers the middle of the screen (a menu panel, the sign-in's card, a
    /// dialogue), and the lesson running.
    std::string Place() {
        std::string place = engine::Runtime::Main().ActiveScene().Name();
        hits.clear();
        engine::EventSystem::RaycastAll(glm::vec2(size) / 2.0f, hits);
        std::vector<const engine::Object*> line; // from the hit up to its root
        for (const engine::Object* o = hits.empty() ? nullptr : hits.front().object; o; o = o->Parent())
            line.insert(line.begin(), o);
        // Below the root canvas, and below the menu's holder of panels.
        if (line.size() > 1) place += "/" + line[1]->Name();
        if (line.size() > 2 && line[1]->Name() == "Panels") place += "/" + line[2]->Name();
        if (place.find("Splash") != 0)
            for (const auto& [id, route] : TutorialManager::Instance().Routes)
                if (route.IsRunning()) place += "(" + id + ")";
        return place;
    }
    /// Counts the frames drawn since the last count (presses and drags draw their own) to the place on show.
    void Count() {
        const long now = static_cast<long>(engine::Time::FrameCount());
        if (now != frames) framesIn[Place()] += now - frames;
        frames = now;
    }
    void Step(int count) {
        Count();
        for (int i = 0; i < count; ++i) {
            h->Step();
            if (i % 4 == 0) engine::network::HttpClient::Main().Wait(0.0005); // replies come in real time
        }
        Count();
    }

    bool OnScreen(glm::vec2 at) const { return at.x >= 0 && at.y >= 0 && at.x < size.x && at.y < size.y; }
    /// Whether a press at the object's centre reaches it (nothing covers it, no lesson holds it back).
    bool Live(engine::Object& o, glm::vec2 at) {
        if (!OnScreen(at)) return false;
        hits.clear();
        engine::EventSystem::RaycastAll(at, hits);
        return !hits.empty() &&
               engine::EventSystem::FindHandler<engine::PointerClickHandler>(hits.front().object) == &o;
    }
    void Pressable(engine::Object& o, std::vector<engine::Object*>& out) {
        if (!o.ActiveSelf()) return;
        for (auto& c : o.Components())
            if (dynamic_cast<engine::PointerClickHandler*>(c.get()) && c->IsActiveAndEnabled()) {
                if (Live(o, h->ScreenPoint(o))) out.push_back(&o);
                break;
            }
        for (auto& child : o.Children())
            Pressable(*child, out);
    }
    /// Every button a press reaches now.
    std::vector<engine::Object*> Pressable() {
        std::vector<engine::Object*> out;
        for (auto* scene : {&engine::Runtime::Main().ActiveScene(), &engine::Runtime::Main().PersistentScene()})
            for (auto& root : scene->Roots())
                Pressable(*root, out);
        return out;
    }
    glm::vec2 Anywhere() {
        return {std::uniform_real_distribution<float>(0, static_cast<float>(size.x))(rng),
                std::uniform_real_distribution<float>(0, static_cast<float>(size.y))(rng)};
    }
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }
    template <typename T>
    T& Pick(std::vector<T>& from) {
        return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(rng)];
    }

    /// The main menu's lobby, or the sign-in choice, taking presses.
    bool Home() {
        const std::string& scene = engine::Runtime::Main().ActiveScene().Name();
        const char* mark = scene == "MainMenu" ? "MenuCanvas/Lobby/Right/Settings"
                           : scene == "Splash" ? "SplashCanvas/SignInChoice/Content/Card/Username"
                                               : nullptr;
        engine::Object* o = mark ? h->Find(mark) : nullptr;
        return o && o->ActiveInHierarchy() && Live(*o, h->ScreenPoint(*o));
    }

    /// Presses where the tutor's finger shows, or makes the gesture it shows; false when no finger shows.
    bool FollowTheTutor() {
        const auto dragHint = hints ? hints->Current() : LessonHints::Hint();
        if (!Tag::HasTag("finger") || !Tag::GetObject("finger").ActiveInHierarchy()) return false;
        if (dragHint && Chance(0.7))
            h->DragAt(dragHint->first, dragHint->second, 12);
        else
            h->TapAt(engine::Canvas::WorldToScreen(Tag::GetObject("finger").transform.Position()));
        return true;
    }
    /// Presses the object at `path` when a press reaches it.
    bool PressIfLive(const std::string& path) {
        engine::Object* o = h->Find(path);
        if (!o || !Live(*o, h->ScreenPoint(*o))) return false;
        h->TapAt(h->ScreenPoint(*o));
        return true;
    }

    /// On the player's turn of a match, a shot at the weakest enemy by the first unit that can make one: a
    /// rocket launcher is tapped, then its target; any other is pulled straight away from it. False when it is
    /// no time to shoot.
    bool AimedShot() {
        GamePlayManager* m = GamePlayManager::Instance;
        auto* camera = engine::Camera::Main();
        if (!m || !camera || !m->IsPlaying() || !m->TurnManager.HasTimer() ||
            m->TurnManager.CurrentTeam != ::Team::Player || !m->InputManager.canTouch || m->TurnManager.IsChanging() ||
            (m->VisualSimulation && m->VisualSimulation->IsExecuting) || !m->PlayerData || !m->OpponentData)
            return false;
        const GameplaySystem::Data::UniversalUnitData *target = nullptr, *shooter = nullptr;
        for (const auto* u : m->OpponentData->Deck())
            if (!u->IsDead() && u->VisualUnit && (!target || u->LogicUnit->Health() < target->LogicUnit->Health()))
                target = u;
        for (const auto* u : m->PlayerData->Deck())
            if (!shooter && !u->IsDead() && u->VisualUnit && Chance(0.5)) shooter = u;
        if (!target || !shooter) return false;
        const glm::vec2 from = shooter->VisualUnit->Position(), aim = target->VisualUnit->Position();
        if (shooter->UnitID() == 2) {
            h->TapAt(camera->WorldToScreen(from));
            Step(6);
            h->TapAt(camera->WorldToScreen(aim));
        } else {
            h->DragAt(camera->WorldToScreen(from), camera->WorldToScreen(from - glm::normalize(aim - from) * 2.0f), 14);
        }
        return true;
    }

    int registrations = 0; // names tried, each new: a register that failed may have taken the last one
    /// A move with a purpose: a new player signs up, a lesson goes the tutor's way, and from the menu's lobby
    /// the hands go somewhere: a panel, a match, a chest.
    void Purpose() {
        static const char* const places[] = {
            "MenuCanvas/Lobby/Left/Shop",     "MenuCanvas/Lobby/Left/Leaderboard",
            "MenuCanvas/Lobby/Left/Inbox",    "MenuCanvas/Lobby/Right/Settings",
            "MenuCanvas/Lobby/Right/Upgrade", "MenuCanvas/Lobby/Right/Tactics",
            "MenuCanvas/Lobby/Play",          "MenuCanvas/Lobby/Train",
            "MenuCanvas/Lobby/FreeChest",     "MenuCanvas/Header/Profile",
            "MenuCanvas/Currency/Stars/Plus",
        };
        if (engine::Object* field = h->Find("SplashCanvas/UsernamePanel/Content/Card/Field");
            field && Live(*field, h->ScreenPoint(*field))) {
            h->TapAt(h->ScreenPoint(*field));
            Step(2);
            h->Key(SDLK_END);
            if (auto* input = field->GetComponent<engine::TextInput>())
                for (int i = 0; i < 64 && !input->GetText().empty(); ++i)
                    h->Key(SDLK_BACKSPACE);
            h->Type("chaos" + std::to_string(rng() % 1000) + "n" + std::to_string(++registrations));
            Step(2);
            PressIfLive("SplashCanvas/UsernamePanel/Content/Card/Register");
        } else if (PressIfLive("SplashCanvas/SignInChoice/Content/Card/Username") || FollowTheTutor() || AimedShot()) {
            // the first of these that can act has acted
        } else if (Home()) {
            PressIfLive(places[std::uniform_int_distribution<std::size_t>(0, std::size(places) - 1)(rng)]);
        } else {
            auto buttons = Pressable();
            if (!buttons.empty()) h->TapAt(h->ScreenPoint(*Pick(buttons)));
        }
        Step(std::uniform_int_distribution<int>(2, 20)(rng));
    }

    /// One move of the random hands.
    void Fool() {
        const int move = std::uniform_int_distribution<int>(0, 99)(rng);
        if (move < 30) {
            Purpose();
            return;
        }
        if (move < 55) {
            auto buttons = Pressable();
            if (!buttons.empty()) h->TapAt(h->ScreenPoint(*Pick(buttons)));
        } else if (move < 60) {
            h->TapAt(Anywhere());
        } else if (move < 75) {
            h->DragAt(Anywhere(), Anywhere(), std::uniform_int_distribution<int>(2, 20)(rng));
        } else if (move < 83) {
            static std::vector<std::string> texts = {"chaos", "آرش", "ab", "😀😀", "a.b-c_d", "\x7f", "x", "   "};
            std::string text = Pick(texts);
            if (Chance(0.5)) text += std::to_string(rng() % 100000);
            h->Type(text);
        } else if (move < 93) {
            static std::vector<SDL_Keycode> keys = {SDLK_ESCAPE, SDLK_AC_BACK, SDLK_RETURN, SDLK_BACKSPACE,
                                                    SDLK_TAB,    SDLK_LEFT,    SDLK_DELETE, SDLK_v};
            h->Key(Pick(keys), Chance(0.2) ? KMOD_CTRL : KMOD_NONE);
        }
        Step(std::uniform_int_distribution<int>(1, 20)(rng));
    }

    /// A match that has no quit button in its mode, whose way out is to play it to its end.
    static GamePlayManager* MatchWithoutExit() {
        auto* match = GamePlayManager::Instance;
        const auto* mode = match ? match->CurrentGameMode : nullptr;
        if (!match || !match->IsPlaying() || !mode || mode->MatchLocalConfig.HasExitButton) return nullptr;
        return engine::Runtime::Main().ActiveScene().Name() == "GamePlay" ? match : nullptr;
    }

    enum class Way { Home, Playing, None };
    /// Looks for the way home for at most `budget` frames: found; or on its way, in a match without a quit
    /// button whose turns go on (a bot's match lasts longer than any budget); or none.
    Way FindTheWayHome(long budget) {
        const long until = frames + budget;
        GamePlayManager* watched = nullptr;
        int turns = 0;
        engine::LifeToken watching;
        while (frames < until) {
            if (Home()) return Way::Home;
            if (auto* match = MatchWithoutExit(); match && match != watched) {
                watched = match;
                watching = engine::MakeLifeToken();
                match->SubscribeTurnChanged(watching, [&turns](const Logic::TurnData&) { ++turns; });
            }
            if (watched && watched == MatchWithoutExit() && Chance(0.5)) {
                // Plays on: pulls from anywhere on the boards, which shoots now and then.
                const glm::vec2 from{std::uniform_real_distribution<float>(0.15f, 0.85f)(rng) * size.x,
                                     std::uniform_real_distribution<float>(0.25f, 0.8f)(rng) * size.y};
                h->DragAt(from, Anywhere(), 12);
                Step(std::uniform_int_distribution<int>(5, 40)(rng));
                continue;
            }
            if (Chance(0.7) && FollowTheTutor()) {
            } else if (Chance(0.8)) {
                auto buttons = Pressable();
                std::vector<engine::Object*> leading;
                for (auto* b : buttons)
                    if (Leads(b->Name())) leading.push_back(b);
                auto& from = !leading.empty() && Chance(0.7) ? leading : buttons;
                if (!from.empty()) h->TapAt(h->ScreenPoint(*Pick(from)));
            } else {
                h->TapAt(Anywhere()); // a tutor who only speaks waits for a press anywhere
            }
            Step(std::uniform_int_distribution<int>(5, 40)(rng));
        }
        if (Home()) return Way::Home;
        return watched && watched == MatchWithoutExit() && turns >= 2 ? Way::Playing : Way::None;
    }

    /// What a screen that can't be left shows: its scene, what can be pressed, and a picture.
    std::string Describe(const std::string& picture) {
        std::string out = "scene " + engine::Runtime::Main().ActiveScene().Name() + ", pressable:";
        for (auto* b : Pressable())
            out += " " + b->Name();
        const char* env = std::getenv("ZELKORA_SCREENSHOTS");
        const std::filesystem::path folder = env && *env ? env : "screens";
        std::filesystem::create_directories(folder);
        h->Screenshot((folder / picture).string());
        return out + ", picture " + picture;
    }
};

struct RandomHands : Chaos, ::testing::WithParamInterface<std::uint64_t> {};

TEST_P(RandomHands, OnAFailingBackendNeverFindAScreenWithoutAWayHome) {
    const long perSeed = FramesPerSeed();
    const long every = std::min<long>(3000, perSeed); // frames of fooling between two looks for home
    for (const auto seed : Seeds(GetParam())) {
        framesIn.clear();
        Start(seed, 0.05);
        // Odd seeds begin as a new player, led through the lessons; even ones as a player past them, for whom
        // the menu opens at once.
        if (seed % 2 == 0) TutorialManager::Instance().IsFullUnlocked = true;
        frames = static_cast<long>(engine::Time::FrameCount());
        const auto began = std::chrono::steady_clock::now();
        int looks = 0, stuck = 0, playing = 0;
        long nextLook = every;
        long nextReport = 5000;
        while (frames < perSeed) {
            Fool();
            if (frames >= nextReport) { // the long run shows how far it is
                nextReport += 5000;
                std::string where;
                for (const auto& [scene, count] : framesIn)
                    where += " " + scene + "=" + std::to_string(count);
                std::printf("chaos seed %llu: %ld frames, %.0f s, %d looks, %d playing on, %d failed;%s\n",
                            static_cast<unsigned long long>(seed), frames,
                            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count(), looks,
                            playing, stuck, where.c_str());
                std::fflush(stdout);
            }
            if (frames < nextLook) continue;
            ++looks;
            const Way way = FindTheWayHome(6000);
            playing += way == Way::Playing;
            if (way == Way::None) {
                ++stuck;
                ADD_FAILURE() << "seed " << seed << ", frame " << frames << ": no way home from "
                              << Describe("chaos-" + std::to_string(seed) + "-" + std::to_string(frames) + ".png");
            }
            nextLook = frames + every;
        }
        std::string where;
        for (const auto& [scene, count] : framesIn)
            where += " " + scene + "=" + std::to_string(count);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        std::printf("chaos seed %llu: %ld frames in %.0f s, %d looks for home, %d in a match playing on, %d "
                    "failed; frames per scene:%s\n",
                    static_cast<unsigned long long>(seed), frames, seconds, looks, playing, stuck, where.c_str());
    }
}

// Each seed is a test of its own, so that they run side by side.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomHands, ::testing::Values(1, 2));

// The player that is killed: the game as it starts itself, on $ZELKORA_CHAOS_PLAYER_DIR. It registers when
// it has no account, prints the account it signed in to and whether its saves are whole, then plays at
// random until it is killed.
TEST_F(Chaos, DISABLED_PlayUntilKilled) {
    const char* folder = std::getenv("ZELKORA_CHAOS_PLAYER_DIR");
    ASSERT_TRUE(folder && *folder);
    const std::uint64_t seed = static_cast<std::uint64_t>(EnvNumber("ZELKORA_CHAOS_PLAYER_SEED", 1));
    engine::device::SetDataDirectory(folder);
    engine::log::Get().set_level(spdlog::level::warn); // its standard error is the parent's
    h = std::make_unique<engine::Harness>(glm::ivec2{1280, 720}, seed);
    ASSERT_TRUE(h->Ready());
    ASSERT_TRUE(app::StartServer(""));
    ASSERT_TRUE(app::Boot());
    std::printf("booted\n");
    std::fflush(stdout);
    rng.seed(seed);
    // Says where the start-up stands every ten seconds, so that a start that never ends shows where it stopped,
    // and tries again when the start-up offers it, as a player would, saying so.
    bool offered = false;
    const auto until = [&](const std::function<bool()>& done, double seconds) {
        const auto began = std::chrono::steady_clock::now();
        const auto deadline = began + std::chrono::duration<double>(seconds);
        auto nextSay = began + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            Step(1);
            auto* box = DialogueBoxSystem::DialogueBoxController::Instance();
            if (box && box->isShowing) {
                if (!std::exchange(offered, true)) {
                    std::printf("a try again offered at stage %s\n", SplashScreenManager::Stage().c_str());
                    std::fflush(stdout);
                }
                PressIfLive("LoadingCanvas/DialogueBox/Box/Ok");
            } else {
                offered = false;
            }
            if (std::chrono::steady_clock::now() < nextSay) continue;
            nextSay += std::chrono::seconds(10);
            const engine::Object* text = h->Find("SplashCanvas/LoadingText");
            const auto* says = text ? text->GetComponent<Localization::LocalizationText>() : nullptr;
            std::printf("stage %s (%s) at frame %ld\n", SplashScreenManager::Stage().c_str(),
                        says ? says->Key().c_str() : "", frames);
            std::fflush(stdout);
        }
        return done();
    };
    const auto stage = [] { return SplashScreenManager::Stage(); };
    ASSERT_TRUE(until([&] { return stage() == "handed-over" || stage() == "choosing-sign-in"; }, 240)) << stage();
    if (stage() == "choosing-sign-in") {
        std::printf("registering\n");
        std::fflush(stdout);
        Step(2);
        ASSERT_TRUE(h->Tap("Username"));
        Step(2);
        ASSERT_TRUE(h->Tap("Field"));
        h->Type("kill" + std::to_string(seed));
        Step(2);
        ASSERT_TRUE(h->Tap("Register"));
        ASSERT_TRUE(until([&] { return stage() == "handed-over"; }, 240)) << stage();
    }
    const auto& user = *UserManager::Instance().UserData;
    // Whole: nothing was set aside as unreadable, the preferences parse, and the account has its decks.
    std::string broken;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.path().filename().string().find(".broken") != std::string::npos)
            broken += " set aside: " + entry.path().filename().string();
    if (std::ifstream in(std::filesystem::path(folder) / "preferences.json"); in)
        if (!nlohmann::json::accept(in)) broken += " preferences.json doesn't parse";
    std::size_t decks = user.Decks ? user.Decks->size() : 0, units = 0;
    if (user.Decks)
        for (const auto& deck : *user.Decks)
            units += deck.Armies ? deck.Armies->size() : 0;
    if (decks == 0 || units == 0) broken += " no decks";
    // A lesson left midway starts again from its first step, so only the finished ones must stay finished.
    long finished = 0;
    for (const auto& [id, route] : TutorialManager::Instance().Routes)
        finished += route.IsFinished();
    std::printf("signed-in %u decks %zu units %zu finished %ld %s%s\n", user.ID, decks, units, finished,
                broken.empty() ? "whole" : "broken:", broken.c_str());
    std::fflush(stdout);
    for (;;)
        Fool();
}

TEST_F(Chaos, KilledAtRandomMomentsTheGameComesBackWithItsAccountAndSavesWhole) {
    const long rounds = EnvNumber("ZELKORA_KILL_ROUNDS", 3);
    const std::filesystem::path folder = dir / "played";
    std::filesystem::create_directories(folder);
    std::mt19937_64 moments(static_cast<std::uint64_t>(EnvNumber("ZELKORA_KILL_SEED", 1)));
    std::string account; // the first sign-in's
    long finished = -1;  // the lessons finished, as the server holds them, stay finished
    int whole = 0, early = 0;
    const auto began = std::chrono::steady_clock::now();
    for (long round = 0; round <= rounds; ++round) {
        backend::testing::Child player(
            {"/proc/self/exe", "--gtest_also_run_disabled_tests", "--gtest_filter=Chaos.DISABLED_PlayUntilKilled"},
            {"ZELKORA_CHAOS_PLAYER_DIR=" + folder.string(), "ZELKORA_CHAOS_PLAYER_SEED=" + std::to_string(round + 1)});
        // Half the rounds die at any moment of the start-up, the other half while playing after it; the last
        // start only looks.
        const bool last = round == rounds;
        const bool duringStart = !last && round % 2 == 1;
        std::string out;
        if (duringStart) {
            out = player.ReadUntil("\x01", std::uniform_real_distribution<double>(0.05, 6)(moments));
        } else {
            out = player.ReadUntil("whole\n", 300);
            if (!last) out = player.ReadUntil("\x01", std::uniform_real_distribution<double>(0.05, 8)(moments));
        }
        player.Kill(SIGKILL);
        const int status = player.Wait();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "round " << round << " ended itself:\n"
                                                                        << out;
        const auto at = out.find("signed-in ");
        if (at == std::string::npos) {
            EXPECT_TRUE(duringStart) << "round " << round << " never signed in:\n" << out;
            ++early;
            continue;
        }
        const std::string line = out.substr(at, out.find('\n', at) - at);
        EXPECT_NE(line.find(" whole"), std::string::npos) << "round " << round << ": " << line;
        whole += line.find(" whole") != std::string::npos;
        std::istringstream fields(line);
        std::string word, id;
        long done = 0;
        fields >> word >> id;
        while (fields >> word)
            if (word == "finished") fields >> done;
        if (account.empty()) {
            account = id;
        } else {
            EXPECT_EQ(id, account) << "round " << round << " signed in to another account";
            EXPECT_EQ(out.find("registering"), std::string::npos) << "round " << round << " had to register again";
        }
        EXPECT_GE(done, finished) << "round " << round << ": a finished lesson is unfinished again";
        finished = std::max(finished, done);
        std::printf("round %ld: %s\n", round, line.c_str());
        std::fflush(stdout);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf("killed %ld times in %.0f s: %d starts signed in whole, %d killed before signing in\n", rounds, seconds,
                whole, early);
    EXPECT_FALSE(account.empty());
}

} // namespace
