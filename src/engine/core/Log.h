#pragma once
// The engine's own log. The game's categorised log sits on top of it; a line costs nothing while the level is off.
#include <spdlog/spdlog.h>

namespace engine::log {

inline spdlog::logger& Get() { return *spdlog::default_logger_raw(); }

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
