/*
 * Expands numbered placeholders of the form {index,width:spec} into text. FormatText scans the
 * format once, splits each placeholder into its parts and has the chosen argument's AppendTo write
 * the value into a temporary piece, which it then pads. A malformed placeholder, a bad index or an
 * unsupported spec makes the whole call return the format unchanged, without the partial output.
 */
#include "foundation/Format.h"

#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <vector>

namespace {

bool ParseInt(std::string_view s, int& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The number must fill the whole text, so "3x" is refused although from_chars reads the 3.
    return ec == std::errc() && p == s.data() + s.size();
}

// Groups the integer digits of a plain number text in threes: 1234567.5 -> 1,234,567.5
std::string Group(std::string digits) {
    // Skips a minus sign so that −123 doesn't get a comma right after it.
    std::size_t start = digits[0] == '-' ? 1 : 0;
    std::size_t end = digits.find('.');
    if (end == std::string::npos) end = digits.size();
    // Works from the right, so each insertion leaves the positions still to be visited unmoved.
    // For 1234567.5 commas go in at 4 and then at 1.
    for (std::size_t i = end; i > start + 3; i -= 3)
        digits.insert(i - 3, ",");
    return digits;
}

} // namespace

bool FormatArg::AppendTo(std::string& out, std::string_view spec) const {
    if (spec.empty()) {
        if (auto* s = std::get_if<std::string_view>(&value))
            out += *s;
        else if (auto* i = std::get_if<std::int64_t>(&value))
            out += fmt::format("{}", *i);
        else
            out += fmt::format("{}", std::get<double>(value));
        return true;
    }
    const char kind = static_cast<char>(spec[0] & ~0x20); // upper case
    // A negative precision stands for none given: F, N and P then use two decimals and D adds no
    // zeros.
    int precision = -1;
    if (spec.size() > 1 && !ParseInt(spec.substr(1), precision)) return false;
    if (precision > 64) return false;
    // Text accepts only an empty spec. Refusals come before anything is appended, so out is
    // untouched when the result is false.
    if (std::holds_alternative<std::string_view>(value)) return false;
    const bool integral = std::holds_alternative<std::int64_t>(value);
    const double number = integral ? static_cast<double>(std::get<std::int64_t>(value)) : std::get<double>(value);
    switch (kind) {
    case 'D': {
        if (!integral) return false;
        const std::int64_t i = std::get<std::int64_t>(value);
        // Negates as unsigned because the lowest 64-bit value has no positive signed counterpart.
        const std::string digits =
            fmt::format("{}", i < 0 ? -static_cast<std::uint64_t>(i) : static_cast<std::uint64_t>(i));
        if (i < 0) out += '-';
        // The sign isn't counted in the width: −42 under D5 becomes "-00042".
        for (int pad = precision - static_cast<int>(digits.size()); pad > 0; --pad)
            out += '0';
        out += digits;
        return true;
    }
    case 'F':
        out += fmt::format("{:.{}f}", number, precision < 0 ? 2 : precision);
        return true;
    case 'N':
        out += Group(fmt::format("{:.{}f}", number, precision < 0 ? 2 : precision));
        return true;
    case 'P':
        // Scales by a hundred first, so 0.256 becomes "25.60 %".
        out += fmt::format("{:.{}f} %", number * 100, precision < 0 ? 2 : precision);
        return true;
    default:
        return false;
    }
}

std::string FormatText(std::string_view format, std::span<const FormatArg> args) {
    const std::vector<const FormatArg*> list = [&] {
        std::vector<const FormatArg*> v;
        for (const auto& a : args)
            v.push_back(&a);
        return v;
    }();
    std::string out;
    out.reserve(format.size() + 16);
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '}') {
            // A doubled brace writes one literal brace, while a lone closing one rejects the
            // format.
            if (i + 1 < format.size() && format[i + 1] == '}') {
                out += '}';
                ++i;
                continue;
            }
            return std::string(format);
        }
        if (c != '{') {
            out += c;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        const std::size_t close = format.find('}', i);
        if (close == std::string_view::npos) return std::string(format);
        std::string_view item = format.substr(i + 1, close - i - 1);
        std::string_view spec;
        // The colon is split off before the comma is sought, so a comma inside the spec is never
        // read as a width.
        if (auto colon = item.find(':'); colon != std::string_view::npos) {
            spec = item.substr(colon + 1);
            item = item.substr(0, colon);
        }
        int width = 0;
        if (auto comma = item.find(','); comma != std::string_view::npos) {
            std::string_view w = item.substr(comma + 1);
            while (!w.empty() && w.front() == ' ')
                w.remove_prefix(1);
            // The bound limits the padding a format can ask for and keeps the value well within
            // what std::abs can negate.
            if (!ParseInt(w, width) || width > 1000 || width < -1000) return std::string(format);
            item = item.substr(0, comma);
        }
        while (!item.empty() && item.back() == ' ')
            item.remove_suffix(1);
        int index = 0;
        if (!ParseInt(item, index) || index < 0 || static_cast<std::size_t>(index) >= list.size())
            return std::string(format);
        std::string piece;
        if (!list[static_cast<std::size_t>(index)]->AppendTo(piece, spec)) return std::string(format);
        // Width is measured in bytes, so multi-byte text gets less padding than its visible length
        // suggests.
        const auto pad = static_cast<std::size_t>(std::abs(width)) > piece.size()
                             ? static_cast<std::size_t>(std::abs(width)) - piece.size()
                             : 0;
        // A positive width pads on the left and a negative one on the right: {0,6:F1} with 12.34
        // gives two spaces and then "12.3".
        if (width > 0) out.append(pad, ' ');
        out += piece;
        if (width < 0) out.append(pad, ' ');
        // Stops on the closing brace, which the loop's own increment then steps over.
        i = close;
    }
    return out;
}
