// Where lines break, how they sit in their rectangle, best fit, preferred size and the caret.
#include "TextTestSupport.h"

#include <cmath>

using namespace engine;
using namespace engine::testing;

namespace {

// Tests set the size and rectangle through Style, then call Lay with the text. The fontSize
// argument overwrites whatever size the passed style holds.
struct TextLayoutTest : LayoutFixture {
    void Style(float fontSize, Rect rect, TextStyle s = {}) {
        s.fontSize = fontSize;
        layout.SetStyle(s);
        layout.SetRect(rect);
    }
    // Cuts each line from start to shapedEnd rather than to end. The space where a line wraps
    // belongs to the line but not to its shaped part, so "one two three" gives "one two" without a
    // trailing space.
    std::vector<std::string> LineTexts() {
        std::vector<std::string> out;
        const auto& chars = layout.Styled().chars;
        for (const LaidLine& line : layout.Lines())
            out.push_back(EncodeUtf8(chars.substr(line.start, line.shapedEnd - line.start)));
        return out;
    }
    // Measures on a separate layout, so the fixture's own text and style stay untouched while a
    // test works out its expected numbers. With no width given, the text is measured on one line.
    float Width(std::string_view text, float fontSize) {
        TextLayout probe;
        probe.SetContent({std::string(text), &GameFont()});
        TextStyle s;
        s.fontSize = fontSize;
        probe.SetStyle(s);
        return probe.PreferredSize().x;
    }
};

const std::string kSeen = "\u0633\u0627\u0644"; // three Persian words
const std::string kIs = "\u0627\u0633\u062A";
const std::string kGame = "\u0628\u0627\u0632\u06CC";

} // namespace

TEST_F(TextLayoutTest, WrapsAtSpacesWithinTheWidth) {
    // The extra unit is slack against rounding: "one two" still fits, but there is no room for
    // another word.
    const float w = Width("one two", 32);
    Style(32, {0, 0, w + 1, 500});
    Lay("one two three\nfour");
    EXPECT_EQ(LineTexts(), (std::vector<std::string>{"one two", "three", "four"}));
    for (const LaidLine& line : layout.Lines())
        EXPECT_LE(line.width, w + 1);
    // Lines step down by the font's line height.
    const auto& lines = layout.Lines();
    // Y grows upwards, so the earlier line has the larger baseline and the difference is positive.
    EXPECT_NEAR(lines[0].baseline - lines[1].baseline, 32 * GameFont().LineHeight(), 0.01f);

    // A word wider than the line is cut between letters rather than overflowing.
    Style(32, {0, 0, Width("abc", 32) + 0.5f, 500});
    Lay("abcdefghij");
    // Only a lower bound is checked, since letters differ in width and a line sized for "abc" may
    // hold more or fewer of the others.
    ASSERT_GE(layout.Lines().size(), 3u);
    for (const LaidLine& line : layout.Lines())
        EXPECT_LE(line.width, layout.GetRect().width);

    TextStyle unwrapped;
    unwrapped.wrap = false;
    Style(32, {0, 0, 10, 500}, unwrapped);
    Lay("one two three");
    EXPECT_EQ(LineTexts(), (std::vector<std::string>{"one two three"}));
}

TEST_F(TextLayoutTest, RightToLeftLinesBreakInReadingOrderAndAlignRight) {
    const std::string text = kSeen + " " + kIs + " " + kGame;
    const float two = Width(kSeen + " " + kIs, 32);
    // The rectangle starts at x = 10, not 0, so the right edge expected below is 10 + two + 1. A
    // layout that forgot the offset would fail.
    Style(32, {10, 0, two + 1, 500});
    Lay(text);
    ASSERT_EQ(LineTexts(), (std::vector<std::string>{kSeen + " " + kIs, kGame}));
    for (const LaidLine& line : layout.Lines())
        EXPECT_NEAR(line.left + line.width, 10 + two + 1, 0.01f) << "aligned right";
    // Within the first line, the first word stands on the right.
    const LaidLine& first = layout.Lines()[0];
    // Glyphs are stored from left to right as drawn, so the last glyph of a line is its rightmost.
    // Its index points back into the text in reading order, where 0 is the first letter.
    const LaidGlyph& rightmost = layout.Glyphs()[first.firstGlyph + first.glyphCount - 1];
    EXPECT_EQ(rightmost.index, 0u);
}

