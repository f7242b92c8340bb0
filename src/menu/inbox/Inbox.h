#pragma once
// The mailbox of the main menu: the list of mails fetched at menu start, a badge counting the mails not
// yet opened on this device (kept in the save "inboxPanel.data"), and a reader with a claim button for
// gifts and a link button for in-game and external links.
//
// An in-game link reads "<page>:/<target>": "upgrade:/" (the upgrade screen, or one unit by its id),
// "shop:/chest", "shop:/coin" or "shop:/<offer id>", "tactics:/". A link that leads somewhere closes the
// reader and the list first, so the screen it opens is the only panel; any other shows "Forbidden url".
#include "engine/assets/AssetRef.h"
#include "engine/scene/Component.h"
#include "engine/tasks/Task.h"
#include "engine/text/Text.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "foundation/Localization.h"
#include "foundation/Panel.h"
#include "foundation/SaveObject.h"
#include "menu/MenuParts.h"
#include "server/Records.h"

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

class RewardVisual;
class MailContent;

class InboxPanel : public engine::Named<"InboxPanel", PanelSystem::Panel>, public Menu::MenuSetup {
public:
    struct Data {
        std::vector<std::uint32_t> inboxIDs; // every mail opened on this device; only grows
        void Read(const nlohmann::json& j);
        void Write(nlohmann::ordered_json& j) const;
    };
    static constexpr const char* inboxSaveName = "inboxPanel";

    std::vector<ServerConnection::Inbox> inbox;
    engine::Handle<engine::Object> inboxParent;
    engine::AssetRef inboxObject; // row template
    engine::Handle<engine::Button> exitButton;
    engine::Handle<MailContent> MailPanel;
    engine::Handle<engine::Object> newMailImage;
    engine::Handle<engine::Text> newMailText;
    std::unique_ptr<SaveObject<Data>> saveObject;
    int unreadMail = 0;

    /// Loads the read list, fetches the mails and builds a row for each; the menu start-up awaits it.
    engine::Task<> Setup();
    engine::Task<> Repaint();
    void AddReadMail(std::uint32_t id);
    void Load();
    void Save();
    /// The mail of that id in the fetched list; null when there is none.
    ServerConnection::Inbox* Mail(std::uint32_t id);

    bool CanBeClosedByOutsideTouching() const override { return true; }
    engine::Task<> MenuStart(MainMenuManager&) override { return Setup(); }
    void OnDestroy() override;
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

protected:
    void OnOpen() override;
    void OnClose() override;

private:
    void ShowBadge();
};

class InboxObject : public engine::Named<"InboxObject"> {
public:
    engine::Handle<engine::Text> Title, Description, RemainingTimeText;
    engine::Handle<engine::Object> timeBadge; // the countdown's plate, shown with it; optional
    engine::Handle<engine::Button> button;
    engine::Handle<RewardVisual> rewardVisual;
    std::uint32_t mailID = 0;
    engine::Handle<MailContent> mailPanel;
    engine::Handle<InboxPanel> owner;

    void Setup(const ServerConnection::Inbox& mail, MailContent* reader, InboxPanel* list);
    void Repaint();
    void OpenMailContent();
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

private:
    void OnSecondPassed();
};

class MailContent : public engine::Named<"MailContent", PanelSystem::Panel> {
public:
    enum class PageType { upgrade = 0, tactics = 1, shop = 2, leaderboard = 3, none = 4 };

    engine::AssetRef Reward; // a RewardVisual template
    engine::Handle<engine::Object> RewardList;
    engine::Handle<engine::Button> ClaimRewardsButton, CloseMailButton, LinkButton;
    engine::Handle<engine::Text> MailContentText, MailContentTitle, RemainingTimeText;
    engine::Handle<engine::Object> timeBadge; // the countdown's plate, shown with it; optional
    engine::Handle<Localization::LocalizationText> ClaimRewardsButtonText;
    engine::Handle<InboxPanel> InboxPanelRef;
    std::uint32_t mailID = 0;

    void Setup(ServerConnection::Inbox& mail);
    void MakeRewards();
    engine::Task<> ClaimRewards();
    void ChangeGamePage();
    void LinkButtonClick();
    static PageType ChangePageDestination(std::string_view url);
    /// The text after the first ":/"; empty when there is none.
    static std::string LinkTarget(std::string_view url);

    bool CanBeOpenedOnTopOfOtherPanels() const override { return true; }
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

protected:
    void OnOpen() override;
    void OnClose() override;

private:
    ServerConnection::Inbox* Shown() const;
    void ShowTime();
    /// Closes the reader and the list before a link opens its screen.
    void LeaveForLink();
    engine::SubscriptionId claimSub = 0, linkSub = 0, closeSub = 0, tickSub = 0;
    bool claiming = false;
};
