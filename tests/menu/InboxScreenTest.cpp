// The mailbox by real presses against the game's own server: the unread badge, claiming a gift, and
// following links, with the reader's pictures in both languages.
#include "MenuFixture.h"
#include "engine/device/Url.h"
#include "menu/inbox/Inbox.h"
#include "menu/shop/ShopPanel.h"
#include "menu/upgrade/UpgradePanel.h"
#include "server/LoopbackServer.h"

#include <fstream>

using namespace menu_testing;
using Localization::Language;

namespace {

struct InboxScreen : MenuFixture {
    InboxPanel* inbox = nullptr;
    ShopPanel* shop = nullptr;
    UpgradePanel* upgrade = nullptr;
    void SetUp() override {
        MenuFixture::SetUp();
        engine::device::SetUrlOpener("true"); // a link is handed over, and nothing opens
        Run(ShopManager::Instance().GetData());
        shop = Make<ShopPanel>("templates/menu/shop-panel.json");
        upgrade = Make<UpgradePanel>("templates/menu/upgrade-panel.json");
        inbox = Make<InboxPanel>("templates/menu/inbox-panel.json");
        ASSERT_TRUE(shop && upgrade && inbox);
        h->Step();
        Run(shop->Setup());
        upgrade->Setup();
        Run(inbox->Setup());
        h->StepSeconds(0.3f);
    }
    void TearDown() override {
        engine::device::SetUrlOpener("xdg-open");
        MenuFixture::TearDown();
    }
    /// The first gift of the mailbox.
    std::uint32_t Gift() const {
        for (const auto& m : inbox->inbox)
            if (m.Type == 3 && m.RewardsData && !m.RewardsData->empty()) return m.ID;
        ADD_FAILURE() << "no gift";
        return 0;
    }
    /// Opens the mail of that id from its row.
    MailContent& OpenMail(std::uint32_t id) {
        if (!inbox->IsOpen()) inbox->Open();
        h->Step();
        std::vector<InboxObject*> rows;
        inbox->inboxParent->GetComponentsInChildren(rows);
        for (auto* row : rows)
            if (row->mailID == id) {
                EXPECT_TRUE(h->Tap("Canvas/Inbox/Window/List/Rows/" + row->GetObject().Name()));
                break;
            }
        h->StepSeconds(0.3f);
        return *inbox->MailPanel;
    }
};

} // namespace

TEST_F(InboxScreen, TheBadgeCountsMailsNotYetOpenedOnThisDevice) {
    const int mails = static_cast<int>(inbox->inbox.size());
    ASSERT_GE(mails, 3);
    EXPECT_EQ(inbox->unreadMail, mails);
    OpenMail(inbox->inbox[1].ID);
    EXPECT_EQ(inbox->unreadMail, mails - 1);
    OpenMail(inbox->inbox[1].ID); // again: already read
    EXPECT_EQ(inbox->unreadMail, mails - 1);

    // The read list survives the menu: a new visit counts one fewer.
    std::ifstream saved(dataDir / "customSave" / "inboxPanel.data");
    std::string json((std::istreambuf_iterator<char>(saved)), {});
    EXPECT_NE(json.find(std::to_string(inbox->inbox[1].ID)), std::string::npos) << json;
}

TEST_F(InboxScreen, AGiftIsClaimedOnceAndTheAccountMatchesAFreshSignIn) {
    for (auto language : {Language::EN, Language::FA}) {
        Speak(language);
        inbox->Open();
        h->StepSeconds(0.4f);
        Shot(std::string("inbox-") + Suffix(language) + ".png");
        OpenMail(Gift());
        Shot(std::string("inbox-mail-") + Suffix(language) + ".png");
        inbox->MailPanel->Close();
    }
    auto& reader = OpenMail(Gift());
    const auto stars = UserManager::Instance().UserData->Star;
    ASSERT_TRUE(reader.ClaimRewardsButton->GetObject().ActiveSelf());
    EXPECT_FALSE(reader.LinkButton->GetObject().ActiveSelf());
    ASSERT_TRUE(h->Tap("Canvas/Inbox/Reader/Window/Claim"));
    ASSERT_TRUE(h->Tap("Canvas/Inbox/Reader/Window/Claim")); // a second press while the first is on its way
    EXPECT_TRUE(Until([&] { return inbox->Mail(Gift())->IsClaimed; }));
    EXPECT_GT(UserManager::Instance().UserData->Star, stars);
    EXPECT_FALSE(reader.ClaimRewardsButton->Interactable());
    EXPECT_EQ(Client(), FreshSignIn());
    h->Step(2);
    EXPECT_EQ(locks.size(), 4u + 2u); // the inbox fetch, the shop fetch, one claim
    EXPECT_FALSE(reader.ClaimRewardsButton->Interactable());
}

