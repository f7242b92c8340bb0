#pragma once
// The local account and realtime server: HTTP routes and socket.io on one port, state in an SQLite file in
// the data directory, content from the game's asset folder. The game runs it embedded, on a thread and a free
// loopback port; zelkora-server runs it alone. Starting binds the port and loads everything, or throws.
#include "backend/Accounts.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace backend {

class Clock;

struct BackendOptions {
    std::string host = "127.0.0.1";
    std::uint16_t port = 0;           // 0: any free port
    std::filesystem::path dataDir;    // holds backend.sqlite and server.key
    std::filesystem::path contentDir; // empty: DefaultContentDir()
    bool googleSignIn = false;        // serve the local stand-in of the Google sign-in page
    const Clock* clock = nullptr;     // null: the system clock
    AccountOptions accounts;
    double pingInterval = 25, pingTimeout = 5; // seconds, as the socket.io peers expect them
};

class Backend {
public:
    explicit Backend(BackendOptions options);
    ~Backend();
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    /// "http://host:port/": the account server's address (routes are appended) and the realtime server's.
    std::string Url() const;
    std::uint16_t Port() const;

    /// Lets the next Google sign-in page for `deviceId` link that new device to `account` (0: a new
    /// account). Only this device id is served, once.
    void ExpectGoogleSignIn(std::uint32_t account, std::string deviceId);

    /// Makes the server unreliable, for the tests and the chaos run: from now on a share `rate` (0 to 1,
    /// drawn from `seed`) of account requests is refused (closed unread), answered 500, held back for up to
    /// three seconds, or handled and then cut off without an answer; of socket.io requests refused or cut
    /// off; and of realtime events sent dropped or sent twice. A rate of 0 (the default) makes it reliable.
    void InjectFaults(std::uint64_t seed, double rate);

    /// assets/server beside the program (or under $ZELKORA_ASSETS).
    static std::filesystem::path DefaultContentDir();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

/// The HTML of the sign-in page for a request path under "/auth/google/", and its status. `link` runs the
/// linking for a device id and answers the new password, or nothing when that device isn't expected.
struct Page {
    int status = 200;
    std::string html;
};
Page SignInPage(std::string_view path, bool enabled,
                const std::function<std::optional<std::string>(const std::string&)>& link);

} // namespace backend
