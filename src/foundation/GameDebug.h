#pragma once
// The developer's log, gated by category. A line of category c is written when every bit of c is set in
// GamePlayBalance's `debug` word, read anew for every line; the custom-prefix forms need the Custom bit.
// A closed gate returns before any formatting, so a line that is off costs one test.
#include "foundation/Format.h"

#include <cstdint>
#include <string>
#include <string_view>

class GameDebug {
public:
    enum DebugEnum : std::uint32_t {
        Physics = 1,
        Logic = 2,
        Visual = 4,
        TODO = 8,
        Match = 16,
        Buff = 32,
        Socket = 64,
        Managers = 128,
        Custom = 256,
        StartUp = 512,
        Restful = 1024,
    };

    static bool HasTag(std::uint32_t category);
    static std::string_view GetPrefix(std::uint32_t category);
    static bool CanShowDebug() { return true; }

    static void Log(std::string_view text, std::uint32_t category);
    static void LogError(std::string_view text, std::uint32_t category);
    template <typename... A>
    static void LogFormat(std::string_view format, std::uint32_t category, const A&... args) {
        if (HasTag(category)) Write(false, GetPrefix(category), Format(format, args...));
    }
    template <typename... A>
    static void LogErrorFormat(std::string_view format, std::uint32_t category, const A&... args) {
        if (HasTag(category)) Write(true, GetPrefix(category), Format(format, args...));
    }

    // Custom prefix: "<prefix> <text>", gated by the Custom bit alone.
    static void Log(std::string_view text, std::string_view prefix);
    static void LogError(std::string_view text, std::string_view prefix);
    template <typename... A>
    static void LogFormat(std::string_view format, std::string_view prefix, const A&... args) {
        if (HasTag(Custom)) WriteCustom(false, prefix, Format(format, args...));
    }
    template <typename... A>
    static void LogErrorFormat(std::string_view format, std::string_view prefix, const A&... args) {
        if (HasTag(Custom)) WriteCustom(true, prefix, Format(format, args...));
    }

private:
    static void Write(bool error, std::string_view prefix, std::string_view text);
    static void WriteCustom(bool error, std::string_view prefix, std::string_view text);
};
