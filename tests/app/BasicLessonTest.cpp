// The first lesson as a new player meets it: the real game starts on the embedded backend, a new account
// registers and lands in the lesson's match, and the player does only what the tutor shows: presses
// anywhere while the tutor speaks, presses where the finger taps, and drags along the drag hint that the
// game logs in screen pixels. Both board sides, both languages, every way the first shot can go; an
// impatient player who presses and drags at random and quits in the middle; and a lesson that breaks.
// Pictures go to $ZELKORA_SCREENSHOTS, else ./screens.
#include "GameStart.h"
#include "app/Boot.h"
#include "app/Services.h"
#include "app/SplashScreenManager.h"
#include "backend/Backend.h"
#include "battle/abilities/UltimateUnits.h"
#include "battle/logic/Unit.h"
#include "battle/match/GamePlayManager.h"
#include "battle/match/LocalModes.h"
#include "battle/units/Unit.h"
#include "engine/core/Log.h"
#include "engine/device/DataDirectory.h"
#include "engine/device/SecureStore.h"
#include "engine/device/Url.h"
#include "engine/network/HttpClient.h"
#include "engine/rendering/Camera.h"
#include "engine/rigs/RigData.h"
#include "engine/scene/Runtime.h"
#include "engine/testing/Harness.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/RectTransform.h"
#include "foundation/Icons.h"
#include "foundation/LoadScreen.h"
#include "foundation/Localization.h"
#include "foundation/Preferences.h"
#include "foundation/Tag.h"
#include "server/AvatarManager.h"
#include "server/ConfigManager.h"
#include "server/RestfulManager.h"
#include "server/SocketConnectionManager.h"
#include "server/UserManager.h"
#include "tutorial/routes/MatchMoves.h"
#include "tutorial/runner/TutorObject.h"
#include "tutorial/runner/TutorialManager.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <random>
#include <regex>
#include <sodium.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>
#include <sstream>
#include <unistd.h>

namespace {

using Rest = ServerConnection::Restful::RestfulManager;
using Localization::Language;
using Localization::LocalizationManager;

/// What the player does when the first shot is asked for: the angles aimed, in the left board's view.
struct Playthrough {
    ::Side side;
    Language language;
    std::vector<int> aims; // each but the last is wide and is aimed again
    const char* verdict;   // the bubble after the last
    bool quick = false;    // the first shot is let go at once, before the aim check's step starts
};

struct BasicLesson : ::testing::Test {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zelkora-lesson-" + std::to_string(getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::unique_ptr<engine::device::SecureStore> store;
    std::unique_ptr<backend::Backend> server;
    std::unique_ptr<engine::Harness> h;
    LogCapture log;
    std::size_t seen = 0; // how far the log has been read
    std::string shots;    // the prefix of this run's pictures, empty for none

