// The shop screen by real presses against the game's own server, and its pictures in both languages.
#include "MenuFixture.h"
#include "app/StartupHooks.h"
#include "engine/widgets/Canvas.h"
#include "foundation/Format.h"
#include "foundation/Notifications.h"
#include "menu/chests/RewardVisual.h"
#include "menu/shop/ShopPanel.h"
#include "server/ChestBalanceManager.h"
#include "server/LoopbackServer.h"

using namespace menu_testing;
using Localization::Language;
using Section = ShopPanel::ShopSectionType;

namespace {

// Drives the shop panel by taps and direct calls, then compares the widgets, the client's account
// and the toasts with what is expected. The fixture loads the shop's data into the shared
// ShopManager before it makes the panel, whose Setup then builds the offers. A purchase runs from
// the offer's button through the dialogue box to the server, and the recorded menu locks show when
// the answer has come. Tests of failure point the client at a loopback server or a dead address;
// two of them put the real server back at the end.
constexpr const char* kStrip = "Canvas/Shop/Window/Scroll/Strip/";

struct ShopScreen : MenuFixture {
    ShopPanel* shop = nullptr;
    void SetUp() override {
        MenuFixture::SetUp();
        // The data has to be there before Setup below, which makes the offer widgets from it.
        Run(ShopManager::Instance().GetData());
        shop = Make<ShopPanel>("templates/menu/shop-panel.json");
        ASSERT_NE(shop, nullptr);
        h->Step();
        Run(shop->Setup());
        h->StepSeconds(0.3f);
    }
    /// Presses the offer's buy button, confirms in the dialogue box and waits for the answer.
    void Buy(const std::string& offer) {
        // Counted before the tap, because a request adds two entries, one when it locks the menu
        // and one when it lets go. With 4 entries here, the wait below ends at 6 with the menu
        // unlocked. A failed ASSERT in this helper leaves only the helper, and the calling test
        // goes on.
        const std::size_t before = locks.size();
        ASSERT_TRUE(h->Tap(kStrip + offer + "/Buy"));
        h->StepSeconds(0.5f);
        auto* box = DialogueBoxSystem::DialogueBoxController::Instance();
        ASSERT_TRUE(box && box->isShowing);
        ASSERT_TRUE(h->Tap("Ok"));
        EXPECT_TRUE(Until([&] { return locks.size() >= before + 2 && Unlocked(); }));
        h->StepSeconds(0.5f);
        EXPECT_FALSE(box->isShowing);
    }
    // Looks through the fixture's own panel and gives null when no offer has the name, so callers
    // check the result first. Empty handles and widgets without an offer are skipped.
    DynamicShopUI* Timed(const std::string& name) {
        for (auto& ui : shop->dynamicShopUIs)
            if (ui && ui->Offer() && ui->Offer()->Shop->Name == name) return ui.Get();
        return nullptr;
    }
};

} // namespace

TEST_F(ShopScreen, EverySectionInBothLanguages) {
    ASSERT_FALSE(shop->dynamicShopUIs.empty());
    for (auto language : {Language::EN, Language::FA}) {
        Speak(language);
        // The first pair is spelled out to give the list its element type; the bare braces after
        // it are converted to that type.
        for (auto [section, name] :
             {std::pair{Section::DynamicShop, "offers"}, {Section::Chest, "chests"}, {Section::Medal2Coin, "packs"}}) {
            shop->Open(section);
            h->StepSeconds(0.8f);
            EXPECT_EQ(shop->SectionInView(shop->parent->anchoredPosition.x), section);
            Shot(std::string("shop-") + name + "-" + Suffix(language) + ".png");
        }
    }
}

