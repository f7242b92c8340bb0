#pragma once
// The menu's lessons on the real main menu against the game's own server, played as a new player plays
// them: pressing where the finger is, or anywhere when the tutor only speaks. Only the lesson under test is
// offered (the account has done the others). The start-up's loading canvas, which the tutor and the finger
// stand on above every scene, is made as the splash makes it.
#include "TutorBubble.h"
#include "engine/widgets/Canvas.h"
#include "foundation/Tag.h"
#include "menu/LobbyFixture.h"
#include "menu/upgrade/UpgradePanel.h"
#include "server/ArmyBalance.h"
#include "tutorial/runner/TutorObject.h"
#include "tutorial/runner/TutorialManager.h"

#include <algorithm>
#include <fstream>
#include <random>

struct LessonFixture : LobbyFixture {
    using Language = Localization::Language;
    std::string route;             // the lesson under test
    std::vector<std::string> said; // every bubble's text key, in order, once each

    explicit LessonFixture(std::string lesson) : route(std::move(lesson)) { lessons = true; }

    void SetUp() override {
        LobbyFixture::SetUp();
        Tag::Clear();
        LoadingCanvas();
        ASSERT_NE(LoadScreenManager::Instance(), nullptr);
        UpgradePanel::HasTutorial = [](const std::string& id) { return TutorialManager::Instance().HasTutorial(id); };
        // A request sent before this subscription may let go of the lock after it: that release holds nothing here.
        Rest::Instance().OnLockGame.Subscribe(life,
                                              [this](bool on) { locked = on ? locked + 1 : std::max(0, locked - 1); });
        OnlyThisLesson();
    }
    void TearDown() override {
        UpgradePanel::HasTutorial = nullptr;
        Tag::Clear();
        LobbyFixture::TearDown();
    }
    void LoadingCanvas() {
        std::ifstream splash(engine::Assets::PathOf("scenes/Splash.json"));
        const auto scene = nlohmann::json::parse(splash);
        for (const auto& object : scene["objects"])
            if (object.value("name", "") == "LoadingCanvas")
                engine::ObjectFiles::Instantiate("scenes/Splash.json", object, nullptr);
        h->Step(2);
    }
    void OnlyThisLesson() {
        for (auto& [id, other] : TutorialManager::Instance().Routes)
            if (id != route) other.PlayerReachedStep = other.MaxStep;
    }
    TutorialManager::Route& Lesson() { return TutorialManager::Instance().Routes.at(route); }

    /// The designers' entries joined with the server's numbers, as the start-up does.
    void JoinBalance() {
        bool done = false;
        Rest::Instance().GetArmy(
            [&](Rest::ResponseData<std::vector<ServerConnection::Army>> reply) {
                UnitBalanceManager::Instance().RefreshData(reply);
                SpellBalanceManager::Instance().RefreshData(reply);
                done = true;
            },
            [&](Rest::ErrorCode) { done = true; }, false);
        ASSERT_TRUE(Wait([&] { return done; }));
    }
    /// Signs in again and loads the progress it brings, as a new start of the game does; the lessons are
    /// built afresh.
    void StartAgain() {
        Wait([&] { return locked == 0; });
        for (const char* name : {"tutor", "finger"})
            if (Tag::HasTag(name)) {
                engine::Object& object = Tag::GetObject(name);
                Tag::RemoveTag(name);
                engine::Object::Destroy(&object);
            }
        UserManager::Instance().SetUser(SignInAgain());
        TutorialManager::ResetForTests();
        TutorialManager::Step::ClearData();
        TutorialManager::Instance().IsFullUnlocked = false;
        bool loaded = false;
        engine::Scheduler::Main().Start([](bool* done) -> engine::Task<> {
            co_await TutorialManager::Instance().GetTutorialState();
            *done = true;
        }(&loaded));
        ASSERT_TRUE(Wait([&] { return loaded; }));
        OnlyThisLesson();
    }
    /// The step the server holds for the lesson, or -1, once what the game sent has been answered (a new
    /// sign-in takes the token of a request still on its way).
    int Saved() {
        Wait([&] { return locked == 0; });
        const auto user = SignInAgain();
        if (user.Tutorial && user.Tutorial->Datas)
            for (const auto& entry : *user.Tutorial->Datas)
                if (entry.ID == route) return entry.Step;
        return -1;
    }

