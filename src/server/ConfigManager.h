#pragma once
// The server's configuration rows, and the known ones decoded into their records. A row's value is a JSON
// object or a text holding one; both decode alike.
#include "engine/tasks/Task.h"
#include "foundation/Singletons.h"
#include "server/Records.h"

#include <optional>
#include <string>
#include <vector>

class ConfigManager : public SingletonScriptableObject<ConfigManager, ICreationMethodRealtime> {
public:
    static constexpr const char* FullName = "ConfigManager";

    std::vector<ServerConnection::Config> configs;
    bool isDone = false; // a reply has been applied; stays set
    bool failed = false; // the last Refresh's request failed (toasted); the start-up offers to try again

    /// Asks for the rows; ends once a reply has been applied (at once after an earlier success). A failure
    /// is toasted and the wait goes on: the start-up offers to try again.
    engine::Task<> Refresh();
    /// The first row of exactly that key, or null.
    const ServerConnection::Config* GetConfig(const std::string& key) const;

    // Each is none when the row is missing or its value doesn't decode (logged).
    std::optional<ServerConnection::VersionConfig> GetVersionConfig() const;
    std::optional<ServerConnection::ChestConfig> GetChestConfig() const;
    std::optional<ServerConnection::SplashScreenConfig> GetSplashScreenConfig() const;
    std::optional<ServerConnection::ChangeNameConfig> GetChangeName() const;
    std::optional<ServerConnection::SeasonConfig> GetSeasonConfig() const;

private:
    template <typename T>
    std::optional<T> Typed(const std::string& key) const;
};
