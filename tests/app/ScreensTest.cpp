// The persistent canvas of the real game: the loading screen, a toast and the dialogue box, driven through
// the headless app, checked for behaviour and saved as pictures in both languages (into
// $ZELKORA_SCREENSHOTS, else ./screens).
#include "../foundation/FoundationFixture.h"
#include "app/Boot.h"
#include "engine/assets/Assets.h"
#include "engine/assets/ObjectFiles.h"
#include "engine/device/DataDirectory.h"
#include "engine/rendering/Sprite.h"
#include "engine/scene/Runtime.h"
#include "engine/testing/Harness.h"
#include "foundation/LoadScreen.h"
#include "foundation/Localization.h"
#include "foundation/Notifications.h"
#include "foundation/Preferences.h"
#include "foundation/Tag.h"
#include "tutorial/runner/TutorObject.h"
#include "tutorial/runner/TutorialManager.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using Localization::Language;
using Localization::LocalizationManager;

// Runs the real app on a headless harness with a data directory of its own. SetUp opens it at
// 1280x720, and a test may call Open again for another window shape. Time moves only through the
// harness's steps and taps, so the checks on animations count app seconds, not real ones.
struct Screens : ::testing::Test {
    std::filesystem::path dataDir =
        std::filesystem::temp_directory_path() / ("zelkora-screens-" + std::to_string(getpid()));
    std::unique_ptr<engine::Harness> h;

    void SetUp() override {
        std::filesystem::remove_all(dataDir);
        // The directory is switched before the preferences are reset and the app boots, so that
        // both work on this test's data.
        engine::device::SetDataDirectory(dataDir);
        Preferences::ResetForTests();
        LocalizationManager::ResetForTests();
        Open({1280, 720});
    }
    void Open(glm::ivec2 window) {
        // The order matters: the old app goes first, then the loading screen's instance is
        // dropped, then the new app boots. A loading canvas that finds an earlier instance gives
        // way to it, so a leftover would keep the new canvas from becoming the persistent one.
        h.reset();
        LoadScreenManager::ResetForTests();
        h = std::make_unique<engine::Harness>(window);
        ASSERT_TRUE(h->Ready());
        ASSERT_TRUE(app::Boot()); // the game's own start, on this test's renderer
        h->Step(2);
        ASSERT_NE(LoadScreenManager::Instance(), nullptr);
    }
    void TearDown() override {
        // The app is closed while its data directory still exists; the directory is deleted and
        // the default restored only afterwards.
        h.reset();
        LoadScreenManager::ResetForTests();
        Preferences::ResetForTests();
        LocalizationManager::ResetForTests();
        std::filesystem::remove_all(dataDir);
        engine::device::SetDataDirectory({});
    }
    void Shot(const std::string& name) {
        const char* dir = std::getenv("ZELKORA_SCREENSHOTS");
        // An empty variable counts as unset. Without it, "toast-en.png" is written to
        // screens/toast-en.png under the working directory.
        const std::filesystem::path folder = dir && *dir ? dir : "screens";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(h->Screenshot((folder / name).string())) << name;
    }
    static void Speak(Language language) { LocalizationManager::Instance().SetLanguage(language); }
    static const char* Suffix(Language language) { return language == Language::FA ? "fa" : "en"; }
};

} // namespace