TEST_F(InboxScreen, AFailedClaimChangesNothingAndMayBeTriedAgain) {
    auto& reader = OpenMail(Gift());
    for (int status : {400, 500, 0, -1}) { // 0: closed unanswered; -1: nothing listens
        LoopbackServer server;
        server.Reply(status, "{}");
        Serve(status < 0 ? "http://127.0.0.1:1/" : server.Url("/"));
        const std::string kept = Client();
        locks.clear();
        ASSERT_TRUE(h->Tap("Canvas/Inbox/Reader/Window/Claim"));
        EXPECT_TRUE(Until([&] { return locks.size() == 2 && Unlocked(); })) << status;
        EXPECT_EQ(Client(), kept);
        EXPECT_TRUE(reader.ClaimRewardsButton->Interactable());
        EXPECT_FALSE(inbox->Mail(Gift())->IsClaimed);
    }
}

TEST_F(InboxScreen, ALinkThatLeadsSomewhereClosesTheMailboxFirst) {
    auto find = [&](const std::string& url) -> std::uint32_t {
        for (const auto& m : inbox->inbox)
            if (m.Url == url) return m.ID;
        return 0;
    };
    // "upgrade:/" opens the upgrade screen alone.
    auto& reader = OpenMail(find("upgrade:/"));
    ASSERT_TRUE(reader.LinkButton->GetObject().ActiveSelf());
    EXPECT_FALSE(reader.ClaimRewardsButton->GetObject().ActiveSelf());
    ASSERT_TRUE(h->Tap("Canvas/Inbox/Reader/Window/Link"));
    h->Step();
    EXPECT_FALSE(inbox->IsOpen());
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_TRUE(upgrade->IsOpen());
    upgrade->Close();

    // "shop:/chest" opens the shop at its chests.
    OpenMail(find("shop:/chest"));
    ASSERT_TRUE(h->Tap("Canvas/Inbox/Reader/Window/Link"));
    h->StepSeconds(0.8f);
    EXPECT_TRUE(shop->IsOpen());
    EXPECT_FALSE(inbox->IsOpen());
    shop->Close();

    // Links the game can't follow stay in the mail.
    auto& other = OpenMail(find("shop:/chest"));
    other.InboxPanelRef->Mail(other.mailID)->Url = "leaderboard:/";
    ASSERT_TRUE(h->Tap("Canvas/Inbox/Reader/Window/Link"));
    h->Step();
    EXPECT_TRUE(other.IsOpen());
    EXPECT_TRUE(inbox->IsOpen());

    // An external link opens in the browser only when it is a web page.
    auto& web = OpenMail(find("https://zelkora.invalid/news"));
    ASSERT_TRUE(web.LinkButton->GetObject().ActiveSelf());
    ASSERT_TRUE(h->Tap("Canvas/Inbox/Reader/Window/Link"));
    EXPECT_TRUE(web.IsOpen());
}

TEST_F(InboxScreen, AMailReadsInTheLanguageShownAndFollowsAChange) {
    // The server sends text keys: a row and the reader show the key's text and repaint when the language changes.
    Speak(Language::EN);
    auto& reader = OpenMail(inbox->inbox[0].ID);
    std::vector<InboxObject*> rows;
    inbox->inboxParent->GetComponentsInChildren(rows);
    ASSERT_FALSE(rows.empty());
    auto* row = *std::find_if(rows.begin(), rows.end(), [&](auto* r) { return r->mailID == inbox->inbox[0].ID; });
    EXPECT_EQ(row->Title->GetText(), "Welcome, commander!");
    EXPECT_EQ(reader.MailContentText->GetText(), "A gift to start your campaign.");
    Speak(Language::FA);
    h->Step();
    EXPECT_EQ(row->Title->GetText(), "خوش آمدی، فرمانده!");
    EXPECT_EQ(reader.MailContentTitle->GetText(), "خوش آمدی، فرمانده!");
}
