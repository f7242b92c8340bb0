#pragma once
// A WebSocket client connection (ws:// or wss://), for the realtime client.
//
// The connection runs on the engine's I/O context, which the main loop polls once a frame, so the handlers
// run on the main thread and nothing blocks. wss verifies the peer's certificate and name like the HTTP
// client (with its extra certificates). Destroying the object closes the connection; no handler runs after
// that, and a handler may destroy it.
#include "engine/network/HttpClient.h"

#include <functional>
#include <memory>
#include <string>

namespace engine::network {

class WebSocket {
public:
    struct Handlers {
        std::function<void()> opened;
        std::function<void(std::string text)> message;
        std::function<void(std::string why)> closed; // once, when it failed or the peer closed it
    };
    struct Options {
        HttpHeaders headers{};      // on the upgrade request
        double timeoutSeconds = 20; // to connect and upgrade
        std::size_t maxMessageBytes = 4u << 20;
    };

    /// Starts connecting; a URL it can't use is reported through `closed` on a later frame.
    static std::unique_ptr<WebSocket> Open(const std::string& url, Options options, Handlers handlers);
    virtual ~WebSocket() = default;
    /// Queues a text frame; sent in order once open.
    virtual void Send(std::string text) = 0;

    /// Runs whatever network work is ready, without waiting. The main loop calls it.
    static void Poll();
};

} // namespace engine::network