TEST_F(Screens, LoadingScreenStaysUpUntilTheNewSceneIsReady) {
    // Hidden until a switch asks for it; shown here for its pictures.
    auto& panel = *LoadScreenManager::Instance()->bgPanel;
    EXPECT_FALSE(panel.ActiveSelf());
    panel.SetActive(true);
    for (auto language : {Language::FA, Language::EN}) {
        Speak(language);
        h->StepSeconds(0.5f);
        Shot(std::string("loading-") + Suffix(language) + ".png");
    }

    int loaded = 0, second = 0;
    bool upWhenBuilt = false; // the menu may be ready a frame later and lower the panel itself
    // The request only starts the switch. The callback has not run when OpenScene returns, which
    // is why the count is still 0 until frames are stepped.
    LoadScreenManager::OpenScene(LoadScreenManager::SceneName::MainMenu, [&] {
        ++loaded;
        upWhenBuilt = LoadScreenManager::IsLoading && LoadScreenManager::Instance()->bgPanel->ActiveSelf();
    });
    LoadScreenManager::OpenScene(LoadScreenManager::SceneName::GamePlay, [&] { ++second; });
    EXPECT_EQ(second, 1); // dropped, but its caller hears back at once
    EXPECT_EQ(loaded, 0);
    h->Step(3);
    EXPECT_EQ(loaded, 1);
    // The active scene is the one asked for first, so the dropped request neither replaced it nor
    // was queued behind it.
    EXPECT_EQ(engine::Runtime::Main().ActiveScene().Name(), "MainMenu");
    EXPECT_TRUE(upWhenBuilt);

    std::vector<LoadScreenManager::SceneName> raised;
    // Subscribed after the scene was built, yet the event still arrives: it is raised when the
    // loading screen goes down, not when the scene is loaded. No frame runs between here and the
    // check, so Disappear itself raises it.
    LoadScreenManager::Instance()->OnSceneLoaded.Subscribe([&](auto s) { raised.push_back(s); });
    LoadScreenManager::Disappear();
    EXPECT_FALSE(LoadScreenManager::IsLoading);
    EXPECT_FALSE(LoadScreenManager::Instance()->bgPanel->ActiveSelf());
    EXPECT_EQ(raised, std::vector{LoadScreenManager::SceneName::MainMenu});

    // Back to Splash: its new loading canvas goes, the first stays the persistent one.
    auto* first = LoadScreenManager::Instance();
    // Capturing starts before the switch, so that a complaint from a second set of singletons
    // while Splash is built would be seen.
    LogCapture log;
    LoadScreenManager::OpenScene(LoadScreenManager::SceneName::Splash);
    h->Step(3);
    EXPECT_EQ(log.Take().find("already exists"), std::string::npos); // the copy's singletons never woke
    EXPECT_EQ(LoadScreenManager::Instance(), first);
    // Only the active scene's roots are counted. The persistent canvas is not among them, so a
    // count of 0 means that the copy which came with Splash is gone.
    int canvases = 0;
    for (auto& root : engine::Runtime::Main().ActiveScene().Roots())
        canvases += root->Name() == "LoadingCanvas";
    EXPECT_EQ(canvases, 0);
}

TEST_F(Screens, LoadingScreenCoversEveryScreenShape) {
    // One shape is wider and one narrower than the usual 1280x720: 1600x720 is about 2.22 to 1 and
    // 1024x768 about 1.33, against 1.78. Coverage itself is not asserted; it is to be seen in the
    // pictures.
    for (glm::ivec2 window : {glm::ivec2{1600, 720}, glm::ivec2{1024, 768}}) {
        Open(window);
        LoadScreenManager::Instance()->bgPanel->SetActive(true);
        // A toast over it shows that the persistent canvas fits the shape too.
        auto* toast = ToastNotificationManager::Instance().MakeToast();
        ASSERT_NE(toast, nullptr);
        toast->SetText(LocalizationManager::Instance().GetText("You Need Max Fury")).Show();
        h->StepSeconds(0.5f);
        Shot("loading-" + std::to_string(window.x) + "x" + std::to_string(window.y) + ".png");
    }
}

TEST_F(Screens, ToastSlidesInRestsAndGoes) {
    for (auto language : {Language::FA, Language::EN}) {
        Speak(language);
        auto* toast = ToastNotificationManager::Instance().MakeToast();
        ASSERT_NE(toast, nullptr);
        toast->SetText(LocalizationManager::Instance().GetText("You Need Max Fury")).Show();
        // The handle turns false once the toast is destroyed, so it can still be asked at the end,
        // when the toast pointer and the rect reference may no longer be used.
        auto life = toast->GetHandle();
        auto& rect = toast->Rect();
        EXPECT_GT(rect.sizeDelta.x, toast->text->PreferredSize().x); // the plate is wider than its text
        h->StepSeconds(0.5f);
        EXPECT_NEAR(rect.anchoredPosition.y, -10, 0.5f);
        Shot(std::string("toast-") + Suffix(language) + ".png");
        // The steps add up to a timeline: at 0.5 seconds the toast has arrived at -10, at 2.5 it
        // still rests there, and at 3.1 it has left and been destroyed.
        h->StepSeconds(2.0f);
        EXPECT_NEAR(rect.anchoredPosition.y, -10, 0.5f);
        h->StepSeconds(0.6f);
        EXPECT_FALSE(life);
    }
}

TEST_F(Screens, ALongToastWrapsInsideTheScreen) {
    Speak(Language::EN);
    auto* toast = ToastNotificationManager::Instance().MakeToast();
    ASSERT_NE(toast, nullptr);
    // Measured before the text is set, as the height the wrapped plate has to exceed.
    const float height = toast->Rect().GetRect().height;
    // A server's error text can be of any length.
    toast
        ->SetText("Error 500 on Route chest/open: the server could not finish the request because the chest "
                  "was already being opened from another device, please try again in a moment")
        .Show();
    h->StepSeconds(0.5f);
    // The width is capped at 1040, so a text this long can only fit by making the plate taller.
    EXPECT_LE(toast->Rect().sizeDelta.x, 1040);
    EXPECT_GT(toast->Rect().GetRect().height, height);
    Shot("toast-long-en.png");
}

