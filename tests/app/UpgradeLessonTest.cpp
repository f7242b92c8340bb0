// The upgrade lesson on the real main menu against the game's own server, played by pressing only where
// the finger points and anywhere when the tutor just speaks.
#include "engine/widgets/Canvas.h"
#include "engine/widgets/ScrollView.h"
#include "foundation/Tag.h"
#include "menu/LobbyFixture.h"
#include "menu/upgrade/UpgradePanel.h"
#include "menu/upgrade/UpgradeRows.h"
#include "tutorial/runner/TutorObject.h"
#include "tutorial/runner/TutorialManager.h"

#include <fstream>

namespace {

struct UpgradeLesson : LobbyFixture {
    void SetUp() override {
        LobbyFixture::SetUp();
        Tag::Clear();
        // The start-up's loading canvas, which the tutor and the finger stand on above every scene.
        std::ifstream splash(engine::Assets::PathOf("scenes/Splash.json"));
        const auto scene = nlohmann::json::parse(splash);
        for (const auto& object : scene["objects"])
            if (object.value("name", "") == "LoadingCanvas")
                engine::ObjectFiles::Instantiate("scenes/Splash.json", object, nullptr);
        h->Step(2);
        ASSERT_NE(LoadScreenManager::Instance(), nullptr);
        UpgradePanel::HasTutorial = [](const std::string& route) {
            return TutorialManager::Instance().HasTutorial(route);
        };
    }
    void TearDown() override {
        UpgradePanel::HasTutorial = nullptr;
        Tag::Clear();
        LobbyFixture::TearDown();
    }
    /// The upgrade screen on the menu's canvas, opened as the menu opens it.
    UpgradePanel* Open(MainMenuManager& menu) {
        auto* made = engine::ObjectFiles::Instantiate("templates/menu/upgrade-panel.json", &menu.GetObject());
        auto* panel = made ? made->GetComponentInChildren<UpgradePanel>(true) : nullptr;
        if (!panel) return nullptr;
        h->Step();
        panel->Setup();
        panel->Open();
        return panel;
    }
    static std::string Said() {
        if (!Tag::HasTag("tutor")) return {};
        auto* tutor = Tag::GetObject<TutorObject>("tutor");
        return tutor && tutor->text ? tutor->text->Key() : std::string();
    }
    /// Waits for the tutor to say `key`, then presses where the finger is, or in the middle of the screen.
    void Answer(const std::string& key, const std::string& shot) {
        ASSERT_TRUE(h->StepUntil([&] { return Said() == key; }, 2000)) << "waiting for " << key << ", saw " << Said();
        h->StepSeconds(0.3f);
        Shot(shot);
        const bool pointing = Tag::HasTag("finger");
        const glm::vec2 at = pointing ? engine::Canvas::WorldToScreen(Tag::GetObject("finger").transform.Position())
                                      : glm::vec2(640, 360);
        h->TapAt(at);
        h->Step(2);
    }
};

} // namespace

TEST_F(UpgradeLesson, FollowsTheFingerAndEndsUnfinishedWhenTheFirstUnitHasNoRowGivingTheMenuBack) {
    auto& menu = OpenMenu();
    auto* upgrade = Open(menu);
    ASSERT_NE(upgrade, nullptr);
    Answer("upgrade-tutor-step1", "lesson-upgrade-1.png");

    // Pointing at the first card, nothing else takes a press: the spell tab stays closed.
    ASSERT_TRUE(h->StepUntil([&] { return Said() == "upgrade-tutor-step2" && Tag::HasTag("finger"); }, 2000));
    auto& card = upgrade->unitSelectionsManager->unitSelection.front()->clickButton->GetObject();
    EXPECT_LT(glm::distance(Tag::GetObject("finger").transform.Position(), card.transform.Position()), 0.05f)
        << "the finger points at the card";
    ASSERT_GE(upgrade->tabButtons.size(), 2u);
    h->TapAt(engine::Canvas::WorldToScreen(upgrade->tabButtons[1]->GetObject().transform.Position()));
    h->Step(3);
    EXPECT_EQ(Said(), "upgrade-tutor-step2");
    Answer("upgrade-tutor-step2", "lesson-upgrade-2.png");

    // This account owns no copy of the first kind, so there is no upgrade button to point at: the lesson
    // ends unfinished and takes everything it put on the screen away.
    ASSERT_TRUE(upgrade->unitSelectionsManager->detailList.empty()) << "the case needs a first kind without copies";
    auto& route = TutorialManager::Instance().Routes.at("upgrade-basics");
    ASSERT_TRUE(Wait([&] { return !route.IsRunning(); }));
    EXPECT_FALSE(route.IsFinished());
    h->Step(2);
    EXPECT_FALSE(Tag::HasTag("tutor"));
    EXPECT_FALSE(Tag::HasTag("finger"));
    auto* raycaster = Tag::GetObject<engine::Raycaster>("main-canvas");
    ASSERT_NE(raycaster, nullptr) << "the menu takes touches again";
    EXPECT_TRUE(raycaster->Enabled());
    EXPECT_EQ(menu.graphicRaycaster.Get(), raycaster) << "and its lock reaches them";
    EXPECT_EQ(card.GetComponent<engine::Raycaster>(), nullptr);
    auto* list = upgrade->unitSelectionsManager->cardParent->Parent()->GetComponent<engine::ScrollView>();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->Enabled()) << "the card list scrolls again";

    // Not offered again until the next start.
    upgrade->Close();
    h->Step(2);
    upgrade->Open();
    h->StepSeconds(0.5f);
    EXPECT_FALSE(Tag::HasTag("tutor"));
}
