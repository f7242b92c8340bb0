#pragma once
// Where this user's saves, preferences and the link socket live: the directory given with --data-dir, else
// $XDG_DATA_HOME/zelkora, else ~/.local/share/zelkora. It is created on first use, readable by its owner only.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine::device {

/// The program's name on this system: the data directory's name and the scheme of its own links.
inline constexpr std::string_view kAppName = "zelkora";

/// Chooses the directory (before the first use of DataDirectory). An empty path restores the default.
void SetDataDirectory(std::filesystem::path dir);
/// The directory, created with mode 0700 if missing. A failure to create it is logged once; the path is
/// still returned and every write into it then fails and is logged in turn.
const std::filesystem::path& DataDirectory();

/// Replaces `file` whole: the bytes go to a temporary file beside it, which is flushed to disk and then
/// renamed over it, so a crash at any point leaves either the old file or the new one. Logs and answers
/// false on failure; the old file is then untouched.
bool WriteFileAtomic(const std::filesystem::path& file, std::string_view bytes);
/// The whole file, or nullopt when it does not exist or can't be read.
std::optional<std::string> ReadFile(const std::filesystem::path& file);

} // namespace engine::device
