#include "app/Services.h"

#include "backend/Backend.h"
#include "engine/core/Log.h"
#include "engine/device/DataDirectory.h"

#include <memory>

namespace app {

namespace {
std::unique_ptr<backend::Backend> embedded;
std::string url;
} // namespace

engine::device::DeepLinks& DeepLinks() {
    static engine::device::DeepLinks links;
    return links;
}

bool StartServer(const std::string& server) {
    if (!server.empty()) {
        url = server.back() == '/' ? server : server + "/";
        return true;
    }
    try {
        backend::BackendOptions options;
        options.dataDir = engine::device::DataDirectory() / "backend";
        options.googleSignIn = true;
        embedded = std::make_unique<backend::Backend>(std::move(options));
    } catch (const std::exception& ex) {
        engine::log::Error("the embedded server can't start: {}", ex.what());
        return false;
    }
    url = embedded->Url();
    engine::log::Info("embedded server at {}", url);
    return true;
}

const std::string& ServerUrl() { return url; }

void StopServer() { embedded.reset(); }

} // namespace app
