/*
 * Builds the logger inside a static's initialiser, because registering the same spdlog name twice
 * would throw.
 */
#include "engine/core/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>

namespace engine::log {

spdlog::logger& Get() {
    static const bool once = [] {
        spdlog::set_default_logger(spdlog::stderr_color_mt("zelkora"));
        return true;
    }();
    (void)once;
    return *spdlog::default_logger_raw();
}

} // namespace engine::log
