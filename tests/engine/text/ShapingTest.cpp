// What a text draws, in what order and with which glyphs: Persian joining, mixed directions, the times and
// counts of Persian screens, markup, and characters the font lacks.
#include "TextTestSupport.h"
#include "engine/text/StyledText.h"

using namespace engine;
using namespace engine::testing;

namespace {

struct ShapingTest : LayoutFixture {
    std::uint32_t GlyphOf(std::uint32_t index) {
        for (const LaidGlyph& g : layout.Glyphs())
            if (g.index == index) return g.glyph;
        return 0;
    }
};

} // namespace

TEST_F(ShapingTest, PersianLettersTakeTheirJoinedForms) {
    // beh, seen, teh: initial, medial and final inside the word, each unlike the letter standing alone.
    const std::u32string word = U"\u0628\u0633\u062A";
    std::uint32_t isolated[3];
    for (int i = 0; i < 3; ++i) {
        Lay(Utf8(word.substr(static_cast<std::size_t>(i), 1)));
        ASSERT_EQ(layout.Glyphs().size(), 1u);
        isolated[i] = layout.Glyphs()[0].glyph;
        EXPECT_NE(isolated[i], 0u) << "the font has the letter";
    }
    Lay(Utf8(word));
    ASSERT_EQ(layout.Glyphs().size(), 3u);
    for (std::uint32_t i = 0; i < 3; ++i)
        EXPECT_NE(GlyphOf(i), isolated[i]) << "letter " << i << " is joined";
    // Read right to left: the first letter is drawn rightmost.
    EXPECT_EQ(layout.Glyphs().back().index, 0u);
    EXPECT_TRUE(layout.RightToLeft());
}

TEST_F(ShapingTest, TwoPersianYehsKeepTheirOwnFormsWhileOtherLigaturesStay) {
    // The font's yeh-yeh ligature dots both halves, as Arabic does; Persian draws a dotless final yeh.
    struct Row {
        std::u32string text;
        std::size_t glyphs;
    } rows[] = {
        {U"\u062C\u0627\u06CC\u06CC", 4u},       // "somewhere": one glyph a letter
        {U"\u067E\u0627\u06CC\u06CC\u0646", 5u}, // "down": the pair inside a word
        {U"\u0644\u0627", 1u},                   // lam-alef stays one required ligature
    };
    for (const Row& row : rows) {
        Lay(Utf8(row.text));
        EXPECT_EQ(layout.Glyphs().size(), row.glyphs) << Utf8(row.text);
    }
}

TEST_F(ShapingTest, MixedDirectionsKeepEachRunInReadingOrder) {
    const std::u32string year = U"\u0633\u0627\u0644";                    // "year"
    const std::u32string is = U"\u0627\u0633\u062A";                      // "is"
    const std::u32string game = U"\u0628\u0627\u0632\u06CC";              // "game"
    const std::u32string score = U"\u0627\u0645\u062A\u06CC\u0627\u0632"; // "score"
    struct Row {
        std::u32string text;
        TextDirection direction;
        std::u32string drawn;
    } rows[] = {
        {U"abc 123", TextDirection::Auto, U"abc 123"},
        {year + U" 2024 " + is, TextDirection::Auto, Reversed(is) + U" 2024 " + Reversed(year)},
        // Any Persian letter makes the whole text right to left, even after an English word.
        {U"Zelkora " + game, TextDirection::Auto, Reversed(game) + U" Zelkora"},
        {U"Zelkora " + game, TextDirection::LeftToRight, U"Zelkora " + Reversed(game)},
        {game + U"!", TextDirection::Auto, U"!" + Reversed(game)},
        // A signed number in a Persian sentence loses its sign's place unless it is isolated.
        {score + U": +5", TextDirection::Auto, U"5+ :" + Reversed(score)},
        {score + U": \u2066+5\u2069", TextDirection::Auto, U"+5 :" + Reversed(score)},
        {U"3 " + game, TextDirection::RightToLeft, Reversed(game) + U" 3"},
    };
    for (const Row& row : rows) {
        Lay(Utf8(row.text), row.direction);
        EXPECT_EQ(Utf8(Visual(layout)), Utf8(row.drawn)) << Utf8(row.text);
    }
}

TEST_F(ShapingTest, IsolateHelpersWrapInsertedWords) {
    EXPECT_EQ(IsolateLtr("12"), "\u2066"
                                "12"
                                "\u2069");
    EXPECT_EQ(Isolate("Ali"), "\u2068"
                              "Ali"
                              "\u2069");
}

