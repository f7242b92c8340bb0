// 200 matches at once on the local server over loopback WebSockets: each move goes from the player on turn
// to the server and back to both players, and the figure is the time from sending a tick to each player
// receiving it numbered. Each player thinks 50 ms before moving (people take seconds), which keeps all 200
// matches busy without queueing them behind one another; the saturated figure, every match moving the
// instant it may, is printed beside it.
#include "Bench.h"
#include "backend/Backend.h"

#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <sodium.h>
#include <unistd.h>

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using json = nlohmann::json;

constexpr int kMatches = 200;
constexpr int kRounds = 40;  // ticks in each match
constexpr int kThinkMs = 50; // a player's pause before moving

std::string Basic(const std::string& id) {
    std::string raw = id + ":x";
    std::string out(sodium_base64_ENCODED_LEN(raw.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(raw.data()), raw.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.pop_back();
    return "Basic " + out;
}

struct Player {
    explicit Player(asio::io_context& io) : ws(io) {}
    websocket::stream<tcp::socket> ws;
    beast::flat_buffer buffer;
    std::uint32_t id = 0;
    std::string token, realtime, room;
    int match = 0;
    bool one = false;

    /// The next socket.io event, skipping everything else.
    json Next(const std::string& event) {
        for (;;) {
            buffer.consume(buffer.size());
            ws.read(buffer);
            std::string text = beast::buffers_to_string(buffer.data());
            if (!text.starts_with("42")) continue;
            json packet = json::parse(text.substr(2));
            if (packet[0] == event) return packet[1];
        }
    }
    void Emit(const std::string& event, json payload) {
        ws.write(
            asio::buffer("42" + json::array({event, {{"payload", std::move(payload)}, {"token", realtime}}}).dump()));
    }
};

struct Game {
    explicit Game(asio::io_context& io) : pause(io) {}
    Player* players[2] = {};
    asio::steady_timer pause;
    std::uint32_t turn = 0; // the last number relayed
    bench::Clock::time_point sent;
    int received = 0;
};

int Run() {
    auto dir = std::filesystem::temp_directory_path() / ("zelkora-bench-" + std::to_string(getpid()));
    backend::BackendOptions options;
    options.dataDir = dir;
    options.accounts.hashOps = crypto_pwhash_OPSLIMIT_MIN;
    options.accounts.hashMemory = crypto_pwhash_MEMLIMIT_MIN;
    auto server = std::make_unique<backend::Backend>(options);
    asio::io_context io;
    tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), server->Port());

    std::vector<std::unique_ptr<Player>> players;
    for (int i = 0; i < 2 * kMatches; ++i) {
        auto p = std::make_unique<Player>(io);
        tcp::socket http(io);
        http.connect(endpoint);
        http::request<http::string_body> req(http::verb::post, "/user/register", 11);
        req.set(http::field::host, "127.0.0.1");
        req.set(http::field::authorization, Basic("bench-" + std::to_string(i)));
        req.set(http::field::content_type, "application/json");
        req.body() = json{{"version", 1}, {"market", "Bazaar"}, {"name", "Bench" + std::to_string(i)}}.dump();
        req.prepare_payload();
        http::write(http, req);
        beast::flat_buffer b;
        http::response<http::string_body> res;
        http::read(http, b, res);
        json user = json::parse(res.body());
        p->id = user["ID"];
        p->token = user["token"];
        p->ws.next_layer().connect(endpoint);
        p->ws.next_layer().set_option(tcp::no_delay(true));
        p->ws.set_option(websocket::stream_base::decorator(
            [token = p->token](websocket::request_type& r) { r.set("token", token); }));
        p->ws.handshake("127.0.0.1", "/socket.io/?EIO=3&transport=websocket");
        p->ws.text(true);
        p->Emit("register", {{"userID", p->id}, {"token", nullptr}});
        p->realtime = p->Next("register")["token"];
        players.push_back(std::move(p));
    }
    std::vector<std::unique_ptr<Game>> games;
    games.reserve(kMatches);
    for (int m = 0; m < kMatches; ++m)
        games.push_back(std::make_unique<Game>(io));
    for (int m = 0; m < kMatches; ++m) {
        Player& a = *players[2 * static_cast<size_t>(m)];
        Player& b = *players[2 * static_cast<size_t>(m) + 1];
        a.Emit("find-match", {{"userID", a.id}, {"matchName", "normal"}});
        b.Emit("find-match", {{"userID", b.id}, {"matchName", "normal"}});
        json start = a.Next("find-match");
        b.Next("find-match");
        for (Player* p : {&a, &b}) {
            p->room = start["roomID"];
            p->match = m;
            p->one = start["playerOne"]["ID"] == p->id;
        }
        games[static_cast<size_t>(m)]->players[0] = a.one ? &a : &b;
        games[static_cast<size_t>(m)]->players[1] = a.one ? &b : &a;
    }

    json command = {
        {"ClassType", "Visual.GunnerUnit+ShootCommand"}, {"Side", 0}, {"Type", 1}, {"ShooterID", 3}, {"Degree", 35}};
    bench::Timings relay;
    int finished = 0, think = 0, last = 0;
    auto send = [&](Game& g) {
        Player& p = *g.players[g.turn % 2];
        g.sent = bench::Clock::now();
        g.received = 0;
        auto text = std::make_shared<std::string>(
            "42" +
            json::array(
                {"action",
                 {{"payload",
                   {{"userID", p.id}, {"roomID", p.room}, {"turnNumber", g.turn}, {"type", 1}, {"Command", command}}},
                  {"token", p.realtime}}})
                .dump());
        p.ws.async_write(asio::buffer(*text), [text](beast::error_code, size_t) {});
    };
    std::function<void(Player&)> read = [&](Player& p) {
        p.buffer.consume(p.buffer.size());
        p.ws.async_read(p.buffer, [&](beast::error_code ec, size_t) {
            if (ec) return;
            std::string text = beast::buffers_to_string(p.buffer.data());
            Game& g = *games[static_cast<size_t>(p.match)];
            if (text.starts_with("42[\"action\"")) {
                relay.ms.push_back(bench::Ms(bench::Clock::now() - g.sent));
                if (++g.received == 2) {
                    if (static_cast<int>(++g.turn) >= last) {
                        if (++finished == kMatches) io.stop();
                    } else if (think == 0) {
                        send(g);
                    } else {
                        g.pause.expires_after(std::chrono::milliseconds(think));
                        g.pause.async_wait([&](beast::error_code e) {
                            if (!e) send(g);
                        });
                    }
                }
            }
            read(p);
        });
    };
    for (auto& p : players)
        read(*p);
    // Each phase plays kRounds more ticks in every match; the first move of each match is staggered over one
    // think time so that the matches do not move in step.
    auto phase = [&](int thinkMs) {
        relay.ms.clear();
        finished = 0;
        think = thinkMs;
        last += kRounds;
        auto start = bench::Clock::now();
        for (int m = 0; m < kMatches; ++m) {
            Game& g = *games[static_cast<size_t>(m)];
            if (thinkMs == 0) {
                send(g);
                continue;
            }
            g.pause.expires_after(std::chrono::microseconds(thinkMs * 1000 * m / kMatches));
            g.pause.async_wait([&](beast::error_code e) {
                if (!e) send(g);
            });
        }
        timespec cpu0{}, cpu1{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu0);
        io.restart();
        io.run_for(std::chrono::seconds(60));
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu1);
        double cpuMs = static_cast<double>(cpu1.tv_sec - cpu0.tv_sec) * 1e3 +
                       static_cast<double>(cpu1.tv_nsec - cpu0.tv_nsec) / 1e6;
        // CPU time of server and clients together, which holds on a busy machine where the wall clock does not.
        std::printf("  CPU, server and clients: %.1f us a tick\n",
                    1000 * cpuMs / std::max<double>(1, static_cast<double>(relay.ms.size()) / 2));
        std::printf("  %s: %zu deliveries in %.2f s, mean %.3f ms, median %.3f ms, 99th percentile %.3f ms\n",
                    thinkMs ? "50 ms to think" : "no time to think", relay.ms.size(),
                    bench::Ms(bench::Clock::now() - start) / 1000, relay.Mean(), relay.Percentile(50),
                    relay.Percentile(99));
        return finished == kMatches;
    };
    bool ok = phase(0);
    ok = phase(kThinkMs) && ok;
    if (!ok) std::printf("  not every match finished its ticks\n");
    ok = bench::Check("relay with 50 ms to think, 99th percentile", relay.Percentile(99), 5.0, "ms") && ok;
    players.clear();
    server.reset();
    std::filesystem::remove_all(dir);
    return ok ? 0 : 1;
}

const bench::Register reg("relay", "200 matches at once: a tick from the player on turn back to both players", Run);

} // namespace