    static std::string Said() {
        if (!Tag::HasTag("tutor")) return {};
        auto* tutor = Tag::GetObject<TutorObject>("tutor");
        return tutor && tutor->text ? tutor->text->Key() : std::string();
    }
    static bool Pointing() { return Tag::HasTag("finger") && Tag::GetObject("finger").ActiveInHierarchy(); }
    static glm::vec2 Finger() { return engine::Canvas::WorldToScreen(Tag::GetObject("finger").transform.Position()); }
    /// The raycaster that lets the menu take touches, once no request holds the game's lock.
    engine::Raycaster* MenuTouches() {
        Wait([&] { return locked == 0; });
        if (!Tag::HasTag("main-canvas")) return nullptr;
        for (auto* raycaster : Tag::GetObject("main-canvas").GetComponents<engine::Raycaster>())
            if (raycaster->Enabled()) return raycaster;
        return nullptr;
    }

    /// One move of a player who follows the lesson: waits for the tutor to say something new or for the
    /// finger, lets it settle, then presses where the finger is, or in the middle of the screen. False when
    /// the lesson ended (or nothing happened for `seconds`).
    bool Follow(const std::string& shotPrefix = "", float seconds = 6) {
        const auto asks = [&] {
            return !Lesson().IsRunning() || Pointing() || (!Said().empty() && (said.empty() || said.back() != Said()));
        };
        if (!h->StepUntil(asks, static_cast<int>(seconds * 60))) return false;
        if (!Lesson().IsRunning()) return false;
        h->StepSeconds(0.4f);
        if (!Lesson().IsRunning()) return false;
        const std::string key = Said();
        if (!key.empty() && (said.empty() || said.back() != key)) said.push_back(key);
        if (!shotPrefix.empty()) Shot(shotPrefix + std::to_string(++shots) + ".png");
        const bool pointing = Pointing();
        if (pointing) tutor_bubble::ExpectClearOf(Finger());
        h->TapAt(pointing ? Finger() : glm::vec2(640, 360));
        // The press is taken; what it started (a panel, a request) shows before the next move.
        h->StepUntil([&] { return !Lesson().IsRunning() || !Pointing() || Said() != key; }, 180);
        h->Step(2);
        return true;
    }
    /// Follows the lesson to its end; false when it stalled.
    bool FollowToTheEnd(const std::string& shotPrefix = "", int moves = 30) {
        for (int i = 0; i < moves && Lesson().IsRunning(); ++i)
            if (!Follow(shotPrefix)) break;
        return !Lesson().IsRunning();
    }

    /// Presses and drags anywhere, as an impatient player does between the lesson's moves, while it runs.
    void Fidget(std::mt19937& rng, int count) {
        std::uniform_real_distribution<float> x(0, 1280), y(0, 720);
        for (int i = 0; i < count && Lesson().IsRunning(); ++i) {
            const glm::vec2 at{x(rng), y(rng)};
            if (rng() % 3 == 0)
                h->DragAt(at, {x(rng), y(rng)}, 6);
            else
                h->TapAt(at);
            h->Step(1 + static_cast<int>(rng() % 4));
        }
    }

    void Speak(Language language) { Localization::LocalizationManager::Instance().SetLanguage(language); }
    static const char* Suffix(Language language) { return language == Language::FA ? "fa" : "en"; }

private:
    int shots = 0;
    int locked = 0; // requests that hold the game's lock
    engine::LifeToken life = engine::MakeLifeToken();
};