    void SetUp() override { game_start::OpenHome(dir, store, server, game_start::ResetGameManagers); }
    void TearDown() override { game_start::CloseHome(dir, h, server, game_start::ResetGameManagers); }
    /// The game starts afresh, as after quitting it, on the board side and in the language given.
    void Launch(::Side side, Language language) {
        engine::Runtime::Main().Reset(); // what the last run left on screen goes with it
        ASSERT_NO_FATAL_FAILURE(
            game_start::Launch(h, store.get(), server.get(), game_start::ResetGameManagers, 1, 1.0f / 30));
        Preferences::SetSide(side);
        LocalizationManager::Instance().SetLanguage(language);
        h->Step(2);
    }
    void Register(const std::string& name) { game_start::Register(*h, name); }
    bool Until(const std::function<bool()>& done, double seconds = 240) { return game_start::Until(*h, done, seconds); }
    static TutorialManager::Route& Lesson() { return TutorialManager::Instance().Routes.at("gameplay-basics"); }
    static std::string Said() {
        if (!Tag::HasTag("tutor")) return {};
        auto* tutor = Tag::GetObject<TutorObject>("tutor");
        return tutor && tutor->text ? tutor->text->Key() : std::string();
    }
    static bool Pointing() { return Tag::HasTag("finger"); }
    /// The units a bubble talks about, by what it says; it leaves them in sight.
    static std::vector<std::string> SpokenOf(const std::string& key) {
        const std::string gunners[] = {"player-gunner-unit", "enemy-gunner-unit"};
        const std::string helicopters[] = {"player-helicopter-unit", "enemy-helicopter-unit"};
        if (key == "tutor-step5" || key == "tutor-step6" || key == "tutor-step8") return {gunners[0], gunners[1]};
        if (key == "tutor-step11" || key == "tutor-step13") return {helicopters[0], helicopters[1]};
        if (key == "tutor-step15")
            return {"enemy-rocketlauncher1-unit", "player-rocketlauncher1-unit", "player-rocketlauncher2-unit",
                    helicopters[0]};
        if (key == "tutor-step18") return {gunners[0]};
        return {};
    }
    /// The tutor or the blob of the bubble shown covers the middle of the unit, on the screen.
    static bool Covered(const std::string& name) {
        if (!Tag::HasTag("tutor") || !Tag::HasTag(name)) return false;
        auto* unit = Tag::GetObject<Visual::SceneUnit>(name);
        if (!unit || unit->IsDead()) return false;
        const glm::vec2 at = engine::Camera::Main()->WorldToScreen(unit->Position());
        auto* tutor = Tag::GetObject<TutorObject>("tutor");
        for (const engine::Image* part : {tutor->tutorImage.Get(), tutor->textBlobImage.Get()}) {
            glm::vec2 corners[4];
            part->GetObject().GetComponent<engine::RectTransform>()->WorldCorners(corners);
            glm::vec2 lo = engine::Canvas::WorldToScreen(corners[0]), hi = lo;
            for (const glm::vec2& c : corners) {
                lo = glm::min(lo, engine::Canvas::WorldToScreen(c));
                hi = glm::max(hi, engine::Canvas::WorldToScreen(c));
            }
            constexpr float kMiddle = 16; // pixels about the unit's place
            if (at.x + kMiddle > lo.x && at.x - kMiddle < hi.x && at.y + kMiddle > lo.y && at.y - kMiddle < hi.y)
                return true;
        }
        return false;
    }
    static glm::vec2 Finger() { return engine::Canvas::WorldToScreen(Tag::GetObject("finger").transform.Position()); }
    /// The step that started last, by the log; 0 before the first.
    int CurrentStep() const {
        static const std::regex started(R"(tutorial gameplay-basics: step (\d+)\n)");
        const std::string all = log.out.str();
        int step = 0;
        for (std::sregex_iterator it(all.begin(), all.end(), started), end; it != end; ++it)
            step = std::stoi((*it)[1]);
        return step;
    }
    /// The drag hint logged since the last look, if any: from and to in screen pixels.
    std::optional<std::pair<glm::vec2, glm::vec2>> NewDragHint() {
        static const std::regex hint(R"(a drag hint from (-?\d+) (-?\d+) to (-?\d+) (-?\d+) on the screen)");
        const std::string all = log.out.str();
        std::optional<std::pair<glm::vec2, glm::vec2>> found;
        const auto begin = all.begin() + static_cast<std::ptrdiff_t>(seen);
        for (std::sregex_iterator it(begin, all.end(), hint), end; it != end; ++it)
            found = std::pair{glm::vec2(std::stof((*it)[1]), std::stof((*it)[2])),
                              glm::vec2(std::stof((*it)[3]), std::stof((*it)[4]))};
        seen = all.size();
        return found;
    }
    std::string LogTail() const {
        const std::string all = log.out.str();
        return all.substr(all.size() > 3000 ? all.size() - 3000 : 0);
    }
    void Shot(const std::string& name) {
        if (shots.empty()) return;
        const char* env = std::getenv("ZELKORA_SCREENSHOTS");
        const std::filesystem::path folder = env && *env ? env : "screens";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(h->Screenshot((folder / (shots + name)).string())) << name;
    }
    /// The screen point whose drag from `from` aims the shot at `degrees` (left-board view) once rounded
    /// to whole pixels, as the unit reads it.
    static glm::vec2 AimOnScreen(glm::vec2 from, glm::vec2 to, int degrees) {
        auto* camera = engine::Camera::Main();
        const glm::vec2 pivot = camera->ScreenToWorld(from);
        tutorial_routes::DragPath path{pivot, camera->ScreenToWorld(to)};
        path.to = pivot + (path.to - pivot) * 1.5f; // a longer pull aims finer
        const glm::vec2 ideal = camera->WorldToScreen(tutorial_routes::AimPoint(path, degrees));
        const int wanted = tutorial_routes::FromLeftView(degrees);
        for (int dy = 0; dy <= 3; ++dy)
            for (int sign : {1, -1}) {
                const glm::vec2 at(std::round(ideal.x), std::round(ideal.y) + static_cast<float>(sign * dy));
                const glm::vec2 pull = pivot - camera->ScreenToWorld(at);
                const float angle = std::atan2(pull.y, pull.x) * 180 / 3.14159265f;
                int rounded = static_cast<int>(std::nearbyint(angle));
                if (((rounded - wanted) % 360 + 360) % 360 == 0) return at;
            }
        return {std::round(ideal.x), std::round(ideal.y)};
    }

