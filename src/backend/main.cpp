// zelkora-server: the account and realtime server on its own, for two games started with --server URL.
#include "backend/Backend.h"

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <pthread.h>
#include <spdlog/spdlog.h>

namespace {

// Picks the first base directory the environment offers. A variable that is set but empty counts
// as unset, and with neither one the path is relative to the working directory.
std::filesystem::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "zelkora-server";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "zelkora-server";
    return "zelkora-server-data";
}

int Run(int argc, char** argv) {
    CLI::App cli{"Zelkora's account and realtime server"};
    std::string listen = "127.0.0.1:8300";
    std::string dataDir = DefaultDataDir().string();
    cli.add_option("--listen", listen, "HOST:PORT to listen on (port 0: any free port)");
    cli.add_option("--data-dir", dataDir, "Where the database and the server key are kept");
    // This macro returns from Run by itself, with the parser's exit code, on a bad option and also
    // after --help.
    CLI11_PARSE(cli, argc, argv);

    // Splitting at the last colon lets the host contain colons: "[::1]:8300" gives the host
    // "[::1]" and the port 8300.
    auto colon = listen.rfind(':');
    if (colon == std::string::npos) {
        std::fprintf(stderr, "--listen must be HOST:PORT\n");
        return 2;
    }
    backend::BackendOptions options;
    options.host = listen.substr(0, colon);
    try {
        int port = std::stoi(listen.substr(colon + 1));
        // Joins the errors stoi throws for text that is no number or too large, so they all end in
        // the message below and exit code 2.
        if (port < 0 || port > 65535) throw std::out_of_range("port");
        options.port = static_cast<std::uint16_t>(port);
    } catch (const std::exception&) {
        std::fprintf(stderr, "--listen needs a port from 0 to 65535\n");
        return 2;
    }
    options.dataDir = dataDir;

    // Block the stop signals before any thread starts, then wait for one.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    // Threads inherit the mask of the thread that creates them. One left unblocked could take the
    // signal with its default action and end the process before the server is destroyed.
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    try {
        backend::Backend server(options);
        std::printf("listening on %s\n", server.Url().c_str());
        // Standard output is buffered in blocks when it goes to a pipe, so without the flush a
        // program waiting for this line might not see it.
        std::fflush(stdout);
        int signal = 0;
        // Sleeps here until a stop signal arrives. Leaving the try block then destroys the server
        // before Run returns 0.
        sigwait(&stop, &signal);
        spdlog::info("stopping");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zelkora-server: %s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace

// Whatever escapes is said on standard error before the program ends, never left to terminate.
int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zelkora-server: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "zelkora-server: an unknown error\n");
    }
    // Reached after one of the catches, since a normal end returns Run's own code.
    return 1;
}