TEST_F(ShopScreen, TheStripReadsFromTheLanguagesSideAndTheTabOfTheSectionInViewLightsAsItScrolls) {
    // The average of two opposite corners is the centre: (10, 20) and (110, 60) give (60, 40). It
    // is taken to screen space so that tabs and sections are measured alike.
    const auto middle = [](const engine::Object& o) {
        glm::vec2 corners[4];
        o.GetComponent<engine::RectTransform>()->WorldCorners(corners);
        return engine::Canvas::WorldToScreen((corners[0] + corners[2]) / 2.0f);
    };
    // Returns every lit tab, not just the first, so that a check also catches two lit at once or
    // none.
    const auto lit = [&] {
        std::vector<Section> on;
        for (auto [section, tab] : {std::pair{Section::DynamicShop, shop->dynamicButton.Get()},
                                    {Section::Chest, shop->chestButton.Get()},
                                    {Section::Medal2Coin, shop->starButton.Get()}})
            if (tab->GetObject().GetComponent<engine::Image>()->Tint().a > 0.5f) on.push_back(section);
        return on;
    };
    for (auto language : {Language::EN, Language::FA}) {
        SCOPED_TRACE(Suffix(language));
        Speak(language);
        shop->Open(Section::DynamicShop);
        h->StepSeconds(0.8f);
        // Tabs and sections follow the reading: from the left in English, from the right in Persian.
        const float forward = language == Language::EN ? 1.0f : -1.0f;
        const engine::Object* tabs[] = {&shop->dynamicButton->GetObject(), &shop->chestButton->GetObject(),
                                        &shop->starButton->GetObject()};
        const engine::Object* sections[] = {&shop->dynamicRectTransform->GetObject(),
                                            &shop->chestRectTransform->GetObject(),
                                            &shop->medal2CoinRectTransform->GetObject()};
        // Multiplying by the direction lets one comparison serve both languages. Neighbours at 100
        // and 200 give +100 in English; in Persian they stand at 200 and 100, and -100 times -1 is
        // again +100.
        for (int i = 0; i < 2; ++i) {
            EXPECT_GT((middle(*tabs[i + 1]).x - middle(*tabs[i]).x) * forward, 0) << "tab " << i;
            EXPECT_GT((middle(*sections[i + 1]).x - middle(*sections[i]).x) * forward, 0) << "section " << i;
        }
        EXPECT_EQ(lit(), std::vector<Section>{Section::DynamicShop});

        // Each tab scrolls to its section and lights alone.
        for (auto section : {Section::Medal2Coin, Section::Chest, Section::DynamicShop}) {
            // The strip stands at the first section before the loop, so starting with the last one
            // makes each pass a real move.
            shop->Open(section);
            h->StepSeconds(0.8f);
            EXPECT_EQ(shop->SectionInView(shop->parent->anchoredPosition.x), section);
            EXPECT_EQ(lit(), std::vector<Section>{section});
        }
        // Scrolled through from the reading start to the far end, the lit tab runs through the sections in order.
        const float hidden = shop->parent->GetRect().width -
                             shop->scrollRect->GetObject().GetComponent<engine::RectTransform>()->GetRect().width;
        // Without a hidden part there would be nothing to scroll through, and the sweep below
        // would stop after its first position.
        ASSERT_GT(hidden, 0);
        std::vector<Section> seen;
        for (int step = 0; static_cast<float>(step) * 40 <= hidden; ++step) {
            // With 1920 hidden, 400 along means x = -400 in English and x = -1520 in Persian. Both
            // sweeps thus begin where reading begins.
            const float along = static_cast<float>(step) * 40;
            // The strip's x is 0 at its left end and falls toward its right end.
            shop->parent->anchoredPosition.x = forward > 0 ? -along : along - hidden;
            h->Step();
            const auto on = lit();
            ASSERT_EQ(on.size(), 1u) << along;
            // Only a change of tab is recorded, so a long run of one section counts once, while a
            // flicker back to an earlier one would add an entry and fail the comparison.
            if (seen.empty() || seen.back() != on.front()) seen.push_back(on.front());
        }
        EXPECT_EQ(seen, (std::vector<Section>{Section::DynamicShop, Section::Chest, Section::Medal2Coin}));
    }
}