    /// Plays the lesson from wherever it stands until it ends, as the tutor shows. `aims` are the first
    /// shot's angles, in order; every other drag follows the hint. `before` runs before each answer.
    void Follow(std::vector<int> aims, bool quick, const std::function<bool(int step)>& before = {}) {
        int pictured = -1;
        game_start::Patience patience(240);
        while (Lesson().IsRunning()) {
            ASSERT_FALSE(patience.RunOut()) << "going round in step " << CurrentStep() << ", the log ends:\n"
                                            << LogTail();
            // Wait until the step shows what it asks for: a bubble, or a finger on a match that plays.
            const bool asked = Until(
                [&] {
                    return !Lesson().IsRunning() || (!Said().empty() && !LoadScreenManager::IsLoading) ||
                           (Pointing() && GamePlayManager::Instance && GamePlayManager::Instance->IsPlaying());
                },
                120);
            ASSERT_TRUE(asked) << "stuck in step " << CurrentStep() << ", the log ends:\n" << LogTail();
            if (!Lesson().IsRunning()) break;
            h->StepSeconds(0.3f); // the bubble settles, the finger starts to move
            const int step = CurrentStep();
            if (before && !before(step)) return;
            if (!Lesson().IsRunning()) break;
            if (step != pictured) {
                Shot("step" + std::to_string(step) + ".png");
                pictured = step;
                for (const std::string& name : SpokenOf(Said()))
                    EXPECT_FALSE(Covered(name)) << Said() << "'s bubble covers " << name;
            }
            const auto hint = NewDragHint();
            if (Pointing() && hint) {
                glm::vec2 to = hint->second;
                if (step == 3 && !aims.empty()) {
                    to = AimOnScreen(hint->first, hint->second, aims.front());
                    aims.erase(aims.begin());
                }
                h->DragAt(hint->first, to, quick ? 2 : 12);
                quick = false;
            } else if (Pointing()) {
                h->TapAt(Finger());
            } else if (!Said().empty()) {
                // A spoken step goes on at a press, once it has done its part (which may take a moment).
                const std::string key = Said();
                bool gone = false;
                for (int tries = 0; tries < 30 && !gone; ++tries) {
                    h->TapAt({640, 680}); // anywhere
                    gone = Until([&] { return Said() != key || !Lesson().IsRunning(); }, 1);
                }
                ASSERT_TRUE(gone) << key << ", the log ends:\n" << LogTail();
                continue;
            }
            h->Step(3);
        }
    }
};

} // namespace

