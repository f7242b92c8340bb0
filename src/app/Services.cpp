/*
 * Holds the server the game talks to and points the HTTP and realtime clients at it. Opening and
 * using are separate steps that share the variables below without a lock, so UseOpenedServer may
 * run only after OpenServer has returned.
 */
#include "app/Services.h"

#include "backend/Backend.h"
#include "engine/core/Log.h"
#include "engine/device/DataDirectory.h"
#include "server/RestfulManager.h"
#include "server/SocketConnectionManager.h"

#include <memory>

namespace app {

namespace {
std::unique_ptr<backend::Backend> embedded;
// Doesn't own the backend; null means there is no embedded one to talk to.
backend::Backend* active = nullptr; // the embedded backend in use: ours, or a test's
std::string url;
bool openedEmbedded = false; // what OpenServer made: the embedded backend, or only the address of another
} // namespace

engine::device::DeepLinks& DeepLinks() {
    static engine::device::DeepLinks links;
    return links;
}

bool StartServer(const std::string& server) {
    if (!OpenServer(server)) return false;
    UseOpenedServer();
    return true;
}

bool OpenServer(const std::string& server) {
    if (!server.empty()) {
        url = server.back() == '/' ? server : server + "/";
        openedEmbedded = false;
        return true;
    }
    // Cleared before the attempt, so a failed start can't leave the flag set by an earlier one.
    openedEmbedded = false;
    try {
        backend::BackendOptions options;
        options.dataDir = engine::device::DataDirectory() / "backend";
        options.googleSignIn = true;
        embedded = std::make_unique<backend::Backend>(std::move(options));
    } catch (const std::exception& ex) {
        engine::log::Error("the embedded server can't start: {}", ex.what());
        return false;
    }
    engine::log::Info("embedded server at {}", embedded->Url());
    openedEmbedded = true;
    return true;
}

void UseOpenedServer() {
    if (openedEmbedded)
        UseEmbedded(embedded.get());
    else
        UseServer(url, false);
}

void UseEmbedded(backend::Backend* server) {
    active = server;
    // With null, sign-in notices stop, but the address and both clients stay as they were.
    if (!server) return;
    url = server->Url();
    UseServer(url, true);
}

void UseServer(const std::string& address, bool isEmbedded) {
    ServerConnection::Restful::RestfulManager::Instance().SetServer(address, isEmbedded ? "embedded" : "");
    SocketConnectionManager::Instance().UseAddress(address);
}

void ExpectGoogleSignIn(std::uint32_t account, const std::string& deviceId) {
    if (active) active->ExpectGoogleSignIn(account, deviceId);
}

const std::string& ServerUrl() { return url; }

void StopServer() {
    // Dropped before the backend is destroyed, so it never dangles. A test's own backend is only
    // forgotten here, not stopped.
    active = nullptr;
    embedded.reset();
}

} // namespace app
