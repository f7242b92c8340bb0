#pragma once
// The client of the account server's JSON REST interface.
//
// A request goes to `Address` followed directly by the route (routes have no leading "/"). It carries the
// no-cache headers and either the device credential (HTTP Basic, sign-in and registration only) or the
// signed-in account's token, and never blocks a frame: the callbacks run on the main thread in a later
// frame. The four operations dispatch by status: 200 decodes the reply for the success callback; 400, 403
// and 404 (and 0, no reply, on the one-record operations) reach the failure callback; anything else is
// logged. A route wrapper also hands what would only be logged (another status, no reply, a reply that
// doesn't decode) to its caller's failure callback, so a caller that waits is always answered.
//
// The device credential is a secret: it lives in the protected store, one per server (its `scope`), and
// is never logged. A candidate credential (a new registration, another account) stays pending, and the
// one in force is kept, until a sign-in or registration with the candidate succeeds.
#include "engine/device/SecureStore.h"
#include "engine/network/HttpClient.h"
#include "engine/scene/Handle.h"
#include "engine/tasks/Event.h"
#include "engine/tasks/Task.h"
#include "foundation/Singletons.h"
#include "server/Commands.h"
#include "server/Records.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ServerConnection::Restful {

/// The stored form of the device credential.
struct UserCredSaveData {
    std::string Username; // the device id
    std::string Password;
};

class RestfulManager : public SingletonScriptableObject<RestfulManager, ICreationMethodLocated> {
public:
    static constexpr const char* FullName = "ServerConnection.Restful.RestfulManager";

    enum class ResponseCode : std::int32_t {
        Ok = 200,
        CantConnectServer = 0,
        BadRequest = 400,
        Forbidden = 403,
        NotFound = 404,
    };
    template <typename T>
    struct ResponseData {
        std::int64_t ResponseCode = 0;
        T Data{};
        std::string RawData;
    };
    /// `ResponseCode` holds whatever status arrived (0 for none); a 200 here means the reply didn't decode.
    struct ErrorCode {
        RestfulManager::ResponseCode ResponseCode{};
        std::string RawData;
    };
    template <typename T>
    using Success = std::function<void(ResponseData<T>)>;
    using Failure = std::function<void(ErrorCode)>;

    RestfulManager();
    ~RestfulManager() override;

    engine::Event<std::int64_t, std::string> OnFailResponse;
    engine::Event<bool> OnLockGame;
    std::string Address;
    std::string DeviceID;
    std::string Password;

    const char* PASSWORD_AUTH() const;
    const char* DEVICE_ID_AUTH() const;
    /// The signed-in account's token, or empty.
    std::string Token() const;

    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

    // Credentials.
    /// "Basic " and Base64 of the ISO-8859-1 bytes of "DeviceID:Password" (of the pending candidate, if any).
    std::string Authenticate() const;
    /// Makes a fresh random device id and password the pending candidate.
    void GenerateData();
    /// Makes `deviceId` and `password` the pending candidate for the next sign-in or registration. `issued`: the
    /// server has already moved the account onto it (an answered Google sign-in), so the credential in force is
    /// dead there and only a sign-in the server refuses drops the candidate.
    void OfferCredential(std::string deviceId, std::string password, bool issued = false);
    bool HasPendingCredential() const { return pending.has_value(); }
    /// Forgets a candidate the server never issued (an abandoned sign-in), so the next sign-in uses the
    /// credential in force. An issued one stays for the next sign-in.
    void DropCredentialCandidate();
    /// Stores DeviceID and Password for the current server; false (logged) when the store refused.
    bool Save();
    /// Points the client at another server. `scope` names whose credential is used ("embedded" for the
    /// built-in server); empty means the address's origin. Loads that server's stored credential.
    void SetServer(std::string address, std::string scope = {});
    const std::string& CredentialScope() const { return scope; }
    /// False when a credential may be stored but couldn't be opened: keep it, never replace it.
    bool CredentialReachable() const { return credentialReachable; }
    /// Another store than the program's (a test's); used from the next load or save on.
    void SetCredentialStore(engine::device::SecureStore* store);
    /// A fresh version 4 GUID from the system's random source, in lower-case 8-4-4-4-12 form.
    static std::string NewGuid();

    // The four operations, defined in RestfulOperations.h. `onUnhandled`, when given, gets what the
    // dispatch would only log.
    template <typename T>
    engine::Task<> Get(const std::string& route, Success<T> success, Failure failure, bool useBaicAuth, bool lockGame,
                       Failure onUnhandled = {});
    template <typename T>
    void GetArray(const std::string& route, Success<std::vector<T>> success, Failure failure, bool useBaicAuth,
                  bool lockGame, Failure onUnhandled = {});
    template <typename T, typename B>
    void Post(const B& body, const std::string& route, Success<T> success, Failure failure, bool useBaicAuth,
              bool lockGame, Failure onUnhandled = {});
    template <typename T, typename B>
    void PostArray(const B& body, const std::string& route, Success<std::vector<T>> success, Failure failure,
                   bool useBaicAuth, bool lockGame, Failure onUnhandled = {});