TEST_F(TextLayoutTest, AlignsInsideTheRectangle) {
    const float w = Width("abc", 20);
    const Font& f = GameFont();
    // Height of a single line: the descender lies below the baseline and is negative, so
    // subtracting it adds to the height.
    const float block = 20 * (f.Ascender() - f.Descender());
    const Rect r{100, 50, 300, 200};
    // Expected positions follow from the rectangle, which spans x 100 to 400 and y 50 to 250, with
    // its centre at (250, 150). Auto puts Latin text at the left edge and Persian at the right,
    // while an explicit Left holds for Persian too.
    struct Row {
        HorizontalAlign h;
        VerticalAlign v;
        bool persian;
        float left, baseline;
    } rows[] = {
        {HorizontalAlign::Auto, VerticalAlign::Top, false, 100, 250 - 20 * f.Ascender()},
        {HorizontalAlign::Auto, VerticalAlign::Top, true, 400 - Width(kGame, 20), 250 - 20 * f.Ascender()},
        {HorizontalAlign::Left, VerticalAlign::Top, true, 100, 250 - 20 * f.Ascender()},
        {HorizontalAlign::Center, VerticalAlign::Middle, false, 250 - w / 2, 150 + block / 2 - 20 * f.Ascender()},
        {HorizontalAlign::Right, VerticalAlign::Bottom, false, 400 - w, 50 - 20 * f.Descender()},
    };
    for (const Row& row : rows) {
        TextStyle s;
        s.horizontal = row.h;
        s.vertical = row.v;
        Style(20, r, s);
        Lay(row.persian ? kGame : "abc");
        ASSERT_EQ(layout.Lines().size(), 1u);
        EXPECT_NEAR(layout.Lines()[0].left, row.left, 0.01f) << int(row.h) << " " << int(row.v);
        EXPECT_NEAR(layout.Lines()[0].baseline, row.baseline, 0.01f) << int(row.h) << " " << int(row.v);
    }
}

TEST_F(TextLayoutTest, FitPicksTheLargestSizeThatFits) {
    TextStyle s;
    s.fit = true;
    s.fitMin = 8;
    s.fitMax = 60;
    const Rect r{0, 0, 150, 60};
    Style(40, r, s);
    Lay("Victory is near, commander");
    const float chosen = layout.FontSize();
    EXPECT_GT(chosen, 8);
    EXPECT_LT(chosen, 60);
    // Best fit settles on whole sizes, which is why trying chosen + 1 further down is enough to
    // prove that nothing larger fits.
    EXPECT_EQ(chosen, std::floor(chosen));
    // Checks a size independently, by laying the same text out at that fixed size without best
    // fit.
    const auto fits = [&](float size) {
        TextLayout probe;
        probe.SetContent(layout.Content());
        TextStyle plain;
        plain.fontSize = size;
        probe.SetStyle(plain);
        const glm::vec2 want = probe.PreferredSize(r.width);
        probe.SetRect(r);
        probe.Build();
        // Size alone can't tell whether a text fits: a word too wide for the line is cut between
        // letters, and the pieces then measure as fitting. So each line but the last must end just
        // after a space.
        bool wordsWhole = true; // no line may end inside a word
        for (const LaidLine& line : probe.Lines())
            wordsWhole &= line.end == probe.CharacterCount() || probe.Styled().chars[line.end - 1] == U' ';
        return want.x <= r.width && want.y <= r.height && wordsWhole;
    };
    EXPECT_TRUE(fits(chosen));
    EXPECT_FALSE(fits(chosen + 1));
    for (const LaidLine& line : layout.Lines())
        EXPECT_LE(line.width, r.width);

    // Short text stops at the largest size; text that can never fit stops at the smallest.
    Style(40, {0, 0, 150, 200}, s);
    Lay("Go");
    EXPECT_EQ(layout.FontSize(), 60);
    Style(40, {0, 0, 20, 5}, s);
    Lay("Victory is near, commander");
    EXPECT_EQ(layout.FontSize(), 8);
}

TEST_F(TextLayoutTest, TruncateDropsLinesBelowTheRectangle) {
    TextStyle s;
    s.overflow = TextOverflow::Truncate;
    // Each word gets its own line, as the width holds little more than "one", and the height has
    // room for two lines. The remaining words are dropped whole.
    Style(20, {0, 0, Width("one", 20) + 1, 20 * GameFont().LineHeight() * 2}, s);
    Lay("one two three four");
    EXPECT_EQ(LineTexts(), (std::vector<std::string>{"one", "two"}));
}