TEST_F(ShapingTest, ForcedShapingReadsReversedTimesAndCountsBackInOrder) {
    // Persian screens write times seconds first and counts maximum first; drawn, they read as in English.
    const std::u32string left = U"\u0632\u0645\u0627\u0646"; // "time"
    struct Row {
        const char* what;
        std::u32string text;
        bool force;
        std::u32string drawn;
    } rows[] = {
        {"timer of 90 s as mm:ss", U"30:01", true, U"01:30"},
        {"3725 s as hh:mm:ss", U"05:02:01", true, U"01:02:05"},
        {"3 h 4 min 5 s", U"05:04:03", true, U"03:04:05"},
        {"one day as dd:hh:mm:ss", U"00:00:00:01", true, U"01:00:00:00"},
        {"2 of 5 battery points", U"5/2", true, U"2/5"},
        {"Persian digits", U"\u06F3\u06F0:\u06F0\u06F1", true, U"\u06F0\u06F1:\u06F3\u06F0"},
        {"fury percentage", U"43%", true, U"43%"},
        {"flag rating", U"120", true, U"120"},
        {"a time inside a sentence", left + U" 30:01", true, U"01:30 " + Reversed(left)},
        {"a name isolated in a sentence", left + U" \u20681/2\u2069", true, U"1/2 " + Reversed(left)},
        {"a number isolated left to right", left + U" \u206630:01\u2069", true, U"30:01 " + Reversed(left)},
        {"a timer after an isolated name", left + U" \u20681/2\u2069 30:01", true, U"01:30 1/2 " + Reversed(left)},
        {"a signed number left bare turns its sign", U"-20", true, U"20-"},
        {"a damage popup, isolated", U"\u2066-20\u2069", true, U"-20"},
        {"a heal popup, isolated", U"\u2066+50\u2069", true, U"+50"},
        {"an isolated rise before a value", U"\u2066+5\u2069  120", true, U"120  +5"},
        {"English timer, not forced", U"01:30", false, U"01:30"},
        {"English count, not forced", U"2/5", false, U"2/5"},
        {"Persian text, not forced", left + U" 30:01", false, U"30:01 " + Reversed(left)},
    };
    for (const Row& row : rows) {
        Lay(Utf8(row.text), TextDirection::Auto, row.force);
        EXPECT_EQ(Utf8(Visual(layout)), Utf8(row.drawn)) << row.what;
    }
}

TEST_F(ShapingTest, ForcedReversalKeepsCaretIndicesOnTheTypedCharacters) {
    Lay("30:01", TextDirection::Auto, true);
    // Typed index 0 is the '3', drawn fourth from the left.
    const Caret three = layout.CaretAt(0);
    const LaidGlyph& drawnThree = layout.Glyphs()[3];
    EXPECT_EQ(layout.Styled().chars[drawnThree.index], U'3');
    EXPECT_NEAR(three.bottom.x, drawnThree.pen.x, 0.01f);
}

TEST(StyledTextTest, MarkupIsReadOnlyWhenAskedFor) {
    StyledText s;
    ParseStyledText("<color=red>x</color>y", true, s);
    EXPECT_EQ(EncodeUtf8(s.chars), "xy");
    ASSERT_EQ(s.colors.size(), 1u);
    EXPECT_EQ(s.colors[0], Color(1, 0, 0));
    EXPECT_EQ(s.colorIndex, (std::vector<std::uint16_t>{1, 0}));

    struct Row {
        const char* text;
        bool markup;
        const char* plain;
    } rows[] = {
        {"<color=red>x", false, "<color=red>x"}, // a player's name is drawn as typed
        {"<color=red>x", true, "x"},             // an unclosed tag colours to the end
        {"<color=\"green\">+7</color>  12 ", true, "+7  12 "},
        {"<color=#ff000080>a</color><color=#00ff00>b</color>", true, "ab"},
        {"<b>bold</b>", true, "<b>bold</b>"},                     // not a tag this text knows
        {"<color=nope>a</color>", true, "<color=nope>a</color>"}, // an unknown colour: all drawn
        {"a</color>", true, "a</color>"},
        {"a < b > c", true, "a < b > c"},
        {"a\tb", false, "a b"}, // the font has no tab
    };
    for (const Row& row : rows) {
        ParseStyledText(row.text, row.markup, s);
        EXPECT_EQ(EncodeUtf8(s.chars), row.plain) << row.text;
        EXPECT_EQ(s.colorIndex.size(), s.chars.size());
    }
    ParseStyledText("<color=#ff000080>a</color>", true, s);
    EXPECT_EQ(s.colors.at(0), Color(1, 0, 0, 128.0f / 255));
}

TEST_F(ShapingTest, TagsOfAServerTextAreDrawn) {
    Lay("<color=red>x", TextDirection::Auto, false, false);
    EXPECT_EQ(Utf8(Visual(layout)), "<color=red>x");
    EXPECT_EQ(layout.Styled().colors.size(), 0u);
    Lay("<color=red>x</color>y", TextDirection::Auto, false, true);
    EXPECT_EQ(Utf8(Visual(layout)), "xy");
    EXPECT_EQ(layout.Glyphs()[0].color, 1);
    EXPECT_EQ(layout.Glyphs()[1].color, 0);
}

TEST(FontTest, ReportsCharactersItLacks) {
    const Font& font = GameFont();
    EXPECT_TRUE(font.HasGlyph(U'A'));
    EXPECT_TRUE(font.HasGlyph(U'\u067E'));  // peh, a Persian letter
    EXPECT_TRUE(font.HasGlyph(U'\u06F5'));  // Persian five
    EXPECT_FALSE(font.HasGlyph(U'\u2605')); // a star
    // Each missing character once; invisible formatting (joiners, isolates) is not missing.
    EXPECT_EQ(font.MissingGlyphs("a\u2605b\u2605\u200C\u2066c\u2069\U0001F600"),
              (std::vector<char32_t>{U'\u2605', U'\U0001F600'}));
    EXPECT_TRUE(font.MissingGlyphs("Zelkora \u0628\u0627\u0632\u06CC 12").empty());
}

TEST(FontTest, AMissingFontIsReportedNotLoaded) {
    EXPECT_EQ(Fonts::Get("NoSuchFont"), nullptr);
    EXPECT_EQ(Fonts::Get("../fonts/BalooBhaijaan2-Bold"), nullptr);
    EXPECT_NE(Fonts::Get(Fonts::kDefault), nullptr);
}
