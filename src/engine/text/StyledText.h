#pragma once
// A text made ready for shaping: its characters with any markup taken out, the colour of each, and which
// character of the caller's text each one is.
//
// Markup is read only when asked for. It knows one tag: `<color=V>…</color>`, where V is `#rrggbb`,
// `#rrggbbaa` or a colour name, bare or in double quotes; tags nest. Anything else that looks like a
// tag, and every tag when markup is off, is drawn as typed: a player's name or a mail from the server is
// never read as markup.
//
// Character indices everywhere in the text module count code points of the plain text (the text without
// its tags), as typed. With markup off that is the caller's own text.
#include "engine/rendering/Color.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct StyledText {
    std::u32string chars;
    std::vector<std::uint16_t> colorIndex; // per character: 0 the text's own colour, n `colors[n - 1]`
    std::vector<Color> colors;
    std::vector<std::uint32_t> source; // per character: its index in the plain text as typed

    void Clear() {
        chars.clear();
        colorIndex.clear();
        colors.clear();
        source.clear();
    }
};

/// Fills `out` from UTF-8 text, reading `<color>` tags when `markup` is set; a tab becomes a space.
/// Reuses `out`'s storage.
void ParseStyledText(std::string_view utf8, bool markup, StyledText& out);

/// A colour by its markup name ("red", "green", ...) or hex form; nullopt when unknown.
std::optional<Color> MarkupColor(std::string_view value);

/// Reverses the order of the groups inside every run of digit groups joined by ':' or '/'
/// ("30:01" becomes "01:30", "5/2" becomes "2/5"), keeping each group's own digits in order.
///
/// A right-to-left text with forced shaping does this: the game writes times and counts for Persian
/// screens in reverse ("ss:mm" for a timer, "max/current" for a count) so that, once reversed here, they
/// read hours to seconds and current before maximum from left to right, as in English. Text isolated in
/// U+2066..U+2069 is left as written.
void ReverseDigitGroups(StyledText& text);

} // namespace engine
