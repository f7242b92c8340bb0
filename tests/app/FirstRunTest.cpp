// A new player's first run through all five lessons in a row, in the real game on the embedded backend: the
// first match, the spell match and its free match to the end, the chest, then the upgrade screen and the
// tactics panel as the player opens them from the menu. The player does only what the tutor shows: a press
// anywhere while the tutor speaks; where the finger presses, a press there; where it moves, the same gesture,
// from where it goes down to where it lifts (carrying a unit, until the unit stands on the finger's next
// press). The free match is played by the player's own shots at the weakest enemy. At every press the bubble
// must leave the point the finger shows clear. Pictures of every step go to $ZELKORA_SCREENSHOTS, else
// ./screens.
#include "GameStart.h"
#include "TutorBubble.h"
#include "app/SplashScreenManager.h"
#include "backend/Backend.h"
#include "battle/logic/Unit.h"
#include "battle/match/GamePlayManager.h"
#include "battle/match/GamePlayScene.h"
#include "battle/match/LocalModes.h"
#include "battle/units/Unit.h"
#include "deck/TacticsManager.h"
#include "engine/device/DataDirectory.h"
#include "engine/device/Url.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/Sprite.h"
#include "engine/rigs/RigData.h"
#include "engine/scene/Runtime.h"
#include "engine/tasks/Scheduler.h"
#include "engine/widgets/Canvas.h"
#include "foundation/ColorManager.h"
#include "foundation/Icons.h"
#include "foundation/Tag.h"
#include "menu/MainMenuManager.h"
#include "server/ArmyBalance.h"
#include "tutorial/runner/TutorObject.h"
#include "tutorial/runner/TutorialManager.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <optional>
#include <regex>
#include <set>
#include <sodium.h>
#include <typeinfo>
#include <unistd.h>

namespace {

using Localization::Language;
using Localization::LocalizationManager;

const char* const kRoutes[] = {"gameplay-basics", "gameplay-spell", "chest-basics", "upgrade-basics", "tactics-basics"};

struct FirstRun : ::testing::Test {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zelkora-first-run-" + std::to_string(getpid()));
    std::unique_ptr<engine::device::SecureStore> store;
    std::unique_ptr<backend::Backend> server;
    std::unique_ptr<engine::Harness> h;
    LogCapture log;
    std::size_t logFrom = 0;                 // where this run's log begins
    std::string shots;                       // this run's picture prefix
    std::set<std::string> pictured;          // the steps already pictured
    std::vector<std::string> order;          // the lessons in the order they began
    int freeMatchShots = 0, freeMatches = 0; // the player's shots in free matches, and the matches played

    void SetUp() override { game_start::OpenHome(dir, store, server, game_start::ResetGameManagers); }
    void TearDown() override { game_start::CloseHome(dir, h, server, game_start::ResetGameManagers); }
    void Launch(::Side side, Language language) {
        engine::Runtime::Main().Reset();
        engine::Scheduler::Main().Clear();
        ASSERT_NO_FATAL_FAILURE(
            game_start::Launch(h, store.get(), server.get(), game_start::ResetGameManagers, 1, 1.0f / 30));
        Preferences::SetSide(side);
        LocalizationManager::Instance().SetLanguage(language);
        h->Step(2);
    }
    bool Until(const std::function<bool()>& done, double seconds = 60) { return game_start::Until(*h, done, seconds); }

    static TutorialManager::Route& Route(const std::string& id) { return TutorialManager::Instance().Routes.at(id); }
    static bool AllFinished() {
        return std::all_of(std::begin(kRoutes), std::end(kRoutes), [](const char* id) {
            return TutorialManager::Instance().Routes.contains(id) && Route(id).IsFinished();
        });
    }
    static bool AnyRunning() {
        return std::any_of(std::begin(kRoutes), std::end(kRoutes), [](const char* id) {
            return TutorialManager::Instance().Routes.contains(id) && Route(id).IsRunning();
        });
    }
    static GamePlayManager* Match() { return GamePlayScene::Instance() ? GamePlayScene::Instance()->Match() : nullptr; }

