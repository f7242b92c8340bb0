/*
 * Turns styled text into positioned glyphs in two stages. Shape parses the content, resolves
 * direction and shapes whole paragraphs, with measures in ems; Place chooses a font size, breaks
 * lines and sets glyphs in the rectangle. Since ems do not depend on the size, a new size, style
 * or rectangle repeats only the second stage. Two dirty flags record which stage is due, and Build
 * runs them in that order. Caret queries build first, then translate between the caller's
 * character order and the shaped order, which differ once digit groups have been reversed.
 */
#include "engine/text/TextLayout.h"

#include "engine/text/Font.h"
#include "engine/text/Unicode.h"

#include <algorithm>
#include <cmath>
#include <fribidi.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <raqm.h>
#include <type_traits>

namespace engine {

namespace {
// A 26.6 value counts 64ths of a pixel and the face is shaped at kShapeSize pixels per em, so 64 *
// kShapeSize units make one em.
constexpr float kEmPerUnit = 1.0f / (64.0f * static_cast<float>(Font::kShapeSize)); // raqm's 26.6 pixels to ems
constexpr float kSlack = 1e-3f; // local units a line may exceed its rectangle by rounding
constexpr char32_t kPersianYeh = U'\u06CC';
constexpr char32_t kZeroWidthJoiner = U'\u200D';

/// The font joins two yehs into one required ligature, drawn with the Arabic yeh's dots under both halves.
/// Persian writes the pair as a dotted yeh and a dotless final one, the font's own joined forms: a joiner
/// between the two keeps them joined but out of the ligature. Returns whether the range has such a pair.
bool HasPersianYehPair(const std::u32string& chars, std::uint32_t start, std::uint32_t end) {
    for (std::uint32_t i = start; i + 1 < end; ++i)
        if (chars[i] == kPersianYeh && chars[i + 1] == kPersianYeh) return true;
    return false;
}
} // namespace

TextLayout::TextLayout() = default;
TextLayout::~TextLayout() = default;

void TextLayout::SetContent(const TextContent& c) {
    if (c == content) return;
    content = c;
    contentDirty = true;
}

// Changes the text without copying the rest of the content, and reuses the string's storage.
void TextLayout::SetText(std::string_view text) {
    if (text == content.text) return;
    content.text.assign(text);
    contentDirty = true;
}

void TextLayout::SetStyle(const TextStyle& s) {
    if (s == style) return;
    style = s;
    geometryDirty = true;
}

void TextLayout::SetRect(const Rect& r) {
    if (r.x == rect.x && r.y == rect.y && r.width == rect.width && r.height == rect.height) return;
    rect = r;
    geometryDirty = true;
}

// Returns whether anything was laid out again. `version` rises only then, so a holder of an
// earlier number can tell that its data is out of date. Content comes first because placing reads
// the paragraphs, advances and glyphs that shaping leaves.
bool TextLayout::Build() {
    if (!contentDirty && !geometryDirty) return false;
    if (contentDirty) Shape();
    Place();
    contentDirty = geometryDirty = false;
    ++version;
    return true;
}

// Rebuilds everything that depends on the characters but not on size or rectangle. Later indices
// such as clusters, levels and advances refer to `styled.chars`, after tags are removed and digit
// groups reversed.
void TextLayout::Shape() {
    ParseStyledText(content.text, content.markup, styled);
    const auto n = static_cast<std::uint32_t>(styled.chars.size());
    switch (content.direction) {
    case TextDirection::RightToLeft:
        rtl = true;
        break;
    case TextDirection::LeftToRight:
        rtl = false;
        break;
    case TextDirection::Auto:
        // One right-to-left letter anywhere makes the whole text right to left, every paragraph
        // included, even when the text starts with Latin.
        rtl = std::any_of(styled.chars.begin(), styled.chars.end(), IsRightToLeftLetter);
        break;
    }
    // Overrides the chosen direction, an explicit left-to-right one too. The reversal has to come
    // before the map below and before shaping, since it reorders the characters and their sources.
    if (content.forceShaping) {
        rtl = true;
        ReverseDigitGroups(styled);
    }
    // Inverts `styled.source`, which holds each index once. "5/12" reversed to "12/5" has sources
    // 2, 3, 1, 0, so this map becomes 3, 2, 0, 1: the typed '5' now stands at 3.
    sourceToShaped.assign(n, 0);
    for (std::uint32_t i = 0; i < n; ++i)
        sourceToShaped[styled.source[i]] = i;

    paragraphs.clear();
    // Newlines belong to no paragraph. Empty text still gives one empty paragraph, and "a\n" gives
    // (0, 1) and (2, 2), so there is a line for the caret to stand on.
    for (std::uint32_t start = 0;;) {
        std::uint32_t end = start;
        while (end < n && styled.chars[end] != U'\n')
            ++end;
        paragraphs.emplace_back(start, end);
        if (end >= n) break;
        start = end + 1;
    }

    // Characters outside the paragraphs, the newlines, keep the base level.
    levels.assign(n, rtl ? 1 : 0);
    advances.assign(n, 0);
    clusterStart.assign(n, 0);
    paragraphGlyphs.clear();
    paragraphFirstGlyph.clear();
    for (auto [start, end] : paragraphs) {
        // Recorded for empty paragraphs too, so that the glyphs of paragraph p run from entry p to
        // entry p + 1. The entry added after the loop closes the last one.
        paragraphFirstGlyph.push_back(static_cast<std::uint32_t>(paragraphGlyphs.size()));
        const auto len = static_cast<FriBidiStrIndex>(end - start);
        if (len == 0) continue;
        const auto* chars = reinterpret_cast<const FriBidiChar*>(styled.chars.data() + start);
        bidiTypes.resize(static_cast<std::size_t>(len));
        bidiBrackets.resize(static_cast<std::size_t>(len));
        // The scratch vectors are handed to FriBidi as its own types; these checks stop the build
        // on a platform where the types differ.
        static_assert(std::is_same_v<FriBidiCharType, std::uint32_t>);
        static_assert(std::is_same_v<FriBidiBracketType, std::uint32_t>);
        FriBidiCharType* types = bidiTypes.data();
        FriBidiBracketType* brackets = bidiBrackets.data();
        fribidi_get_bidi_types(chars, len, types);
        fribidi_get_bracket_types(chars, len, types, brackets);
        // Set anew for each paragraph because FriBidi writes the resolved direction back through
        // the pointer.
        FriBidiParType base = rtl ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
        auto* paragraphLevels = reinterpret_cast<FriBidiLevel*>(levels.data() + start);
        // A result of 0 means failure. The whole paragraph then takes the base level.
        if (fribidi_get_par_embedding_levels_ex(types, brackets, len, &base, paragraphLevels) == 0)
            std::fill(paragraphLevels, paragraphLevels + len, static_cast<FriBidiLevel>(rtl ? 1 : 0));
        const auto first = paragraphGlyphs.size();
        ShapeRange(start, end, paragraphGlyphs);
        for (auto g = first; g < paragraphGlyphs.size(); ++g) {
            // A cluster's full advance goes to its first character and the others keep 0. Two
            // characters drawn as one glyph of 0.6 em have advances 0.6 and 0, and only the first
            // is marked as a cluster start, which is how breaking and carets avoid splitting them.
            advances[paragraphGlyphs[g].cluster] += paragraphGlyphs[g].advance;
            clusterStart[paragraphGlyphs[g].cluster] = 1;
        }
    }
    paragraphFirstGlyph.push_back(static_cast<std::uint32_t>(paragraphGlyphs.size()));
    // Forces Place to collect glyphs again. New text of the same length can produce equal ranges,
    // which would otherwise keep the old text's glyphs.
    shapedRanges.clear();
}

// Appends the glyphs of a range to `out`, left to right as drawn, with measures in ems and
// clusters as indices into `styled.chars`. Without a font, for an empty range or when raqm fails
// it appends nothing, so callers must accept a line with no glyphs.
void TextLayout::ShapeRange(std::uint32_t start, std::uint32_t end, std::vector<Shaped>& out) {
    if (end <= start || !content.font) return;
    raqm_t* rq = raqm_create();
    if (!rq) return;
    // What raqm shapes: the range itself, or a copy with joiners between Persian yeh pairs, whose glyphs
    // are dropped and whose clusters are mapped back to the range by `sourceOf`.
    const std::u32string& chars = styled.chars;
    std::u32string joined;
    std::vector<std::uint32_t> sourceOf;
    if (HasPersianYehPair(chars, start, end)) {
        for (std::uint32_t i = start; i < end; ++i) {
            joined.push_back(chars[i]);
            sourceOf.push_back(i - start);
            // Two yehs become yeh, joiner, yeh, with `sourceOf` 0, max, 1. The maximum marks a
            // character that has no place in the range.
            if (i + 1 < end && chars[i] == kPersianYeh && chars[i + 1] == kPersianYeh) {
                joined.push_back(kZeroWidthJoiner);
                sourceOf.push_back(std::numeric_limits<std::uint32_t>::max());
            }
        }
    }
    const char32_t* shaped = joined.empty() ? chars.data() + start : joined.data();
    const std::size_t length = joined.empty() ? end - start : joined.size();
    const auto* text = reinterpret_cast<const std::uint32_t*>(shaped);
    // Any failing step skips the rest and still reaches raqm_destroy. Hinting is off because
    // hinted advances are rounded for one pixel size, while these are scaled to every size.
    if (raqm_set_text(rq, text, length) && raqm_set_par_direction(rq, rtl ? RAQM_DIRECTION_RTL : RAQM_DIRECTION_LTR) &&
        raqm_set_freetype_face(rq, content.font->ShapingFace()) &&
        raqm_set_freetype_load_flags(rq, FT_LOAD_NO_HINTING) && raqm_layout(rq)) {
        std::size_t count = 0;
        const raqm_glyph_t* g = raqm_get_glyphs(rq, &count);
        const FT_UInt space = sourceOf.empty() ? 0 : FT_Get_Char_Index(content.font->ShapingFace(), U' ');
        for (std::size_t i = 0; i < count; ++i) {
            std::uint32_t cluster = g[i].cluster;
            if (!sourceOf.empty()) {
                // A joiner is drawn as a space of no width in its yeh's cluster (or in its own, if unmerged).
                if (g[i].x_advance == 0 && g[i].index == space) continue;
                if (cluster >= sourceOf.size() || sourceOf[cluster] == std::numeric_limits<std::uint32_t>::max())
                    continue;
                cluster = sourceOf[cluster];
            }
            out.push_back({g[i].index, start + cluster, static_cast<float>(g[i].x_advance) * kEmPerUnit,
                           static_cast<float>(g[i].x_offset) * kEmPerUnit,
                           static_cast<float>(g[i].y_offset) * kEmPerUnit});
        }
    }
    raqm_destroy(rq);
}

// Width in ems of the characters in reading order. It is exact for whole clusters only, because a
// cluster's advance sits on its first character.
float TextLayout::WidthOf(std::uint32_t start, std::uint32_t end) const {
    float w = 0;
    for (auto i = start; i < end; ++i)
        w += advances[i];
    return w;
}

// Splits the paragraphs into lines no wider than `limit` ems. Each range covers start to end with
// its trailing spaces, while `shapedEnd` stops before them. With every advance 1 and a limit of 5,
// "ab cd ef" gives a first line of 0 to 6 with `shapedEnd` 5, and the next line starts at 6.
// Widths come from the paragraph's shaping, so many sizes can be tried without shaping again.
void TextLayout::Break(float limit, std::vector<Range>& out) const {
    out.clear();
    const auto& c = styled.chars;
    for (std::uint32_t p = 0; p < paragraphs.size(); ++p) {
        const auto [pStart, pEnd] = paragraphs[p];
        const auto trimmed = [&](std::uint32_t s, std::uint32_t e) {
            while (e > s && IsBreakingSpace(c[e - 1]))
                --e;
            return e;
        };
        if (!style.wrap || pEnd == pStart) {
            out.push_back({pStart, pEnd, trimmed(pStart, pEnd), p, false});
            continue;
        }
        std::uint32_t lineStart = pStart;
        while (lineStart < pEnd) {
            float width = 0;
            std::uint32_t breakAt = 0; // after the last run of spaces, 0 for none
            std::uint32_t i = lineStart, end = pEnd;
            bool broken = false;
            while (i < pEnd) {
                // Spaces add to the width but never cause a break themselves: they hang past the
                // edge, and the next word is the one that moves down.
                if (IsBreakingSpace(c[i])) {
                    while (i < pEnd && IsBreakingSpace(c[i]))
                        width += advances[i++];
                    breakAt = i;
                    continue;
                }
                std::uint32_t next = i + 1; // one cluster: the characters shaped together
                while (next < pEnd && !clusterStart[next] && !IsBreakingSpace(c[next]))
                    ++next;
                const float w = WidthOf(i, next);
                // The first cluster of a line is accepted however wide it is. Without that, a
                // narrow rectangle would give empty lines and the loop would never advance.
                if (width + w > limit && i > lineStart) {
                    // Prefer the place after the last spaces. Only a word that fills the line from
                    // its start is cut between clusters, and `broken` records that for Fits.
                    if (breakAt > lineStart) {
                        end = breakAt;
                    } else {
                        end = i;
                        broken = true;
                    }
                    break;
                }
                width += w;
                i = next;
            }
            out.push_back({lineStart, end, trimmed(lineStart, end), p, broken});
            lineStart = end;
        }
    }
}

// The first line takes ascender to descender, and line spacing applies only between lines. With
// ascender 0.8, descender -0.2, line height 1.2, spacing 1 and size 10, three lines take 10 + 2 *
// 12 = 34.
float TextLayout::BlockHeight(float fontSize, std::size_t lineCount) const {
    if (!content.font || lineCount == 0) return 0;
    const Font& f = *content.font;
    return fontSize * (f.Ascender() - f.Descender()) +
           static_cast<float>(lineCount - 1) * fontSize * f.LineHeight() * style.lineSpacing;
}

// Tries a size in `probe`, leaving the placed `ranges` untouched. A cut word counts as not
// fitting, so best fit shrinks the text before it splits a word. The width test still matters with
// wrapping on, for a single cluster wider than the rectangle.
bool TextLayout::Fits(float fontSize) {
    Break(style.wrap ? rect.width / fontSize : std::numeric_limits<float>::infinity(), probe);
    if (BlockHeight(fontSize, probe.size()) > rect.height + kSlack) return false;
    for (const Range& r : probe)
        if (r.broken || WidthOf(r.start, r.shapedEnd) * fontSize > rect.width + kSlack) return false;
    return true;
}

void TextLayout::Place() {
    // The lower bound keeps the size positive, as the rectangle's width is divided by it below.
    size = std::max(style.fontSize, 0.01f);
    if (style.fit) {
        const float hi = style.fitMax > 0 ? style.fitMax : style.fontSize;
        // The lower bound never exceeds the upper one, whatever the style says.
        const float lo = std::min(std::max(style.fitMin, 0.01f), hi);
        // The upper bound is tried first, and as given, so a fractional maximum such as 20.5 can
        // be used although the search below tries whole sizes.
        if (Fits(hi)) {
            size = hi;
        } else {
            // The largest whole size that fits; the smallest allowed when none does.
            int a = static_cast<int>(std::ceil(lo)), b = static_cast<int>(std::floor(hi));
            size = lo;
            // Halving relies on smaller sizes fitting whenever a larger one does. With bounds 12
            // and 20 and 15 the largest that fits, it tries 16, 13, 14 and 15, and `size` keeps
            // the last success.
            while (a <= b) {
                const int mid = (a + b) / 2;
                if (Fits(static_cast<float>(mid))) {
                    size = static_cast<float>(mid);
                    a = mid + 1;
                } else {
                    b = mid - 1;
                }
            }
        }
    }
    // Broken again for the chosen size, because `probe` holds the last size tried, which may have
    // failed.
    Break(style.wrap ? std::max(rect.width, 0.0f) / size : std::numeric_limits<float>::infinity(), ranges);
    if (style.overflow == TextOverflow::Truncate) {
        // Whole lines are dropped from the end until the block's height fits. One line stays even
        // in a rectangle too low for it.
        std::size_t keep = ranges.size();
        while (keep > 1 && BlockHeight(size, keep) > rect.height + kSlack)
            --keep;
        ranges.resize(keep);
    }

    // Lines take their glyphs from their paragraph when they are all of it, else they are shaped alone.
    if (ranges != shapedRanges) {
        lineGlyphs.clear();
        lineFirstGlyph.clear();
        for (const Range& r : ranges) {
            lineFirstGlyph.push_back(static_cast<std::uint32_t>(lineGlyphs.size()));
            const auto [pStart, pEnd] = paragraphs[r.paragraph];
            // The filter leaves out glyphs of trailing spaces, which would otherwise count in the
            // line's width and shift its alignment.
            if (r.start == pStart && r.end == pEnd) {
                for (auto g = paragraphFirstGlyph[r.paragraph]; g < paragraphFirstGlyph[r.paragraph + 1]; ++g)
                    if (paragraphGlyphs[g].cluster < r.shapedEnd) lineGlyphs.push_back(paragraphGlyphs[g]);
            } else {
                // A part of a paragraph needs its own shaping: its drawing order and the letters'
                // joined forms can differ once the text around it is gone.
                ShapeRange(r.start, r.shapedEnd, lineGlyphs);
            }
        }
        lineFirstGlyph.push_back(static_cast<std::uint32_t>(lineGlyphs.size()));
        shapedRanges = ranges;
    }

    lines.clear();
    glyphs.clear();
    const float ascender = content.font ? content.font->Ascender() : 0.8f;
    const float lineAdvance = content.font ? size * content.font->LineHeight() * style.lineSpacing : size;
    const float blockHeight = BlockHeight(size, ranges.size());
    // y grows upwards and `rect.y` is the lower edge. For y -25, height 50 and a block of 34, the
    // block's top is at 25 for top, 17 for middle and 9 for bottom alignment. A block taller than
    // the rectangle sticks out equally on both sides when in the middle.
    const float top = rect.y + rect.height;
    float blockTop = top;
    if (style.vertical == VerticalAlign::Middle) blockTop = top - (rect.height - blockHeight) / 2;
    if (style.vertical == VerticalAlign::Bottom) blockTop = rect.y + blockHeight;
    HorizontalAlign align = style.horizontal;
    if (align == HorizontalAlign::Auto) align = rtl ? HorizontalAlign::Right : HorizontalAlign::Left;

    for (std::size_t l = 0; l < ranges.size(); ++l) {
        const Range& r = ranges[l];
        LaidLine line;
        line.start = r.start;
        line.end = r.end;
        line.shapedEnd = r.shapedEnd;
        line.baseline = blockTop - size * ascender - static_cast<float>(l) * lineAdvance;
        // Width is summed from the line's own glyphs, before any is placed, because centre and
        // right alignment need it to find the left edge.
        for (auto g = lineFirstGlyph[l]; g < lineFirstGlyph[l + 1]; ++g)
            line.width += lineGlyphs[g].advance * size;
        line.left = rect.x;
        if (align == HorizontalAlign::Center) line.left += (rect.width - line.width) / 2;
        if (align == HorizontalAlign::Right) line.left += rect.width - line.width;
        line.firstGlyph = static_cast<std::uint32_t>(glyphs.size());
        float pen = line.left;
        // The pen moves rightwards for both directions, as the glyphs are already in drawing
        // order. Offsets shift a glyph without moving the pen.
        for (auto g = lineFirstGlyph[l]; g < lineFirstGlyph[l + 1]; ++g) {
            const Shaped& s = lineGlyphs[g];
            LaidGlyph out;
            out.glyph = s.glyph;
            out.pen = {pen + s.offsetX * size, line.baseline + s.offsetY * size};
            out.advance = s.advance * size;
            out.index = s.cluster;
            // A glyph made of several characters takes the colour of its cluster's first one.
            out.color = styled.colorIndex[s.cluster];
            // Odd bidi levels read right to left.
            out.rightToLeft = (levels[s.cluster] & 1) != 0;
            glyphs.push_back(out);
            pen += out.advance;
        }
        line.glyphCount = static_cast<std::uint32_t>(glyphs.size()) - line.firstGlyph;
        lines.push_back(line);
    }
}

// Measures at the style's font size, ignoring best fit and the rectangle. It shapes when the
// content changed but places nothing, so it passes the pending work on as `geometryDirty`; without
// that, the next Build would return early with the old lines. Trailing spaces add no width.
glm::vec2 TextLayout::PreferredSize(float maxWidth) {
    if (contentDirty) {
        Shape();
        contentDirty = false;
        geometryDirty = true;
    }
    const float fontSize = std::max(style.fontSize, 0.01f);
    Break(style.wrap ? maxWidth / fontSize : std::numeric_limits<float>::infinity(), probe);
    float width = 0;
    for (const Range& r : probe)
        width = std::max(width, WidthOf(r.start, r.shapedEnd) * fontSize);
    return {width, BlockHeight(fontSize, probe.size())};
}

// The index after the last character is a valid caret place but has no map entry, so it and
// anything beyond give the character count. ToSource does the same in the other direction.
std::uint32_t TextLayout::ToShaped(std::uint32_t sourceIndex) const {
    return sourceIndex < sourceToShaped.size() ? sourceToShaped[sourceIndex] : CharacterCount();
}

std::uint32_t TextLayout::ToSource(std::uint32_t shapedIndex) const {
    return shapedIndex < styled.source.size() ? styled.source[shapedIndex] : CharacterCount();
}

// Steps to the start of the next cluster, or to `end`, so that a caret never lands inside a
// ligature.
std::uint32_t TextLayout::NextCluster(std::uint32_t index, std::uint32_t end) const {
    ++index;
    while (index < end && !clusterStart[index])
        ++index;
    return index;
}

// Takes an index in typed order, clamped to the text, and gives the caret's lower end and height.
// With no font or no lines the default caret is returned.
Caret TextLayout::CaretAt(std::uint32_t sourceIndex) {
    Build();
    Caret caret;
    if (lines.empty() || !content.font) return caret;
    const std::uint32_t index = ToShaped(std::min(sourceIndex, CharacterCount()));
    std::size_t l = 0;
    // Finds the last line that starts at or before the index. An index right at a wrap therefore
    // belongs to the start of the next line, while a newline's own index stays on the line it
    // ends.
    while (l + 1 < lines.size() && index >= lines[l + 1].start)
        ++l;
    const LaidLine& line = lines[l];
    caret.height = size * (content.font->Ascender() - content.font->Descender());
    caret.bottom.y = line.baseline + size * content.font->Descender();
    // The horizontal span of the cluster that holds `at` on this line, and whether it reads right to left.
    struct Span {
        float lo = std::numeric_limits<float>::infinity(), hi = -std::numeric_limits<float>::infinity();
        bool rtl = false;
    };
    // An index inside a cluster moves back to its start, as glyphs carry only that index. If no
    // glyph matches, `lo` stays above `hi`, which the callers test for.
    const auto spanOf = [&](std::uint32_t at) {
        while (at > line.start && !clusterStart[at])
            --at;
        Span span;
        for (auto g = line.firstGlyph; g < line.firstGlyph + line.glyphCount; ++g) {
            if (glyphs[g].index != at) continue;
            span.lo = std::min(span.lo, glyphs[g].pen.x);
            span.hi = std::max(span.hi, glyphs[g].pen.x + glyphs[g].advance);
            span.rtl = glyphs[g].rightToLeft;
        }
        return span;
    };
    // On a character: the caret stands at its cluster's reading start.
    if (index < line.shapedEnd)
        if (const Span span = spanOf(index); span.lo <= span.hi) {
            caret.bottom.x = span.rtl ? span.hi : span.lo;
            return caret;
        }
    // Right after the line's last word: where its reading ends, which is its right edge when the word runs
    // left to right (a Latin name in a Persian field grows to the right) and its left edge otherwise.
    if (index == line.shapedEnd && index > line.start)
        if (const Span span = spanOf(index - 1); span.lo <= span.hi) {
            caret.bottom.x = span.rtl ? span.lo : span.hi;
            return caret;
        }
    // Past the end of the line's words: after them, plus any spaces before the caret.
    const float spaces = WidthOf(line.shapedEnd, std::min(index, line.end)) * size;
    caret.bottom.x = rtl ? line.left - spaces : line.left + line.width + spaces;
    return caret;
}

// The reverse of CaretAt: picks a line by height, then a glyph by x, and returns an index in typed
// order. Points outside the text give the nearest line and its edge.
std::uint32_t TextLayout::IndexAt(glm::vec2 point) {
    Build();
    if (lines.empty()) return 0;
    // The line whose baseline band is nearest.
    std::size_t l = 0;
    float best = std::numeric_limits<float>::infinity();
    const float middle = content.font ? size * (content.font->Ascender() + content.font->Descender()) / 2 : 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const float d = std::abs(point.y - (lines[i].baseline + middle));
        // The strict comparison gives a point midway between two lines to the upper one.
        if (d < best) best = d, l = i;
    }
    const LaidLine& line = lines[l];
    // Beside the line: the caret place at that edge, which depends on the direction of the word there.
    if (point.x < line.left || point.x > line.left + line.width) {
        const bool leftSide = point.x < line.left;
        const LaidGlyph* edge = nullptr;
        for (auto g = line.firstGlyph; g < line.firstGlyph + line.glyphCount; ++g)
            if (glyphs[g].index < line.shapedEnd &&
                (!edge || (leftSide ? glyphs[g].pen.x < edge->pen.x : glyphs[g].pen.x > edge->pen.x)))
                edge = &glyphs[g];
        // On a line without glyphs the text direction decides: the left side is the end of a
        // right-to-left line and the start of a left-to-right one.
        if (!edge) return ToSource(rtl == leftSide ? line.shapedEnd : line.start);
        // The edge glyph's reading start is on the left for a left-to-right word.
        const bool atStart = edge->rightToLeft != leftSide;
        return ToSource(atStart ? edge->index : NextCluster(edge->index, line.shapedEnd));
    }
    for (auto g = line.firstGlyph; g < line.firstGlyph + line.glyphCount; ++g) {
        const LaidGlyph& glyph = glyphs[g];
        // Glyphs without advance, such as combining marks, are skipped so that the letter under
        // them decides.
        if (glyph.advance <= 0 || point.x < glyph.pen.x || point.x > glyph.pen.x + glyph.advance) continue;
        // The nearer edge wins. For a glyph at 10 with advance 8 the middle is 14, so a point at
        // 15 gives the place after a left-to-right character but before a right-to-left one.
        const bool firstHalf = point.x < glyph.pen.x + glyph.advance / 2;
        const bool before = glyph.rightToLeft ? !firstHalf : firstHalf;
        return ToSource(before ? glyph.index : NextCluster(glyph.index, line.shapedEnd));
    }
    // Offsets can leave gaps between glyphs; a point in one falls to the end of the line's words.
    return ToSource(line.shapedEnd);
}

} // namespace engine
