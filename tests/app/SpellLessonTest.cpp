// The spell lesson as a returning player meets it: the real game, started and signed in against the
// embedded backend, with the first lesson already finished on the account. The player only follows the
// tutor: a press where the finger presses, a pull where it pulls, anywhere when the tutor just speaks.
// Pictures go to $ZELKORA_SCREENSHOTS, else ./screens.
#include "GameStart.h"
#include "TutorBubble.h"
#include "app/Boot.h"
#include "app/Services.h"
#include "app/SplashScreenManager.h"
#include "backend/Backend.h"
#include "battle/abilities/SpellButtons.h"
#include "battle/match/GamePlayManager.h"
#include "battle/match/GamePlayScene.h"
#include "battle/match/LocalModes.h"
#include "engine/device/DataDirectory.h"
#include "engine/device/SecureStore.h"
#include "engine/device/Url.h"
#include "engine/network/HttpClient.h"
#include "engine/rendering/Camera.h"
#include "engine/scene/Runtime.h"
#include "engine/tasks/Scheduler.h"
#include "engine/testing/Harness.h"
#include "engine/widgets/Canvas.h"
#include "foundation/ColorManager.h"
#include "foundation/Icons.h"
#include "foundation/LoadScreen.h"
#include "foundation/Localization.h"
#include "foundation/Preferences.h"
#include "foundation/Tag.h"
#include "menu/MainMenuManager.h"
#include "server/ArmyBalance.h"
#include "server/AvatarManager.h"
#include "server/ConfigManager.h"
#include "server/RestfulManager.h"
#include "server/SocketConnectionManager.h"
#include "server/UserManager.h"
#include "tutorial/runner/TutorObject.h"
#include "tutorial/runner/TutorialManager.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <sodium.h>
#include <unistd.h>

namespace {

using Rest = ServerConnection::Restful::RestfulManager;
using Localization::Language;
using Localization::LocalizationManager;
constexpr const char* kRoute = "gameplay-spell";

/// What the player saw at one step: the tutor's words and where the finger stood, on screen.
struct Seen {
    std::string said;
    glm::ivec2 finger{-1, -1};
    bool operator==(const Seen&) const = default;
};

struct SpellLesson : ::testing::Test {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zelkora-spell-" + std::to_string(getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::unique_ptr<engine::device::SecureStore> store;
    std::unique_ptr<backend::Backend> server;
    std::unique_ptr<engine::Harness> h;
    std::string url;
    Side side = Side::Left;
    Language language = Language::EN;
    std::vector<Seen> seen;
    std::string shotPrefix;

    void SetUp() override {
        game_start::OpenHome(dir, store, server, game_start::ResetGameManagers);
        url = server->Url();
    }
    void TearDown() override { game_start::CloseHome(dir, h, server, game_start::ResetGameManagers); }

    /// The game starts afresh, as after quitting it: its managers new, the side and language as chosen.
    void Launch() {
        h.reset();
        engine::Scheduler::Main().Clear();
        ASSERT_NO_FATAL_FAILURE(game_start::Launch(h, store.get(), server.get(), game_start::ResetGameManagers));
        Preferences::SetSide(side);
        LocalizationManager::Instance().SetLanguage(language);
        h->Step(2);
    }
    /// Frames, with the network's replies let in between, until `done` holds.
    bool Until(const std::function<bool()>& done, double seconds = 240) { return game_start::Until(*h, done, seconds); }
    /// A new account whose first lesson is done, then the game quit and started again.
    void ReturningPlayer() {
        ASSERT_NO_FATAL_FAILURE(Launch());
        ASSERT_NO_FATAL_FAILURE(game_start::Register(*h, "Sara"));
        ASSERT_TRUE(Until([] { return SplashScreenManager::Stage() == "handed-over"; }));
        bool saved = false;
        ServerConnection::Messages::Command::SetTutorial done;
        done.ID = "gameplay-basics";
        done.Step = 20;
        // The server's answer is not what the client reads it as; whether it was stored is asked below.
        Rest::Instance().SetTutorial(
            done, [&](const auto&) { saved = true; }, [&](const auto&) { saved = true; }, false);
        ASSERT_TRUE(Until([&] { return saved; }));
        ASSERT_EQ(ServerStep("gameplay-basics"), 20);
        Launch();
    }
    TutorialManager::Route& Route() { return TutorialManager::Instance().Routes.at(kRoute); }
    static GamePlayManager* Match() { return GamePlayScene::Instance() ? GamePlayScene::Instance()->Match() : nullptr; }

