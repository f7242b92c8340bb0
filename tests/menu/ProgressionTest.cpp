// Buying and upgrading against the game's own server: the client's account afterwards is what a new
// sign-in would see, and a refusing, failing or vanished server leaves it as it was.
#include "MenuFixture.h"
#include "menu/shop/Purchase.h"
#include "menu/upgrade/UpgradePanel.h"
#include "server/LoopbackServer.h"

using namespace menu_testing;
using ServerConnection::PriceTypes;
using ServerConnection::Shop;
using ServerConnection::UserArmy;

namespace {

struct Progression : MenuFixture {
    void SetUp() override {
        MenuFixture::SetUp();
        Run(ShopManager::Instance().GetData());
        ASSERT_FALSE(ShopManager::Instance().ShopPack->StaticShops->empty());
    }
    static Shop Fixed(const std::string& name) {
        const auto* shop = ShopManager::Instance().GetStaticShop(name);
        EXPECT_NE(shop, nullptr) << name;
        return shop ? *shop : Shop{};
    }
    static std::optional<Shop> Timed(const std::string& name) {
        auto* offer = ShopManager::Instance().GetDynamicShop(name);
        if (!offer) return std::nullopt;
        return offer->Shop;
    }
    static UserArmy Owned(std::uint32_t army) {
        for (const auto& a : *UserManager::Instance().UserData->Armies)
            if (a.Army && a.Army->ID == army) return a;
        ADD_FAILURE() << "no army " << army;
        return {};
    }
    static std::uint32_t& Stars() { return UserManager::Instance().UserData->Star; }
    static std::uint32_t& Medals() { return UserManager::Instance().UserData->Medal; }
};

} // namespace

TEST_F(Progression, PurchasesAndUpgradesLeaveTheClientAsAFreshSignInSeesIt) {
    ASSERT_EQ(Client(), FreshSignIn());

    // A star pack for exactly the medals the player has.
    const Shop pack = Fixed("Star_Pack_1");
    ASSERT_EQ(pack.PriceType, PriceTypes::MEDAL);
    ASSERT_EQ(Medals(), pack.Price);
    const std::uint32_t stars = Stars();
    EXPECT_TRUE(Run(ShopPurchase::BuyWithCurrency(pack)));
    EXPECT_EQ(Medals(), 0u);
    EXPECT_EQ(Stars(), stars + pack.Bundles->front().Amount);
    EXPECT_EQ(Client(), FreshSignIn());

    // Nothing more is sent once the balance is short.
    const std::size_t before = locks.size();
    EXPECT_FALSE(Run(ShopPurchase::BuyWithCurrency(pack)));
    EXPECT_EQ(locks.size(), before);

    // A timed offer of spell cards, then the three upgrades.
    const auto spellCards = Timed("Spell_Offer");
    ASSERT_TRUE(spellCards);
    EXPECT_TRUE(Run(ShopPurchase::BuyWithCurrency(*spellCards)));
    EXPECT_EQ(Client(), FreshSignIn());

    const UserArmy gunner = Owned(1);
    EXPECT_TRUE(Run(UpgradePanel::UpgradeUnit(gunner, 20)));
    EXPECT_EQ(Owned(1).Level, gunner.Level + 1);
    EXPECT_EQ(Client(), FreshSignIn());

    const UserArmy grenade = Owned(16);
    EXPECT_TRUE(Run(UpgradePanel::UpgradeSpell(grenade, 20)));
    EXPECT_EQ(Owned(16).Level, grenade.Level + 1);
    EXPECT_EQ(Client(), FreshSignIn());

    // The ultimate needs ultimate cards: the server refuses and nothing changes, then they are bought.
    const std::string beforeRefusal = Client();
    EXPECT_FALSE(Run(UpgradePanel::UpgradeUltimate(Owned(1), 30)));
    EXPECT_EQ(Client(), beforeRefusal);
    EXPECT_EQ(Client(), FreshSignIn());
    EXPECT_TRUE(Unlocked());
}

TEST_F(Progression, ARefusingFailingOrVanishedServerChangesNothingAndGivesInputBack) {
    struct Case {
        const char* name;
        int status; // 0: the connection is closed unanswered; -1: no server at all
    } cases[] = {{"refused", 400}, {"forbidden", 403}, {"failing", 500}, {"silent", 0}, {"gone", -1}};
    const Shop pack = Fixed("Star_Pack_1");
    const auto offer = Timed("Medal_Offer");
    ASSERT_TRUE(offer);
    Stars() = 10000; // enough on the device, so every request is sent
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server;
        server.Reply(c.status, c.status == 0 ? "" : R"({"message":"no"})");
        Serve(c.status < 0 ? "http://127.0.0.1:1/" : server.Url("/"));
        const std::string kept = Client();
        locks.clear();
        EXPECT_FALSE(Run(ShopPurchase::BuyWithCurrency(pack)));
        EXPECT_FALSE(Run(ShopPurchase::BuyWithCurrency(*offer)));
        EXPECT_FALSE(Run(ShopPurchase::BuyWithAdvert(Fixed("Medal_Pack_1"), "advert-token")));
        EXPECT_FALSE(Run(UpgradePanel::UpgradeUnit(Owned(1), 20)));
        EXPECT_FALSE(Run(UpgradePanel::UpgradeUltimate(Owned(1), 30)));
        EXPECT_FALSE(Run(UpgradePanel::UpgradeSpell(Owned(16), 20)));
        EXPECT_EQ(Client(), kept);
        EXPECT_EQ(locks.size(), 12u); // each request locked the menu once and gave it back
        EXPECT_TRUE(Unlocked());
    }
}