TEST_F(Screens, DialogueBoxAsksAndIsDismissedOnlyWhenAllowed) {
    auto* box = DialogueBoxSystem::DialogueBoxController::Instance();
    ASSERT_NE(box, nullptr);
    for (auto language : {Language::FA, Language::EN}) {
        Speak(language);
        // The same box serves both rounds, so each sets its text and buttons afresh. Both
        // callbacks hide the box themselves.
        box->SetTextKey("rate-us-please")
            .OnOkButton("rate-us", [box] { box->Hide(); })
            .OnNoButton("rate-later", [box] { box->Hide(); })
            .Show(false, 0.6f);
        h->StepSeconds(0.5f);
        // No neutral button was asked for, so it has to stay hidden.
        EXPECT_FALSE(box->NeutralBtn->GetObject().ActiveSelf());
        Shot(std::string("dialogue-") + Suffix(language) + ".png");
        h->TapAt({40, 40}); // the backdrop: ignored unless allowed
        h->StepSeconds(0.5f);
        EXPECT_TRUE(box->isShowing);
        // The button is found as "Ok" although its label comes from the "rate-us" key, so the same
        // tap works in both languages.
        EXPECT_TRUE(h->Tap("Ok"));
        h->StepSeconds(0.5f);
        EXPECT_FALSE(box->isShowing);
        EXPECT_FALSE(box->PanelHandler->ActiveSelf());
        // Hiding also clears the callback, so the next question cannot run the answer of the last
        // one.
        EXPECT_EQ(box->OnOkClicked, nullptr);
    }

    int ran = 0;
    // Now the backdrop may dismiss the box. The same tap at 40, 40 closes it, and the count
    // staying at 0 shows that dismissing is not taken as pressing Ok.
    box->OnOkButton("ok", [&] { ++ran; }).Show(true, 0);
    h->StepSeconds(0.5f);
    h->TapAt({40, 40});
    h->StepSeconds(0.5f);
    EXPECT_FALSE(box->isShowing);
    EXPECT_EQ(ran, 0);
}

TEST_F(Screens, TheTutorSpeaksAndTheFingerPresses) {
    auto& canvas = LoadScreenManager::Instance()->Canvas->GetObject();
    for (auto language : {Language::FA, Language::EN}) {
        Speak(language);
        // The tags of the previous round name objects that have been destroyed, so they are
        // cleared before new ones are made.
        Tag::Clear();
        auto* object = engine::ObjectFiles::Instantiate(TutorialManager::Instance().tutorObject.path, &canvas);
        ASSERT_NE(object, nullptr);
        auto* tutor = object->GetComponent<TutorObject>();
        ASSERT_NE(tutor, nullptr);
        auto& blob = *tutor->textBlobImage->GetObject().GetComponent<engine::RectTransform>();
        // A short text first gives the blob's base height. The longer one may still fit on a
        // single line, in some language, so the check below allows an equal height.
        tutor->SetKey("ok");
        const float oneLine = blob.sizeDelta.y;
        tutor->SetKey("give-us-feedback").SetZ(0).SetStyle(TutorObject::TutorStyles::Pointing);
        EXPECT_GE(blob.sizeDelta.y, oneLine);
        EXPECT_EQ(tutor->tutorImage->sprite, engine::Sprites::Find("tutor/tutor/pointing"));
        Tag::AddTag("tutor", *object);

        auto* finger = TutorialManager::Instance().MakeFinger(engine::Canvas::ScreenToWorld({900, 300}),
                                                              engine::Canvas::ScreenToWorld({1000, 420}), 0.5f);
        ASSERT_NE(finger, nullptr);
        // The test tags only the tutor itself; the finger is found by its tag because MakeFinger
        // adds it.
        EXPECT_EQ(&Tag::GetObject("finger"), &finger->GetObject());
        EXPECT_EQ(finger->fingerImage->sprite, engine::Sprites::Find("tutor/finger/down"));
        // The finger was made with 0.5 seconds, so it is still down right after it is made and has
        // changed to its raised picture after 0.6.
        h->StepSeconds(0.6f);
        EXPECT_EQ(finger->fingerImage->sprite, engine::Sprites::Find("tutor/finger/up"));
        Shot(std::string("tutor-") + Suffix(language) + ".png");
        engine::Object::Destroy(object);
        engine::Object::Destroy(&finger->GetObject());
        h->Step();
    }
}