TEST_F(TextLayoutTest, PreferredSizeIsWhatTheTextWants) {
    const Font& f = GameFont();
    // A rectangle of one unit shows that the preferred size depends on the text and not on the
    // rectangle it currently has.
    Style(20, {0, 0, 1, 1});
    Lay("one two");
    const glm::vec2 natural = layout.PreferredSize();
    EXPECT_NEAR(natural.x, Width("one two", 20), 0.01f);
    EXPECT_NEAR(natural.y, 20 * (f.Ascender() - f.Descender()), 0.01f);
    const glm::vec2 narrow = layout.PreferredSize(Width("one", 20) + 1);
    EXPECT_NEAR(narrow.x, std::max(Width("one", 20), Width("two", 20)), 0.01f);
    // The first line takes ascender minus descender, and a further line adds one full line height.
    EXPECT_NEAR(narrow.y, natural.y + 20 * f.LineHeight(), 0.01f);
    // Twice the size, twice the width: shaping scales.
    EXPECT_NEAR(Width("one two", 40), 2 * natural.x, 0.01f);
}

TEST_F(TextLayoutTest, CaretAndHitTestingFollowTheReadingDirection) {
    // A word's caret runs the word's way, also a Latin name typed into a Persian (forced) field.
    const struct {
        std::string text;
        bool force;
    } rows[] = {{"abc", false}, {kGame, false}, {"abc", true}, {kGame, true}};
    for (const auto& [text, force] : rows) {
        Lay(text, TextDirection::Auto, force);
        const bool rtl = layout.Glyphs()[0].rightToLeft;
        const LaidLine& line = layout.Lines()[0];
        const std::uint32_t n = layout.CharacterCount();
        // The caret starts at the edge where reading begins: the right edge for a right-to-left
        // word, the left edge otherwise.
        const float start = rtl ? line.left + line.width : line.left;
        const float end = rtl ? line.left : line.left + line.width;
        EXPECT_NEAR(layout.CaretAt(0).bottom.x, start, 0.01f) << text << (force ? " forced" : "");
        EXPECT_NEAR(layout.CaretAt(n).bottom.x, end, 0.01f) << text << (force ? " forced" : "");
        for (std::uint32_t i = 0; i <= n; ++i) {
            const Caret c = layout.CaretAt(i);
            EXPECT_GT(c.height, 0);
            // Each step must move the caret in the reading direction. The comparison is false for
            // right-to-left text, where x shrinks as the index grows.
            if (i > 0)
                EXPECT_EQ(c.bottom.x > layout.CaretAt(i - 1).bottom.x, !rtl) << text << (force ? " forced " : " ") << i;
            // Going from index to caret and back must return the same index. The point is raised
            // by half the caret's height to lie inside the line rather than on its lower edge.
            EXPECT_EQ(layout.IndexAt(c.bottom + glm::vec2(0, c.height / 2)), i)
                << text << (force ? " forced " : " ") << i;
        }
        // Points 50 units outside the word, before its start and past its end, snap to the first
        // and last caret positions. For right-to-left text the signs swap, as the start is on the
        // right.
        EXPECT_EQ(layout.IndexAt({start - (rtl ? -50.0f : 50.0f), 0}), 0u);
        EXPECT_EQ(layout.IndexAt({end + (rtl ? -50.0f : 50.0f), 0}), n);
    }
    // On a second line, the caret moves down.
    Lay("ab\ncd");
    // The line break counts as a character: in "ab\ncd" it is index 2, so 3 stands before 'c' and
    // 4 between 'c' and 'd'.
    EXPECT_LT(layout.CaretAt(3).bottom.y, layout.CaretAt(0).bottom.y);
    EXPECT_EQ(layout.IndexAt(layout.CaretAt(4).bottom + glm::vec2(0, 5)), 4u);
}

TEST_F(TextLayoutTest, WorksOnlyWhenSomethingChanged) {
    Style(20, {0, 0, 300, 100});
    Lay("steady");
    const std::uint64_t v = layout.Version();
    const LaidGlyph* glyphs = layout.Glyphs().data();
    // Setting equal values must not mark the layout as changed. Build then returns false, the
    // version stays, and the glyph array keeps its address, which shows it was not reallocated.
    layout.SetText("steady");
    layout.SetRect({0, 0, 300, 100});
    EXPECT_FALSE(layout.Build());
    EXPECT_EQ(layout.Version(), v);
    EXPECT_EQ(layout.Glyphs().data(), glyphs);
    // One unit of extra width counts as a change, even though the single word would lie the same.
    layout.SetRect({0, 0, 301, 100});
    EXPECT_TRUE(layout.Build());
    EXPECT_GT(layout.Version(), v);
    layout.SetText("changed");
    EXPECT_TRUE(layout.Build());
    EXPECT_EQ(Utf8(Visual(layout)), "changed");
}
