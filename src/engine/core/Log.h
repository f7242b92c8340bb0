#pragma once
// The engine's own log, on standard error (standard output belongs to tools such as the match replayer).
// The game's categorised log sits on top of it; a line costs nothing while the level is off.
#include <spdlog/spdlog.h>

namespace engine::log {

/// The process's logger; the first call points spdlog's default logger at standard error.
spdlog::logger& Get();

template <typename... A>
void Info(fmt::format_string<A...> f, A&&... a) {
    Get().info(f, std::forward<A>(a)...);
}
template <typename... A>
void Warn(fmt::format_string<A...> f, A&&... a) {
    Get().warn(f, std::forward<A>(a)...);
}
template <typename... A>
void Error(fmt::format_string<A...> f, A&&... a) {
    Get().error(f, std::forward<A>(a)...);
}

} // namespace engine::log
