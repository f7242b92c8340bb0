/*
 * Fetches the player's mails, lists them as rows and shows one at a time in a reader that can
 * claim gifts or follow links. The panel's `inbox` vector is the shared store: rows and the reader
 * keep a mail's id plus a handle to the panel, and look the record up through Mail(). Setup() has
 * to run first, since it loads the read list, fetches the mails, links the reader back to the
 * panel and builds the rows. Pressing a row fills the reader, which reports the mail as read, and
 * a successful claim is written back to the shared record.
 */
#include "menu/inbox/Inbox.h"

#include "engine/assets/LoadContext.h"
#include "engine/assets/ObjectFiles.h"
#include "engine/device/Url.h"
#include "engine/scene/Object.h"
#include "foundation/Extensions.h"
#include "foundation/GameDebug.h"
#include "foundation/LoadScreen.h"
#include "foundation/TimeManager.h"
#include "menu/MainMenuManager.h"
#include "menu/chests/RewardVisual.h"
#include "menu/shop/Purchase.h"
#include "menu/shop/ShopManager.h"
#include "menu/shop/ShopPanel.h"
#include "menu/shop/Widgets.h"
#include "menu/upgrade/UpgradePanel.h"
#include "server/RestfulManager.h"
#include "server/UserManager.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>

using ServerConnection::Restful::RestfulManager;

