#pragma once
// Lays a text out inside a rectangle: bidirectional order, Arabic-script joining, line breaking, alignment
// and best fit. Plain CPU work whose results are kept: shaping runs again only when the content changes
// (text, font, markup, direction), line breaking only when the size, the width or the style changes.
//
// Units: the rectangle and font sizes are in the caller's local units (reference pixels on the canvas),
// y points up, and a glyph's position is its pen point on the baseline. A right-to-left text (forced, or
// containing a right-to-left letter under Auto) has a right-to-left base direction for all its lines and
// is aligned right under HorizontalAlign::Auto; lines break in reading order and each line is then put
// in visual order on its own.
#include "engine/text/StyledText.h"
#include "engine/widgets/RectTransform.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Font;

enum class TextDirection : std::uint8_t { Auto, LeftToRight, RightToLeft };
enum class HorizontalAlign : std::uint8_t { Auto, Left, Center, Right };
enum class VerticalAlign : std::uint8_t { Top, Middle, Bottom };
enum class TextOverflow : std::uint8_t { Overflow, Truncate }; // Truncate drops the lines below the rectangle

/// What shaping depends on.
struct TextContent {
    std::string text;
    const Font* font = nullptr;
    bool markup = false; // read <color> tags; off for anything a player or the server wrote
    TextDirection direction = TextDirection::Auto;
    /// The game's switch for Persian screens: a right-to-left base direction whatever the letters, and
    /// times and counts written in reverse read back in order (ReverseDigitGroups).
    bool forceShaping = false;
    friend bool operator==(const TextContent&, const TextContent&) = default;
};

/// What only the geometry depends on.
struct TextStyle {
    float fontSize = 32;
    bool wrap = true;
    bool fit = false;      // shrink from fitMax down to fitMin until the text fits the rectangle
    float fitMin = 12;     // font sizes of the fit
    float fitMax = 0;      // 0: fontSize
    float lineSpacing = 1; // times the font's own line height
    HorizontalAlign horizontal = HorizontalAlign::Auto;
    VerticalAlign vertical = VerticalAlign::Top;
    TextOverflow overflow = TextOverflow::Overflow;
    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

struct LaidGlyph {
    std::uint32_t glyph = 0;  // index in the font
    glm::vec2 pen{0, 0};      // local units
    float advance = 0;        // local units
    std::uint32_t index = 0;  // the character it draws, in the shaped text
    std::uint16_t color = 0;  // StyledText::colorIndex of that character
    bool rightToLeft = false; // drawn inside a right-to-left run
};

struct LaidLine {
    std::uint32_t start = 0, end = 0; // characters of the shaped text, trailing spaces included
    std::uint32_t shapedEnd = 0;      // end without the trailing spaces
    std::uint32_t firstGlyph = 0, glyphCount = 0;
    float left = 0, width = 0, baseline = 0; // local units
};

/// Where a caret stands: the bottom of its vertical bar and its height, local units.
struct Caret {
    glm::vec2 bottom{0, 0};
    float height = 0;
};

class TextLayout {
public:
    TextLayout();
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    void SetContent(const TextContent& content);
    void SetText(std::string_view text);
    void SetStyle(const TextStyle& style);
    void SetRect(const Rect& rect);
    const TextContent& Content() const { return content; }
    const TextStyle& Style() const { return style; }
    const Rect& GetRect() const { return rect; }

    /// Brings the layout up to date; returns whether the glyphs changed since the last call.
    bool Build();

    // Results of the last Build.
    const std::vector<LaidGlyph>& Glyphs() const { return glyphs; }
    const std::vector<LaidLine>& Lines() const { return lines; }
    const StyledText& Styled() const { return styled; }
    float FontSize() const { return size; } // after fitting
    bool RightToLeft() const { return rtl; }
    /// Bumped whenever the glyphs change; caches of drawn quads compare against it.
    std::uint64_t Version() const { return version; }
    /// The characters of the plain text (without tags), the count caret indices run up to.
    std::uint32_t CharacterCount() const { return static_cast<std::uint32_t>(styled.chars.size()); }

    /// Width and height the text takes at its font size when no line is longer than `maxWidth`
    /// (unwrapped texts ignore it). Shapes if needed, but does not touch the laid-out glyphs.
    glm::vec2 PreferredSize(float maxWidth = std::numeric_limits<float>::infinity());

    /// The caret before the character `index` of the plain text (CharacterCount() for the end).
    Caret CaretAt(std::uint32_t index);
    /// The caret index nearest a local point.
    std::uint32_t IndexAt(glm::vec2 point);

private:
    struct Shaped {
        std::uint32_t glyph, cluster;
        float advance, offsetX, offsetY; // ems
    };
    struct Range {
        std::uint32_t start, end, shapedEnd, paragraph;
        bool broken; // ended inside a word because the word alone is wider than the line
        friend bool operator==(const Range&, const Range&) = default;
    };

    void Shape();
    void ShapeRange(std::uint32_t start, std::uint32_t end, std::vector<Shaped>& out);
    /// Breaks every paragraph into lines no wider than `limit` ems (none when not wrapping).
    void Break(float limit, std::vector<Range>& out) const;
    float WidthOf(std::uint32_t start, std::uint32_t end) const; // ems
    float BlockHeight(float fontSize, std::size_t lineCount) const;
    bool Fits(float fontSize);
    void Place();
    std::uint32_t ToShaped(std::uint32_t sourceIndex) const;
    std::uint32_t ToSource(std::uint32_t shapedIndex) const;
    std::uint32_t NextCluster(std::uint32_t index, std::uint32_t end) const;

    TextContent content;
    TextStyle style;
    Rect rect;
    bool contentDirty = true, geometryDirty = true;
    std::uint64_t version = 0;

    // Content: the shaped text.
    StyledText styled;
    std::vector<std::uint32_t> sourceToShaped;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> paragraphs; // character ranges, without the '\n'
    std::vector<std::int8_t> levels;                                 // bidi embedding level of each character
    std::vector<float> advances;                                     // ems, on the first character of a cluster
    std::vector<std::uint8_t> clusterStart;
    std::vector<Shaped> paragraphGlyphs; // each paragraph shaped as one line, in visual order
    std::vector<std::uint32_t> paragraphFirstGlyph;
    // The bidi classes of a paragraph (FriBidiCharType and FriBidiBracketType, both 32 bits), kept so that
    // shaping a new text of no greater length allocates nothing.
    std::vector<std::uint32_t> bidiTypes, bidiBrackets;
    bool rtl = false;

    // Geometry.
    float size = 0;
    std::vector<Range> ranges, probe, shapedRanges;
    std::vector<Shaped> lineGlyphs;
    std::vector<std::uint32_t> lineFirstGlyph;
    std::vector<LaidLine> lines;
    std::vector<LaidGlyph> glyphs;
};

} // namespace engine
