#pragma once
// The tactics lesson on the real menu's tactics panel: the panel opened from the lobby, the lesson asked for
// as the panel asks half a second after it opens.
#include "LessonFixture.h"
#include "deck/TacticsManager.h"

struct TacticsLessonFixture : LessonFixture {
    TacticsLessonFixture() : LessonFixture("tactics-basics") {}
    TacticsSystem::TacticsManager* panel = nullptr;

    void SetUp() override {
        LessonFixture::SetUp();
        JoinBalance();
    }
    MainMenuManager& OpenTactics() {
        auto& menu = OpenMenu();
        panel = menu.PartAs<TacticsSystem::TacticsManager>("tactics");
        EXPECT_NE(panel, nullptr);
        EXPECT_TRUE(h->Tap("MenuCanvas/Lobby/Right/Tactics"));
        EXPECT_TRUE(h->StepUntil([&] { return Lesson().IsRunning(); }, 120)) << "asked half a second after opening";
        return menu;
    }
    /// Carries what is in hand to the point of the screen and lets it go there.
    void DropAt(glm::vec2 at) {
        for (int i = 1; i <= 8; ++i) {
            h->MoveTo(at);
            h->Step();
        }
        h->ReleaseAt(at);
        h->Step(3);
    }
};
