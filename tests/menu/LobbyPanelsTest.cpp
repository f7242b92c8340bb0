// The lobby's way into every other screen, by real presses: each button opens its panel alone, the
// panel's own button closes it, the badges on the lobby go at the first opening, the star counter's plus
// opens the shop at the star packs, and the deck and upgrade scenes show the menu with their panel open.
#include "LobbyFixture.h"
#include "deck/TacticsManager.h"
#include "engine/device/KeyValues.h"
#include "foundation/Panel.h"
#include "menu/currency/CurrencyPanel.h"
#include "menu/lobby/MainMenuPanel.h"
#include "menu/settings/SettingsPanel.h"
#include "menu/shop/ShopPanel.h"
#include "menu/upgrade/UpgradePanel.h"

namespace {

bool Shown(engine::Object* o) { return o && o->ActiveInHierarchy(); }

} // namespace

TEST_F(LobbyFixture, EveryPanelOpensFromItsLobbyButtonAndClosesByItsOwn) {
    auto& menu = OpenMenu();
    auto* tactics = menu.PartAs<TacticsSystem::TacticsManager>("tactics");
    auto* upgrade = menu.PartAs<UpgradePanel>("upgrade");
    ASSERT_NE(tactics, nullptr);
    ASSERT_NE(upgrade, nullptr);
    // A new player's lobby marks the two screens not yet seen.
    EXPECT_TRUE(Shown(tactics->notifyObject.Get()));
    EXPECT_TRUE(Shown(upgrade->notifyObject.Get()));

    struct Row {
        const char* button;
        const char* part;
        const char* close; // inside the panel
    };
    const std::vector<Row> rows = {
        {"Left/Shop", "shop", "Window/Close"},
        {"Left/Leaderboard", "leaderboard", "Window/Close"},
        {"Left/Inbox", "inbox", "Window/Close"},
        {"Right/Settings", "settings", "Box/Close"},
        {"Right/Upgrade", "upgrade", "Window/Back"},
        {"Right/Tactics", "tactics", "Content/TopBar/Back"}, // a new account's deck is full: it saves and shuts
    };
    const std::vector<PanelSystem::Panel*> home = PanelSystem::Panel::OpenPanel; // the lobby itself
    for (const Row& row : rows) {
        SCOPED_TRACE(row.part);
        std::vector<PanelSystem::Panel*> opened = home;
        opened.push_back(menu.GetPanel(row.part));
        PanelSystem::Panel* panel = menu.GetPanel(row.part);
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(h->Tap(std::string("MenuCanvas/Lobby/") + row.button));
        ASSERT_TRUE(Wait([&] { return panel->IsOpen(); }, 120));
        h->StepSeconds(1.2f);
        EXPECT_EQ(PanelSystem::Panel::OpenPanel, opened) << "it opens alone over the lobby";
        engine::Object* close = panel->GetObject().Find(row.close);
        ASSERT_TRUE(Shown(close));
        h->TapAt(h->ScreenPoint(*close));
        ASSERT_TRUE(Wait([&] { return !panel->IsOpen(); })) << "its own button closes it";
        h->StepSeconds(0.5f);
        EXPECT_EQ(PanelSystem::Panel::OpenPanel, home);
    }
    EXPECT_FALSE(Shown(tactics->notifyObject.Get()));
    EXPECT_FALSE(Shown(upgrade->notifyObject.Get()));

    // The star counter's plus opens the shop at the star packs, and the lobby's shop button at the offers.
    auto* shop = menu.PartAs<ShopPanel>("shop");
    ASSERT_TRUE(h->Tap("MenuCanvas/Currency/Stars/Plus"));
    ASSERT_TRUE(Wait([&] { return shop->IsOpen(); }, 120));
    ASSERT_TRUE(shop->openningRectTransform);
    EXPECT_EQ(shop->openningRectTransform.Get(), shop->medal2CoinRectTransform.Get());
    shop->Close();
    h->StepSeconds(0.5f);
    ASSERT_TRUE(h->Tap("MenuCanvas/Lobby/Left/Shop"));
    ASSERT_TRUE(Wait([&] { return shop->IsOpen(); }, 120));
    EXPECT_EQ(shop->openningRectTransform.Get(), shop->dynamicRectTransform.Get());
}

TEST_F(LobbyFixture, TheDeckAndUpgradeScenesAreTheMenuWithTheirPanelOpen) {
    for (auto [scene, part] : {std::pair{3, "tactics"}, std::pair{4, "upgrade"}}) {
        SCOPED_TRACE(part);
        auto& menu = OpenMenu(scene);
        PanelSystem::Panel* panel = menu.GetPanel(part);
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->IsOpen());
        EXPECT_TRUE(Shown(menu.Part("lobby"))) << "the menu stands behind it";
    }
}

