#pragma once
// Links into the program ("zelkora://auth?..."), as the browser hands them over after a sign-in.
//
// The system starts a new copy of the program with the link as its argument. That copy hands the link to
// the copy already running, through a socket in the data directory, and exits; the running copy raises
// Received on the main thread. Only a process of the same user is listened to, and only links of the
// program's own scheme are passed on.
#include "engine/scene/Handle.h"
#include "engine/tasks/Event.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

namespace engine::device {

class DeepLinks {
public:
    /// The socket of the data directory.
    static std::filesystem::path DefaultSocket();
    /// Whether a program argument is a link of this program.
    static bool IsLink(std::string_view text);

    /// Gives the link to the copy listening on `socket`. True when it took it; this copy may then exit.
    static bool HandOver(const std::filesystem::path& socket, std::string_view link);

    explicit DeepLinks(std::filesystem::path socket = DefaultSocket());
    ~DeepLinks();
    DeepLinks(const DeepLinks&) = delete;
    DeepLinks& operator=(const DeepLinks&) = delete;

    /// Starts taking links from other copies. False (logged) when the socket can't be made, or another
    /// copy listens on it already.
    bool Listen();
    /// Raises Received with the link on a later frame (a link this copy was started with).
    void Deliver(std::string link);

    /// Raised on the main thread, once for each link.
    Event<std::string> Received;

private:
    void Serve();
    void Accept(int client);

    std::filesystem::path socket;
    int listener = -1;
    int wake[2] = {-1, -1};
    std::thread thread;
    LifeToken life = MakeLifeToken();
};

} // namespace engine::device