    // Route wrappers.
    void Register(std::string userName, Success<User> onSuccessfulAction, const Failure& onFailedAction, bool lockGame);
    void Login(Success<User> onSuccessfulAction, const Failure& onFailedAction, bool lockGame);
    void ChangeName(std::string userName, Success<User> onSuccessfulAction, const Failure& onFailedAction,
                    bool lockGame);
    void GetSeasonalLeaderboard(Success<LeaderBoard> onSuccessfulAction, const Failure& onFailedAction, bool lockGame);
    void GetShop(Success<ShopPack> onSuccessfulAction, const Failure& onFailedAction, bool lockGame);
    void ShopPurchase(ShopTypes shopType, std::string sku, std::string token,
                      Success<std::vector<Reward>> onSuccessfulAction, const Failure& onFailedAction, bool lockGame);
    void GetSeason(Success<UserSeason> onSuccessfulAction, const Failure& onFailedAction, bool lockGame);
    void ClaimSeasonReward(std::uint32_t order, Success<ServerConnection::ClaimSeasonReward> onSuccessfulAction,
                           const Failure& onFailedAction, bool lockGame);
    void GetMatch(Success<std::vector<Match>> onSuccessfulAction, const Failure& onFailedAction, bool lockGame);
    void GetInbox(Success<std::vector<Inbox>> onSuccessfulAction, const Failure& onFailedAction, bool lockGame);
    void GetConfig(Success<std::vector<Config>> onSuccessfulAction, const Failure& onFailedAction, bool lockGame);
    void GetChests(Success<std::vector<Chest>> onSuccessfulAction, const Failure& onFailedAction, bool lockGame);
    void UnlockChest(std::uint64_t userChestID, Success<UserChest> onSuccessfulAction, const Failure& onFailedAction,
                     bool lockGame);
    void ClaimChest(std::uint64_t userChestID, Success<std::vector<Reward>> onSuccessfulAction,
                    const Failure& onFailedAction, bool lockGame);
    void ClaimFreeChest(Success<std::vector<Reward>> onSuccessfulAction, const Failure& onFailedAction, bool lockGame);
    void ChestSkip(std::uint64_t userChestID, Success<std::vector<Reward>> onSuccessfulAction,
                   const Failure& onFailedAction, bool lockGame);
    void GetChestAdditionalAdReward(std::uint64_t chestID, Success<std::vector<Reward>> onSuccessfulAction,
                                    const Failure& onFailedAction, bool lockGame);
    void GetAvatar(Success<std::vector<ServerConnection::Avatar>> onSuccessfulAction, const Failure& onFailedAction,
                   bool lockGame);
    void SelectAvatar(Success<UserAvatar> onSuccessfulAction, const Failure& onFailedAction, bool lockGame);
    void GetArmy(Success<std::vector<Army>> onSuccessfulAction, const Failure& onFailedAction, bool lockGame);
    void ChangeDeck(const Messages::Command::ChangeDeck& data, Success<UserDeck> onSuccessfulAction,
                    const Failure& onFailedAction, bool lockGame);
    void SendMessage(const FeedbackMessage& data, const Failure& onFailedAction, bool lockGame);
    void SetTutorial(const Messages::Command::SetTutorial& data, Success<UserDeck> onSuccessfulAction,
                     const Failure& onFailedAction, bool lockGame);
    void GetTutorialChest(Success<UserChest> onSuccessfulAction, const Failure& onFailedAction, bool lockGame);
    void UpgradeArmy(std::string uuid, Success<UpgradeArmy> onSuccessfulAction, const Failure& onFailedAction,
                     bool lockGame);
    void UpgradeSpell(std::string uuid, Success<ServerConnection::UpgradeArmy> onSuccessfulAction,
                      const Failure& onFailedAction, bool lockGame);
    void UpgradeArmyPower(std::string uuid, Success<ServerConnection::UpgradeArmy> onSuccessfulAction,
                          const Failure& onFailedAction, bool lockGame);
    void ClaimInboxReward(std::uint32_t inboxID, Success<std::vector<Reward>> onSuccessfulAction,
                          const Failure& onFailedAction, bool lockGame);

    /// Shows the failed route as a toast and runs start-up again (subscribed to `OnFailResponse`).
    static void ShowFailResponseNotif(std::int64_t status, const std::string& route);

protected:
    void OnSetup() override;

private:
    /// A finished exchange: the status (0 when no reply arrived) and the body as received.
    struct Exchange {
        std::int32_t status = 0;
        std::string body;
    };
    using Finish = std::function<void(Exchange)>;
    void Send(const std::string& method, const std::string& route, std::string body, bool useBaicAuth, bool lockGame,
              Finish finish);
    /// Ends a sign-in or registration: a success puts the pending candidate in force; a failure drops it, except
    /// an issued candidate when the server didn't refuse it (no connection, a server in trouble).
    void Settle(bool succeeded, ResponseCode failure = ResponseCode::Forbidden);
    template <typename T>
    static void Dispatch(const std::string& route, Exchange exchange, bool arrayOperation, const Success<T>& success,
                         const Failure& failure, const Failure& onUnhandled);
    static engine::Task<> AwaitDone(std::shared_ptr<bool> done);
    static void ReportUnhandled(const std::string& route, std::int32_t status);
    static void DecodeFailed(const std::string& route, const std::string& error);
    static void Guard(const std::string& route, const std::function<void()>& call);
    void LoadCredential();
    void MigrateLegacyCredential();
    std::string SecretName() const;
    engine::device::SecureStore& Store() const;

    std::string scope;
    std::optional<UserCredSaveData> pending;
    bool pendingIssued = false;
    bool credentialReachable = true;
    engine::device::SecureStore* store = nullptr;
    engine::LifeToken life = engine::MakeLifeToken();
};

} // namespace ServerConnection::Restful