    static std::string Said() {
        if (!Tag::HasTag("tutor")) return {};
        auto* tutor = Tag::GetObject<TutorObject>("tutor");
        return tutor && tutor->text ? tutor->text->Key() : std::string();
    }
    static std::optional<glm::vec2> Finger() {
        if (!Tag::HasTag("finger")) return std::nullopt;
        return engine::Canvas::WorldToScreen(Tag::GetObject("finger").transform.Position());
    }
    void Shot(const std::string& name) {
        if (shotPrefix.empty()) return;
        const char* env = std::getenv("ZELKORA_SCREENSHOTS");
        const std::filesystem::path folder = env && *env ? env : "screens";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(h->Screenshot((folder / (shotPrefix + name)).string())) << name;
    }
    void Note(const std::string& said, std::optional<glm::vec2> finger) {
        Seen s{said};
        if (finger) s.finger = glm::ivec2(glm::round(*finger));
        seen.push_back(s);
    }

    /// The tutor says `key` with no finger: a press anywhere goes on.
    void Listen(const std::string& key, const std::string& picture) {
        ASSERT_TRUE(Until([&] { return Said() == key; }, 60)) << "waiting for " << key << ", saw " << Said();
        h->StepSeconds(0.3f);
        Note(key, Finger());
        Shot(picture);
        h->TapAt({640, 600});
        h->Step(2);
    }
    /// Waits for a finger that stays put and presses there; `moved` waits for one away from that point.
    glm::vec2 PressFinger(const std::string& picture, std::optional<glm::vec2> awayFrom = std::nullopt) {
        EXPECT_TRUE(Until(
            [&] {
                auto at = Finger();
                return at && (!awayFrom || glm::distance(*at, *awayFrom) > 20);
            },
            60))
            << "waiting for the finger for " << picture;
        h->StepSeconds(0.3f);
        const glm::vec2 at = Finger().value_or(glm::vec2(-1, -1));
        tutor_bubble::ExpectClearOf(at);
        Note(Said(), at);
        Shot(picture);
        h->TapAt(at);
        h->Step(2);
        return at;
    }
    /// Waits for the finger that pulls, watches one whole pull, and pulls the same way: from the end that lies
    /// on one of the player's units to the other end.
    void PullWithFinger(const std::string& picture) {
        ASSERT_TRUE(Until([&] { return Finger().has_value(); }, 60)) << "waiting for the pulling finger";
        std::vector<glm::vec2> path;
        for (int i = 0; i < 130 && Finger(); ++i) {
            path.push_back(*Finger());
            if (i == 30) Shot(picture);
            h->Step();
        }
        if (!Finger()) return; // a stray pull of the player's own fired the shot already
        glm::vec2 from = path.front(), to = from;
        for (auto a : path)
            for (auto b : path)
                if (glm::distance(a, b) > glm::distance(from, to)) from = a, to = b;
        ASSERT_GT(glm::distance(from, to), 40) << "the finger shows a pull";
        const auto* camera = engine::Camera::Main();
        ASSERT_NE(camera, nullptr);
        glm::vec2 unit{-1, -1};
        const auto nearest = [&](glm::vec2 p) {
            float best = 1e9f;
            for (auto* u : Match()->PlayerData->Deck())
                if (const float d = glm::distance(p, camera->WorldToScreen(u->VisualUnit->Position())); d < best) {
                    best = d;
                    if (p == from) unit = camera->WorldToScreen(u->VisualUnit->Position());
                }
            return best;
        };
        if (nearest(to) < nearest(from)) std::swap(from, to);
        nearest(from);
        Note(Said(), unit);
        h->DragAt(from, to, 20);
        h->Step(2);
    }