TEST_F(BasicLesson, ANewPlayerIsLedThroughOnEitherSideInEitherLanguageAndTheServerKeepsTheProgress) {
    const Playthrough runs[] = {
        {::Side::Left, Language::EN, {7, 4}, "tutor-step5"},
        // Let go at once: the shot reaches the match before the aim check's step has started.
        {::Side::Right, Language::FA, {-7, 0}, "tutor-step6", true},
    };
    int account = 0;
    for (const Playthrough& run : runs) {
        SCOPED_TRACE(std::string(run.side == ::Side::Left ? "left " : "right ") +
                     (run.language == Language::EN ? "en" : "fa"));
        shots = std::string("basics-") + (run.side == ::Side::Left ? "left-" : "right-") +
                (run.language == Language::EN ? "en-" : "fa-");
        Launch(run.side, run.language);
        Register("Cadet" + std::to_string(++account));
        ASSERT_TRUE(Until([] { return Said() == "tutor-step1"; })) << SplashScreenManager::Stage();
        EXPECT_TRUE(Lesson().IsRunning());

        // Presses made while the match still loads don't count.
        while (LoadScreenManager::IsLoading) {
            h->TapAt({640, 600});
            h->Step(2);
        }
        ASSERT_TRUE(Until([] { return GamePlayManager::Instance && GamePlayManager::Instance->IsPlaying(); }));
        h->Step(5);
        EXPECT_EQ(CurrentStep(), 1);
        EXPECT_EQ(Said(), "tutor-step1");

        const std::size_t from = log.out.str().size();
        std::vector<std::string> verdicts;
        bool pulled = false;
        Follow(run.aims, run.quick, [&](int step) {
            if ((step == 5 || step == 6) && verdicts.empty()) verdicts.push_back(Said());
            if (step == 9 && !pulled) {
                // The gunner's ultimate, say, while the step waits for its shot: the step drops it and waits on.
                pulled = true;
                auto* enemy = Tag::GetObject<Visual::SceneUnit>("enemy-gunner-unit");
                const int health = enemy->LogicUnit->Health();
                auto ultimate = std::make_shared<Visual::Ultimate::GunnerUltimateUnit::UltimateCommand>(
                    Tag::GetObject<Visual::SceneUnit>("player-gunner-unit")->ID());
                ultimate->ultIDs = {enemy->ID()};
                GamePlayManager::Instance->SendCommand(ultimate);
                h->StepSeconds(0.5f);
                EXPECT_NE(log.out.str().find("a command the step doesn't wait for is dropped", from),
                          std::string::npos);
                EXPECT_EQ(enemy->LogicUnit->Health(), health);
                EXPECT_TRUE(Pointing()) << "the drag hint stays";
            }
            return true;
        });
        EXPECT_TRUE(pulled);
        EXPECT_EQ(verdicts, std::vector<std::string>{run.verdict});
        const std::string said = log.out.str().substr(from);
        for (std::size_t i = 0; i < run.aims.size(); ++i) {
            const int expected = i + 1 < run.aims.size() ? 3 : std::string(run.verdict) == "tutor-step5" ? 5 : 6;
            const std::string line = "the first shot, aimed at " + std::to_string(run.aims[i]) +
                                     " degrees, leads to step " + std::to_string(expected);
            EXPECT_NE(said.find(line), std::string::npos) << line;
            if (run.quick && i == 0)
                EXPECT_LT(said.find(line), said.find("tutorial gameplay-basics: step 4\n")) << "judged before step 4";
        }
        EXPECT_TRUE(Lesson().IsFinished());
        EXPECT_EQ(Lesson().PlayerReachedStep, 20);
        ASSERT_TRUE(Until([] {
            return !LoadScreenManager::IsLoading &&
                   LoadScreenManager::loadingScene == LoadScreenManager::SceneName::MainMenu;
        }));
        EXPECT_FALSE(Tag::HasTag("tutor"));
        EXPECT_FALSE(Tag::HasTag("finger"));
        EXPECT_FALSE(Tag::HasTag("player-gunner-unit"));
        EXPECT_FALSE(GameplaySystem::Modes::TutorialMatchMode::OnSendCommand);

        // The server keeps the progress: the next start goes to the menu.
        Launch(run.side, run.language);
        ASSERT_TRUE(Until([] { return SplashScreenManager::Stage() == "handed-over"; }));
        EXPECT_EQ(LoadScreenManager::loadingScene, LoadScreenManager::SceneName::MainMenu);
        EXPECT_FALSE(Lesson().IsRunning());
        EXPECT_EQ(Lesson().PlayerReachedStep, 20);
        h.reset();
        ASSERT_TRUE(store->Erase("authID@embedded")); // the next run is a new player
        shots.clear();
    }
}

