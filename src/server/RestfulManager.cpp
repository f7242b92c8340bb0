/*
 * Keeps the device credential of the current server and sends the HTTP requests. `SetServer` fixes
 * the address and scope, moves an old plain save into the protected store and then loads
 * `DeviceID` and `Password`. `GenerateData` and `OfferCredential` fill `pending`, which
 * `Authenticate` prefers to the loaded pair; `Settle` later adopts or drops it in memory, and
 * `Save` writes the pair in force to the store. `Send` builds the request, turns the reply into an
 * `Exchange` and passes it to the caller's `finish` through `Guard`.
 */
#include "server/RestfulManager.h"

#include "engine/core/Log.h"
#include "engine/network/UrlParts.h"
#include "engine/tasks/Scheduler.h"
#include "foundation/GameDebug.h"
#include "foundation/GlobalData.h"
#include "foundation/SaveObject.h"
#include "server/RestfulOperations.h"
#include "server/UserManager.h"

#include <filesystem>
#include <sodium.h>

namespace ServerConnection::Restful {

namespace {

std::string Base64(std::string_view bytes) {
    std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1); // the terminating NUL
    return out;
}

/// UTF-8 to ISO-8859-1; a character outside Latin-1 becomes "?", as an ISO-8859-1 encoder writes it.
std::string Latin1(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // The lead byte gives the sequence length; a stray continuation byte counts as 1 and
        // becomes "?". Only two-byte sequences can hold Latin-1 characters: C3 A9 gives (3 << 6) |
        // 0x29 = 0xE9, while C4 80 gives 0x100 and so "?".
        int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (length == 2 && i + 1 < utf8.size()) {
            const unsigned code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
            out += code < 0x100 ? static_cast<char>(code) : '?';
        } else {
            out += '?';
        }
        // May step past the end when the text stops inside a sequence; the loop condition then
        // ends it.
        i += static_cast<std::size_t>(length);
    }
    return out;
}

/// The plain save of earlier installations.
struct LegacyCredential {
    // These two keys are also the JSON layout in the protected store, through `Save` and
    // `LoadCredential`, so renaming one would make stored credentials unreadable.
    std::string Username;
    std::string Password;
    void Write(nlohmann::ordered_json& j) const {
        j["Username"] = Username;
        j["Password"] = Password;
    }
    void Read(const nlohmann::json& j) {
        // A missing key or a value that isn't text leaves the member empty instead of throwing.
        if (j.contains("Username") && j["Username"].is_string()) Username = j["Username"].get<std::string>();
        if (j.contains("Password") && j["Password"].is_string()) Password = j["Password"].get<std::string>();
    }
};

} // namespace

RestfulManager::RestfulManager() = default;
RestfulManager::~RestfulManager() = default;

// The task and the reply's callback share the flag, so it outlives whichever of them ends first.
engine::Task<> RestfulManager::AwaitDone(std::shared_ptr<bool> done) {
    co_await engine::WaitUntil([done] { return *done; });
}
void RestfulManager::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    Address = ctx.Get(data, "Address", std::string());
}

const char* RestfulManager::PASSWORD_AUTH() const { return GlobalData::IsClone ? "parallel_authPass" : "authPass"; }
// Part of `SecretName`, so a clone keeps a credential apart from the main program's.
const char* RestfulManager::DEVICE_ID_AUTH() const { return GlobalData::IsClone ? "parallel_authID" : "authID"; }

std::string RestfulManager::Token() const {
    const auto& user = UserManager::Instance().UserData;
    return user ? user->Token : std::string();
}

void RestfulManager::OnSetup() {
    // The start-up points the client at its server; an address set in the asset is the default.
    if (scope.empty() && !Address.empty()) SetServer(Address);
    OnFailResponse.Subscribe(
        life, [](std::int64_t status, const std::string& route) { ShowFailResponseNotif(status, route); });
}

std::string RestfulManager::Authenticate() const {
    const std::string& id = pending ? pending->Username : DeviceID;
    const std::string& password = pending ? pending->Password : Password;
    return "Basic " + Base64(Latin1(id + ":" + password));
}

std::string RestfulManager::NewGuid() {
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    // Keeps the low four bits and forces the high ones: 0xAB becomes 0x4B here, and 0xFF becomes
    // 0xBF in the next line.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 16; ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 grouping, 36 characters in all.
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0x0F];
    }
    return out;
}

void RestfulManager::GenerateData() {
    UserCredSaveData fresh;
    fresh.Password = NewGuid();
    fresh.Username = NewGuid();
    pending = std::move(fresh);
    // The server has never seen this pair, so a failure of any kind may drop it.
    pendingIssued = false;
}

void RestfulManager::OfferCredential(std::string deviceId, std::string password, bool issued) {
    pending = UserCredSaveData{std::move(deviceId), std::move(password)};
    pendingIssued = issued;
}

void RestfulManager::DropCredentialCandidate() {
    if (pendingIssued) return;
    pending.reset();
}

// Changes memory only; `Save` is a separate step. On failure, an issued candidate survives status
// 0 or 500 but is dropped on 400, 403 or 404; a candidate that wasn't issued is dropped on any
// failure.
void RestfulManager::Settle(bool succeeded, ResponseCode failure) {
    if (succeeded && pending) {
        DeviceID = std::move(pending->Username);
        Password = std::move(pending->Password);
    }
    const bool refused =
        failure == ResponseCode::BadRequest || failure == ResponseCode::Forbidden || failure == ResponseCode::NotFound;
    if (!succeeded && pendingIssued && !refused)
        return; // the old credential is dead on the server: keep trying this one
    pending.reset();
    pendingIssued = false;
}