namespace {
constexpr const char* kTimer = "dd':'hh':'mm':'ss";

std::string Countdown(const ServerConnection::Inbox& mail) { return Extensions::ToTimer(mail.RemainingTime, kTimer); }

// Accepts a text only if the whole of it is a decimal number that fits 32 bits. "12" gives 12;
// "12a" stops before the end, "4294967296" overflows, and "" or "-1" holds no unsigned number, so
// these all give nullopt.
std::optional<std::uint32_t> Unsigned(std::string_view text) {
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

/// A mail's title or text as the server sent it: a text key, shown in the current language and following it, or a
/// text written out, which the key lookup shows as it stands.
void ShowMailText(engine::Text* text, const std::string& keyOrText) {
    if (!text) return;
    // The localized widget is tried first because it can follow a later language change; a plain
    // text gets the string looked up once, now.
    if (auto* localized = dynamic_cast<Localization::LocalizationText*>(text)) return ShowKey(*localized, keyOrText);
    text->SetText(Localization::LocalizationManager::Instance().GetText(keyOrText));
}
} // namespace

// ---- the list ----

void InboxPanel::Data::Read(const nlohmann::json& j) {
    // Cleared first, so a save without the key, or with something other than an array there, reads
    // as "nothing opened yet". Entries that aren't unsigned integers are skipped one by one.
    inboxIDs.clear();
    if (auto it = j.find("inboxIDs"); it != j.end() && it->is_array())
        for (const auto& id : *it)
            if (id.is_number_unsigned()) inboxIDs.push_back(id.get<std::uint32_t>());
}

void InboxPanel::Data::Write(nlohmann::ordered_json& j) const { j["inboxIDs"] = inboxIDs; }

// Makes the save object for the read list. The overload with JSON data is a different step: it
// reads the panel's scene references.
void InboxPanel::Load() {
    saveObject = std::make_unique<SaveObject<Data>>(inboxSaveName, "data");
    saveObject->Load();
    saveObject->Save();
}

// Does nothing until the read list has been loaded, so OnClose() and OnDestroy() may run on a
// panel that was never set up.
void InboxPanel::Save() {
    if (saveObject) saveObject->Save();
}

engine::Task<> InboxPanel::Setup() {
    Load();
    co_await Repaint();
    if (exitButton) exitButton->onClick.Subscribe(Life(), [this] { Close(); });
    // The reader finds its mail through this reference; while it is unset, Shown() returns null
    // and the reader's time, rewards, claim and links do nothing.
    if (MailPanel) MailPanel->InboxPanelRef = GetHandle<InboxPanel>();
    unreadMail = 0;
    // Unread means fetched but not in the saved list: with mails 4, 7 and 9 and a saved list of 4
    // and 12, the count ends at 2. A mail is counted even when no row could be made for it.
    const auto& read = saveObject->Data().inboxIDs;
    for (const auto& mail : inbox) {
        if (inboxParent && !inboxObject.Empty())
            if (engine::Object* made = engine::ObjectFiles::Instantiate(inboxObject.path, inboxParent.Get())) {
                made->SetName("Mail-" + std::to_string(mail.ID));
                if (auto* row = made->GetComponent<InboxObject>()) row->Setup(mail, MailPanel.Get(), this);
            }
        if (std::find(read.begin(), read.end(), mail.ID) == read.end()) ++unreadMail;
    }
    ShowBadge();
}

// Replaces the fetched list and returns once the server has answered. Both callbacks raise the
// flag, so an error ends the wait too and leaves `inbox` as it was. The flag is shared because a
// callback may outlive this coroutine, and the handle is checked because the panel may be gone by
// then.
engine::Task<> InboxPanel::Repaint() {
    auto done = std::make_shared<bool>(false);
    auto self = GetHandle<InboxPanel>();
    RestfulManager::Instance().GetInbox(
        [self, done](RestfulManager::ResponseData<std::vector<ServerConnection::Inbox>> reply) {
            if (self) self->inbox = std::move(reply.Data);
            *done = true;
        },
        [done](const RestfulManager::ErrorCode&) { *done = true; }, true);
    co_await engine::WaitUntil([done] { return *done; });
}

// The pointer goes into the vector, so it is valid only until Repaint() replaces the list. Callers
// keep the id and ask again instead of storing the pointer across a wait.
ServerConnection::Inbox* InboxPanel::Mail(std::uint32_t id) {
    for (auto& mail : inbox)
        if (mail.ID == id) return &mail;
    return nullptr;
}

void InboxPanel::AddReadMail(std::uint32_t id) {
    if (!saveObject) Load();
    auto& read = saveObject->Data().inboxIDs;
    // A mail opened before leaves here, so the badge drops once for each mail: opening mail 7
    // takes 3 unread to 2, and opening it again keeps 2.
    if (std::find(read.begin(), read.end(), id) != read.end()) return;
    read.push_back(id);
    unreadMail = std::max(0, unreadMail - 1);
    ShowBadge();
    Save();
}

// Pushes the count to the badge, its text and the main menu's own copy. Call it after every change
// of `unreadMail`, or the three fall out of step.
void InboxPanel::ShowBadge() {
    if (newMailImage) newMailImage->SetActive(unreadMail != 0);
    if (newMailText) newMailText->SetText(std::to_string(unreadMail));
    if (auto* menu = MainMenuManager::Instance()) menu->unreadMail = unreadMail;
}

void InboxPanel::OnOpen() {
    GetObject().SetActive(true);
    StartTask(RestScrollViews(GetObject().GetHandle()));
}

void InboxPanel::OnClose() {
    GetObject().SetActive(false);
    Save();
    // The reader shows a mail of this list, so it doesn't stay open without it.
    if (MailPanel) MailPanel->Close();
}

void InboxPanel::OnDestroy() {
    PanelSystem::Panel::OnDestroy();
    Save();
}

void InboxPanel::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    PanelSystem::Panel::Load(data, ctx);
    ctx.Ref(data, "inboxParent", inboxParent);
    inboxObject = ctx.Get(data, "inboxObject", inboxObject);
    ctx.Ref(data, "exitButton", exitButton);
    ctx.Ref(data, "MailPanel", MailPanel);
    ctx.Ref(data, "newMailImage", newMailImage);
    ctx.Ref(data, "newMailText", newMailText);
}

// ---- a row ----

void InboxObject::Setup(const ServerConnection::Inbox& mail, MailContent* reader, InboxPanel* list) {
    // The id is kept, not the record's address, because the record lives in the panel's vector and
    // can be replaced.
    mailID = mail.ID;
    mailPanel = reader ? reader->GetHandle<MailContent>() : engine::Handle<MailContent>();
    owner = list ? list->GetHandle<InboxPanel>() : engine::Handle<InboxPanel>();
    if (button) button->onClick.Subscribe(Life(), [this] { OpenMailContent(); });
    TimeManager::Instance().OnSecondPassed.Subscribe(Life(), [this] { OnSecondPassed(); });
    Repaint();
}

