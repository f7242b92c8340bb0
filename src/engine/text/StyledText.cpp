/*
 * Decodes UTF-8 into code points, takes colour tags out of them, and can swap the order of joined
 * digit groups. The result is three parallel arrays (characters, colour indices, source indices)
 * that must keep one length and be moved together. ParseStyledText fills them: at each '<' it asks
 * ReadTag for a tag, and ReadTag has MarkupColor resolve the value. ReverseDigitGroups then
 * permutes an already filled StyledText, so it has to run after parsing.
 */
#include "engine/text/StyledText.h"

#include "engine/text/Unicode.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace engine {

namespace {

struct NamedColor {
    std::string_view name;
    Color color;
};

// Names must be lower case here: MarkupColor lowers the caller's text but compares it with these
// as they stand.
constexpr std::array kNamedColors{
    NamedColor{"black", {0, 0, 0}},         NamedColor{"white", {1, 1, 1}},
    NamedColor{"red", {1, 0, 0}},           NamedColor{"green", {0, 1, 0}},
    NamedColor{"blue", {0, 0, 1}},          NamedColor{"yellow", {1, 0.92f, 0.016f}},
    NamedColor{"orange", {1, 0.5f, 0}},     NamedColor{"purple", {0.63f, 0.13f, 0.94f}},
    NamedColor{"grey", {0.5f, 0.5f, 0.5f}}, NamedColor{"gray", {0.5f, 0.5f, 0.5f}},
};

bool EqualsNoCase(std::u32string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Code points above 0x7F are turned away first, because std::tolower is defined only for
        // unsigned char values and EOF.
        if (a[i] > 0x7F || std::tolower(static_cast<int>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// The tag starting at `chars[at]` ('<'): its length and, for an opening tag, its colour.
struct Tag {
    std::size_t length = 0;
    bool closing = false;
    Color color;
};

// Returns nullopt for an unclosed, unknown or badly coloured tag, and the caller then keeps the
// '<' as text. The search stops at the first '>', so in "a < b <color=red>" the first '<' gets the
// body " b <color=red" and fails, while the second is read as a tag when the caller reaches it.
std::optional<Tag> ReadTag(std::u32string_view chars, std::size_t at) {
    const std::size_t end = chars.find(U'>', at);
    if (end == std::u32string_view::npos) return std::nullopt;
    const std::u32string_view body = chars.substr(at + 1, end - at - 1);
    Tag tag;
    // Counts both brackets: "<color=red>" is 11 characters around a body of 9.
    tag.length = end - at + 1;
    if (EqualsNoCase(body, "/color")) {
        tag.closing = true;
        return tag;
    }
    // Seven is "color=" plus at least one character of value.
    if (body.size() < 7 || !EqualsNoCase(body.substr(0, 6), "color=")) return std::nullopt;
    std::u32string_view value = body.substr(6);
    // Quotes come off only as a pair. A single quote mark stays in the value, which then matches
    // no name.
    if (value.size() >= 2 && value.front() == U'"' && value.back() == U'"') value = value.substr(1, value.size() - 2);
    std::string ascii;
    for (char32_t c : value) {
        if (c > 0x7F) return std::nullopt;
        ascii.push_back(static_cast<char>(c));
    }
    auto color = MarkupColor(ascii);
    if (!color) return std::nullopt;
    tag.color = *color;
    return tag;
}

} // namespace

std::optional<Color> MarkupColor(std::string_view value) {
    if (!value.empty() && value.front() == '#') return Color::FromHex(value);
    for (const auto& named : kNamedColors) {
        if (value.size() != named.name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < value.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(value[i])) == named.name[i];
        if (same) return named.color;
    }
    return std::nullopt;
}

void ParseStyledText(std::string_view utf8, bool markup, StyledText& out) {
    out.Clear();
    DecodeUtf8(utf8, out.chars);
    // The game's fonts have no tab: one would show as a missing-glyph box.
    std::replace(out.chars.begin(), out.chars.end(), U'\t', U' ');
    const std::size_t n = out.chars.size();
    // Nothing can be removed here, so every character has the text's own colour and is its own
    // source.
    if (!markup || out.chars.find(U'<') == std::u32string::npos) {
        out.colorIndex.assign(n, 0);
        out.source.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            out.source[i] = static_cast<std::uint32_t>(i);
        return;
    }
    // Compacts the characters in place, dropping the tags that it understands.
    std::uint16_t stack[16];
    // `stack` holds, for each open tag, its position in `colors` plus one, which leaves 0 for the
    // text's own colour. "a<color=red>b</color>c" ends as "abc" with colour indices 0, 1, 0 and
    // sources 0, 1, 2.
    int depth = 0;
    std::size_t write = 0;
    // `write` never passes `read`, so no character is overwritten before it has been read.
    for (std::size_t read = 0; read < n;) {
        if (out.chars[read] == U'<') {
            if (auto tag = ReadTag(out.chars, read)) {
                // A closing tag with nothing open falls through and is kept as text.
                if (tag->closing && depth > 0) {
                    --depth;
                    read += tag->length;
                    continue;
                }
                // The limits guard `stack` and the 16-bit index. A tag beyond either one is kept
                // as text.
                if (!tag->closing && depth < 16 && out.colors.size() < 0xFFFE) {
                    out.colors.push_back(tag->color);
                    stack[depth++] = static_cast<std::uint16_t>(out.colors.size());
                    read += tag->length;
                    continue;
                }
            }
        }
        out.colorIndex.push_back(depth > 0 ? stack[depth - 1] : 0);
        // The source index counts plain text without tags, hence `write` and not `read`.
        out.source.push_back(static_cast<std::uint32_t>(write));
        out.chars[write++] = out.chars[read++];
    }
    out.chars.resize(write);
}

void ReverseDigitGroups(StyledText& text) {
    auto& c = text.chars;
    const std::size_t n = c.size();
    const auto isSeparator = [](char32_t ch) { return ch == U':' || ch == U'/'; };
    // Text inside U+2066..U+2068 ... U+2069 (a name or number put into a sentence) stays as written. An
    // isolate left open ends with its paragraph.
    int isolated = 0;
    std::size_t i = 0;
    while (i < n) {
        if (c[i] >= U'\u2066' && c[i] <= U'\u2068') {
            ++isolated;
        } else if (c[i] == U'\u2069') {
            isolated = std::max(0, isolated - 1);
        } else if (c[i] == U'\n') {
            isolated = 0;
        }
        if (isolated > 0 || !IsDigit(c[i])) {
            ++i;
            continue;
        }
        // A run: digits, then any number of (separator, digits).
        std::size_t end = i;
        while (end < n && IsDigit(c[end]))
            ++end;
        int groups = 1;
        // A separator joins two groups only when a digit follows it at once, so "5/ 2" is two
        // separate runs and stays as it is.
        while (end + 1 < n && isSeparator(c[end]) && IsDigit(c[end + 1])) {
            ++end;
            while (end < n && IsDigit(c[end]))
                ++end;
            ++groups;
        }
        if (groups > 1) {
            // Reversing the whole run, then each group and separator back, reverses the order of the tokens.
            const auto reverse = [&](std::size_t a, std::size_t b) {
                std::reverse(c.begin() + static_cast<long>(a), c.begin() + static_cast<long>(b));
                std::reverse(text.colorIndex.begin() + static_cast<long>(a),
                             text.colorIndex.begin() + static_cast<long>(b));
                std::reverse(text.source.begin() + static_cast<long>(a), text.source.begin() + static_cast<long>(b));
            };
            // "30:01" becomes "10:03" here and "01:30" after the loop, while its sources 0 1 2 3 4
            // end as 3 4 2 0 1. Colours move along, so each digit keeps its own.
            reverse(i, end);
            for (std::size_t t = i; t < end;) {
                std::size_t u = t + 1;
                if (IsDigit(c[t]))
                    while (u < end && IsDigit(c[u]))
                        ++u;
                reverse(t, u);
                t = u;
            }
        }
        i = end;
    }
}

} // namespace engine