void RestfulManager::SetCredentialStore(engine::device::SecureStore* other) { store = other; }

engine::device::SecureStore& RestfulManager::Store() const {
    return store ? *store : engine::device::SecureStore::Main();
}

// For the scope "embedded" this gives "authID@embedded", or "parallel_authID@embedded" in a clone.
std::string RestfulManager::SecretName() const { return std::string(DEVICE_ID_AUTH()) + "@" + scope; }

void RestfulManager::SetServer(std::string address, std::string credentialScope) {
    Address = std::move(address);
    if (credentialScope.empty()) {
        const auto parts = engine::network::ParseUrl(Address);
        // An address that doesn't parse serves as its own scope.
        credentialScope = parts ? parts->Origin() : Address;
    }
    scope = std::move(credentialScope);
    // A candidate belongs to the server it was made for, so it doesn't follow the client to
    // another one.
    pending.reset();
    pendingIssued = false;
    // The scope must be set by now, since both calls build the secret's name from it. Migration
    // comes first so that the load finds what it moved.
    MigrateLegacyCredential();
    LoadCredential();
}

void RestfulManager::LoadCredential() {
    // Cleared before the read, so that a failed read can't leave the previous server's credential
    // in force.
    DeviceID.clear();
    Password.clear();
    const auto read = Store().Read(SecretName());
    credentialReachable = read.state != engine::device::SecretState::Unavailable;
    if (read.state != engine::device::SecretState::Found) return;
    // Parsing without exceptions: broken text gives a discarded value, which fails the object test
    // below.
    const auto json = nlohmann::json::parse(read.value, nullptr, false);
    if (!json.is_object()) {
        engine::log::Error("the stored device credential is unreadable");
        return;
    }
    LegacyCredential stored;
    stored.Read(json);
    DeviceID = std::move(stored.Username);
    Password = std::move(stored.Password);
}

// Writes the pair in force, never the pending candidate, so a new registration must be settled
// before it is saved.
bool RestfulManager::Save() {
    nlohmann::ordered_json j;
    LegacyCredential{DeviceID, Password}.Write(j);
    if (Store().Write(SecretName(), j.dump())) return true;
    engine::log::Error("the device credential could not be stored");
    return false;
}

void RestfulManager::MigrateLegacyCredential() {
    SaveObject<LegacyCredential> legacy("userCred", "data");
    const auto file = legacy.saveAddress();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return;
    // Only when nothing is stored: a store that can't be opened now may hold the newer credential.
    if (Store().Read(SecretName()).state != engine::device::SecretState::Absent) return;
    SaveFiles::ReadOutcome outcome{};
    const auto json = SaveFiles::Read(file, "userCred", outcome);
    if (!json) return;
    LegacyCredential old;
    old.Read(*json);
    nlohmann::ordered_json j;
    old.Write(j);
    if (!Store().Write(SecretName(), j.dump())) return; // the plain file stays until the move succeeds
    std::filesystem::remove(file, ec);
}

void RestfulManager::Send(const std::string& method, const std::string& route, std::string body, bool useBaicAuth,
                          bool lockGame, Finish finish) {
    if (lockGame) OnLockGame.Invoke(true);
    engine::network::HttpRequest request;
    request.method = method;
    request.url = Address + route;
    request.headers = {{"Cache-Control", "max-age=0, no-cache, no-store"}, {"Pragma", "no-cache"}};
    if (useBaicAuth)
        request.headers.emplace_back("AUTHORIZATION", Authenticate());
    else
        request.headers.emplace_back("token", Token());
    // A body given with another method is not sent.
    if (method == "POST") {
        request.body = std::move(body);
        request.headers.emplace_back("Content-Type", "application/json");
    }
    // `Send` returns before the reply arrives, so the callback owns copies of the route and the
    // lock flag, and owns `finish`.
    engine::network::HttpClient::Main().Send(
        std::move(request),
        [this, route, lockGame, finish = std::move(finish)](engine::network::HttpResponse response) {
            Exchange exchange;
            // A transport error counts as status 0, whatever the response's own status says.
            exchange.status =
                response.error == engine::network::HttpError::None ? static_cast<std::int32_t>(response.status) : 0;
            exchange.body = std::move(response.body);
            Guard(route, [&] { finish(std::move(exchange)); });
            // Runs after the caller's callbacks and pairs with the `true` sent above; `Guard`
            // keeps an exception thrown by `finish` from skipping it.
            if (lockGame) OnLockGame.Invoke(false);
        },
        life);
}

void RestfulManager::ReportUnhandled(const std::string& route, std::int32_t status) {
    GameDebug::LogErrorFormat("Error {0} on Route {1}", GameDebug::Custom, status, route);
}

void RestfulManager::DecodeFailed(const std::string& route, const std::string& error) {
    engine::log::Error("the reply of {} does not decode: {}", route, error);
}

// Stops and logs what derives from `std::exception`, so that the steps after a callback still run:
// the unlock in `Send` and the `done` flag in `Get`.
void RestfulManager::Guard(const std::string& route, const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& ex) {
        engine::log::Error("a callback of {} failed: {}", route, ex.what());
    }
}

} // namespace ServerConnection::Restful
