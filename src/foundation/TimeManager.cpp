/*
 * Raises a once-a-second event on the main thread and turns times and durations into text. The
 * timer thread never touches the event itself: it posts a task, and the main thread's dispatcher
 * runs it. The text functions keep no state of their own.
 */
#include "foundation/TimeManager.h"

#include "engine/tasks/Dispatcher.h"
#include "foundation/Format.h"
#include "foundation/GameDebug.h"
#include "foundation/Localization.h"

#include <algorithm>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

struct TimeManager::Timer {
    std::mutex mutex;
    std::condition_variable_any wake;
    // Must stay the last member: it is destroyed first, and its destructor requests a stop and
    // joins while the mutex and condition variable still exist.
    std::jthread thread;

    Timer() {
        thread = std::jthread([this](const std::stop_token& stop) {
            auto next = std::chrono::steady_clock::now();
            std::unique_lock lock(mutex);
            while (!stop.stop_requested()) {
                // Counted from the previous deadline, not from now, so late wake-ups don't add up
                // to drift.
                next += std::chrono::milliseconds(1000);
                // The predicate is always false, so a spurious wake-up doesn't end the wait; the
                // deadline or a stop request does.
                wake.wait_until(lock, stop, next, [] { return false; });
                if (stop.stop_requested()) break;
                TimeManager::PostTick();
            }
        });
    }
};

TimeManager& TimeManager::Instance() {
    static TimeManager instance;
    return instance;
}

TimeManager::TimeManager() {
    engine::Dispatcher::Main(); // made first, so it outlives the timer thread that posts to it
    timer = std::make_unique<Timer>();
    GameDebug::Log("Time Manager initialized", GameDebug::Managers);
}

// Defined here, where `Timer` is complete, as `unique_ptr` needs that to delete it.
TimeManager::~TimeManager() = default;

void TimeManager::PostTick() {
    engine::Dispatcher::Main().Post([] { Instance().OnSecondPassed.Invoke(); });
}

namespace Scripts::Utilities::UnixTimeStamp {

namespace {

std::string TimeText(std::time_t t, bool local, const char* format) {
    std::tm parts{};
    if (local)
        localtime_r(&t, &parts);
    else
        gmtime_r(&t, &parts);
    char buffer[64];
    // Returns 0 when the text doesn't fit, which gives an empty string.
    const std::size_t n = std::strftime(buffer, sizeof buffer, format, &parts);
    return std::string(buffer, n);
}

std::string Two(long long v) { return Format("{0:D2}", v); }

} // namespace

std::string ToUnixTime(std::chrono::system_clock::time_point utc) {
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(utc.time_since_epoch()).count());
}

std::string UnixTimeStampToDateTime(int seconds) { return TimeText(seconds, true, "%Y/%m/%d\n%H:%M:%S"); }
std::string UnixTimeStampToTime(int seconds) { return TimeText(seconds, false, "%H:%M:%S"); }
std::string UnixTimeStampToLocalTime(std::int64_t seconds) {
    return TimeText(static_cast<std::time_t>(seconds), true, "%H:%M:%S");
}

// 93784 seconds gives "01:02:03:04", and "04:03:02:01" under FA; 3600 gives "01:00:00", with no
// day part.
std::string SecondToStringDate(int seconds) {
    const long long s = std::max(seconds, 0);
    std::vector<std::string> parts;
    if (s >= 86400) parts.push_back(Two(s / 86400));
    parts.push_back(Two(s / 3600 % 24));
    parts.push_back(Two(s / 60 % 60));
    parts.push_back(Two(s % 60));
    if (Localization::LocalizationManager::Instance().CurrentLanguage == Localization::Language::FA)
        std::reverse(parts.begin(), parts.end());
    std::string out;
    for (const auto& p : parts)
        out += (out.empty() ? "" : ":") + p;
    return out;
}

// Minutes don't roll over into hours: 3700 gives "61:40".
std::string MatchTimeFormat(int seconds) {
    const int s = std::max(seconds, 0);
    return Format("{0:D2}:{1:D2}", s / 60, s % 60);
}

} // namespace Scripts::Utilities::UnixTimeStamp
