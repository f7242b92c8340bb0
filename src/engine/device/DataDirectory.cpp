/*
 * Resolves the data directory once, caches it, and reads and replaces whole files. DataDirectory
 * takes the path given to SetDataDirectory or works out a default, then creates the directory
 * before returning it. WriteFileAtomic depends on its order of write, flush, close and rename.
 */
#include "engine/device/DataDirectory.h"

#include "engine/core/Log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace engine::device {

namespace {
std::filesystem::path chosen;
std::optional<std::filesystem::path> ready;

std::filesystem::path DefaultDirectory() {
    // A relative path is passed over, as the XDG rules require an absolute one.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return std::filesystem::path(xdg) / kAppName;
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        if (const passwd* pw = getpwuid(getuid())) home = pw->pw_dir;
    return std::filesystem::path(home ? home : ".") / ".local" / "share" / kAppName;
}

class Fd {
public:
    explicit Fd(int fd) : fd(fd) {}
    ~Fd() {
        if (fd >= 0) close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return fd; }
    // Leaves -1 behind, so the destructor does not close the descriptor a second time.
    int Release() { return std::exchange(fd, -1); }

private:
    int fd;
};
} // namespace

void SetDataDirectory(std::filesystem::path dir) {
    chosen = std::move(dir);
    // The next DataDirectory call resolves and creates anew. References returned earlier point
    // into the dropped value and must not be kept across this call.
    ready.reset();
}

const std::filesystem::path& DataDirectory() {
    if (ready) return *ready;
    ready = chosen.empty() ? DefaultDirectory() : chosen;
    std::error_code ec;
    if (ready->has_parent_path()) std::filesystem::create_directories(ready->parent_path(), ec);
    // An existing directory is the normal case on later runs; its mode is left as it is.
    if (mkdir(ready->c_str(), 0700) != 0 && errno != EEXIST)
        log::Error("can't create the data directory {}: {}", ready->string(), std::strerror(errno));
    return *ready;
}

bool WriteFileAtomic(const std::filesystem::path& file, std::string_view bytes) {
    const std::filesystem::path temp = file.string() + ".tmp";
    auto fail = [&](const char* step) {
        // Logged before the unlink, which could overwrite the errno of the failed step.
        log::Error("can't write {} ({}): {}", file.string(), step, std::strerror(errno));
        unlink(temp.c_str());
        return false;
    };
    Fd out(open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (out.Get() < 0) {
        log::Error("can't write {}: {}", file.string(), std::strerror(errno));
        return false;
    }
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(out.Get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail("write");
        done += static_cast<std::size_t>(n);
    }
    // Flushed before the rename; otherwise the new name could reach the disk ahead of its bytes,
    // and a crash would leave a damaged file.
    if (fsync(out.Get()) != 0) return fail("flush");
    if (close(out.Release()) != 0) return fail("close");
    if (rename(temp.c_str(), file.c_str()) != 0) return fail("rename");
    // The rename itself is on disk only once the directory is.
    const auto dir = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    if (Fd d(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); d.Get() >= 0) fsync(d.Get());
    return true;
}

std::optional<std::string> ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    // An empty file sets the fail bit on `text`, not on `in`, so it comes back as an empty string
    // and not as nullopt.
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(text).str();
}

} // namespace engine::device
