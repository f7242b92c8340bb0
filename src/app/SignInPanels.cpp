/*
 * Signs a player in by user name or through Google. The two splash panels take turns on screen,
 * each opening or closing the other, and both ways end at the SplashScreenManager. A user name is
 * checked, registered with the server and saved with the password it returns. Google sign-in
 * offers a credential, opens the server's page in the browser and waits for a deep link that
 * carries the new password. Answers can arrive after a panel is gone, so callbacks hold handles
 * and not pointers.
 */
#include "app/SignInPanels.h"

#include "app/Services.h"
#include "app/SplashScreenManager.h"
#include "engine/assets/LoadContext.h"
#include "engine/core/Log.h"
#include "engine/device/Url.h"
#include "engine/scene/Object.h"
#include "engine/text/Unicode.h"
#include "foundation/GameDebug.h"
#include "foundation/GlobalData.h"
#include "foundation/Notifications.h"
#include "server/ChestBalanceManager.h"
#include "server/RestfulManager.h"
#include "server/UserManager.h"

#include <nlohmann/json.hpp>

using Rest = ServerConnection::Restful::RestfulManager;

namespace SplashSystem {

namespace {
// The last range is Unicode's Arabic block, which also holds the Persian letters.
bool IsNameLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= 0x600 && c <= 0x6FF); }
} // namespace

bool IsValidUsername(std::string_view utf8) {
    std::u32string text;
    engine::DecodeUtf8(utf8, text);
    // The length counts code points, not bytes: three Arabic letters take six bytes and still
    // count as 3. "a.1" passes, "ab" is too short and "1ab" fails on its first character.
    if (text.size() < 3 || text.size() > 17 || !IsNameLetter(text[0])) return false;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (!IsNameLetter(c) && !(c >= '0' && c <= '9') && c != '.' && c != '_' && c != '-') return false;
    }
    // A malformed byte decodes as U+FFFD, which no rule above lets through.
    return true;
}

// ---- The sign-in choice ----

void SplashLoginPanel::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    Panel::Load(data, ctx);
    ctx.Ref(data, "usernamePanel", usernamePanel);
    ctx.Ref(data, "content", content);
    ctx.Ref(data, "googleButton", googleButton);
    ctx.Ref(data, "usernameButton", usernameButton);
}

void SplashLoginPanel::Awake() {
    Panel::Awake();
    if (googleButton) googleButton->onClick.Subscribe(Life(), [this] { GoogleLogin(); });
    if (usernameButton) usernameButton->onClick.Subscribe(Life(), [this] { ShowUsernamePanel(); });
}

void SplashLoginPanel::Setup(SplashUsernamePanel* other) {
    // Without a partner the reference read by Load stays.
    if (other) usernamePanel = other->GetHandle<SplashUsernamePanel>();
    if (content) content->SetActive(false);
}

void SplashLoginPanel::OnOpen() {
    if (content) content->SetActive(true);
}
void SplashLoginPanel::OnClose() {
    if (content) content->SetActive(false);
}

void SplashLoginPanel::GoogleLogin() {
    engine::Handle<SplashLoginPanel> self = GetHandle<SplashLoginPanel>();
    // The login goes on even when this panel no longer exists; only closing it depends on the
    // handle.
    Utility::GoogleLogin([self] {
        if (SplashScreenManager* manager = SplashScreenManager::Instance()) manager->StartLogin();
        if (self) self->Close();
    });
}

void SplashLoginPanel::ShowUsernamePanel() {
    if (usernamePanel) usernamePanel->Open();
}

// ---- Registration by user name ----

void SplashUsernamePanel::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    Panel::Load(data, ctx);
    ctx.Ref(data, "registeringText", registeringText);
    ctx.Ref(data, "usernameInputText", usernameInputText);
    ctx.Ref(data, "_loginPanel", _loginPanel);
    ctx.Ref(data, "content", content);
    ctx.Ref(data, "registerButton", registerButton);
    ctx.Ref(data, "backButton", backButton);
}

void SplashUsernamePanel::Awake() {
    Panel::Awake();
    if (registerButton) registerButton->onClick.Subscribe(Life(), [this] { Register(); });
    if (backButton) backButton->onClick.Subscribe(Life(), [this] { Close(); });
    if (usernameInputText) usernameInputText->onSubmit.Subscribe(Life(), [this](const std::string&) { Register(); });
}

void SplashUsernamePanel::Setup(SplashLoginPanel* other) {
    if (other) _loginPanel = other->GetHandle<SplashLoginPanel>();
    if (content) content->SetActive(false);
    if (registeringText) registeringText->GetObject().SetActive(false);
}

void SplashUsernamePanel::OnOpen() {
    if (content) content->SetActive(true);
    if (_loginPanel) _loginPanel->Close();
}
void SplashUsernamePanel::OnClose() {
    // Leaving this panel by any route brings the sign-in choice back, which Register has to undo.
    if (_loginPanel) _loginPanel->Open();
    if (content) content->SetActive(false);
}