    /// The lesson from the menu's play button to the start of the free match.
    void PlayToTheFreeMatch(bool missFirst = false, bool shotsMissed = false) {
        ASSERT_TRUE(Until([&] { return Said() == "spell-tutor-step1" && Finger(); }, 120)) << Said();
        // The rest of the menu is blocked: the tactics button opens nothing.
        PressFinger("1-menu.png");
        ASSERT_TRUE(Until([] { return Match() && Match()->IsPlaying(); }, 60));
        PullWithFinger("2-pull.png");
        ASSERT_TRUE(Until([&] { return Said() == "spell-tutor-step2"; }, 120)) << Said();
        EXPECT_EQ(Match()->PlayerData->Fury(), 115) << "the two enemy shots deal exactly the fury's size";
        EXPECT_TRUE(Match()->PlayerData->IsFuryFull());
        if (shotsMissed) Match()->PlayerData->Fury(40); // as if the enemy's shots had gone wide
        Listen("spell-tutor-step2", "3-fury.png");
        ASSERT_TRUE(Until([&] { return Said() == "spell-tutor-step3"; }, 60));
        PressFinger("4-drawer.png");
        const glm::vec2 spell = PressFinger("5-spell.png");
        if (missFirst) {
            // A throw onto the enemy board far from the target is dropped, and the spell is armed again.
            h->StepSeconds(0.3f);
            const glm::vec2 target = *Finger();
            const glm::vec2 wide = target + glm::vec2(0, target.y > 360 ? -150 : 150);
            h->TapAt(wide);
            h->StepSeconds(0.3f);
            auto* grenade = dynamic_cast<SpellSystem::SpellButton*>(Match()->PlayerData->Spells().at(0));
            ASSERT_NE(grenade, nullptr);
            EXPECT_FALSE(grenade->GetSpell()->IsUsed()) << "the wide throw did not go off";
            EXPECT_TRUE(Finger().has_value());
            Shot("5b-missed.png");
        }
        PressFinger("6-target.png", spell);
        ASSERT_TRUE(Until([&] { return Said() == "spell-tutor-step4"; }, 60));
        EXPECT_TRUE(Match()->PlayerData->Spells().at(0)->GetSpell()->IsUsed()) << "the grenade went off";
        Listen("spell-tutor-step4", "7-done.png");
        h->StepSeconds(1.5f);
    }
    /// The free match ends; the computer's side plays until then.
    void EndMatch(::Team winner) {
        ASSERT_NE(Match(), nullptr);
        GamePlayManager& match = *Match();
        match.EndMatch({true, winner, winner == ::Team::Player ? ::Team::Opponent : ::Team::Player});
    }
    bool MenuShown() {
        return MainMenuManager::Instance() && MainMenuManager::Instance()->IsReady() && !LoadScreenManager::IsLoading;
    }
    int ServerStep(const std::string& route = kRoute) {
        std::optional<ServerConnection::User> user;
        bool done = false;
        Rest::Instance().Login(
            [&](Rest::ResponseData<ServerConnection::User> r) {
                user = std::move(r.Data);
                done = true;
            },
            [&](const Rest::ErrorCode&) { done = true; }, false);
        Until([&] { return done; }, 60);
        if (user && user->Tutorial && user->Tutorial->Datas)
            for (const auto& entry : *user->Tutorial->Datas)
                if (entry.ID == route) return entry.Step;
        return 0;
    }
};

} // namespace

TEST_F(SpellLesson, IsFollowedOnTheLeftBoardInEnglishAWideGrenadeIsDroppedAndAWinClaimsTheChest) {
    shotPrefix = "spell-left-en-";
    ReturningPlayer();
    const std::size_t chests = UserManager::Instance().UserData->Chests.size();
    PlayToTheFreeMatch(true);
    // The free match: the computer takes the enemy's turns, the clock runs.
    GamePlayManager& match = *Match();
    EXPECT_TRUE(match.TurnManager.HasTimer());
    ASSERT_TRUE(Until([&] { return match.TurnManager.CurrentTeam == ::Team::Player; }, 120))
        << "the computer played its turn";
    EndMatch(::Team::Player);
    ASSERT_TRUE(Until([&] { return !Route().IsRunning() && MenuShown(); }, 120));
    EXPECT_TRUE(Route().IsFinished());
    EXPECT_EQ(UserManager::Instance().UserData->Chests.size(), chests + 1) << "the tutorial chest was claimed";
    EXPECT_EQ(ServerStep(), 29);
    EXPECT_FALSE(Tag::HasTag("enemy-gunner-unit"));
    // The chest lesson follows at once in the menu: any tutor left is its own.
    if (Tag::HasTag("tutor")) EXPECT_TRUE(Said().starts_with("chest-tutor")) << Said();
}

TEST_F(SpellLesson, OnTheRightBoardInPersianALostMatchIsPlayedAgainJustAsTheFirstTime) {
    shotPrefix = "spell-right-fa-";
    side = Side::Right;
    language = Language::FA;
    ReturningPlayer();
    PlayToTheFreeMatch();
    EndMatch(::Team::Opponent);
    ASSERT_TRUE(Until([&] { return !Route().IsRunning() && Route().PlayerReachedStep == 23; }, 120));
    EXPECT_FALSE(Route().IsFinished());
    const auto first = seen;
    seen.clear();
    // The menu that opens runs the lesson again, from its first step, as it ran before.
    shotPrefix = "spell-right-fa-again-";
    PlayToTheFreeMatch();
    EXPECT_EQ(seen, first);
    EndMatch(::Team::Player);
    ASSERT_TRUE(Until([&] { return !Route().IsRunning() && MenuShown(); }, 120));
    EXPECT_TRUE(Route().IsFinished());
    EXPECT_EQ(ServerStep(), 29);
}

