#pragma once
// The once-a-second ticker, and the texts of times and durations.
//
// `TimeManager` runs a 1000 ms timer on a thread of its own from its first use to the end of the process.
// A tick only posts to the main thread's dispatcher, so `OnSecondPassed` is raised on the main thread at
// the start of a frame; when the main thread stalls, ticks queue up and run one after another, and a
// countdown that takes one per tick catches up.
#include "engine/tasks/Event.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

class TimeManager {
public:
    static TimeManager& Instance();
    ~TimeManager();

    engine::Event<> OnSecondPassed;

    /// What the timer thread does each second: post one raise of OnSecondPassed. Tests call it directly.
    static void PostTick();

private:
    TimeManager();
    struct Timer;
    std::unique_ptr<Timer> timer;
};

namespace Scripts::Utilities {

/// Times from the servers are Unix seconds; the texts below use the device's time zone where they say local.
namespace UnixTimeStamp {
std::string ToUnixTime(std::chrono::system_clock::time_point utc);
/// "yyyy/MM/dd\nHH:mm:ss", local.
std::string UnixTimeStampToDateTime(int seconds);
/// "HH:mm:ss", UTC.
std::string UnixTimeStampToTime(int seconds);
/// "HH:mm:ss", local.
std::string UnixTimeStampToLocalTime(std::int64_t seconds);
/// Hours, minutes, seconds (and days from one day on), two digits each, joined by colons; reversed under
/// FA, so that the text reads in order once shaped right to left. Below zero counts as zero.
std::string SecondToStringDate(int seconds);
/// "mm:ss" of a duration; below zero counts as zero.
std::string MatchTimeFormat(int seconds);
} // namespace UnixTimeStamp

} // namespace Scripts::Utilities