TEST_F(BasicLesson, TheFirstShotIsMadeToHitNearTheEnemyMissesFartherOffAndIsAimedAgainWhenWide) {
    const struct {
        ::Side side;
        int aim; // left-board view
        int next;
    } rows[] = {
        {::Side::Left, 3, 5}, {::Side::Right, 6, 5}, {::Side::Right, -6, 6},
        {::Side::Left, 2, 6}, {::Side::Right, 7, 3}, {::Side::Left, -7, 3},
    };
    bool registered = false;
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.aim) + (row.side == ::Side::Left ? " left" : " right"));
        // An unfinished lesson starts again from its first step at every start of the game.
        Launch(row.side, Language::EN);
        if (!registered) Register("Aimer");
        registered = true;
        ASSERT_TRUE(Until([] { return Lesson().IsRunning(); }));
        const std::size_t from = log.out.str().size();
        int aimings = 0;
        Follow({row.aim}, false, [&](int step) {
            if (step == 3 && ++aimings == 2) {
                // Wide: the drag hint again, with touches on.
                EXPECT_TRUE(Pointing());
                EXPECT_TRUE(GamePlayManager::Instance->InputManager.CanTouch());
                return false;
            }
            return step < 5;
        });
        const std::string line = "the first shot, aimed at " + std::to_string(row.aim) + " degrees, leads to step " +
                                 std::to_string(row.next);
        EXPECT_NE(log.out.str().find(line, from), std::string::npos) << line << ", the log says:\n"
                                                                     << log.out.str().substr(from);
        EXPECT_EQ(CurrentStep(), row.next);
        if (row.next == 5) {
            // Made to hit: the enemy gunner shows the hit.
            auto* enemy = Tag::GetObject<Visual::SceneUnit>("enemy-gunner-unit");
            EXPECT_LT(enemy->Health(), 60);
        }
    }
}

TEST_F(BasicLesson, AnImpatientPlayerWhoPressesAndDragsAtRandomAndQuitsMidwayStillFinishes) {
    for (const unsigned seed : {11u, 23u, 5u}) {
        SCOPED_TRACE(seed);
        const std::size_t from = log.out.str().size();
        std::mt19937 random(seed);
        const ::Side side = seed % 2 ? ::Side::Right : ::Side::Left;
        Launch(side, Language::EN);
        Register("Hasty" + std::to_string(seed));
        ASSERT_TRUE(Until([] { return Lesson().IsRunning(); }));
        int quitAt = std::uniform_int_distribution<int>(4, 18)(random);
        const auto anywhere = [&] {
            return glm::vec2(std::uniform_int_distribution<int>(20, 1260)(random),
                             std::uniform_int_distribution<int>(20, 700)(random));
        };
        const auto fidget = [&](int step) {
            if (step >= quitAt && quitAt > 0) {
                quitAt = 0; // once: the lesson starts again from its first step, with a new match
                Launch(side, Language::EN);
                EXPECT_TRUE(Until([] { return Lesson().IsRunning(); })) << "the lesson starts again after a restart";
                seen = log.out.str().size();
                return false;
            }
            // The player's own units, which an impatient player pulls at whenever they like.
            std::vector<glm::vec2> units;
            for (const char* name : {"player-gunner-unit", "player-helicopter-unit", "player-rocketlauncher1-unit"})
                if (Tag::HasTag(name) && engine::Camera::Main())
                    units.push_back(engine::Camera::Main()->WorldToScreen(Tag::GetObject(name).transform.Position()));
            for (int n = std::uniform_int_distribution<int>(0, 3)(random); n > 0; --n) {
                const unsigned kind = random() % 3;
                if (kind == 0)
                    h->TapAt(anywhere());
                else if (kind == 1 || units.empty())
                    h->DragAt(anywhere(), anywhere(), 1 + static_cast<int>(random() % 8));
                else
                    h->DragAt(units[random() % units.size()], anywhere(), 2 + static_cast<int>(random() % 8));
                h->Step(static_cast<int>(random() % 20));
            }
            return true;
        };
        while (Lesson().IsRunning()) {
            Follow({}, false, fidget);
            if (HasFailure()) return;
        }
        EXPECT_TRUE(Lesson().IsFinished()) << "ended in step " << CurrentStep();
        const std::string said = log.out.str().substr(from);
        std::size_t starts = 0;
        for (auto at = said.find("tutorial gameplay-basics: step 1\n"); at != std::string::npos;
             at = said.find("tutorial gameplay-basics: step 1\n", at + 1))
            ++starts;
        EXPECT_EQ(starts, 2u) << "begun once, and again after the restart";
        h.reset();
        ASSERT_TRUE(store->Erase("authID@embedded"));
    }
}

