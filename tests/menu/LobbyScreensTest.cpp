// Every screen of the menu in both languages at the three shapes of screen, saved as pictures (into
// $ZELKORA_SCREENSHOTS, else ./screens).
#include "LobbyFixture.h"
#include "menu/chests/ChestOpenController.h"

using Localization::Language;

TEST_F(LobbyFixture, EveryScreenInBothLanguagesAndThreeShapes) {
    for (glm::ivec2 size : {glm::ivec2{1280, 720}, glm::ivec2{1600, 720}, glm::ivec2{1024, 768}}) {
        Window(size);
        for (Language language : {Language::FA, Language::EN}) {
            Localization::LocalizationManager::Instance().SetLanguage(language);
            auto& menu = OpenMenu();
            EXPECT_EQ(menu.usernameText->GetText(), "Sara");
            const std::string tag = std::string(language == Language::FA ? "fa" : "en") + "-" + std::to_string(size.x) +
                                    "x" + std::to_string(size.y) + ".png";
            Shot("lobby-" + tag);
            ASSERT_TRUE(menu.OpenPanel("settings"));
            h->StepSeconds(0.5f);
            Shot("settings-" + tag);
            menu.GetPanel("settings")->Close();
            h->Tap("Play");
            h->StepSeconds(1.5f);
            Shot("searching-" + tag);
            realtime.Answer("cancel-match", {{"userID", Account().ID}});
            h->Step(2);
            ChestOpenController::ShowConfig config;
            config.chestName = "Quick_Game_1";
            config.chestID = 3;
            config.HasAd = true;
            ServerConnection::Reward stars, cards;
            stars.BundleType = ServerConnection::BundleTypes::STAR;
            stars.Amount = 25;
            cards.BundleType = ServerConnection::BundleTypes::SPELL;
            cards.Amount = 3;
            config.rewards = {stars, cards};
            ChestOpenController::Instance()->Show(config);
            h->StepSeconds(2.5f);
            Shot("opening-" + tag);
            ChestOpenController::Instance()->Close();
        }
    }
}