TEST_F(ShopScreen, ChestOffersListWhatTheChestMayHoldOnContentCards) {
    Speak(Language::EN);
    // What one card of the contents shows: its amount and, when the offer names the kinds, the kind.
    const auto cards = [](ShopOfferUI& offer) {
        std::vector<std::string> shown;
        for (auto& child : offer.ChestContentParent->Children()) {
            auto* card = child->GetComponent<ChestRewardVisual>();
            // An ASSERT can't be used in a lambda that returns a value, so a child without the
            // component is reported here and then skipped.
            EXPECT_NE(card, nullptr);
            if (!card) continue;
            EXPECT_TRUE(card->cardVisual->ActiveSelf());
            const auto& title = card->titleLocalizationObject;
            shown.push_back(card->Text->GetText() + (title ? " " + title->Key() : ""));
        }
        return shown;
    };
    StaticShopUI* fixed = nullptr;
    for (auto& ui : shop->staticShopUIs)
        if (ui && ui->staticID == "Legendary_Chest") fixed = ui.Get();
    ASSERT_NE(fixed, nullptr);
    Run(ChestBalanceManager::Instance().RefreshData()); // a fixed offer reads its chest from the balance
    // Rebuilds the cards now that the balance is loaded.
    fixed->Repaint();
    // Given lines first, in order, then one summary of each random kind; the new unit says so in place of a count.
    const std::string fresh = Localization::LocalizationManager::Instance().GetText("new") + "!";
    // U+2066 and U+2069 are Unicode's left-to-right isolate and its end. They are part of the
    // card's text and keep the amount in order inside right-to-left text.
    EXPECT_EQ(cards(*fixed),
              (std::vector<std::string>{"\u2066\u00d7400 ~ 600\u2069 STAR", fresh + " NEW_ARMY", fresh + " NEW_SPELL",
                                        "\u2066\u00d7100 ~ 150\u2069 ARMY", "\u2066\u00d720 ~ 30\u2069 SPELL",
                                        "\u2066\u00d715 ~ 25\u2069 ULTRA_POWER"}));
    shop->Open(Section::Chest);
    h->StepSeconds(0.8f);
    // kStrip is a plain character pointer, so one side of the plus has to be a std::string.
    ASSERT_TRUE(h->Tap(kStrip + std::string("Chests/Legendary_Chest/Info")));
    h->StepSeconds(0.3f);
    // Pressing Info swaps the chest's picture for its contents.
    EXPECT_TRUE(fixed->ChestContentParent->ActiveSelf());
    EXPECT_FALSE(fixed->iconImage->GetObject().ActiveSelf());
    Shot("shop-chest-contents-en.png");

    // A timed chest offer shows its chest's contents at once, untitled.
    auto* timed = Timed("Chest_Offer");
    ASSERT_NE(timed, nullptr);
    EXPECT_EQ(cards(*timed), (std::vector<std::string>{"\u2066\u00d730 ~ 60\u2069", fresh, "\u2066\u00d78 ~ 14\u2069",
                                                       "\u2066\u00d72 ~ 4\u2069", "\u2066\u00d71 ~ 3\u2069"}));
    EXPECT_TRUE(timed->ChestContentParent->ActiveSelf());
    Speak(Language::FA);
    shop->DynamicOpen(timed->Offer()->Shop->ID);
    h->StepSeconds(0.8f);
    Shot("shop-timed-chest-fa.png");
}

