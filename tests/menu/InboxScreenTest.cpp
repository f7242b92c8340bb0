// The mailbox by real presses against the game's own server: the unread badge, claiming a gift, and
// following links, with the reader's pictures in both languages.
#include "MenuFixture.h"
#include "engine/device/Url.h"
#include "menu/inbox/Inbox.h"
#include "menu/shop/ShopPanel.h"
#include "menu/upgrade/UpgradePanel.h"
#include "server/LoopbackServer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace menu_testing;
using Localization::Language;

namespace {

// Opens mails in the mailbox and checks the effect on the client's data, the panels, the input
// locks and the url opener. SetUp fetches the offers and sets up the shop, upgrade and inbox
// panels, so that a mail's link has real screens to lead to. A test picks a mail by its content,
// brings it up in the reader that the mailbox holds, and presses the claim or link button there.
// Some tests rewrite a mail's Url in the client's list to reuse one mail for several links.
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
        // A panel that failed to load ends SetUp here, before the setup calls below would
        // dereference it.
        ASSERT_TRUE(shop && upgrade && inbox);
        h->Step();
        Run(shop->Setup());
        upgrade->Setup();
        Run(inbox->Setup());
        h->StepSeconds(0.3f);
    }
    void TearDown() override {
        // The opener is a setting outside the fixture, so it would carry over into the next test
        // if it were not put back.
        engine::device::SetUrlOpener("xdg-open");
        MenuFixture::TearDown();
    }
    /// The first gift of the mailbox.
    std::uint32_t Gift() const {
        // IsClaimed is not looked at, so the same mail is found before and after its claim; the
        // claim tests call this again to check the outcome.
        for (const auto& m : inbox->inbox)
            if (m.Type == 3 && m.RewardsData && !m.RewardsData->empty()) return m.ID;
        // This marks the test as failed but does not stop it: the caller goes on with id 0.
        ADD_FAILURE() << "no gift";
        return 0;
    }
    /// The mail whose link is that url.
    std::uint32_t WithUrl(const std::string& url) const {
        for (const auto& m : inbox->inbox)
            if (m.Url == url) return m.ID;
        ADD_FAILURE() << "no mail links to " << url;
        return 0;
    }
    /// Opens the mail of that id from its row.
    MailContent& OpenMail(std::uint32_t id) {
        // A test may call this several times in a row, with the list still showing from the last
        // mail.
        if (!inbox->IsOpen()) inbox->Open();
        h->Step();
        std::vector<InboxObject*> rows;
        inbox->inboxParent->GetComponentsInChildren(rows);
        for (auto* row : rows)
            if (row->mailID == id) {
                // The row is pressed by its scene path, so it has to be within reach on screen; a
                // row further down the list needs another way in.
                EXPECT_TRUE(h->Tap("Canvas/Inbox/Window/List/Rows/" + row->GetObject().Name()));
                break;
            }
        h->StepSeconds(0.3f);
        // Every call hands back the mailbox's current reader, not one per mail, so a reference
        // kept from an earlier call shows whichever mail was opened last.
        return *inbox->MailPanel;
    }
};

} // namespace