    // ---- What the player sees ----

    static std::string Said() {
        if (!Tag::HasTag("tutor")) return {};
        auto* tutor = Tag::GetObject<TutorObject>("tutor");
        return tutor && tutor->text ? tutor->text->Key() : std::string();
    }
    static TutorialFinger* TheFinger() {
        if (!Tag::HasTag("finger")) return nullptr;
        auto* finger = Tag::GetObject<TutorialFinger>("finger");
        return finger && finger->GetObject().ActiveInHierarchy() ? finger : nullptr;
    }
    static glm::vec2 FingerAt(const TutorialFinger& finger) {
        return engine::Canvas::WorldToScreen(finger.GetObject().transform.Position());
    }
    static bool Pressing(const TutorialFinger& finger) {
        return finger.fingerImage && finger.fingerImage->sprite == engine::Sprites::Find(finger.pointDownFinger);
    }
    /// The lesson and step that began last, by the log.
    std::string Where() const {
        static const std::regex began(R"(tutorial ([a-z-]+): step (\d+)\n)");
        const std::string all = log.out.str().substr(std::min(logFrom, log.out.str().size()));
        std::string where;
        for (std::sregex_iterator it(all.begin(), all.end(), began), end; it != end; ++it)
            where = (*it)[1].str() + "-step" + (*it)[2].str();
        return where;
    }
    std::string LogTail() const {
        const std::string all = log.out.str();
        return all.substr(all.size() > 3000 ? all.size() - 3000 : 0);
    }
    void Picture() {
        const std::string where = Where();
        std::string seen = where + "-" + Said();
        if (auto* finger = TheFinger()) {
            const glm::ivec2 at = glm::ivec2(FingerAt(*finger)) / 64;
            seen += "-" + std::to_string(at.x) + "," + std::to_string(at.y);
        }
        if (shots.empty() || !pictured.insert(seen).second) return;
        const char* env = std::getenv("ZELKORA_SCREENSHOTS");
        const std::filesystem::path folder = env && *env ? env : "screens";
        std::filesystem::create_directories(folder);
        char number[8];
        std::snprintf(number, sizeof number, "%02zu-", pictured.size());
        EXPECT_TRUE(h->Screenshot((folder / (shots + number + where + ".png")).string())) << where;
    }
    // ---- What the player does ----