void InboxObject::Repaint() {
    auto* mail = owner ? owner->Mail(mailID) : nullptr;
    if (!mail) return;
    ShowMailText(Title.Get(), mail->Title);
    ShowMailText(Description.Get(), mail->Description);
    if (RemainingTimeText) {
        RemainingTimeText->SetText(Countdown(*mail));
        RemainingTimeText->GetObject().SetActive(!mail->IsInfinite);
    }
    if (timeBadge) timeBadge->SetActive(!mail->IsInfinite);
    if (rewardVisual) {
        // The row previews the first reward only, and front() needs a list that exists and isn't
        // empty. The reader shows all of them.
        const bool gift = mail->Type == 3 && mail->RewardsData && !mail->RewardsData->empty();
        rewardVisual->GetObject().SetActive(gift);
        if (gift) rewardVisual->Setup(mail->RewardsData->front(), true, false);
    }
}

// The rows do the counting down, in the shared record; the reader only displays the same value.
// The floor at zero matters for fractions: 0.4 seconds left becomes 0, not -0.6.
void InboxObject::OnSecondPassed() {
    auto* mail = owner ? owner->Mail(mailID) : nullptr;
    if (!mail) return;
    mail->RemainingTime = std::max(0.0f, mail->RemainingTime - 1);
    if (RemainingTimeText) RemainingTimeText->SetText(Countdown(*mail));
}

void InboxObject::OpenMailContent() {
    auto* mail = owner ? owner->Mail(mailID) : nullptr;
    if (!mail || !mailPanel) return;
    // Filled before it is opened, so the reader never appears with the previous mail's content.
    mailPanel->Setup(*mail);
    mailPanel->Open();
}

void InboxObject::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    ctx.Ref(data, "Title", Title);
    ctx.Ref(data, "Description", Description);
    ctx.Ref(data, "button", button);
    ctx.Ref(data, "RemainingTimeText", RemainingTimeText);
    ctx.Ref(data, "timeBadge", timeBadge);
    ctx.Ref(data, "rewardVisual", rewardVisual);
}

// ---- the reader ----

ServerConnection::Inbox* MailContent::Shown() const { return InboxPanelRef ? InboxPanelRef->Mail(mailID) : nullptr; }

void MailContent::Setup(ServerConnection::Inbox& mail) {
    // Cards of the mail shown before are removed first, since MakeRewards() only adds to this
    // list.
    if (RewardList)
        for (auto it = RewardList->Children().rbegin(); it != RewardList->Children().rend(); ++it)
            engine::Object::Destroy(it->get());
    // Has to be set before ShowTime() and MakeRewards(), which take no argument and find the mail
    // by this id.
    mailID = mail.ID;
    engine::log::Info("mail {} opened", mail.ID);
    if (InboxPanelRef) InboxPanelRef->AddReadMail(mail.ID);
    ShowMailText(MailContentText.Get(), mail.Description);
    ShowMailText(MailContentTitle.Get(), mail.Title);
    ShowTime();
    if (CloseMailButton) CloseMailButton->GetObject().SetActive(true);
    if (ClaimRewardsButton) ClaimRewardsButton->GetObject().SetActive(mail.Type == 3);
    // Types 1 and 2 leave a remainder and show the link button; a gift, type 3, leaves 0 and hides
    // it.
    if (LinkButton) LinkButton->GetObject().SetActive(mail.Type % 3 != 0);
    // The gift's row is framed; a mail without a gift shows no empty frame.
    if (RewardList) RewardList->SetActive(mail.Type == 3);

    // One handler per button, for the mail now shown.
    if (ClaimRewardsButton) ClaimRewardsButton->onClick.Unsubscribe(claimSub);
    if (LinkButton) LinkButton->onClick.Unsubscribe(linkSub);
    if (CloseMailButton) {
        CloseMailButton->onClick.Unsubscribe(closeSub);
        closeSub = CloseMailButton->onClick.Subscribe(Life(), [this] { Close(); });
    }
    if (mail.Type == 3 && ClaimRewardsButton) {
        // A gift claimed earlier keeps its button on view, but greyed out of use and with the
        // other label.
        ClaimRewardsButton->SetInteractable(!mail.IsClaimed);
        if (ClaimRewardsButtonText) ShowKey(*ClaimRewardsButtonText, mail.IsClaimed ? "Recieved" : "Recieve");
        claimSub = ClaimRewardsButton->onClick.Subscribe(Life(), [this] {
            if (!claiming) StartTask(ClaimRewards());
        });
        MakeRewards();
    }
    // Type 1 follows an in-game link and type 2 a web address. The type is captured by value,
    // since the handler runs long after the `mail` reference has gone out of scope.
    if (LinkButton && (mail.Type == 1 || mail.Type == 2))
        linkSub = LinkButton->onClick.Subscribe(
            Life(), [this, type = mail.Type] { type == 1 ? ChangeGamePage() : LinkButtonClick(); });
}

