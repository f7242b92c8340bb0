#pragma once
// Where the game reports what players do. This build sends nothing anywhere: the implementation in use is
// one that keeps nothing, and a real one can be put in its place without changing any caller.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::device {

class Analytics {
public:
    using Params = std::vector<std::pair<std::string, std::string>>;
    virtual ~Analytics() = default;
    virtual void Initialize() = 0;
    virtual void LogEvent(std::string_view name, const Params& params = {}) = 0;

    /// The implementation in use.
    static Analytics& Main();
    /// Puts another in its place (null: back to the one that sends nothing).
    static void Use(Analytics* analytics);
};

class NullAnalytics final : public Analytics {
public:
    void Initialize() override {}
    void LogEvent(std::string_view, const Params&) override {}
};

} // namespace engine::device
