// The route wrappers: each picks the operation, route, credential kind and body, and hands its caller
// every outcome, the ones the dispatch only logs included.
#include "engine/tasks/Scheduler.h"
#include "foundation/GlobalData.h"
#include "foundation/LoadScreen.h"
#include "foundation/Localization.h"
#include "foundation/Notifications.h"
#include "server/RestfulManager.h"
#include "server/RestfulOperations.h"
#include "server/UserManager.h"

namespace ServerConnection::Restful {

namespace Command = Messages::Command;

namespace {

/// The caller's success callback after `apply` has brought the account state up to date.
template <typename T, typename Apply>
RestfulManager::Success<T> Applying(RestfulManager::Success<T> then, Apply apply) {
    // The returned callback owns both functions, since they are moved into it, and so can run long
    // after the wrapper that built it has returned. Whatever `apply` captured by pointer, such as
    // the manager's `this`, must still be alive when the reply comes.
    return [then = std::move(then), apply = std::move(apply)](RestfulManager::ResponseData<T> reply) {
        // This has to run before the next line, which moves the reply away. It also means the
        // caller's callback already sees the updated account state.
        apply(reply.Data);
        // An empty success callback is allowed: the account change above still happens and the
        // reply is then dropped.
        if (then) then(std::move(reply));
    };
}

/// The three upgrade routes: one body, one reply, and the account change that the reply brings.
void PostUpgrade(RestfulManager& manager, std::string uuid, const char* route,
                 void (UserManager::*upgraded)(const ServerConnection::UpgradeArmy&),
                 RestfulManager::Success<ServerConnection::UpgradeArmy> onSuccessfulAction,
                 const RestfulManager::Failure& onFailedAction, bool lockGame) {
    // The body names the item by UUID alone. Whether that is a unit, a spell or a power shows in
    // the route and in `upgraded`, both chosen by the calling method.
    Command::Upgrade body;
    body.UUID = std::move(uuid);
    // `onFailedAction` fills two parameters, the ordinary failure and the last one for outcomes
    // that would otherwise just be logged, so it is passed on as it is and not moved. The
    // `UserManager` instance is looked up when the reply arrives, and `upgraded` is copied into
    // the callback because this call is over by then.
    manager.Post<ServerConnection::UpgradeArmy>(
        body, route,
        Applying<ServerConnection::UpgradeArmy>(
            std::move(onSuccessfulAction),
            [upgraded](const ServerConnection::UpgradeArmy& reply) { (UserManager::Instance().*upgraded)(reply); }),
        onFailedAction, false, lockGame, onFailedAction);
}

// The task is taken by value so that it lives in this coroutine's frame until the await is done. A
// reference would point at a local of GetSeasonalLeaderboard, which returns without waiting for
// the request.
engine::Task<> LogAfter(engine::Task<> get) {
    co_await get;
    engine::log::Info("After Get call");
}

} // namespace

// Reports a failed route in a toast and then sends the player to the Splash scene. Whatever the
// status is, the scene change follows, so callers must expect to leave the scene they are in.
void RestfulManager::ShowFailResponseNotif(std::int64_t status, const std::string& route) {
    auto& texts = Localization::LocalizationManager::Instance();
    // Status 0 stands for no answer at all, so neither route nor code is shown. Any other value
    // goes into the text with the route: status 500 on "shop" fills the "route-failed" text with
    // "shop" and 500.
    const std::string message =
        status == 0 ? texts.GetText("connection-failed") : Format(texts.GetText("route-failed"), route, status);
    // The notification manager may give back no toast. The message is then skipped, but the scene
    // below still opens.
    if (auto* toast = ToastNotificationManager::Instance().MakeErrorNotif(message)) toast->Show();
    LoadScreenManager::OpenScene(LoadScreenManager::SceneName::Splash);
}

// Creates the account under `userName` and settles the manager's sign-in state with the result. On
// success and on failure alike, Settle runs before the caller's callback, so the caller finds the
// new state in place. The callbacks hold `this`, so the manager must outlive the request.
void RestfulManager::Register(std::string userName, Success<User> onSuccessfulAction, const Failure& onFailedAction,
                              bool lockGame) {
    Command::Register body;
    body.Version = GlobalData::Instance().Version();
    body.Market = GlobalData::Instance().MarketName();
    body.Name = std::move(userName);
    // `onFailedAction` is copied into the lambda because the parameter is a reference that may be
    // gone when the answer arrives. The lambda then serves both failure parameters, so
    // Settle(false) is reached whichever of the two is called.
    auto settleFailed = [this, onFailedAction](ErrorCode error) {
        // The response code is read here, before the error is moved into the caller's handler.
        Settle(false, error.ResponseCode);
        if (onFailedAction) onFailedAction(std::move(error));
    };
    // The `true` before `lockGame` picks the credential kind for signing in. Register and Login
    // pass it; the other routes in these wrappers pass false.
    Post<User>(body, "user/register",
               Applying<User>(std::move(onSuccessfulAction), [this](const User&) { Settle(true); }), settleFailed, true,
               lockGame, settleFailed);
}

// Signs in with the same settling order as Register, but fills in just the build's version: no
// name and no market are set.
void RestfulManager::Login(Success<User> onSuccessfulAction, const Failure& onFailedAction, bool lockGame) {
    Command::Login body;
    body.Version = GlobalData::Instance().Version();
    // It has the same shape as the handler in Register: settle first, then tell the caller if a
    // handler was given. Without the settling step a failed login would leave the manager with no
    // result recorded from here.
    auto settleFailed = [this, onFailedAction](ErrorCode error) {
        Settle(false, error.ResponseCode);
        if (onFailedAction) onFailedAction(std::move(error));
    };
    Post<User>(body, "user/login", Applying<User>(std::move(onSuccessfulAction), [this](const User&) { Settle(true); }),
               settleFailed, true, lockGame, settleFailed);
}

// The server answers with the whole User, which goes straight to the caller. No step here writes
// it to `UserManager`, as ChangeDeck does with its deck, so a caller that shows the name must use
// the reply.
void RestfulManager::ChangeName(std::string userName, Success<User> onSuccessfulAction, const Failure& onFailedAction,
                                bool lockGame) {
    Command::ChangeName body;
    body.NewName = std::move(userName);
    Post<User>(body, "user/name", std::move(onSuccessfulAction), onFailedAction, false, lockGame, onFailedAction);
}

// This getter keeps the task that Get returns and waits for it in LogAfter, where the other
// getters drop theirs. "Before Get call" is logged at once and "After Get call" when the task has
// finished.
void RestfulManager::GetSeasonalLeaderboard(Success<LeaderBoard> onSuccessfulAction, const Failure& onFailedAction,
                                            bool lockGame) {
    engine::log::Info("Before Get call");
    auto get = Get<LeaderBoard>("leaderboard/season", std::move(onSuccessfulAction), onFailedAction, false, lockGame,
                                onFailedAction);
    // The scheduler takes over the wrapped task, so this method returns at once and the result
    // reaches the caller through the callbacks.
    engine::Scheduler::Main().Start(LogAfter(std::move(get)));
}

// The returned task is dropped on purpose, which the cast to void makes plain: nobody awaits it,
// and the outcome comes through the callbacks. The other single-object getters do the same.
void RestfulManager::GetShop(Success<ShopPack> onSuccessfulAction, const Failure& onFailedAction, bool lockGame) {
    (void)Get<ShopPack>("shop", std::move(onSuccessfulAction), onFailedAction, false, lockGame, onFailedAction);
}

// Sends the bought item with its `token` and gets back the rewards granted. They go to the caller
// as they are; adding them to the local account is not done here.
void RestfulManager::ShopPurchase(ShopTypes shopType, std::string sku, std::string token,
                                  Success<std::vector<Reward>> onSuccessfulAction, const Failure& onFailedAction,
                                  bool lockGame) {
    Command::Purchase body;
    body.Sku = std::move(sku);
    body.ShopType = shopType;
    body.Token = std::move(token);
    PostArray<Reward>(body, "shop/purchase", std::move(onSuccessfulAction), onFailedAction, false, lockGame,
                      onFailedAction);
}

void RestfulManager::GetSeason(Success<UserSeason> onSuccessfulAction, const Failure& onFailedAction, bool lockGame) {
    (void)Get<UserSeason>("season", std::move(onSuccessfulAction), onFailedAction, false, lockGame, onFailedAction);
}

// Claims one step of the season, picked by `order`. The reply holds the season's new state as well
// as the rewards, and the caller has to store both.
void RestfulManager::ClaimSeasonReward(std::uint32_t order,
                                       Success<ServerConnection::ClaimSeasonReward> onSuccessfulAction,
                                       const Failure& onFailedAction, bool lockGame) {
    // Two types share this name: the one in `Command` is the body sent, the one in
    // `ServerConnection` is the reply. Both need their qualifier, because inside the class the
    // bare name finds this method.
    Command::ClaimSeasonReward body;
    body.Order = order;
    Post<ServerConnection::ClaimSeasonReward>(body, "season/claim", std::move(onSuccessfulAction), onFailedAction,
                                              false, lockGame, onFailedAction);
}

// The route answers with a JSON list, so it goes through GetArray, which takes the element type
// and hands the caller a vector of it.
void RestfulManager::GetMatch(Success<std::vector<Match>> onSuccessfulAction, const Failure& onFailedAction,
                              bool lockGame) {
    GetArray<Match>("match", std::move(onSuccessfulAction), onFailedAction, false, lockGame, onFailedAction);
}

void RestfulManager::GetInbox(Success<std::vector<Inbox>> onSuccessfulAction, const Failure& onFailedAction,
                              bool lockGame) {
    GetArray<Inbox>("inbox", std::move(onSuccessfulAction), onFailedAction, false, lockGame, onFailedAction);
}

void RestfulManager::GetConfig(Success<std::vector<Config>> onSuccessfulAction, const Failure& onFailedAction,
                               bool lockGame) {
    GetArray<Config>("config", std::move(onSuccessfulAction), onFailedAction, false, lockGame, onFailedAction);
}

void RestfulManager::GetChests(Success<std::vector<Chest>> onSuccessfulAction, const Failure& onFailedAction,
                               bool lockGame) {
    GetArray<Chest>("chest", std::move(onSuccessfulAction), onFailedAction, false, lockGame, onFailedAction);
}

// `userChestID` is the player's own copy of a chest, not the kind of chest. ClaimChest and
// ChestSkip take the same number, while GetChestAdditionalAdReward takes a `chestID`; both are
// 64-bit integers, so the compiler won't notice a mix-up.
void RestfulManager::UnlockChest(std::uint64_t userChestID, Success<UserChest> onSuccessfulAction,
                                 const Failure& onFailedAction, bool lockGame) {
    Command::UnlockChest body;
    body.UserChestID = userChestID;
    Post<UserChest>(body, "chest/unlock", std::move(onSuccessfulAction), onFailedAction, false, lockGame,
                    onFailedAction);
}

void RestfulManager::ClaimChest(std::uint64_t userChestID, Success<std::vector<Reward>> onSuccessfulAction,
                                const Failure& onFailedAction, bool lockGame) {
    // Claiming reuses the unlock body, since it needs the same single ID. The route alone tells
    // the server which action is meant, as it does in ChestSkip.
    Command::UnlockChest body;
    body.UserChestID = userChestID;
    PostArray<Reward>(body, "chest/claim", std::move(onSuccessfulAction), onFailedAction, false, lockGame,
                      onFailedAction);
}

// No chest ID is sent, so this claim goes out as a plain get without a body, though it answers
// with rewards like the posted claims.
void RestfulManager::ClaimFreeChest(Success<std::vector<Reward>> onSuccessfulAction, const Failure& onFailedAction,
                                    bool lockGame) {
    GetArray<Reward>("chest/claim/free", std::move(onSuccessfulAction), onFailedAction, false, lockGame,
                     onFailedAction);
}

void RestfulManager::ChestSkip(std::uint64_t userChestID, Success<std::vector<Reward>> onSuccessfulAction,
                               const Failure& onFailedAction, bool lockGame) {
    Command::UnlockChest body;
    body.UserChestID = userChestID;
    PostArray<Reward>(body, "chest/skip", std::move(onSuccessfulAction), onFailedAction, false, lockGame,
                      onFailedAction);
}

void RestfulManager::GetChestAdditionalAdReward(std::uint64_t chestID, Success<std::vector<Reward>> onSuccessfulAction,
                                                const Failure& onFailedAction, bool lockGame) {
    Command::GetChestAdsReward body;
    body.ChestID = chestID;
    PostArray<Reward>(body, "chest/ads", std::move(onSuccessfulAction), onFailedAction, false, lockGame,
                      onFailedAction);
}

void RestfulManager::GetAvatar(Success<std::vector<ServerConnection::Avatar>> onSuccessfulAction,
                               const Failure& onFailedAction, bool lockGame) {
    GetArray<ServerConnection::Avatar>("avatar", std::move(onSuccessfulAction), onFailedAction, false, lockGame,
                                       onFailedAction);
}

void RestfulManager::SelectAvatar(Success<UserAvatar> onSuccessfulAction, const Failure& onFailedAction,
                                  bool lockGame) {
    (void)Get<UserAvatar>("avatar/select", std::move(onSuccessfulAction), onFailedAction, false, lockGame,
                          onFailedAction);
}

void RestfulManager::GetArmy(Success<std::vector<Army>> onSuccessfulAction, const Failure& onFailedAction,
                             bool lockGame) {
    GetArray<Army>("army", std::move(onSuccessfulAction), onFailedAction, false, lockGame, onFailedAction);
}

// The local deck is set from the server's reply and not from `data`, so the account holds what the
// server accepted. A failed call leaves the deck as it was.
void RestfulManager::ChangeDeck(const Command::ChangeDeck& data, Success<UserDeck> onSuccessfulAction,
                                const Failure& onFailedAction, bool lockGame) {
    Post<UserDeck>(data, "army/deck",
                   Applying<UserDeck>(std::move(onSuccessfulAction),
                                      [](const UserDeck& deck) { UserManager::Instance().ChangeDeck(deck); }),
                   onFailedAction, false, lockGame, onFailedAction);
}

// There is no success callback to pass on, so an empty one is given and a delivered message ends
// silently. Failures still reach the caller.
void RestfulManager::SendMessage(const FeedbackMessage& data, const Failure& onFailedAction, bool lockGame) {
    Post<FeedbackMessage>(
        data, "report/set", [](const ResponseData<FeedbackMessage>&) {}, onFailedAction, false, lockGame,
        onFailedAction);
}

// The reply is a deck, but unlike ChangeDeck this wrapper does not store it; a caller that needs
// it in the account must do so.
void RestfulManager::SetTutorial(const Command::SetTutorial& data, Success<UserDeck> onSuccessfulAction,
                                 const Failure& onFailedAction, bool lockGame) {
    Post<UserDeck>(data, "tutorial/set", std::move(onSuccessfulAction), onFailedAction, false, lockGame,
                   onFailedAction);
}

// Fetches the tutorial's chest and adds it to the account before the caller hears of it, so a
// chest screen opened from the callback can already find it.
void RestfulManager::GetTutorialChest(Success<UserChest> onSuccessfulAction, const Failure& onFailedAction,
                                      bool lockGame) {
    (void)Get<UserChest>("tutorial/reward",
                         Applying<UserChest>(std::move(onSuccessfulAction),
                                             [](const UserChest& chest) {
                                                 // The account is read when the reply arrives, by
                                                 // reference, so the chest lands in the record
                                                 // itself. With no account loaded the chest is not
                                                 // stored, yet the caller's callback still gets it.
                                                 auto& user = UserManager::Instance().UserData;
                                                 if (user) user->Chests.push_back(chest);
                                             }),
                         onFailedAction, false, lockGame, onFailedAction);
}

// Shares its route with UpgradeSpell, so the server tells the two apart by the UUID. What differs
// is the local update: calling the wrong one would send the same request but change the wrong part
// of the account.
void RestfulManager::UpgradeArmy(std::string uuid, Success<ServerConnection::UpgradeArmy> onSuccessfulAction,
                                 const Failure& onFailedAction, bool lockGame) {
    PostUpgrade(*this, std::move(uuid), "army/upgrade", &UserManager::UpgradedUnit, std::move(onSuccessfulAction),
                onFailedAction, lockGame);
}

void RestfulManager::UpgradeSpell(std::string uuid, Success<ServerConnection::UpgradeArmy> onSuccessfulAction,
                                  const Failure& onFailedAction, bool lockGame) {
    PostUpgrade(*this, std::move(uuid), "army/upgrade", &UserManager::UpgradedSpell, std::move(onSuccessfulAction),
                onFailedAction, lockGame);
}

// The power upgrade has a route of its own, though body and reply are the same as for the other
// two.
void RestfulManager::UpgradeArmyPower(std::string uuid, Success<ServerConnection::UpgradeArmy> onSuccessfulAction,
                                      const Failure& onFailedAction, bool lockGame) {
    PostUpgrade(*this, std::move(uuid), "army/upgrade/power", &UserManager::UpgradedUltimate,
                std::move(onSuccessfulAction), onFailedAction, lockGame);
}

// The body type comes from the `ServerConnection` records and not from `Command`, and is qualified
// because this method has the same name. The reply is the list of rewards, left to the caller to
// apply.
void RestfulManager::ClaimInboxReward(std::uint32_t inboxID, Success<std::vector<Reward>> onSuccessfulAction,
                                      const Failure& onFailedAction, bool lockGame) {
    ServerConnection::ClaimInboxReward body;
    body.InboxID = inboxID;
    PostArray<Reward>(body, "inbox/claim", std::move(onSuccessfulAction), onFailedAction, false, lockGame,
                      onFailedAction);
}

} // namespace ServerConnection::Restful
