// The Text component: its rectangle, what it draws, when it lays out again, and its fields in JSON.
#include "TextTestSupport.h"
#include "engine/SceneFixture.h"
#include "engine/assets/LoadContext.h"
#include "engine/rendering/Camera.h"
#include "engine/scene/Object.h"
#include "engine/testing/Harness.h"
#include "engine/text/GlyphAtlas.h"
#include "engine/text/Text.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"

#include <SDL_image.h>
#include <cstdlib>
#include <nlohmann/json.hpp>

using namespace engine;
using namespace engine::testing;

namespace {

// Drives a Text component through its setters or its JSON fields and checks the rectangle, layout,
// draw list and caret answers that come back. The fixture's draw list is shared by the draws of
// one test, so DrawOnce empties it before each draw and the counts describe that draw alone. The
// last test does not use this fixture: it builds a canvas under a Harness, renders a frame, saves
// it as a PNG and counts pixels by colour.
struct TextComponentTest : SceneFixture {
    DrawList list;
    void DrawOnce(Text& text) {
        list.Clear();
        // The 5 comes back as the item's sequence, which the drawing test checks.
        DrawContext ctx{list, 5, {}, 1};
        text.Draw(ctx);
    }
};

} // namespace

TEST_F(TextComponentTest, LaysOutInItsRectTransformElseItsSize) {
    Object& free = Object::Create("free");
    auto& loose = free.AddComponent<Text>();
    loose.size = {300, 80};
    // With no RectTransform the rectangle is `size` centred on the origin: 300 x 80 starts at
    // -150, -40.
    const Rect r = loose.CurrentRect();
    EXPECT_EQ(r.x, -150);
    EXPECT_EQ(r.y, -40);

    Object& boxed = Object::Create("boxed");
    auto& rt = boxed.AddComponent<RectTransform>();
    rt.sizeDelta = {400, 120};
    auto& text = boxed.AddComponent<Text>();
    text.SetText("one two three four five six");
    text.SetFontSize(30);
    EXPECT_EQ(text.CurrentRect().width, 400);
    const std::size_t wide = text.Layout().Lines().size();
    // The field is written directly and the text is not told, so the next Layout() call has to
    // notice the new rectangle itself.
    rt.sizeDelta = {120, 400};
    EXPECT_GT(text.Layout().Lines().size(), wide) << "a narrower rectangle wraps into more lines";
}

TEST_F(TextComponentTest, DrawsOneItemFromTheAtlasAtItsPlace) {
    Object& o = Object::Create("label");
    o.transform.SetLocalPosition({100, 50});
    auto& text = o.AddComponent<Text>();
    text.size = {400, 100};
    text.SetText("Zelkora");
    text.layer = 120;
    text.SetColor(Color(1, 0, 0));
    DrawOnce(text);
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_EQ(list.items[0].texture, GlyphAtlas::Main().PageTexture(0));
    // The comparison above would also hold if both textures were null.
    EXPECT_NE(list.items[0].texture, nullptr);
    EXPECT_EQ(list.items[0].layer, 120);
    EXPECT_EQ(list.items[0].sequence, 5u);
    // Seven letters with one quad of four vertices each, 28 in all.
    EXPECT_EQ(list.vertices.size(), 7u * 4);
    for (const DrawVertex& v : list.vertices) {
        // Vertices include the object's position: a box 400 wide centred on x 100 spans -100 to
        // 300.
        EXPECT_GE(v.position.x, 100 - 200);
        EXPECT_LE(v.position.x, 100 + 200);
        EXPECT_EQ(v.color, Color(1, 0, 0));
    }

    // A steady frame draws the same and lays nothing out again.
    const auto version = text.Layout().Version();
    // A copy, because DrawOnce clears the list before it draws again.
    const auto first = list.vertices;
    DrawOnce(text);
    EXPECT_EQ(text.Layout().Version(), version);
    ASSERT_EQ(list.vertices.size(), first.size());
    EXPECT_EQ(list.vertices[0].position, first[0].position);
}

