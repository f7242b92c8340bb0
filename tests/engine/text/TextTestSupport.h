#pragma once
// Shared by the text tests: the game's font and a way to read back what a layout draws.
#include "engine/text/Font.h"
#include "engine/text/TextLayout.h"
#include "engine/text/Unicode.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace engine::testing {

inline const Font& GameFont() {
    const Font* font = Fonts::Default();
    if (!font) throw std::runtime_error("the game font did not load");
    return *font;
}

/// The characters a layout draws, line by line (joined by '\n'), left to right as they appear on screen.
/// Invisible formatting characters are left out; a cluster of several characters (a ligature) is written
/// in the order its letters appear.
inline std::u32string Visual(TextLayout& layout) {
    layout.Build();
    std::u32string out;
    const auto& chars = layout.Styled().chars;
    for (std::size_t l = 0; l < layout.Lines().size(); ++l) {
        if (l > 0) out.push_back(U'\n');
        const LaidLine& line = layout.Lines()[l];
        const LaidGlyph* first = layout.Glyphs().data() + line.firstGlyph;
        const LaidGlyph* last = first + line.glyphCount;
        std::uint32_t previous = ~0u;
        for (const LaidGlyph* g = first; g != last; ++g) {
            if (g->index == previous) continue;
            previous = g->index;
            std::uint32_t end = line.shapedEnd; // the cluster runs to the next cluster of the line
            for (const LaidGlyph* o = first; o != last; ++o)
                if (o->index > g->index) end = std::min(end, o->index);
            std::u32string cluster;
            for (auto i = g->index; i < end; ++i)
                if (!IsFormatCharacter(chars[i])) cluster.push_back(chars[i]);
            if (g->rightToLeft) std::reverse(cluster.begin(), cluster.end());
            out += cluster;
        }
    }
    return out;
}

inline std::u32string Reversed(std::u32string s) {
    std::reverse(s.begin(), s.end());
    return s;
}

inline std::string Utf8(const std::u32string& s) { return EncodeUtf8(s); }

/// A layout of one text in a wide rectangle, at 32 units per em.
struct LayoutFixture : ::testing::Test {
    TextLayout layout;
    void Lay(std::string_view text, TextDirection direction = TextDirection::Auto, bool force = false,
             bool markup = false) {
        TextContent c;
        c.text = std::string(text);
        c.font = &GameFont();
        c.direction = direction;
        c.forceShaping = force;
        c.markup = markup;
        layout.SetContent(c);
        if (layout.GetRect().width == 0) layout.SetRect({0, 0, 2000, 200});
        layout.Build();
    }
};

} // namespace engine::testing
