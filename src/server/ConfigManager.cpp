/*
 * Fetches the server's configuration rows and decodes the known ones on request. `Refresh` stores
 * the rows, `GetConfig` finds one by key, and the typed getters at the end pass their key to
 * `Typed`. Nothing decoded is cached, so each call reads the current rows.
 */
#include "server/ConfigManager.h"

#include "engine/core/Log.h"
#include "foundation/Format.h"
#include "foundation/Notifications.h"
#include "server/ChestBalanceManager.h"
#include "server/RestfulManager.h"
#include "server/Wire.h"

using namespace ServerConnection;
using Rest = Restful::RestfulManager;

engine::Task<> ConfigManager::Refresh() {
    failed = false;
    Rest::Instance().GetConfig(
        [this](Rest::ResponseData<std::vector<Config>> reply) {
            // The rows are stored before the flag is set, so whoever sees `isDone` finds them in
            // place. A failed request leaves the earlier rows untouched.
            configs = std::move(reply.Data);
            isDone = true;
        },
        [this](const Rest::ErrorCode& error) {
            failed = true;
            if (auto* toast = ToastNotificationManager::Instance().MakeErrorNotif(
                    Format("Error While getting Configs {0}", ResponseCodeName(error.ResponseCode))))
                toast->Show();
        },
        true);
    // The flag belongs to the manager and not to this call, so a later successful `Refresh` also
    // ends the wait of one that failed.
    co_await engine::WaitUntil([this] { return isDone; });
}

// The pointer goes into `configs` and is invalid once a new reply replaces the rows.
const Config* ConfigManager::GetConfig(const std::string& key) const {
    for (const Config& row : configs)
        if (row.Key == key) return &row;
    return nullptr;
}

template <typename T>
std::optional<T> ConfigManager::Typed(const std::string& key) const {
    const Config* row = GetConfig(key);
    // A missing row gives none without a log line, unlike a value that fails to decode.
    if (!row) return std::nullopt;
    std::string error;
    auto value = Wire::DecodeObjectOrText<T>(row->Value, &error);
    if (!value) engine::log::Error("the config \"{}\" does not decode: {}", key, error);
    return value;
}

std::optional<VersionConfig> ConfigManager::GetVersionConfig() const { return Typed<VersionConfig>("version"); }
std::optional<ChestConfig> ConfigManager::GetChestConfig() const { return Typed<ChestConfig>("chest"); }
std::optional<SplashScreenConfig> ConfigManager::GetSplashScreenConfig() const {
    return Typed<SplashScreenConfig>("splash_screen");
}
std::optional<ChangeNameConfig> ConfigManager::GetChangeName() const { return Typed<ChangeNameConfig>("change_name"); }
std::optional<SeasonConfig> ConfigManager::GetSeasonConfig() const { return Typed<SeasonConfig>("season"); }