TEST_F(LobbyFixture, TheXpLabelIsRedrawnInTheNewLanguage) {
    auto& menu = OpenMenu();
    ServerConnection::Reward xp;
    xp.BundleType = ServerConnection::BundleTypes::XP;
    xp.Amount = 3;
    UserManager::Instance().AddReward({xp});
    h->StepSeconds(2); // the bar fills
    const std::string shown = menu.XpFillText->GetText();
    const auto slash = shown.find('/');
    ASSERT_NE(slash, std::string::npos) << shown;
    const std::string swapped = shown.substr(slash + 1) + "/" + shown.substr(0, slash);
    ASSERT_NE(shown, swapped);
    auto& texts = Localization::LocalizationManager::Instance();
    const auto first = texts.CurrentLanguage;
    texts.SetLanguage(first == Localization::Language::FA ? Localization::Language::EN : Localization::Language::FA);
    h->Step();
    EXPECT_EQ(menu.XpFillText->GetText(), swapped); // the pair reads "progress of span" in either direction
    texts.SetLanguage(first);
    h->Step();
    EXPECT_EQ(menu.XpFillText->GetText(), shown);
}

TEST_F(LobbyFixture, ASearchEndsWhenCancelledWhenTheLinkDropsOrWhenACancelGoesUnanswered) {
    auto& menu = OpenMenu();
    auto* lobby = menu.PartAs<MainMenuPanel>("lobby");
    ASSERT_TRUE(lobby && lobby->findingGamePanel);
    lobby->quickPlayMatchName = "ranked";
    FindingGamePanel& search = *lobby->findingGamePanel;
    const auto start = [&] {
        ASSERT_TRUE(h->Tap("Play"));
        h->StepSeconds(1.5f); // the cancel button shows after a second
        ASSERT_TRUE(search.isFindingMatch);
    };
    std::string cancelPath;
    for (const engine::Object* o = &search.cancelButton->GetObject(); o; o = o->Parent())
        cancelPath.insert(0, cancelPath.empty() ? o->Name() : o->Name() + "/");
    const auto cancel = [&] {
        const auto before = realtime.Count("cancel-match");
        ASSERT_TRUE(h->Tap(cancelPath));
        ASSERT_EQ(realtime.Count("cancel-match"), before + 1);
        EXPECT_EQ(realtime.sent.back().second.value("matchName", ""), "ranked"); // the match searched for
    };

    start();
    cancel();
    realtime.Answer("cancel-match", {{"userID", Account().ID}});
    h->Step(2);
    EXPECT_FALSE(search.isFindingMatch);

    // The server never answers the cancel: the wait gives up after five seconds, not before.
    start();
    cancel();
    h->StepSeconds(4);
    EXPECT_TRUE(search.isFindingMatch);
    h->StepSeconds(1.5f);
    EXPECT_FALSE(search.isFindingMatch);

    // The link drops during the search.
    start();
    realtime.OnDropped.Invoke();
    h->Step(2);
    EXPECT_FALSE(search.isFindingMatch);
    EXPECT_FALSE(search.GetObject().ActiveSelf());

    // No connection at all: nothing can answer the cancel, so the wait ends with it.
    realtime.connected = false;
    start();
    cancel();
    h->Step(2);
    EXPECT_FALSE(search.isFindingMatch);
    EXPECT_FALSE(search.GetObject().ActiveSelf());
    realtime.connected = true;
}

TEST_F(LobbyFixture, TheCountersCountFromWhatWasLastShownToTheAccountsValues) {
    auto& prefs = engine::device::KeyValues::Main();
    prefs.SetString("currencyPanel", "not a record"); // an unreadable cache counts as zeros
    auto* menu = &OpenMenu();
    auto* counters = menu->PartAs<CurrencyPanel>("currency");
    ASSERT_NE(counters, nullptr);
    const auto star = Account().Star;
    ASSERT_GT(star, 40u);
    EXPECT_EQ(counters->starText->GetText(), std::to_string(star));
    EXPECT_EQ(counters->medalText->GetText(), std::to_string(Account().Medal));
    EXPECT_EQ(counters->flagText->GetText(), std::to_string(Account().Flag));
    const auto kept = CurrencyPanel::Decode(prefs.GetString("currencyPanel"));
    EXPECT_TRUE(!kept || kept->currentStar == 0); // the cache changes only when the menu is left

    // Spent in the menu: the counter runs down over a second, in whole numbers.
    UserManager::Instance().ConsumeCurrency(ServerConnection::PriceTypes::STAR, 40);
    h->StepSeconds(0.5f);
    const int halfway = std::stoi(counters->starText->GetText());
    EXPECT_LT(halfway, static_cast<int>(star));
    EXPECT_GT(halfway, static_cast<int>(star) - 40);
    h->StepSeconds(0.7f);
    EXPECT_EQ(counters->starText->GetText(), std::to_string(star - 40));

    // Back in the menu after stars came in elsewhere: it starts from the old value and counts up.
    engine::Runtime::Main().LoadScene(0);
    h->Step(3);
    const auto left = CurrencyPanel::Decode(prefs.GetString("currencyPanel"));
    ASSERT_TRUE(left.has_value());
    EXPECT_EQ(left->currentStar, star - 40);
    UserManager::Instance().UserData->Star = star + 10;
    engine::Runtime::Main().LoadScene(1);
    h->StepUntil([] { return MainMenuManager::Instance() && MainMenuManager::Instance()->IsReady(); });
    menu = MainMenuManager::Instance();
    counters = menu->PartAs<CurrencyPanel>("currency");
    ASSERT_NE(counters, nullptr);
    h->Step(2);
    EXPECT_LT(std::stoi(counters->starText->GetText()), static_cast<int>(star + 10));
    h->StepSeconds(1.2f);
    EXPECT_EQ(counters->starText->GetText(), std::to_string(star + 10));
}