void SplashUsernamePanel::Register() {
    const std::string name = usernameInputText ? usernameInputText->GetText() : std::string();
    auto& texts = Localization::LocalizationManager::Instance();
    if (!IsValidUsername(name)) {
        if (auto* toast = ToastNotificationManager::Instance().MakeErrorNotif(texts.GetText("username-not-valid")))
            toast->Show();
        return;
    }
    engine::log::Info("Register");
    if (registeringText) registeringText->GetObject().SetActive(true);
    auto& rest = Rest::Instance();
    rest.GenerateData(); // a candidate: the credential in force stays until the server accepts this one
    Close();
    // OnClose has the sign-in choice opened again, so it is closed here to leave only the
    // registering text while the server answers.
    if (_loginPanel) _loginPanel->Close();
    engine::Handle<SplashUsernamePanel> self = GetHandle<SplashUsernamePanel>();
    rest.Register(
        name,
        [self](Rest::ResponseData<ServerConnection::User> reply) {
            auto& manager = Rest::Instance();
            // The server issues the password of a user-name account in this member.
            manager.Password = reply.Data.GoogleID;
            // Comes after the password is set, so that the saved credential is the one the server
            // issued.
            manager.Save();
            if (self && self->registeringText) self->registeringText->GetObject().SetActive(false);
            if (SplashScreenManager* splash = SplashScreenManager::Instance())
                splash->OnLoginSuccessful(std::move(reply.Data));
        },
        [self](const Rest::ErrorCode& error) {
            if (auto* toast = ToastNotificationManager::Instance().MakeErrorNotif("Register Error " +
                                                                                  ResponseCodeName(error.ResponseCode)))
                toast->Show();
            // The toast above is shown in any case. The rest returns the player to the sign-in
            // choice, as this panel was closed when the request went out.
            if (!self) return;
            if (self->_loginPanel) self->_loginPanel->Open();
            if (self->registeringText) self->registeringText->GetObject().SetActive(false);
        },
        true);
}

} // namespace SplashSystem

namespace Utility {

std::string GoogleAuthModel::ToJson() const {
    nlohmann::ordered_json j;
    j["deviceID"] = DeviceID;
    j["market"] = Market;
    j["version"] = Version;
    // Written without spaces and in the order of insertion, such as
    // {"deviceID":"d","market":"m","version":"1"}. A malformed UTF-8 byte is replaced instead of
    // making dump throw.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string GooglePageAddress(std::string_view authBase, const GoogleAuthModel& model) {
    return std::string(authBase) + "/auth/google/" + model.ToJson();
}

// Takes what stands between the first '?' and the next '&': "game?abc&x=1" gives "abc". Without an
// '&' the rest of the link is taken, and without a '?' the result is empty.
std::string DeepLinkPassword(std::string_view link) {
    const auto question = link.find('?');
    if (question == std::string_view::npos) return {};
    const std::string_view query = link.substr(question + 1);
    return std::string(query.substr(0, query.find('&')));
}

namespace {
// Zero means that no sign-in is waiting for an answer.
engine::SubscriptionId linkSubscription = 0;
} // namespace

void GoogleLogin(const std::function<void()>& onSuccessful) {
    auto& links = app::DeepLinks();
    if (linkSubscription) links.Received.Unsubscribe(linkSubscription); // one press, one handler
    auto& rest = Rest::Instance();
    // Made anew at each press and kept by the handler, so the password in the answer is paired
    // with the device ID that this press sent.
    const std::string deviceId = Rest::NewGuid();
    rest.OfferCredential(deviceId, Rest::NewGuid());
    linkSubscription = links.Received.Subscribe([deviceId, onSuccessful](const std::string& link) {
        // A link without a query is no answer, so the handler goes on waiting.
        if (link.find('?') == std::string::npos) return;
        // The link's query is the new password: it is never logged.
        GameDebug::Log("Google sign-in answered through a deep link", GameDebug::StartUp);
        // The server has moved the account onto this credential: it must survive a trip back to the splash.
        Rest::Instance().OfferCredential(deviceId, DeepLinkPassword(link), true);
        app::DeepLinks().Received.Unsubscribe(linkSubscription);
        // Reset before the callback runs, so that a sign-in started from there keeps its own
        // subscription ID.
        linkSubscription = 0;
        if (onSuccessful) onSuccessful();
    });
    const auto& user = UserManager::Instance().UserData;
    // Announced before the page opens, so the embedded backend already knows the device ID when
    // the browser asks. Without a loaded user the account is 0.
    app::ExpectGoogleSignIn(user ? user->ID : 0, deviceId);
    std::string base = app::ServerUrl();
    if (!base.empty() && base.back() == '/') base.pop_back();
    const std::string page = GooglePageAddress(
        base, GoogleAuthModel(deviceId, GlobalData::Instance().MarketName(), GlobalData::Instance().Version()));
    GameDebug::LogFormat("Google Login {0}", GameDebug::StartUp, page);
    // A failure is only logged; the handler stays subscribed until the next press replaces it.
    if (!engine::device::OpenUrl(page)) engine::log::Error("the sign-in page could not be opened");
}

} // namespace Utility