    /// The tutor speaks and nothing points: presses anywhere until the tutor goes on (a step may first
    /// finish its part).
    void Listen() {
        const std::string key = Said();
        Picture();
        for (int tries = 0; tries < 30; ++tries) {
            h->TapAt({640, 690});
            if (Until([&] { return Said() != key || TheFinger(); }, 1)) return;
        }
        ADD_FAILURE() << key << " never went on, in " << Where();
    }
    /// Watches the finger for a while and does what it shows.
    void FollowTheFinger() {
        struct Frame {
            glm::vec2 at;
            bool down;
        };
        // A finger that stays put for a moment presses there (a pressed button may wait only so long); one that
        // moves is watched through a whole round.
        std::vector<Frame> trace;
        float reach = 0;
        for (int i = 0; i < 80 && (i < 20 || reach >= 12); ++i) {
            auto* finger = TheFinger();
            if (!finger) break;
            trace.push_back({FingerAt(*finger), Pressing(*finger)});
            reach = std::max(reach, glm::distance(trace.back().at, trace.front().at));
            h->Step();
        }
        if (trace.empty()) return;
        if (reach < 12) {
            const glm::vec2 at = trace.back().at;
            tutor_bubble::ExpectClearOf(at);
            Picture();
            h->TapAt(at);
            h->Step(2);
            return;
        }
        // The gesture: the longest stretch the finger moves pressed without jumping.
        std::vector<glm::vec2> best, run;
        const auto close = [&] {
            if (run.size() > best.size()) best = run;
            run.clear();
        };
        for (std::size_t i = 0; i < trace.size(); ++i) {
            if (!trace[i].down || (!run.empty() && glm::distance(run.back(), trace[i].at) > 80)) close();
            if (trace[i].down) run.push_back(trace[i].at);
        }
        close();
        if (best.size() < 2) return;
        tutor_bubble::ExpectClearOf(best.front());
        Picture();
        h->PressAt(best.front());
        const std::size_t moves = 14;
        for (std::size_t i = 1; i <= moves; ++i) {
            h->MoveTo(best[i * (best.size() - 1) / moves]);
            h->Step();
        }
        auto* tactics =
            Tag::HasTag("TacticsManager") ? Tag::GetObject<TacticsSystem::TacticsManager>("TacticsManager") : nullptr;
        if (tactics && tactics->IsCarrying() && tactics->cloneObj) {
            // The unit rides above the finger; it is set down where the tutor presses next.
            const glm::vec2 lift = engine::Canvas::WorldToScreen(glm::vec2{0, 0}) -
                                   engine::Canvas::WorldToScreen(tactics->cloneObj->Offset);
            glm::vec2 to = best.back();
            for (int i = 0; i < 90; ++i) {
                h->MoveTo(best.back());
                h->Step();
                if (auto* finger = TheFinger(); finger && glm::distance(FingerAt(*finger), best.front()) > 40) {
                    h->Step(10);
                    finger = TheFinger();
                    if (finger) to = FingerAt(*finger);
                    tutor_bubble::ExpectClearOf(to);
                    Picture();
                    break;
                }
            }
            for (int i = 0; i < 8; ++i) {
                h->MoveTo(to + lift);
                h->Step();
            }
            h->ReleaseAt(to + lift);
        } else {
            h->ReleaseAt(best.back());
        }
        h->Step(3);
    }

    static std::string MatchState() {
        GamePlayManager* m = Match();
        if (!m) return "no match; ";
        int ours = 0, theirs = 0;
        for (const auto* u : m->PlayerData->Deck())
            ours += u->IsDead() ? 0 : u->LogicUnit->Health();
        for (const auto* u : m->OpponentData->Deck())
            theirs += u->IsDead() ? 0 : u->LogicUnit->Health();
        std::string playing = "none";
        if (const IVisualCommand* active = m->VisualSimulation ? m->VisualSimulation->ActiveCommand() : nullptr)
            playing = typeid(*active).name();
        if (m->VisualSimulation) playing += " of " + std::to_string(m->VisualSimulation->Count());
        return "match: playing " + std::to_string(m->IsPlaying()) + ", step " + playing + ", clock " +
               std::to_string(m->TurnManager.HasTimer()) + ", turn " +
               std::to_string(static_cast<int>(m->TurnManager.CurrentTeam)) + ", touch " +
               std::to_string(m->InputManager.canTouch) + ", changing " + std::to_string(m->TurnManager.IsChanging()) +
               ", playback " + std::to_string(m->VisualSimulation && m->VisualSimulation->IsExecuting) +
               ", health ours " + std::to_string(ours) + " theirs " + std::to_string(theirs) + "; ";
    }
    /// The free match: on the player's turn, one shot of theirs at the weakest enemy. True when one was made.
    bool PlayAShot() {
        GamePlayManager* m = Match();
        auto* camera = engine::Camera::Main();
        if (!m || !camera || !m->IsPlaying() || !m->TurnManager.HasTimer() ||
            m->TurnManager.CurrentTeam != ::Team::Player || !m->InputManager.canTouch || m->TurnManager.IsChanging() ||
            (m->VisualSimulation && m->VisualSimulation->IsExecuting))
            return false;
        const GameplaySystem::Data::UniversalUnitData* target = nullptr;
        for (const auto* u : m->OpponentData->Deck())
            if (!u->IsDead() && u->VisualUnit && (!target || u->LogicUnit->Health() < target->LogicUnit->Health()))
                target = u;
        if (!target) return false;
        const glm::vec2 aim = target->VisualUnit->Position();
        // A rocket launcher is tapped, then its target; a unit that aims by pulling is pulled straight away from it.
        const GameplaySystem::Data::UniversalUnitData* shooter = nullptr;
        for (std::uint32_t kind : {2u, 1u, 5u, 8u, 3u})
            for (const auto* u : m->PlayerData->Deck())
                if (!shooter && !u->IsDead() && u->VisualUnit && u->UnitID() == kind) shooter = u;
        if (!shooter) return false;
        const glm::vec2 from = shooter->VisualUnit->Position();
        h->Step(8);
        if (shooter->UnitID() == 2) {
            h->TapAt(camera->WorldToScreen(from));
            h->Step(6);
            h->TapAt(camera->WorldToScreen(aim));
        } else {
            const glm::vec2 pull = from - glm::normalize(aim - from) * 2.0f;
            h->DragAt(camera->WorldToScreen(from), camera->WorldToScreen(pull), 14);
        }
        ++freeMatchShots;
        // The shot plays, then the computer's turn.
        Until([&] { return !Match() || Match()->TurnManager.CurrentTeam != ::Team::Player; }, 30);
        return true;
    }