TEST_F(TextComponentTest, MarkupIsOffUntilAskedFor) {
    auto& text = Object::Create("name").AddComponent<Text>();
    text.SetText("<color=red>x");
    // With markup off the tag counts as plain text: 11 characters of tag plus the x.
    EXPECT_EQ(text.CharacterCount(), 12u);
    text.SetMarkup(true);
    EXPECT_EQ(text.CharacterCount(), 1u);
}

TEST_F(TextComponentTest, LoadsItsFieldsAndReportsBadOnes) {
    Object& o = Object::Create("Title");
    auto& text = o.AddComponent<Text>();
    LoadContext ctx("scenes/menu.json", &o);
    ctx.SetCurrent(&o, "Title");
    text.Load(nlohmann::json::parse(R"({
        "text": "30:01", "fontSize": 40, "color": "#ffcc00", "alignment": "center",
        "verticalAlignment": "middle", "wrap": false, "fit": true, "fitMin": 20, "fitMax": 48,
        "outlineColor": "#22223a", "outlineWidth": 3, "markup": true, "forceShaping": true,
        "lineSpacing": 0.9, "overflow": "truncate", "size": [320, 64], "layer": 110, "order": 2
    })"),
              ctx);
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(ctx.Errors().empty()) << ctx.Errors().front();
    EXPECT_EQ(text.GetText(), "30:01");
    EXPECT_EQ(text.FontSize(), 40);
    EXPECT_EQ(text.GetColor(), *Color::FromHex("#ffcc00"));
    EXPECT_EQ(text.Style().horizontal, HorizontalAlign::Center);
    EXPECT_EQ(text.Style().vertical, VerticalAlign::Middle);
    EXPECT_FALSE(text.Style().wrap);
    EXPECT_TRUE(text.Style().fit);
    EXPECT_EQ(text.Style().fitMax, 48);
    EXPECT_EQ(text.OutlineWidth(), 3);
    EXPECT_TRUE(text.Markup());
    EXPECT_TRUE(text.ForceShaping());
    EXPECT_EQ(text.Style().overflow, TextOverflow::Truncate);
    EXPECT_EQ(text.size, glm::vec2(320, 64));
    EXPECT_EQ(text.layer, 110);
    EXPECT_EQ(text.GetFont(), Fonts::Default());

    LoadContext bad("scenes/menu.json", &o);
    bad.SetCurrent(&o, "Title");
    text.Load(nlohmann::json::parse(R"({"alignment": "centre", "font": "Comic", "fontSize": 0})"), bad);
    // One error for each of the three bad fields. Stopping here on another count keeps the
    // indexing below in range.
    ASSERT_EQ(bad.Errors().size(), 3u);
    // Joined so that the search does not depend on the order in which the errors were reported.
    const std::string all = bad.Errors()[0] + bad.Errors()[1] + bad.Errors()[2];
    for (const char* field : {"alignment", "font", "fontSize", "scenes/menu.json"})
        EXPECT_NE(all.find(field), std::string::npos) << field << " in " << all;
    EXPECT_EQ(text.FontSize(), 40) << "a bad size keeps the one before";
}

TEST_F(TextComponentTest, AnswersTheTextInputsQuestions) {
    auto& text = Object::Create("input").AddComponent<Text>();
    text.size = {600, 60};
    text.SetText("name");
    const glm::vec2 want = text.PreferredSize();
    EXPECT_GT(want.x, 0);
    EXPECT_GT(want.y, 0);
    const Caret end = text.CaretAt(4);
    // The probe is one unit right of the caret and half its height above its bottom, so it falls
    // inside the line and must map back to index 4, the end of "name".
    EXPECT_EQ(text.IndexAt(end.bottom + glm::vec2(1, end.height / 2)), 4u);
    // A point far left of the text gives the first index rather than a failure.
    EXPECT_EQ(text.IndexAt({-1000, 0}), 0u);
}