TEST_F(InboxScreen, TheBadgeCountsMailsNotYetOpenedOnThisDevice) {
    const int mails = static_cast<int>(inbox->inbox.size());
    // Also makes index 1 below valid.
    ASSERT_GE(mails, 3);
    EXPECT_EQ(inbox->unreadMail, mails);
    OpenMail(inbox->inbox[1].ID);
    EXPECT_EQ(inbox->unreadMail, mails - 1);
    OpenMail(inbox->inbox[1].ID); // again: already read
    EXPECT_EQ(inbox->unreadMail, mails - 1);

    // The read list survives the menu: a new visit counts one fewer.
    std::ifstream saved(dataDir / "customSave" / "inboxPanel.data");
    std::string json((std::istreambuf_iterator<char>(saved)), {});
    // The id is searched for as plain text, so the test doesn't depend on the layout of the file.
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
        // The reader is closed but the list stays open, ready for the next language's picture.
        inbox->MailPanel->Close();
    }
    auto& reader = OpenMail(Gift());
    // Copied before the claim, since the account's own value changes with the reward.
    const auto stars = UserManager::Instance().UserData->Star;
    ASSERT_TRUE(reader.ClaimRewardsButton->GetObject().ActiveSelf());
    EXPECT_FALSE(reader.LinkButton->GetObject().ActiveSelf());
    ASSERT_TRUE(h->Tap("Canvas/Inbox/Reader/Window/Claim"));
    ASSERT_TRUE(h->Tap("Canvas/Inbox/Reader/Window/Claim")); // a second press while the first is on its way
    // The claim is answered some frames later, so the flag is polled for instead of read at once.
    EXPECT_TRUE(Until([&] { return inbox->Mail(Gift())->IsClaimed; }));
    EXPECT_GT(UserManager::Instance().UserData->Star, stars);
    EXPECT_FALSE(reader.ClaimRewardsButton->Interactable());
    // Compares the progress the client holds after the reward with what the server gives a new
    // session.
    EXPECT_EQ(Client(), FreshSignIn());
    h->Step(2);
    // A request adds two entries, the lock going on and then off, so three requests make 6. A
    // second claim sent by the double press would make it 8.
    EXPECT_EQ(locks.size(), 4u + 2u); // the inbox fetch, the shop fetch, one claim
    EXPECT_FALSE(reader.ClaimRewardsButton->Interactable());
}