    /// With the menu free and the menu's own lessons done, the player opens the screen of the next lesson.
    void OpenTheNextLessonsScreen() {
        const bool upgrade = !Route("upgrade-basics").IsFinished();
        // Whatever shows over the lobby (a chest's rewards) goes at a press.
        if (!h->Find(upgrade ? "MenuCanvas/Lobby/Right/Upgrade" : "MenuCanvas/Lobby/Right/Tactics")) {
            h->TapAt({640, 690});
            h->StepSeconds(0.5f);
            return;
        }
        if (h->Find("MenuCanvas/Panels/Upgrade/Window/Back")) {
            ASSERT_TRUE(h->Tap("MenuCanvas/Panels/Upgrade/Window/Back"));
            h->StepSeconds(0.5f);
        }
        h->Tap(upgrade ? "MenuCanvas/Lobby/Right/Upgrade" : "MenuCanvas/Lobby/Right/Tactics");
        if (!Until([] { return AnyRunning(); }, 3)) {
            h->TapAt({640, 690}); // something stood in the way
            h->StepSeconds(0.5f);
        }
    }

    /// From the first start of the game to the end of the last lesson, as the tutor shows.
    void PlayThrough(const std::string& name) {
        ASSERT_NO_FATAL_FAILURE(game_start::Register(*h, name));
        game_start::Patience whole(20 * 60);
        std::string last, begun;
        // A free match may last; a lesson step doesn't. Both start again whenever the game moves on.
        std::optional<game_start::Patience> step, freeMatch;
        while (!AllFinished()) {
            ASSERT_FALSE(whole.RunOut()) << "going round in " << Where() << ":\n" << LogTail();
            std::string progress = Where() + " " + std::to_string(freeMatchShots);
            for (const char* id : kRoutes)
                progress += Route(id).IsFinished() ? "+" : "-";
            if (progress != last) last = progress, step.emplace(60), freeMatch.emplace(240);
            const bool stuck = Route("gameplay-spell").IsRunning() ? freeMatch->RunOut() : step->RunOut();
            ASSERT_FALSE(stuck) << MatchState() << "stuck in " << Where() << " with the tutor saying '" << Said() << "'"
                                << (TheFinger() ? " and a finger" : "") << ":\n"
                                << LogTail();
            if (const std::string where = Where(); !where.empty()) {
                const std::string lesson = where.substr(0, where.rfind("-step"));
                if (order.empty() || order.back() != lesson) order.push_back(lesson);
            }
            // A finger on the board waits for the match to play; the tutor may speak over a match that has ended.
            const bool shown = !LoadScreenManager::IsLoading;
            if (shown && Where() != begun) {
                // Every step is pictured once it has set up, also one that only waits for the match to play.
                begun = Where();
                h->StepSeconds(0.5f);
                Picture();
            }
            if (shown && TheFinger() && (!Match() || Match()->IsPlaying())) {
                h->StepSeconds(0.3f); // the finger settles
                FollowTheFinger();
            } else if (shown && !Said().empty()) {
                h->StepSeconds(0.3f);
                if (!Said().empty() && !TheFinger()) Listen();
            } else if (Route("gameplay-spell").IsRunning() && PlayAShot()) {
            } else if (!AnyRunning() && Route("gameplay-spell").IsFinished() && Route("chest-basics").IsFinished() &&
                       MainMenuManager::Instance() && MainMenuManager::Instance()->IsReady() && shown) {
                h->StepSeconds(1);
                if (!AnyRunning() && !TheFinger()) ASSERT_NO_FATAL_FAILURE(OpenTheNextLessonsScreen());
            } else {
                h->Step();
                engine::network::HttpClient::Main().Wait(0.001);
            }
            if (HasFatalFailure()) return;
        }
    }
    /// The step the server holds for each lesson.
    std::map<std::string, int> ServerSteps() {
        std::optional<ServerConnection::User> user;
        bool done = false;
        ServerConnection::Restful::RestfulManager::Instance().Login(
            [&](auto reply) {
                user = std::move(reply.Data);
                done = true;
            },
            [&](const auto&) { done = true; }, false);
        Until([&] { return done; });
        std::map<std::string, int> steps;
        if (user && user->Tutorial && user->Tutorial->Datas)
            for (const auto& entry : *user->Tutorial->Datas)
                steps[entry.ID] = entry.Step;
        return steps;
    }
};

} // namespace