TEST_F(LobbyFixture, TheFeedbackPromptComesAfterMoreThanThreeWinsAndNeverOverAStartedLesson) {
    struct Row {
        std::uint32_t wins;
        const char* lesson; // the route already running at start-up, if any
        bool asked;
    };
    const std::vector<Row> rows = {
        {3, nullptr, false},
        {4, nullptr, true},
        {4, "gameplay-spell", false},
        {4, "chest-basics", false},
    };
    const auto lessons = MainMenuManager::HasTutorial;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.wins) + " " + (row.lesson ? row.lesson : "-"));
        Preferences::SetFeedbackPanel(false);
        UserManager::Instance().UserData->TotalWin = row.wins;
        const std::string lesson = row.lesson ? row.lesson : "";
        MainMenuManager::HasTutorial = [lesson](const std::string& route) { return route == lesson; };
        OpenMenu();
        h->StepSeconds(0.5f);
        EXPECT_EQ(Preferences::ShowedFeedback(), row.asked);
    }
    MainMenuManager::HasTutorial = lessons;
}

TEST_F(LobbyFixture, TheSettingsChangeByPressesAndAreInTheFileAfterARestart) {
    auto& menu = OpenMenu();
    auto* settings = menu.PartAs<SettingsPanel>("settings");
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(h->Tap("MenuCanvas/Lobby/Right/Settings"));
    ASSERT_TRUE(Wait([&] { return settings->IsOpen(); }, 120));
    h->StepSeconds(1.2f);
    const auto press = [&](const char* name) {
        engine::Object* button = settings->GetObject().Find(std::string("Box/") + name);
        ASSERT_TRUE(Shown(button)) << name;
        h->TapAt(h->ScreenPoint(*button));
        h->Step(2);
    };
    // Each choice, then its opposite, so both buttons of a pair are seen to work.
    press("SideLeft");
    EXPECT_EQ(Preferences::Side(), Side::Left);
    press("SideRight");
    EXPECT_EQ(Preferences::Side(), Side::Right);
    press("ColorRed");
    EXPECT_EQ(Preferences::ColorTeam(), Preferences::Color::Red);
    press("ColorBlue");
    EXPECT_EQ(Preferences::ColorTeam(), Preferences::Color::Blue);
    press("LangEN");
    press("LangFA");
    EXPECT_EQ(Preferences::Language(), Localization::Language::FA);
    EXPECT_EQ(Localization::LocalizationManager::Instance().CurrentLanguage, Localization::Language::FA);
    press("SideLeft");
    press("ColorRed");
    // The volumes follow the finger along their bars: a tap at four fifths, a drag back to one fifth.
    const auto along = [&](const char* name, float share) {
        engine::Object* bar = settings->GetObject().Find(std::string("Box/") + name);
        glm::vec2 c[4];
        bar->GetComponent<engine::RectTransform>()->WorldCorners(c);
        return engine::Canvas::WorldToScreen(c[0] + (c[1] - c[0]) * share + (c[3] - c[0]) * 0.5f);
    };
    h->TapAt(along("Effects", 0.8f));
    h->Step(2);
    EXPECT_NEAR(Preferences::SoundMultiplier(), 0.8f, 0.05f);
    h->PressAt(along("Music", 0.5f));
    h->Step();
    for (int i = 1; i <= 6; ++i) {
        h->MoveTo(along("Music", 0.5f - 0.05f * static_cast<float>(i)));
        h->Step();
    }
    h->ReleaseAt(along("Music", 0.2f));
    h->Step(2);
    EXPECT_NEAR(Preferences::MusicMultiplier(), 0.2f, 0.05f);
    engine::Object* close = settings->GetObject().Find("Box/Close");
    ASSERT_TRUE(Shown(close));
    h->TapAt(h->ScreenPoint(*close));
    ASSERT_TRUE(Wait([&] { return !settings->IsOpen(); }));

    // A restart reads the same choices back from the file.
    Preferences::ResetForTests();
    Preferences::Load();
    EXPECT_EQ(Preferences::Side(), Side::Left);
    EXPECT_EQ(Preferences::ColorTeam(), Preferences::Color::Red);
    EXPECT_EQ(Preferences::Language(), Localization::Language::FA);
    EXPECT_NEAR(Preferences::SoundMultiplier(), 0.8f, 0.05f);
    EXPECT_NEAR(Preferences::MusicMultiplier(), 0.2f, 0.05f);
    Localization::LocalizationManager::Instance().SetLanguage(Localization::Language::EN);
}
