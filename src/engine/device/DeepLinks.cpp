/*
 * Passes links between copies of the program over a Unix socket, with one line sent each way.
 * HandOver connects, sends the link and waits for the answer. On the other side Listen binds the
 * socket and starts a thread, in which Serve takes clients one at a time and Accept checks the
 * user and the link before answering. Deliver then posts the link to the main dispatcher, so
 * Received is not raised on the socket thread. The destructor stops that thread before closing
 * what it uses.
 */
#include "engine/device/DeepLinks.h"

#include "engine/core/Log.h"
#include "engine/device/DataDirectory.h"
#include "engine/device/Url.h"
#include "engine/tasks/Dispatcher.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace engine::device {

namespace {
constexpr std::size_t kMaxLink = 4096;

bool Address(const std::filesystem::path& path, sockaddr_un& out) {
    out = {};
    out.sun_family = AF_UNIX;
    const std::string s = path.string();
    // Equal size is refused too, because the terminating zero must fit: Linux's 108-byte field
    // takes 107 characters.
    if (s.size() >= sizeof(out.sun_path)) return false;
    std::memcpy(out.sun_path, s.c_str(), s.size() + 1);
    return true;
}

sockaddr* AsAddress(sockaddr_un& a) { return reinterpret_cast<sockaddr*>(&a); }

// Asks the kernel who is at the other end, so the answer does not rest on anything the peer sends.
// A failed query counts as another user.
bool SameUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof(peer);
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid();
}

// Limits how long one recv or send may block. Serve handles clients in turn, so a silent one would
// otherwise hold up the rest, and the destructor's join with them.
void SetTimeouts(int fd) {
    const timeval two{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &two, sizeof(two));
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &two, sizeof(two));
}

bool WriteAll(int fd, std::string_view bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        // Without MSG_NOSIGNAL, a peer that has already closed would raise SIGPIPE and by default
        // end the program; this way send just fails.
        const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

/// Reads until a newline, the end or `limit` bytes; the newline is dropped.
std::string ReadLine(int fd, std::size_t limit) {
    std::string out;
    char buffer[512];
    while (out.size() <= limit) {
        const ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
        if (auto nl = out.find('\n'); nl != std::string::npos) {
            out.resize(nl);
            return out;
        }
    }
    // With no newline found, text over the limit is dropped whole, not cut short. Shorter text
    // ended by a close, a timeout or an error is returned as it stands.
    return out.size() > limit ? std::string() : out;
}

int Connect(const std::filesystem::path& path) {
    sockaddr_un addr;
    if (!Address(path, addr)) return -1;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, AsAddress(addr), sizeof(addr)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}
} // namespace

std::filesystem::path DeepLinks::DefaultSocket() { return DataDirectory() / "link.sock"; }

bool DeepLinks::IsLink(std::string_view text) {
    // The size test keeps the index in range: the name has 7 characters, so the colon is looked
    // for at index 7 and the text needs at least 8.
    if (text.size() <= kAppName.size() || text[kAppName.size()] != ':') return false;
    for (std::size_t i = 0; i < kAppName.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != kAppName[i]) return false;
    return SafeUrl(text).has_value();
}

bool DeepLinks::HandOver(const std::filesystem::path& path, std::string_view link) {
    const int fd = Connect(path);
    if (fd < 0) return false;
    SetTimeouts(fd);
    // The link may carry a credential: it goes only to a copy of this same user.
    bool taken = false;
    if (SameUser(fd) && WriteAll(fd, std::string(link) + "\n")) {
        shutdown(fd, SHUT_WR);
        // A refusal, a timeout and a closed connection all read as something other than "ok", so
        // the caller keeps the link.
        taken = ReadLine(fd, 16) == "ok";
    }
    close(fd);
    return taken;
}

DeepLinks::DeepLinks(std::filesystem::path path) : socket(std::move(path)) {}

DeepLinks::~DeepLinks() {
    if (thread.joinable()) {
        const char stop = 1;
        // One byte makes the pipe readable, which wakes Serve from its endless poll and makes it
        // return. The join must come before the descriptors are closed, as the thread still polls
        // them until then.
        while (write(wake[1], &stop, 1) < 0 && errno == EINTR) {
        }
        thread.join();
    }
    for (int fd : {listener, wake[0], wake[1]})
        if (fd >= 0) close(fd);
    // `listener` is set only when Listen succeeded, so a copy that was turned away does not remove
    // the socket of the one that is running.
    if (listener >= 0) unlink(socket.c_str());
}

bool DeepLinks::Listen() {
    if (listener >= 0) return true;
    sockaddr_un addr;
    if (!Address(socket, addr)) {
        log::Error("links can't be received: the socket path {} is too long", socket.string());
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        log::Error("links can't be received: {}", std::strerror(errno));
        return false;
    }
    int bound = bind(fd, AsAddress(addr), sizeof(addr));
    if (bound != 0 && errno == EADDRINUSE) {
        // The address counts as in use even when only the socket's file remains. A connection that
        // succeeds tells a living listener from such a leftover.
        if (const int other = Connect(socket); other >= 0) {
            close(other);
            close(fd);
            log::Error("links can't be received: another copy of the program listens on {}", socket.string());
            return false;
        }
        unlink(socket.c_str()); // left by a copy that did not exit cleanly
        bound = bind(fd, AsAddress(addr), sizeof(addr));
    }
    if (bound != 0 || listen(fd, 4) != 0 || pipe2(wake, O_CLOEXEC) != 0) {
        log::Error("links can't be received on {}: {}", socket.string(), std::strerror(errno));
        close(fd);
        return false;
    }
    chmod(socket.c_str(), 0600);
    // Set before the thread starts, because Serve reads `listener` and `wake` without a lock.
    listener = fd;
    thread = std::thread(&DeepLinks::Serve, this);
    return true;
}

void DeepLinks::Serve() {
    for (;;) {
        pollfd fds[2] = {{listener, POLLIN, 0}, {wake[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Looked at before the listener, so stopping wins over a client that is waiting.
        if (fds[1].revents) return;
        if (fds[0].revents & POLLIN)
            if (const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC); client >= 0) Accept(client);
    }
}

void DeepLinks::Accept(int client) {
    if (SameUser(client)) {
        SetTimeouts(client);
        std::string link = ReadLine(client, kMaxLink);
        const bool ok = IsLink(link);
        WriteAll(client, ok ? "ok\n" : "no\n");
        // The answer has already gone out, so "ok" tells the sender that the link was accepted,
        // not that Received has been raised.
        if (ok) Deliver(std::move(link));
    }
    close(client);
}

void DeepLinks::Deliver(std::string link) {
    // The posted call may run after this object is gone. It holds only a weak reference to `life`,
    // and tests it before touching `this`.
    Dispatcher::Main().Post([this, alive = WeakLife(life), link = std::move(link)] {
        if (!alive.expired()) Received.Invoke(link);
    });
}

} // namespace engine::device