struct FirstStart {
    ::Side side;
    Language language;
    const char* name;
};

struct FirstRuns : FirstRun, ::testing::WithParamInterface<FirstStart> {};

TEST_P(FirstRuns, ANewPlayerIsLedThroughAllFiveLessonsInARow) {
    const FirstStart& row = GetParam();
    shots = std::string("first-run-") + row.name + "-";
    ASSERT_NO_FATAL_FAILURE(Launch(row.side, row.language));
    ASSERT_NO_FATAL_FAILURE(PlayThrough(std::string("Recruit") + (row.side == ::Side::Left ? "L" : "R")));
    EXPECT_EQ(order, std::vector<std::string>(std::begin(kRoutes), std::end(kRoutes)));
    EXPECT_GT(freeMatchShots, 0) << "the free match was played by the player's shots";
    std::printf("%s: %d shots of the player's in the free match\n", row.name, freeMatchShots);
    // Every lesson is saved as done on the server, and the next start offers none of them.
    ASSERT_TRUE(Until([] { return !AnyRunning(); }, 30));
    h->StepSeconds(1);
    const auto saved = ServerSteps();
    for (const char* id : kRoutes) {
        ASSERT_TRUE(saved.contains(id)) << id;
        EXPECT_EQ(saved.at(id), Route(id).MaxStep) << id;
    }
    ASSERT_NO_FATAL_FAILURE(Launch(row.side, row.language));
    ASSERT_TRUE(Until([] { return MainMenuManager::Instance() && MainMenuManager::Instance()->IsReady(); }, 240));
    h->StepSeconds(2);
    EXPECT_FALSE(AnyRunning());
    EXPECT_FALSE(Tag::HasTag("tutor"));
}

// One test a start, so that each runs in its own process and within a test's time.
INSTANTIATE_TEST_SUITE_P(EitherSideEitherLanguage, FirstRuns,
                         ::testing::Values(FirstStart{::Side::Left, Language::EN, "left-en"},
                                           FirstStart{::Side::Right, Language::FA, "right-fa"}),
                         [](const ::testing::TestParamInfo<FirstStart>& info) {
                             return std::string(info.param.name) == "left-en" ? "left_en" : "right_fa";
                         });