TEST(TextOnScreenTest, DrawsThroughTheRendererWithOutlinesAndTags) {
    Harness h;
    ASSERT_TRUE(h.Ready());
    Object::Create("camera").AddComponent<Camera>();
    Object& canvas = Object::Create("canvas");
    canvas.AddComponent<Canvas>();
    Object& back = Object::Create("back", &canvas);
    auto& backRect = back.AddComponent<RectTransform>();
    // Anchors at opposite corners with a zero sizeDelta stretch the image over the whole canvas.
    // Its blue is far from the four colours counted below, so the background adds nothing to them.
    backRect.anchorMin = {0, 0};
    backRect.anchorMax = {1, 1};
    backRect.sizeDelta = {0, 0};
    back.AddComponent<Image>().SetColor(*Color::FromHex("#4a7bd0"));
    // Labels differ only in name, place, text and forced shaping; markup and the outline are on
    // for both.
    const auto label = [&](const char* name, glm::vec2 at, const char* text, bool force) -> Text& {
        Object& o = Object::Create(name, &canvas);
        auto& rt = o.AddComponent<RectTransform>();
        rt.anchoredPosition = at;
        rt.sizeDelta = {900, 120};
        auto& t = o.AddComponent<Text>();
        t.layer = 100;
        t.SetText(text);
        t.SetFontSize(48);
        t.SetMarkup(true);
        t.SetForceShaping(force);
        t.SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
        t.SetOutline(*Color::FromHex("#22223a"), 3);
        return t;
    };
    // Mixes a right-to-left word with Latin text. U+2066 and U+2069 isolate the version as a
    // left-to-right run inside the red tag, and the untagged word keeps the default colour,
    // counted as white below.
    label("title", {0, 150},
          "<color=#ffcc00>\u0632\u0644\u06A9\u0648\u0631\u0627</color> Zelkora <color=#ff3b30>\u2066v1.2\u2069</color>",
          false);
    label("timer", {0, 0}, "\u0632\u0645\u0627\u0646 30:01 \u2014 \u0628\u0627\u062A\u0631\u06CC 5/2", true);
    h.Step();
    const std::string path = ::testing::TempDir() + "text-on-screen.png";
    ASSERT_TRUE(h.Screenshot(path));
    SDL_Surface* shot = IMG_Load(path.c_str());
    ASSERT_NE(shot, nullptr);
    // RGBA32 puts the bytes in the order R, G, B, A on any endianness, which the indexing in
    // `count` relies on.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
    // Freed before the check on `rgba`, so a failed conversion does not leak the loaded image.
    SDL_FreeSurface(shot);
    ASSERT_NE(rgba, nullptr);
    const auto count = [&](Uint8 r, Uint8 g, Uint8 b) {
        int n = 0;
        for (int y = 0; y < rgba->h; ++y)
            for (int x = 0; x < rgba->w; ++x) {
                // Rows are stepped by pitch, in bytes, since a surface may pad its rows beyond 4
                // bytes a pixel.
                const Uint8* p = static_cast<const Uint8*>(rgba->pixels) +
                                 static_cast<std::ptrdiff_t>(y) * rgba->pitch + static_cast<std::ptrdiff_t>(x) * 4;
                // Adds 1 when every channel is less than 10 away from the target. For gold (255,
                // 204, 0) that accepts red from 246, green 195 to 213 and blue up to 9, so
                // strongly blended edge pixels are left out.
                n += std::abs(p[0] - r) < 10 && std::abs(p[1] - g) < 10 && std::abs(p[2] - b) < 10;
            }
        return n;
    };
    // The counts are lower bounds, not exact values, so small changes in rasterising do not
    // matter.
    EXPECT_GT(count(0xff, 0xcc, 0x00), 200) << "the gold tag";
    EXPECT_GT(count(0xff, 0x3b, 0x30), 100) << "the red tag";
    EXPECT_GT(count(0xff, 0xff, 0xff), 500) << "white text";
    EXPECT_GT(count(0x22, 0x22, 0x3a), 500) << "the outline";
    // Only after the last count, because the lambda reads the surface by reference.
    SDL_FreeSurface(rgba);
}
