// Every screen of the menu in both languages at the three shapes of screen, saved as pictures (into
// $ZELKORA_SCREENSHOTS, else ./screens): the lobby and its search, settings, the shop's three sections, the
// mailbox and a mail, both upgrade tabs, the standings, a chest's details, its opening with the advert card,
// the stand-in advert while it runs and once watched, the reward panel, the feedback question, the rate-us
// question and the criticism form.
#include "LobbyFixture.h"
#include "backend/Store.h"
#include "foundation/Notifications.h"
#include "menu/adverts/AdManager.h"
#include "menu/chests/ChestDetailsPanel.h"
#include "menu/chests/ChestOpenController.h"
#include "menu/chests/ChestOpenPanel.h"
#include "menu/chests/TimeChestHolder.h"
#include "menu/feedback/Feedback.h"
#include "menu/inbox/Inbox.h"
#include "menu/shop/ShopManager.h"
#include "menu/shop/ShopPanel.h"
#include "menu/upgrade/UpgradePanel.h"

using Localization::Language;

namespace {
// One test for each shape of screen, so that each stays well inside the time a test may take.
struct EveryScreen : LobbyFixture, ::testing::WithParamInterface<glm::ivec2> {
    /// Rivals with flags in the server's records, so that the standings look as a season's do; two of them
    /// have none yet and rank below the player.
    void AddRivals() {
        backend::Store records(dir / "backend" / "backend.sqlite");
        const std::pair<const char*, int> rivals[] = {{"Navid", 412}, {"Leila", 385}, {"Kian", 240}, {"مهسا", 198},
                                                      {"Arash", 120}, {"Tara", 64},   {"امید", 0},   {"Parisa", 0}};
        int n = 0;
        for (auto [name, flags] : rivals)
            records
                .Prepare("INSERT INTO accounts(device_id, password_hash, username, country, market, version, flag, "
                         "created) VALUES(?, '', ?, 'Iran', 'test', 1, ?, 0)")
                .Bind("rival-" + std::to_string(++n))
                .Bind(std::string_view(name))
                .Bind(flags)
                .Run();
    }
};
} // namespace

