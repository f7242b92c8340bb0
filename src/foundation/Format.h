#pragma once
// Composite formatting as the game's texts are written: "{0}", "{1:D2}", "{0,5}", "{{" for a brace.
// Texts come from translators and servers, so a format whose items don't match its arguments (an index
// past the last argument, an unclosed brace, an unknown specifier) is returned unformatted, never thrown.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>

class FormatArg {
public:
    FormatArg(const char* s) : value(std::string_view(s)) {}
    FormatArg(std::string_view s) : value(s) {}
    FormatArg(const std::string& s) : value(std::string_view(s)) {}
    FormatArg(bool b) : value(std::string_view(b ? "True" : "False")) {}
    template <typename I>
        requires std::is_integral_v<I>
    FormatArg(I i) : value(static_cast<std::int64_t>(i)) {}
    FormatArg(double d) : value(d) {}
    FormatArg(float f) : value(static_cast<double>(f)) {}

    /// Appends the argument under a specifier ("" for none); false when the specifier doesn't apply.
    bool AppendTo(std::string& out, std::string_view spec) const;

private:
    std::variant<std::string_view, std::int64_t, double> value;
};

/// Formats `format` with `args`; on any mismatch answers `format` itself.
std::string FormatText(std::string_view format, std::span<const FormatArg> args);
inline std::string FormatText(std::string_view format, std::initializer_list<FormatArg> args) {
    return FormatText(format, std::span<const FormatArg>(args.begin(), args.size()));
}

template <typename... A>
std::string Format(std::string_view format, const A&... args) {
    return FormatText(format, {FormatArg(args)...});
}