TEST_F(ShopScreen, ATimedOffersClockCountsFromTheFetchNotFromEachVisit) {
    const float shown = Timed("Star_Offer")->RemainingTime;
    // Leaves room for the three seconds that follow, so the offer can't run out during the test.
    ASSERT_GT(shown, 10);
    h->StepSeconds(3);
    // A later visit makes the shop's widgets anew from the same data.
    auto* again = Make<ShopPanel>("templates/menu/shop-panel.json");
    ASSERT_NE(again, nullptr);
    h->Step();
    Run(again->Setup());
    DynamicShopUI* offer = nullptr;
    // Timed searches the fixture's panel, so the second panel's offers are searched here.
    for (auto& ui : again->dynamicShopUIs)
        if (ui && ui->Offer() && ui->Offer()->Shop->Name == "Star_Offer") offer = ui.Get();
    ASSERT_NE(offer, nullptr);
    // If 100 was shown, about 97 is expected now. A clock begun again with the new widgets would
    // read 100 or more, outside the tolerance of 1.
    EXPECT_NEAR(offer->RemainingTime, shown - 3, 1);
}

TEST_F(ShopScreen, BuysAFixedAndATimedOfferByPresses) {
    Speak(Language::EN);
    shop->Open(Section::Medal2Coin);
    h->StepSeconds(0.8f);
    Buy("Packs/Star_Pack_1");
    // The pack costs exactly the medals a new player has.
    EXPECT_EQ(UserManager::Instance().UserData->Medal, 0u);
    EXPECT_EQ(Client(), FreshSignIn());

    // A timed offer: once bought it is marked and can't be pressed again.
    auto* offer = Timed("Spell_Offer");
    ASSERT_NE(offer, nullptr);
    shop->DynamicOpen(offer->Offer()->Shop->ID);
    h->StepSeconds(0.8f);
    ASSERT_TRUE(h->Tap(kStrip + std::string("Offers/") + offer->GetObject().Name() + "/Buy"));
    h->StepSeconds(0.5f);
    ASSERT_TRUE(h->Tap("Ok"));
    EXPECT_TRUE(Until([&] { return offer->Offer()->isPurchased; }));
    EXPECT_FALSE(offer->mainButton->Interactable());
    EXPECT_TRUE(offer->PurchasedSection->ActiveSelf());
    EXPECT_TRUE(Unlocked());
    EXPECT_EQ(Client(), FreshSignIn());
    h->StepSeconds(0.6f);
    Shot("shop-bought-en.png");
}

TEST_F(ShopScreen, AFailedPurchasePaysNothingAndTheMenuGetsItsInputBack) {
    auto* offer = Timed("Star_Offer");
    ASSERT_NE(offer, nullptr);
    for (int status : {400, 500, -1}) {
        SCOPED_TRACE(status);
        LoopbackServer server;
        server.Reply(status, "{}");
        // A negative status stands for no server at all: the address leads to a port where nothing
        // answers, and the loopback server goes unused.
        Serve(status < 0 ? "http://127.0.0.1:1/" : server.Url("/"));
        const std::string kept = Client();
        shop->Open(Section::Medal2Coin);
        h->StepSeconds(0.8f);
        Buy("Packs/Star_Pack_1");
        EXPECT_EQ(Client(), kept);
        shop->DynamicOpen(offer->Offer()->Shop->ID);
        h->StepSeconds(0.8f);
        offer->OnClick();
        h->StepSeconds(0.5f);
        ASSERT_TRUE(h->Tap("Ok"));
        EXPECT_TRUE(Until([&] { return Unlocked() && !locks.empty(); }));
        EXPECT_FALSE(offer->Offer()->isPurchased);
        EXPECT_TRUE(offer->mainButton->Interactable());
        EXPECT_EQ(Client(), kept);
    }
    // The loopback servers ended with their passes, so the real one is put back before the account
    // is compared with a new sign-in.
    Serve(app::ServerUrl());
    EXPECT_EQ(Client(), FreshSignIn());
}