TEST_P(EveryScreen, InBothLanguages) {
    bool given = false; // the tutorial's chest, for the details
    Rest::Instance().GetTutorialChest([&](const auto&) { given = true; }, [&](const auto&) { given = true; }, false);
    ASSERT_TRUE(Wait([&] { return given; }));
    ASSERT_EQ(Account().Chests.size(), 1u);
    bool shopped = false; // the offers, as the start-up fetches them
    engine::Scheduler::Main().Start([](bool* done) -> engine::Task<> {
        co_await ShopManager::Instance().GetData();
        *done = true;
    }(&shopped));
    ASSERT_TRUE(Wait([&] { return shopped; }));
    JoinBalance();
    AddRivals();

    const glm::ivec2 size = GetParam();
    Window(size);
    MakeDialogueBox();
    for (Language language : {Language::FA, Language::EN}) {
        Localization::LocalizationManager::Instance().SetLanguage(language);
        auto& menu = OpenMenu();
        EXPECT_EQ(menu.usernameText->GetText(), "Sara");
        const std::string tag = std::string(language == Language::FA ? "fa" : "en") + "-" + std::to_string(size.x) +
                                "x" + std::to_string(size.y) + ".png";
        const auto tap = [&](const engine::Object& o) {
            h->TapAt(h->ScreenPoint(o));
            h->Step();
        };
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

        auto* shop = menu.PartAs<ShopPanel>("shop");
        ASSERT_NE(shop, nullptr);
        using Section = ShopPanel::ShopSectionType;
        for (auto [section, name] : {std::pair{Section::DynamicShop, "offers"}, std::pair{Section::Chest, "chests"},
                                     std::pair{Section::Medal2Coin, "packs"}}) {
            shop->Open(section);
            h->StepSeconds(0.8f);
            Shot(std::string("shop-") + name + "-" + tag);
        }
        shop->Close();
        h->StepSeconds(0.3f);

        auto* inbox = menu.PartAs<InboxPanel>("inbox");
        ASSERT_NE(inbox, nullptr);
        inbox->Open();
        h->StepSeconds(0.5f);
        Shot("inbox-" + tag);
        std::vector<InboxObject*> rows;
        inbox->inboxParent->GetComponentsInChildren(rows);
        ASSERT_FALSE(rows.empty());
        InboxObject* gift = rows.front();
        for (auto* row : rows)
            for (const auto& mail : inbox->inbox)
                if (mail.ID == row->mailID && mail.Type == 3) gift = row;
        gift->OpenMailContent(); // the gift may be scrolled out of sight
        h->StepSeconds(0.5f);
        ASSERT_TRUE(inbox->MailPanel->IsOpen());
        Shot("mail-" + tag);
        inbox->Close();
        h->StepSeconds(0.3f);

        auto* upgrade = menu.PartAs<UpgradePanel>("upgrade");
        ASSERT_NE(upgrade, nullptr);
        upgrade->Open();
        h->StepSeconds(0.6f);
        Shot("upgrade-units-" + tag);
        tap(upgrade->tabButtons[1]->GetObject());
        h->StepSeconds(0.6f);
        Shot("upgrade-spells-" + tag);
        upgrade->Close();
        h->StepSeconds(0.3f);

        auto* board = menu.GetPanel("leaderboard");
        ASSERT_NE(board, nullptr);
        board->Open();
        ASSERT_TRUE(Wait([&] { return board->GetObject().ActiveSelf(); }));
        h->StepSeconds(0.5f);
        Shot("leaderboard-" + tag);
        board->Close();
        h->StepSeconds(0.3f);

        tap(menu.chestHolders.at(0)->GetObject());
        h->StepSeconds(0.6f);
        ASSERT_TRUE(ChestDetailsPanel::Instance()->IsOpen());
        Shot("chest-details-" + tag);
        ChestDetailsPanel::Instance()->Close();
        h->StepSeconds(0.6f);

        ChestOpenController::ShowConfig config;
        config.chestName = "Quick_Game_1";
        config.chestID = 3;
        config.HasAd = true;
        ServerConnection::Reward stars, cards, gunners;
        stars.BundleType = ServerConnection::BundleTypes::STAR;
        stars.Amount = 25;
        cards.BundleType = ServerConnection::BundleTypes::SPELL;
        cards.Amount = 3;
        gunners.BundleType = ServerConnection::BundleTypes::ARMY;
        gunners.SourceID = Account().Armies->front().Army->ID;
        gunners.Amount = 4;
        config.rewards = {stars, cards, gunners};
        auto* opening = ChestOpenController::Instance();
        opening->Show(config);
        h->StepSeconds(2.5f);
        Shot("opening-" + tag);
        std::vector<AdRewardVisual*> adverts;
        opening->rewardParent->GetComponentsInChildren(adverts);
        ASSERT_EQ(adverts.size(), 1u);
        tap(adverts.front()->button->GetObject());
        h->StepSeconds(1.5f);
        auto* advert = Extensions::DontDestroyCanvas()->GetObject().GetComponentInChildren<Menu::AdStandIn>();
        ASSERT_NE(advert, nullptr);
        Shot("advert-" + tag);
        h->StepSeconds(4); // watched to the end: the close button offers the bonus
        Shot("advert-watched-" + tag);
        engine::Object::Destroy(&advert->GetObject()); // taken away unclosed: nothing is asked of the server
        h->StepSeconds(0.5f);
        opening->Close();
        h->Step();

        engine::Object* made = engine::ObjectFiles::Instantiate("templates/menu/reward-panel.json", &menu.GetObject());
        auto* rewardPanel = made ? made->GetComponent<ChestOpenPanel>() : nullptr;
        ASSERT_NE(rewardPanel, nullptr);
        rewardPanel->Setup(config.rewards);
        h->StepSeconds(0.5f);
        Shot("reward-panel-" + tag);
        rewardPanel->Close();
        engine::Object::Destroy(made);
        h->Step();

        auto* feedback = menu.PartAs<FeedbackManager>("feedback");
        ASSERT_NE(feedback, nullptr);
        feedback->Show();
        h->StepSeconds(0.5f);
        Shot("feedback-question-" + tag);
        ASSERT_TRUE(h->Tap("Ok")); // "like": the rate-us question follows a second later
        h->StepSeconds(1.6f);
        Shot("rate-us-" + tag);
        ASSERT_TRUE(h->Tap("No"));
        h->StepSeconds(0.5f);
        feedback->criticismPanel->Open();
        h->StepSeconds(2.2f);
        Shot("feedback-" + tag);
        feedback->criticismPanel->Close();
        h->Step();
    }
}

INSTANTIATE_TEST_SUITE_P(ThreeShapes, EveryScreen,
                         ::testing::Values(glm::ivec2{1280, 720}, glm::ivec2{1600, 720}, glm::ivec2{1024, 768}),
                         [](const auto& info) {
                             return std::to_string(info.param.x) + "x" + std::to_string(info.param.y);
                         });
