/*
 * Checks and escapes a URL, then starts an external program with it. OpenUrl passes the text
 * through SafeUrl and spawns the opener with the result as its single argument. A detached thread
 * then waits for the child, so the caller isn't held up and no zombie process is left. Log lines
 * get the output of Origin instead of the whole URL.
 */
#include "engine/device/Url.h"

#include "engine/core/Log.h"
#include "engine/device/DataDirectory.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace engine::device {

namespace {
std::string opener = "xdg-open";
constexpr std::size_t kMaxUrl = 8192;

bool InUrlAlphabet(unsigned char c) {
    // RFC 3986: unreserved, reserved and the escape character.
    return std::isalnum(c) ||
           std::string_view("-._~:/?#[]@!$&'()*+,;=%").find(static_cast<char>(c)) != std::string_view::npos;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// "https://host/..." → "https://host", for log lines that must not carry a query.
std::string Origin(std::string_view url) {
    const auto scheme = url.find(':');
    const auto start = url.substr(scheme + 1).starts_with("//") ? scheme + 3 : scheme + 1;
    const auto end = url.find_first_of("/?#", start);
    return std::string(url.substr(0, end));
}
} // namespace

std::optional<std::string> SafeUrl(std::string_view url) {
    if (url.empty() || url.size() > kMaxUrl) return std::nullopt;
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    const std::string scheme = Lower(url.substr(0, colon));
    if (!std::isalpha(static_cast<unsigned char>(scheme[0]))) return std::nullopt;
    const std::array<std::string_view, 5> allowed = {"http", "https", "mailto", "market", kAppName};
    if (std::find(allowed.begin(), allowed.end(), scheme) == allowed.end()) return std::nullopt;
    const std::string_view rest = url.substr(colon + 1);
    if (scheme.starts_with("http")) {
        if (!rest.starts_with("//") || rest.size() == 2 || rest[2] == '/') return std::nullopt; // needs a host
    }
    if (rest.empty()) return std::nullopt;
    if (url.find("$(") != std::string_view::npos || url.find("${") != std::string_view::npos) return std::nullopt;

    std::string out;
    out.reserve(url.size());
    // The byte must be unsigned: as a signed char, 0xC3 would be negative, fall under the 0x20
    // test and get Persian or accented text refused.
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f || c == '`' || c == '\\') return std::nullopt;
        // '%' is in the alphabet, so existing escapes aren't encoded twice. Other bytes become
        // three characters: "é" (C3 A9) turns into "%C3%A9", and the result can be longer than
        // kMaxUrl.
        if (InUrlAlphabet(c)) {
            out += static_cast<char>(c);
        } else {
            constexpr char hex[] = "0123456789ABCDEF";
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

bool OpenUrl(std::string_view url) {
    auto safe = SafeUrl(url);
    if (!safe) {
        log::Error("refused to open a URL that is not a web, mail, store or {} link", kAppName);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::string program = opener;
    char* argv[] = {program.data(), safe->data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, which is why strerror gets error and not
    // errno.
    const int error = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    const std::string origin = Origin(*safe);
    if (error != 0) {
        log::Error("nothing can open {}: {} could not be started ({})", origin, program, std::strerror(error));
        return false;
    }
    // The opener exits once it has handed the URL on; its status says whether anything took it.
    std::thread([pid, origin, program] {
        int status = 0;
        // A signal can interrupt the wait, so EINTR tries again. On any other failure status stays
        // 0, which reads as a normal exit and logs nothing.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            log::Error("nothing opened {} ({} failed with status {})", origin, program, status);
    }).detach();
    return true;
}

void SetUrlOpener(std::string program) { opener = std::move(program); }

} // namespace engine::device
