// Zelkora: the game's entry point.
#include "engine/core/Log.h"

#include <CLI/CLI.hpp>
#include <string>

int main(int argc, char** argv) {
    CLI::App cli{"Zelkora, a turn-based battle game"};
    std::string server;
    std::string dataDir;
    std::string window = "1280x720";
    cli.add_option("--server", server, "Account and realtime server URL (default: the embedded backend)");
    cli.add_option("--data-dir", dataDir, "Where saves and preferences are kept");
    cli.add_option("--window", window, "Window size as WxH");
    CLI11_PARSE(cli, argc, argv);
    engine::log::Info("Zelkora starting");
    return 0;
}