TEST_F(ShopScreen, AFailedFetchSaysSoInAToastKeepsTheOffersAndLetsTheStartUpOfferToTryAgain) {
    auto& manager = ShopManager::Instance();
    // Taken before the failing fetch, to show at the end that the offers already loaded were not
    // dropped.
    const std::size_t offers = manager.ShopPack->StaticShops->size();
    LoopbackServer server;
    server.Reply(403, "{}");
    Serve(server.Url("/"));
    auto done = std::make_shared<bool>(false);
    auto life = engine::MakeLifeToken();
    // The coroutine gets the fetch and the flag as parameters because those are kept in its own
    // frame. Captures would live in the lambda, a temporary that is gone after this statement
    // while the coroutine may still be waiting.
    engine::Scheduler::Main().Start(
        [](engine::Task<> fetch, std::shared_ptr<bool> out) -> engine::Task<> {
            co_await fetch;
            *out = true;
        }(manager.GetData(), done),
        life);
    ASSERT_TRUE(Until([&] { return manager.failed; }));
    EXPECT_TRUE(app::StartupHooks::ShopData.failed()); // what the start-up's step reads
    h->StepSeconds(0.6f);
    EXPECT_FALSE(*done) << "a failed fetch doesn't pass for a loaded shop";
    engine::Object* toast = h->Find("Toast");
    ASSERT_NE(toast, nullptr);
    auto* shown = toast->GetComponent<QuickNotificationSystem::ToastObject>();
    ASSERT_NE(shown, nullptr);
    EXPECT_LE(shown->Rect().anchoredPosition.y, 0) << "in view";
    // The status by its name, as every start-up step's toast gives it.
    EXPECT_EQ(shown->text->GetText(),
              Format(Localization::LocalizationManager::Instance().GetText("Error While getting ShopData Balance {0}"),
                     "Forbidden"));
    EXPECT_EQ(manager.ShopPack->StaticShops->size(), offers);
}

TEST_F(ShopScreen, ALinkToAnOfferThatIsNotOnSaleLeavesTheShopShut) {
    shop->DynamicOpen(999999);
    h->Step();
    EXPECT_FALSE(shop->IsOpen());
    // A real offer's id opens the same panel, which shows that the unknown id was what kept it
    // shut.
    const auto id = ShopManager::Instance().dynamicShops.front().key;
    shop->DynamicOpen(static_cast<std::uint32_t>(id));
    EXPECT_TRUE(shop->IsOpen());
}

TEST_F(ShopScreen, AFailedFetchToastsInTheLanguageShownAndAStrayBraceInATranslationShowsAsWritten) {
    auto& texts = Localization::LocalizationManager::Instance();
    Speak(Language::FA);
    LoopbackServer server;
    server.Reply(500, "{}");
    Serve(server.Url("/"));
    auto life = engine::MakeLifeToken();
    auto& manager = ShopManager::Instance();
    // A failed fetch never ends the step (the start-up offers to try again), so it is started, not awaited.
    engine::Scheduler::Main().Start(manager.GetData(), life);
    ASSERT_TRUE(Until([&] { return manager.failed && !Toasts().empty(); }));
    EXPECT_EQ(Toasts().back(), "فروشگاه بارگیری نشد (500)") << "a status without a name is given by its number";

    // Points into the live table, so writing through it changes the text that the next toast is
    // made from.
    std::string* persian = nullptr;
    for (auto& table : texts.data)
        if (table.language == Language::FA)
            for (auto& entry : table.data)
                if (entry.key == "Error While getting ShopData Balance {0}") persian = &entry.value;
    ASSERT_NE(persian, nullptr);
    const std::string kept = *persian;
    *persian = "فروشگاه بارگیری نشد ({0)";
    // The failed flag is still set from the first fetch and can't tell when the second one fails,
    // so a growing count of toasts does.
    const std::size_t shown = Toasts().size();
    engine::Scheduler::Main().Start(manager.GetData(), life);
    ASSERT_TRUE(Until([&] { return Toasts().size() > shown; }));
    *persian = kept;
    // The table has its proper text back by now, so this compares what the toast was given when it
    // was made.
    EXPECT_EQ(Toasts().back(), "فروشگاه بارگیری نشد ({0)");
    Serve(app::ServerUrl());
}