// Runs from Setup() and then each second while the reader is open, so the value the rows count
// down shows here as well.
void MailContent::ShowTime() {
    const auto* mail = Shown();
    if (!RemainingTimeText || !mail) return;
    RemainingTimeText->SetText(Countdown(*mail));
    RemainingTimeText->GetObject().SetActive(!mail->IsInfinite);
    if (timeBadge) timeBadge->SetActive(!mail->IsInfinite);
}

void MailContent::MakeRewards() {
    const auto* mail = Shown();
    if (!mail || !mail->RewardsData || !RewardList || Reward.Empty()) return;
    for (const auto& reward : *mail->RewardsData) {
        engine::Object* made = engine::ObjectFiles::Instantiate(Reward.path, RewardList.Get());
        auto* card = made ? made->GetComponent<RewardVisual>() : nullptr;
        if (!card) continue;
        card->Setup(reward, true, false);
        // The reader shows the amounts larger, in white.
        if (card->text) {
            card->text->SetColor(engine::Color{1, 1, 1, 1});
            card->text->SetFontSize(30);
        }
    }
}

// Asks the server for the gift, waits, then grants what the answer lists rather than what the mail
// advertised. `claiming` covers the whole reader, so a press on another gift during the wait is
// ignored too.
engine::Task<> MailContent::ClaimRewards() {
    const auto* mail = Shown();
    if (!mail || mail->IsClaimed) co_return;
    claiming = true; // a second press while the first is on its way sends nothing
    // Copied out because neither `mail` nor `mailID` can be relied on after the wait: the list may
    // be replaced or another mail opened.
    const std::uint32_t id = mail->ID;
    struct Answer {
        bool done = false, ok = false;
        std::vector<ServerConnection::Reward> rewards;
    };
    // Shared with both callbacks, so each has somewhere to write whatever becomes of this
    // coroutine.
    auto answer = std::make_shared<Answer>();
    RestfulManager::Instance().ClaimInboxReward(
        id,
        [answer](RestfulManager::ResponseData<std::vector<ServerConnection::Reward>> reply) {
            answer->ok = true;
            answer->rewards = std::move(reply.Data);
            answer->done = true;
        },
        [answer](const RestfulManager::ErrorCode&) { answer->done = true; }, true);
    co_await engine::WaitUntil([answer] { return answer->done; });
    // Released on success and failure alike, so a claim that failed can be pressed again.
    claiming = false;
    if (!answer->ok) co_return;
    engine::log::Info("Claimed Inbox Rewards");
    UserManager::Instance().AddReward(answer->rewards);
    // Looked up afresh by id. The reward is granted and the record marked whichever mail is on
    // view; only the button below depends on that.
    if (auto* claimed = InboxPanelRef ? InboxPanelRef->Mail(id) : nullptr) claimed->IsClaimed = true;
    if (mailID != id) co_return; // another mail is shown by now
    if (ClaimRewardsButton) ClaimRewardsButton->SetInteractable(false);
    if (ClaimRewardsButtonText) ShowKey(*ClaimRewardsButtonText, "Recieved");
}

// The prefix must open the link and match in case: "shop:/coin" is the shop, while "Shop:/coin" or
// a bare "shop" is none.
MailContent::PageType MailContent::ChangePageDestination(std::string_view url) {
    if (url.starts_with("upgrade:/")) return PageType::upgrade;
    if (url.starts_with("shop:/")) return PageType::shop;
    if (url.starts_with("tactics:/")) return PageType::tactics;
    return PageType::none;
}

std::string MailContent::LinkTarget(std::string_view url) {
    // In "shop:/coin" the mark is at 4, so the target starts at 6: "coin". In "upgrade:/" it is at
    // 7 and the start, 9, equals the length, which substr allows and answers with an empty text.
    const auto at = url.find(":/");
    return at == std::string_view::npos ? std::string() : std::string(url.substr(at + 2));
}

void MailContent::LeaveForLink() {
    Close();
    if (InboxPanelRef) InboxPanelRef->Close();
}

