#pragma once
// Process-wide services that only the program's entry point starts, kept here so the sign-in can reach them.
#include "engine/device/DeepLinks.h"

#include <cstdint>
#include <string>

namespace backend {
class Backend;
}

namespace app {

/// The listener for links handed over by a second start of the program (the browser's sign-in answer).
engine::device::DeepLinks& DeepLinks();

/// Starts the embedded backend on a free loopback port, with its database in the data directory, unless
/// `server` names another one. False (logged) when it can't start.
bool StartServer(const std::string& server);
/// StartServer in two halves. The first makes the embedded backend (its database opened, its content read,
/// listening) or takes `server`'s address, and may run on any thread; false (logged) when it can't. The
/// second, on the main thread, points the game's clients at it.
bool OpenServer(const std::string& server);
void UseOpenedServer();
/// The account and realtime server's address, "http://host:port/".
const std::string& ServerUrl();
/// Stops the embedded backend, if one runs.
void StopServer();
/// Points both server clients at `url`. The credential is kept per server: the embedded backend is one
/// server wherever its port lands, any other is known by its origin.
void UseServer(const std::string& url, bool embedded);
/// Makes `server` the embedded backend the game talks to (a test's own), or none.
void UseEmbedded(backend::Backend* server);
/// Lets the embedded backend's sign-in page link `deviceId` to `account` (0: a new account). Nothing for
/// another server, whose own page decides.
void ExpectGoogleSignIn(std::uint32_t account, const std::string& deviceId);

} // namespace app
