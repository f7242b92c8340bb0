// Zelkora: the game's entry point.
#include "app/Boot.h"
#include "app/Services.h"
#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/device/Analytics.h"
#include "engine/device/DataDirectory.h"
#include "engine/device/DeepLinks.h"
#include "engine/scene/Object.h"
#include "engine/scene/Runtime.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <future>
#include <malloc.h>
#include <random>
#include <string>

namespace {

int Run(int argc, char** argv) {
#ifdef __GLIBC__
    // Big buffers (decoded pictures, a megabyte and more) are mapped on their own and go back to the system
    // when freed; left to itself the allocator raises this threshold after the first one and keeps them.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
    CLI::App cli{"Zelkora, a turn-based battle game"};
    std::string server;
    std::string dataDir;
    std::string window = "1280x720";
    cli.add_option("--server", server, "Account and realtime server URL (default: the embedded backend)");
    cli.add_option("--data-dir", dataDir, "Where saves and preferences are kept");
    cli.add_option("--window", window, "Window size as WxH")->check([](const std::string& value) {
        return engine::App::ParseWindowSize(value) ? std::string() : "must be WIDTHxHEIGHT, such as 1280x720";
    });
    std::string link;
    cli.add_option("link", link, "A zelkora:// link, as the browser passes it after a sign-in");
    CLI11_PARSE(cli, argc, argv);

    if (!dataDir.empty()) engine::device::SetDataDirectory(dataDir);
    if (!link.empty() && !engine::device::DeepLinks::IsLink(link)) {
        engine::log::Error("'{}' is not a link of this program", link.substr(0, 64));
        return 2;
    }
    // A second start with a link hands it to the copy already running.
    if (!link.empty() && engine::device::DeepLinks::HandOver(engine::device::DeepLinks::DefaultSocket(), link))
        return 0;
    engine::device::DeepLinks& links = app::DeepLinks();
    links.Listen();
    if (!link.empty()) links.Deliver(link);
    engine::device::Analytics::Main().Initialize();
    // Each start draws differently (what a device picks at random travels in its commands); tests seed.
    engine::Random::Seed((static_cast<std::uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}());

    const auto windowSize = engine::App::ParseWindowSize(window); // the option's check has accepted it
    if (!windowSize) return 2;
    // The embedded backend opens its database and reads its content, and the splash's page is read, while
    // the window and the GL driver come up; the game's clients are pointed at the backend once both are done.
    if (!app::ReadAtlasAhead()) return 1;
    auto opening = std::async(std::launch::async, [&server] { return app::OpenServer(server); });
    engine::App app({.windowSize = *windowSize});
    const bool open = app.Open();
    if (!opening.get() || !open) {
        app::StopServer();
        return 1;
    }
    app::UseOpenedServer();
    if (!app::Boot()) return 1;
    const int code = app.Run();
    engine::Runtime::Main().Reset(); // every object's end runs while the window and services still exist
    app::StopServer();
    return code;
}

} // namespace

// Whatever escapes is said on standard error before the program ends, never left to terminate.
int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zelkora: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "zelkora: an unknown error\n");
    }
    return 1;
}