TEST_F(BasicLesson, AStepThatFailsEndsTheLessonUnfinishedTakesItsThingsAwayAndOpensTheMenu) {
    Launch(::Side::Left, Language::EN);
    Register("Broken");
    ASSERT_TRUE(Until([] { return Lesson().IsRunning(); }));
    // The enemy gunner goes missing before the enemy's shot: that step can't be played.
    Follow({0}, false, [](int step) {
        if (step == 6) Tag::RemoveTag("enemy-gunner-unit");
        return true;
    });
    EXPECT_FALSE(Lesson().IsRunning());
    EXPECT_FALSE(Lesson().IsFinished());
    EXPECT_EQ(Lesson().PlayerReachedStep, 6);
    ASSERT_TRUE(Until([] {
        return !LoadScreenManager::IsLoading &&
               LoadScreenManager::loadingScene == LoadScreenManager::SceneName::MainMenu;
    }));
    EXPECT_FALSE(Tag::HasTag("tutor"));
    EXPECT_FALSE(Tag::HasTag("finger"));
    EXPECT_FALSE(Tag::HasTag("player-gunner-unit"));
    EXPECT_FALSE(GameplaySystem::Modes::TutorialMatchMode::OnSendCommand);
    EXPECT_NE(log.out.str().find("Tutorial gameplay-basics step 7"), std::string::npos);
    // Not offered again until the next start, which begins it afresh.
    EXPECT_FALSE(TutorialManager::Instance().HasTutorial("gameplay-basics"));
    Launch(::Side::Left, Language::EN);
    EXPECT_TRUE(Until([] { return Said() == "tutor-step1"; }));
}

TEST_F(BasicLesson, TheEnemyHelicopterFiresWhenTheLastShotHasPlayedOrAtOnceWhenNothingPlays) {
    const struct {
        int enemyGunnerHealth; // before the guided shot
        bool atOnce;
    } rows[] = {{1, false}, {1000, true}};
    bool registered = false;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.enemyGunnerHealth);
        Launch(::Side::Left, Language::EN);
        if (!registered) Register("Watcher");
        registered = true;
        ASSERT_TRUE(Until([] { return Lesson().IsRunning(); }));
        const std::size_t from = log.out.str().size();
        bool set = false, spoken = false;
        Follow({5}, false, [&](int step) {
            if (step == 9 && !set) {
                // The guided shot kills the enemy gunner, whose death still plays when step 11 starts, or
                // leaves it standing, and its playback ends with the hit.
                set = true;
                auto* enemy = Tag::GetObject<Visual::SceneUnit>("enemy-gunner-unit");
                Logic::Unit& logic = *enemy->LogicUnit;
                Logic::UnitBalance balance;
                balance.damage = logic.Damage();
                balance.ultimateDamage = logic.UltimateDamage();
                balance.health = row.enemyGunnerHealth;
                logic.SetBalance(balance);
                enemy->UpdateState();
            }
            if (step == 11) spoken = spoken || Said() == "tutor-step11";
            return step < 12;
        });
        EXPECT_TRUE(set);
        EXPECT_TRUE(spoken) << "the volley hit the player's helicopter";
        EXPECT_EQ(CurrentStep(), 12);
        const std::string said = log.out.str().substr(from);
        EXPECT_EQ(said.find("nothing plays, so the enemy helicopter fires at once") != std::string::npos, row.atOnce)
            << said.substr(said.size() > 3000 ? said.size() - 3000 : 0);
    }
}