void MailContent::ChangeGamePage() {
    const auto* mail = Shown();
    if (!mail) return;
    const PageType page = ChangePageDestination(mail->Url);
    const std::string target = LinkTarget(mail->Url);
    // Indexed by the enum's value, so the order has to follow PageType: upgrade 0, tactics 1, shop
    // 2, leaderboard 3, none 4.
    static constexpr const char* names[] = {"upgrade", "tactics", "shop", "leaderboard", "none"};
    GameDebug::Log(std::string("destination of link is: ") + names[static_cast<int>(page)] + " at: " + target,
                   GameDebug::Custom);
    switch (page) {
    case PageType::upgrade: {
        auto* upgrade = PanelSystem::Panel::GetPanel<UpgradePanel>();
        if (target.empty()) {
            if (!upgrade) return;
            LeaveForLink();
            upgrade->Open();
            return;
        }
        const auto id = Unsigned(target);
        // Checked before anything closes, so a link to an unknown unit leaves the mail on view
        // beneath the toast. A target that isn't a number is reported as id 0.
        if (!id || !upgrade || !upgrade->CanShow(*id)) {
            ShopPurchase::Toast("no unit found with id {0}", {id ? std::to_string(*id) : "0"});
            return;
        }
        LeaveForLink();
        upgrade->OpenOn(*id);
        return;
    }
    case PageType::tactics:
        LeaveForLink();
        // The collection is static and belongs to no single panel, so it is emptied before this
        // scene is left.
        PanelSystem::Panel::OpenPanel.clear();
        LoadScreenManager::OpenScene(LoadScreenManager::SceneName::DeckScene);
        return;
    case PageType::shop: {
        auto* shop = PanelSystem::Panel::GetPanel<ShopPanel>();
        if (!shop) return;
        // The words are searched for anywhere in the target and before a number is tried, so
        // "chests" also opens the chest section. Only a target that is wholly a number counts as
        // an offer id.
        if (target.find("chest") != std::string::npos) {
            LeaveForLink();
            shop->Open(ShopPanel::ShopSectionType::Chest);
        } else if (target.find("coin") != std::string::npos) {
            LeaveForLink();
            shop->Open(ShopPanel::ShopSectionType::Medal2Coin);
        } else if (const auto id = Unsigned(target)) {
            const auto& links = ShopManager::Instance().dynamicShops;
            const bool onSale = std::any_of(links.begin(), links.end(),
                                            [&](const auto& l) { return static_cast<std::uint32_t>(l.key) == *id; });
            // The reader and the list close only for an offer that was found; otherwise the player
            // stays at the mail.
            if (onSale) LeaveForLink();
            shop->DynamicOpen(*id); // a toast when it isn't on sale
        } else {
            ShopPurchase::Toast("Forbidden url");
        }
        return;
    }
    case PageType::leaderboard:
    case PageType::none:
        ShopPurchase::Toast("Forbidden url");
        return;
    }
}

void MailContent::LinkButtonClick() {
    const auto* mail = Shown();
    if (!mail) return;
    // Only web pages leave the game; anything else a mail names is refused.
    const bool web = mail->Url.starts_with("http://") || mail->Url.starts_with("https://");
    // OpenUrl() is reached only by an address that passed the prefix check; a refusal and a failed
    // opening give the same toast.
    if (!web || !engine::device::OpenUrl(mail->Url)) ShopPurchase::Toast("Forbidden url");
}

void MailContent::OnOpen() {
    GetObject().SetActive(true);
    // Subscribed at the first opening and kept through later closings, hence the IsOpen() test in
    // the handler. Without this guard each opening would add another tick.
    if (!tickSub)
        tickSub = TimeManager::Instance().OnSecondPassed.Subscribe(Life(), [this] {
            if (IsOpen()) ShowTime();
        });
}

void MailContent::OnClose() { GetObject().SetActive(false); }

void MailContent::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    PanelSystem::Panel::Load(data, ctx);
    Reward = ctx.Get(data, "Reward", Reward);
    ctx.Ref(data, "RewardList", RewardList);
    ctx.Ref(data, "ClaimRewardsButton", ClaimRewardsButton);
    ctx.Ref(data, "CloseMailButton", CloseMailButton);
    ctx.Ref(data, "LinkButton", LinkButton);
    ctx.Ref(data, "MailContentText", MailContentText);
    ctx.Ref(data, "MailContentTitle", MailContentTitle);
    ctx.Ref(data, "ClaimRewardsButtonText", ClaimRewardsButtonText);
    ctx.Ref(data, "RemainingTimeText", RemainingTimeText);
    ctx.Ref(data, "timeBadge", timeBadge);
}
