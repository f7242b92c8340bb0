#pragma once
// Runs a child program for a test and reads what it prints; the child is ended by its pid if it outlasts
// its time.
#include <chrono>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace backend::testing {

class Child {
public:
    /// Starts `argv` with the extra environment entries ("NAME=value"); standard output is piped back.
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& env = {}) {
        int out[2];
        if (pipe(out) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            for (const auto& e : env)
                putenv(const_cast<char*>(e.c_str()));
            std::vector<char*> args;
            for (const auto& a : argv)
                args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
        close(out[1]);
        fd = out[0];
    }
    ~Child() {
        Kill(SIGKILL);
        Wait();
        if (fd >= 0) close(fd);
    }

    /// Reads standard output until `marker` appears, the child closes it, or `seconds` pass.
    std::string ReadUntil(const std::string& marker, double seconds) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (fd >= 0 && (marker.empty() || output.find(marker) == std::string::npos)) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
            char buffer[4096];
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) break;
            output.append(buffer, static_cast<size_t>(n));
        }
        return output;
    }

    void Kill(int signal) {
        if (pid > 0 && !reaped) kill(pid, signal);
    }
    /// The exit status (as waitpid gives it).
    int Wait() {
        if (pid > 0 && !reaped) {
            waitpid(pid, &status, 0);
            reaped = true;
        }
        return status;
    }

    pid_t pid = -1;

private:
    int fd = -1;
    int status = 0;
    bool reaped = false;
    std::string output;
};

} // namespace backend::testing