TEST_F(InboxScreen, AFailedClaimChangesNothingAndMayBeTriedAgain) {
    auto& reader = OpenMail(Gift());
    for (int status : {400, 500, 0, -1}) { // 0: closed unanswered; -1: nothing listens
        // A new server for each status, gone at the end of the round; Serve has to point the
        // client at the new address each time.
        LoopbackServer server;
        server.Reply(status, "{}");
        Serve(status < 0 ? "http://127.0.0.1:1/" : server.Url("/"));
        const std::string kept = Client();
        // Emptied so that the count of 2 below covers this round's claim alone.
        locks.clear();
        ASSERT_TRUE(h->Tap("Canvas/Inbox/Reader/Window/Claim"));
        // One lock and its release: a failed request must not leave the input blocked.
        EXPECT_TRUE(Until([&] { return locks.size() == 2 && Unlocked(); })) << status;
        EXPECT_EQ(Client(), kept);
        // The next round presses this same button again without reopening the mail.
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
    // Closed again so that the upgrade screen isn't left open over the next mail's row.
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
    // The mail is opened with a link the game can follow and changed afterwards, so the press must
    // act on the Url as it stands in the list at that moment.
    other.InboxPanelRef->Mail(other.mailID)->Url = "leaderboard:/";
    ASSERT_TRUE(h->Tap("Canvas/Inbox/Reader/Window/Link"));
    h->Step();
    EXPECT_TRUE(other.IsOpen());
    EXPECT_TRUE(inbox->IsOpen());

    // An external link opens in the browser only when it is a web page.
    auto& web = OpenMail(find("https://zelkora.invalid/news"));
    ASSERT_TRUE(web.LinkButton->GetObject().ActiveSelf());
    ASSERT_TRUE(h->Tap("Canvas/Inbox/Reader/Window/Link"));
    // Unlike a link to a game screen, a web link leaves the mail open behind it.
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
    // The row found before the change is read again, so the list has to repaint its rows in place,
    // not rebuild them.
    EXPECT_EQ(row->Title->GetText(), "خوش آمدی، فرمانده!");
    EXPECT_EQ(reader.MailContentTitle->GetText(), "خوش آمدی، فرمانده!");
}

TEST_F(InboxScreen, AnUpgradeLinkNamingAUnitOpensTheUpgradeScreenOnIt) {
    auto& units = *upgrade->unitSelectionsManager;
    const auto kinds = units.Kinds();
    // With two kinds or more, the last one differs from the first.
    ASSERT_GE(kinds.size(), 2u);
    const std::uint32_t unit = kinds.back(); // not the one the screen opens on by itself
    auto& reader = OpenMail(WithUrl("upgrade:/"));
    // The unit's id follows the slash: for id 7 the link becomes "upgrade:/7".
    reader.InboxPanelRef->Mail(reader.mailID)->Url = "upgrade:/" + std::to_string(unit);
    ASSERT_TRUE(h->Tap("Canvas/Inbox/Reader/Window/Link"));
    h->StepSeconds(0.5f);
    EXPECT_FALSE(inbox->IsOpen());
    ASSERT_TRUE(upgrade->IsOpen());
    // Checks the other choices too, so a second selected unit fails as well.
    for (auto& choice : units.unitSelection)
        EXPECT_EQ(choice->IsSelected(), choice->armyID == unit) << choice->armyID;
}

TEST_F(InboxScreen, AnExternalLinkReachesTheBrowserOnlyWhenItIsAWebPage) {
    // An opener that writes down what it is given.
    const std::filesystem::path opener = std::filesystem::path(::testing::TempDir()) / "zelkora-opener.sh";
    const std::filesystem::path given = opener.string() + ".log";
    // The script appends, so lines from an earlier run would otherwise be read as this run's.
    std::filesystem::remove(given);
    // The script logs its first argument to its own path plus ".log", which is the path in
    // `given`. The stream is a temporary, so the file is written and closed before anything runs
    // it.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$0.log\"\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    engine::device::SetUrlOpener(opener.string());
    // Gives an empty string while the log doesn't exist yet, which is the starting point of the
    // first case.
    const auto read = [&] {
        std::ifstream in(given);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string forbidden = Localization::LocalizationManager::Instance().GetText("Forbidden url");
    struct Case {
        const char* url;
        bool opens;
    } cases[] = {{"https://zelkora.invalid/news", true},
                 {"http://zelkora.invalid/news", true},
                 {"mailto:team@zelkora.invalid", false},
                 {"ftp://zelkora.invalid/news", false},
                 {"zelkora.invalid/news", false}};
    // The id is kept because the loop changes the Url, after which a search by link would not find
    // this mail.
    const std::uint32_t id = WithUrl("https://zelkora.invalid/news");
    inbox->Open();
    h->Step();
    std::vector<InboxObject*> rows;
    inbox->inboxParent->GetComponentsInChildren(rows);
    const auto row = std::find_if(rows.begin(), rows.end(), [&](auto* r) { return r->mailID == id; });
    ASSERT_NE(row, rows.end());
    (*row)->OpenMailContent(); // its row may lie below the fold
    h->StepSeconds(0.3f);
    auto& reader = *inbox->MailPanel;
    // Guards the loop: the cases edit the mail with this id, so the reader must be showing that
    // one.
    ASSERT_EQ(reader.mailID, id);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        reader.InboxPanelRef->Mail(id)->Url = c.url;
        // Both baselines are taken anew for each case, because the log keeps growing: after the
        // second case it holds two lines.
        const std::size_t toasts = Toasts().size();
        const std::string before = read();
        ASSERT_TRUE(h->Tap("Canvas/Inbox/Reader/Window/Link"));
        if (c.opens) {
            // The opener may write its line after the press has returned, so the log is polled.
            // The exact match also rules out a link handed over twice.
            EXPECT_TRUE(Until([&] { return read() == before + c.url + "\n"; }, 10));
            EXPECT_EQ(Toasts().size(), toasts);
        } else {
            h->StepSeconds(0.3f);
            // Fatal, because back() on an empty list is undefined.
            ASSERT_EQ(Toasts().size(), toasts + 1);
            EXPECT_EQ(Toasts().back(), forbidden);
            EXPECT_EQ(read(), before);
        }
        EXPECT_TRUE(reader.IsOpen());
        reader.InboxPanelRef->Mail(id)->Url = "https://zelkora.invalid/news";
        h->StepSeconds(3); // the toast goes
    }
}
