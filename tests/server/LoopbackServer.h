#pragma once
// A one-thread HTTP server on loopback that keeps each request's bytes as they arrived and answers from a
// script: status and body, or no answer at all (the connection is closed unanswered).
#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

class LoopbackServer {
public:
    LoopbackServer() {
        listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // Without its socket or its wake-up pipe the worker could never be stopped: refuse to start.
        if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener, 8) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            pipe(wake) != 0) {
            if (listener >= 0) close(listener);
            throw std::runtime_error("the loopback server cannot listen");
        }
        port = ntohs(address.sin_port);
        worker = std::thread([this] { Serve(); });
    }
    ~LoopbackServer() {
        [[maybe_unused]] auto n = write(wake[1], "x", 1);
        worker.join();
        close(listener);
        close(wake[0]);
        close(wake[1]);
    }

    /// The answer to every request from now on.
    void Reply(int status, std::string body) {
        std::lock_guard lock(mutex);
        reply = {status, std::move(body)};
    }
    std::vector<std::string> Requests() const {
        std::lock_guard lock(mutex);
        return requests;
    }
    std::string Url(const std::string& path = "/") const { return "http://127.0.0.1:" + std::to_string(port) + path; }

private:
    struct Answer {
        int status; // 0: close without answering
        std::string body;
    };

    void Serve() {
        for (;;) {
            pollfd fds[2] = {{listener, POLLIN, 0}, {wake[0], POLLIN, 0}};
            if (poll(fds, 2, -1) < 0 || fds[1].revents) return;
            const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            Handle(client);
            close(client);
        }
    }
    void Handle(int client) {
        std::string raw;
        char buffer[4096];
        std::size_t wanted = std::string::npos;
        while (wanted == std::string::npos || raw.size() < wanted) {
            const ssize_t n = read(client, buffer, sizeof buffer);
            if (n <= 0) return;
            raw.append(buffer, static_cast<std::size_t>(n));
            const auto end = raw.find("\r\n\r\n");
            if (wanted == std::string::npos && end != std::string::npos) {
                std::size_t length = 0;
                const auto at = raw.find("Content-Length: ");
                if (at != std::string::npos && at < end) length = std::stoul(raw.substr(at + 16));
                wanted = end + 4 + length;
            }
        }
        Answer answer;
        {
            std::lock_guard lock(mutex);
            requests.push_back(raw);
            answer = reply;
        }
        if (answer.status == 0) return;
        const std::string response = "HTTP/1.1 " + std::to_string(answer.status) +
                                     " X\r\nContent-Length: " + std::to_string(answer.body.size()) +
                                     "\r\nConnection: close\r\n\r\n" + answer.body;
        [[maybe_unused]] auto n = write(client, response.data(), response.size());
    }

    int listener = -1;
    int wake[2] = {-1, -1};
    int port = 0;
    mutable std::mutex mutex;
    Answer reply{200, "{}"};
    std::vector<std::string> requests;
    std::thread worker;
};
