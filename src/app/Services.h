#pragma once
// Process-wide services that only the program's entry point starts, kept here so the sign-in can reach them.
#include "engine/device/DeepLinks.h"

#include <string>

namespace app {

/// The listener for links handed over by a second start of the program (the browser's sign-in answer).
engine::device::DeepLinks& DeepLinks();

/// Starts the embedded backend on a free loopback port, with its database in the data directory, unless
/// `server` names another one. False (logged) when it can't start.
bool StartServer(const std::string& server);
/// The account and realtime server's address, "http://host:port/".
const std::string& ServerUrl();
/// Stops the embedded backend, if one runs.
void StopServer();

} // namespace app