TEST_F(SpellLesson, AFuryShortOfFullIsFilledAndAWinWhoseChestCannotBeFetchedStillOpensTheMenu) {
    ReturningPlayer();
    PlayToTheFreeMatch(false, true);
    server.reset(); // the server is gone: the chest can't be had
    EndMatch(::Team::Player);
    ASSERT_TRUE(Until([&] { return !Route().IsRunning(); }, 120));
    EXPECT_EQ(Route().PlayerReachedStep, 23);
    ASSERT_TRUE(Until([] { return engine::Runtime::Main().ActiveScene().Name() == "MainMenu"; }, 120))
        << "the player is not left in the finished match";
}

struct ImpatientSpellLesson : SpellLesson, ::testing::WithParamInterface<unsigned> {};

TEST_P(ImpatientSpellLesson, AnImpatientPlayerWhoQuitsOnTheWayStillFinishesIt) {
    std::mt19937 random(GetParam());
    side = random() % 2 ? Side::Right : Side::Left;
    ReturningPlayer();
    std::uniform_real_distribution<float> x(0, 1280), y(0, 720);
    const auto fidget = [&] {
        for (int i = static_cast<int>(random() % 4); i > 0; --i) {
            const glm::vec2 a{x(random), y(random)}, b{x(random), y(random)};
            if (random() % 2)
                h->TapAt(a);
            else
                h->DragAt(a, b, 6);
            h->Step(static_cast<int>(random() % 20));
        }
    };
    // Quit twice at steps chosen by the seed; each start runs the lesson from its first step. A step that goes on at
    // any press may be passed by a stray one before it is seen, so the other quit is at one that waits for its target.
    std::set<std::string> quitAt{"spell-tutor-step2", random() % 2 ? "spell-tutor-step3" : "spell-tutor-step1"};
    bool freeMatch = false;
    int restarts = 0;
    for (int rounds = 0; rounds < 400 && !freeMatch; ++rounds) {
        // The tutor speaks or points, or the free match's clock runs.
        ASSERT_TRUE(
            Until([&] { return !Said().empty() || Finger() || (Match() && Match()->TurnManager.HasTimer()); }, 120));
        if (quitAt.erase(Said())) {
            Launch();
            ++restarts;
            continue;
        }
        fidget();
        if (quitAt.erase(Said())) {
            Launch();
            ++restarts;
            continue;
        }
        // The clock runs only in the free match, which a stray press may have reached already.
        if (Match() && Match()->TurnManager.HasTimer() && Said().empty()) {
            freeMatch = true;
            break;
        }
        const std::string said = Said();
        if (said == "spell-tutor-step4") {
            Listen(said, "");
            freeMatch = true;
        } else if (!said.empty() && !Finger()) {
            Listen(said, "");
        } else if (auto at = Finger()) {
            h->Step(4);
            if (auto now = Finger(); now && glm::distance(*now, *at) > 3)
                PullWithFinger("");
            else if (now)
                PressFinger("");
        } else {
            h->Step(10);
        }
    }
    ASSERT_TRUE(freeMatch) << "the lesson reached its free match";
    EXPECT_EQ(restarts, 2) << "the game was quit on the way";
    std::printf("quit and started again %d times\n", restarts);
    h->StepSeconds(1.5f);
    EndMatch(::Team::Player);
    ASSERT_TRUE(Until([&] { return !Route().IsRunning() && MenuShown(); }, 120));
    EXPECT_TRUE(Route().IsFinished());
    EXPECT_EQ(ServerStep(), 29);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ImpatientSpellLesson, ::testing::Values(20261230u, 7u, 64u));

TEST_F(SpellLesson, ADeckWithoutAHelicopterEndsTheLessonUnfinishedBackInTheMenu) {
    ReturningPlayer();
    ASSERT_TRUE(Until([&] { return Said() == "spell-tutor-step1" && Finger(); }, 120));
    for (auto& deck : *UserManager::Instance().UserData->Decks)
        if (deck.IsActive)
            std::erase_if(*deck.Armies, [](const auto& cell) { return cell.ArmyData && cell.ArmyData->ID == 3; });
    PressFinger("");
    ASSERT_TRUE(Until([&] { return !Route().IsRunning(); }, 120));
    EXPECT_FALSE(Route().IsFinished());
    ASSERT_TRUE(Until([&] { return MenuShown(); }, 120)) << "the match is left for the menu";
    h->StepSeconds(1);
    EXPECT_FALSE(Tag::HasTag("tutor"));
    EXPECT_FALSE(Tag::HasTag("finger"));
    EXPECT_FALSE(Tag::HasTag("enemy-gunner-unit"));
    EXPECT_FALSE(GameplaySystem::Modes::TutorialMatchMode::OnSendCommand);
    auto* raycaster = Tag::GetObject<engine::Raycaster>("main-canvas");
    ASSERT_NE(raycaster, nullptr);
    EXPECT_TRUE(raycaster->Enabled()) << "the menu takes touches";
    EXPECT_FALSE(Route().IsRunning()) << "and the lesson isn't offered again until the next start";
}
