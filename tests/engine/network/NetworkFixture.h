#pragma once
// Network tests talk to real peers on loopback: node scripts beside this file, started and ended by pid.
// Frames advance by the real time that passed, and a wait is always for a condition with a deadline.
#include "engine/network/HttpClient.h"
#include "engine/scene/Runtime.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testing_network {

inline std::filesystem::path Script(const char* name) {
    return std::filesystem::path(ZELKORA_TEST_SOURCE_DIR) / "engine/network" / name;
}

/// A node peer. Started with its script and arguments; it prints "listening PORT" when ready.
class NodePeer {
public:
    NodePeer() = default;
    NodePeer(const NodePeer&) = delete;
    NodePeer& operator=(const NodePeer&) = delete;
    ~NodePeer() { Kill(); }

    /// Starts the peer and waits (up to 10 s) for its port; false when it didn't come up.
    bool Start(const char* script, std::vector<std::string> args = {}) {
        // The peer exits when its standard input closes, so it never outlives a test that crashed.
        int out[2], in[2];
        if (pipe2(out, O_CLOEXEC) != 0) return false;
        if (pipe2(in, O_CLOEXEC) != 0) {
            close(out[0]);
            close(out[1]);
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        std::vector<std::string> argv{"node", Script(script).string()};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> cargs;
        for (auto& a : argv)
            cargs.push_back(a.data());
        cargs.push_back(nullptr);
        const int rc = posix_spawnp(&pid, "node", &actions, nullptr, cargs.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        close(in[0]);
        stdinFd = in[1];
        stdoutFd = out[0];
        if (rc != 0) {
            pid = -1;
            Kill();
            return false;
        }
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (line.find('\n') == std::string::npos) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{stdoutFd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char buffer[256];
            const ssize_t n = read(stdoutFd, buffer, sizeof buffer);
            if (n <= 0) return false;
            line.append(buffer, static_cast<std::size_t>(n));
        }
        if (!line.starts_with("listening ")) return false;
        port = std::stoi(line.substr(10));
        return true;
    }

    /// Ends the peer at once (SIGKILL), and reaps it.
    void Kill() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
        for (int* fd : {&stdoutFd, &stdinFd}) {
            if (*fd >= 0) close(*fd);
            *fd = -1;
        }
    }

    /// Freezes (SIGSTOP) or thaws (SIGCONT) the peer: it keeps its connections but answers nothing.
    void Signal(int sig) const {
        if (pid > 0) ::kill(pid, sig);
    }

    std::string Url(const std::string& path = "", const char* scheme = "http") const {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + path;
    }
    int Port() const { return port; }

private:
    pid_t pid = -1;
    int stdoutFd = -1;
    int stdinFd = -1;
    int port = 0;
};

/// A self-signed certificate for 127.0.0.1 and localhost, written as cert.pem and key.pem into `dir`.
inline bool MakeCertificate(const std::filesystem::path& dir) {
    const std::string key = (dir / "key.pem").string(), cert = (dir / "cert.pem").string();
    std::vector<std::string> argv{"openssl",
                                  "req",
                                  "-x509",
                                  "-newkey",
                                  "ec",
                                  "-pkeyopt",
                                  "ec_paramgen_curve:prime256v1",
                                  "-nodes",
                                  "-keyout",
                                  key,
                                  "-out",
                                  cert,
                                  "-days",
                                  "2",
                                  "-subj",
                                  "/CN=127.0.0.1",
                                  "-addext",
                                  "subjectAltName=IP:127.0.0.1,DNS:localhost"};
    std::vector<char*> cargs;
    for (auto& a : argv)
        cargs.push_back(a.data());
    cargs.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, "openssl", &actions, nullptr, cargs.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

/// Runs frames, each as long as the real time since the last one, until `done` holds or `seconds` passed.
template <typename F>
bool FramesUntil(F&& done, double seconds = 10) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto last = start;
    while (!done()) {
        const auto now = Clock::now();
        if (std::chrono::duration<double>(now - start).count() > seconds) return false;
        engine::Runtime::Main().Frame(std::chrono::duration<float>(now - last).count());
        last = now;
        engine::network::HttpClient::Main().Wait(0.002);
    }
    return true;
}

} // namespace testing_network
