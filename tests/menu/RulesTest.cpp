// The menu's rules that need no screen: chest summaries, offer picture addresses, offer countdowns, mail
// links and the input lock.
#include "engine/scene/Runtime.h"
#include "engine/widgets/Canvas.h"
#include "foundation/Localization.h"
#include "menu/MainMenuManager.h"
#include "menu/inbox/Inbox.h"
#include "menu/shop/ShopOffers.h"

#include <gtest/gtest.h>

using ServerConnection::BundleTypes;
using ServerConnection::ChestContent;

namespace {
ChestContent Line(BundleTypes type, std::uint32_t id, std::uint32_t min, std::uint32_t max) {
    ChestContent c;
    c.Type = type;
    c.ID = id;
    c.Min = min;
    c.Max = max;
    return c;
}
} // namespace

TEST(ChestSummary, NamedLinesComeFirstThenOneCardPerRandomKind) {
    const auto cards = ShopOffers::SummariseContents({
        Line(BundleTypes::ARMY, 0, 1, 2),
        Line(BundleTypes::ARMY, 0, 3, 4),
        Line(BundleTypes::SPELL, 0, 1, 1),
        Line(BundleTypes::SPELL, 0, 2, 5),
        Line(BundleTypes::CHEST, 7, 1, 1),
        Line(BundleTypes::ARMY, 3, 2, 2), // a named unit keeps its own card
        Line(BundleTypes::ULTRA_POWER, 0, 0, 0),
    });
    ASSERT_EQ(cards.size(), 4u);
    EXPECT_EQ(cards[0].Type, BundleTypes::CHEST);
    EXPECT_EQ(cards[1].Type, BundleTypes::ARMY);
    EXPECT_EQ(cards[1].ID, 3u);
    EXPECT_EQ(cards[2].Type, BundleTypes::ARMY);
    EXPECT_EQ(cards[2].ID, 0u);
    EXPECT_EQ(cards[2].Min, 4u);
    EXPECT_EQ(cards[2].Max, 6u);
    EXPECT_EQ(cards[3].Type, BundleTypes::SPELL);
    EXPECT_EQ(cards[3].Min, 3u);
    EXPECT_EQ(cards[3].Max, 6u);
    EXPECT_TRUE(ShopOffers::SummariseContents({}).empty());
}

TEST(OfferPicture, AddressNamesItsSource) {
    using Kind = ShopOffers::PictureSource::Kind;
    struct Row {
        const char* url;
        Kind kind;
        int key;
        const char* text;
    } rows[] = {
        {"local:/i/7", Kind::Sprite, 7, ""},
        {"local:/p/12", Kind::Template, 12, ""},
        {"local:/p/x", Kind::BadNumber, 0, "x"},
        {"local:/i/", Kind::BadNumber, 0, ""},
        {"local:/i/7b", Kind::BadNumber, 0, "7b"},
        {"local:/q/7", Kind::UnknownLocal, 0, "q/7"},
        {"web:/https://pictures.example/offer.png", Kind::Download, 0, "https://pictures.example/offer.png"},
        {"no-separator", Kind::Fallback, 0, ""},
        {"", Kind::Fallback, 0, ""},
    };
    for (const auto& row : rows) {
        const auto source = ShopOffers::ParsePicUrl(row.url);
        EXPECT_EQ(source.kind, row.kind) << row.url;
        EXPECT_EQ(source.key, row.key) << row.url;
        EXPECT_EQ(source.text, row.text) << row.url;
    }
}

TEST(OfferTimer, KeepsItsDaysWhileAnyRemain) {
    Localization::LocalizationManager::Instance().SetLanguage(Localization::Language::EN);
    EXPECT_EQ(ShopOffers::OfferTimer(90061), "01:01:01:01");
    EXPECT_EQ(ShopOffers::OfferTimer(90060), "01:01:01:00"); // a second later: still a day and an hour
    EXPECT_EQ(ShopOffers::OfferTimer(86400), "01:00:00:00");
    EXPECT_EQ(ShopOffers::OfferTimer(86399), "23:59:59");
    EXPECT_EQ(ShopOffers::OfferTimer(0), "00:00:00");
    EXPECT_EQ(ShopOffers::OfferTimer(-5), "00:00:00"); // stops at zero
}

TEST(MailLink, PageAndTarget) {
    using Page = MailContent::PageType;
    struct Row {
        const char* url;
        Page page;
        const char* target;
    } rows[] = {
        {"upgrade:/", Page::upgrade, ""},
        {"upgrade:/4", Page::upgrade, "4"},
        {"shop:/chest42", Page::shop, "chest42"},
        {"shop:/42", Page::shop, "42"},
        {"tactics:/anything", Page::tactics, "anything"},
        {"leaderboard:/", Page::none, ""},
        {"Shop:/chest", Page::none, "chest"}, // case matters
        {"https://example.org/a:/b", Page::none, "/example.org/a:/b"},
        {"", Page::none, ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(MailContent::ChangePageDestination(row.url), row.page) << row.url;
        EXPECT_EQ(MailContent::LinkTarget(row.url), row.target) << row.url;
    }
}

TEST(MenuLock, InputComesBackOnlyWhenEveryLockedRequestHasEnded) {
    engine::Runtime::Main().Reset();
    engine::Object& root = engine::Object::Create("menu");
    auto& raycaster = root.AddComponent<engine::Raycaster>();
    auto& menu = root.AddComponent<MainMenuManager>();
    menu.graphicRaycaster = raycaster.GetHandle<engine::Raycaster>();
    // Each step: a request starts (true) or ends (false), then whether the menu takes input.
    const std::pair<bool, bool> steps[] = {
        // An end with no lock held (a request begun before the menu listened) changes nothing.
        {false, true},
        // Two requests overlap, a third starts before they are done: input returns after the last end.
        {true, false},
        {true, false},
        {false, false},
        {true, false},
        {false, false},
        {false, true},
        // One end too many does not lock the next request out.
        {false, true},
        {true, false},
        {false, true},
    };
    int i = 0;
    for (auto [locked, input] : steps) {
        menu.OnLockGame(locked);
        EXPECT_EQ(raycaster.Enabled(), input) << "step " << i++;
    }
    engine::Runtime::Main().Reset();
}
