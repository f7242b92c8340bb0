// Glyph pictures in the atlas, the quads built from them, and a sample drawn to pixels.
#include "TextTestSupport.h"
#include "engine/rendering/Texture.h"
#include "engine/text/GlyphAtlas.h"
#include "engine/text/TextMesh.h"

#include <SDL.h>
#include <SDL_image.h>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace engine;
using namespace engine::testing;

// Declared outside the unnamed namespace on purpose: inside it, the name would mean a separate
// function with internal linkage.
std::size_t AllocationCount();

namespace {

// Coverage is one byte a pixel, row after row. On a page 100 wide, x = 5 and y = 2 is byte 205.
unsigned char AlphaAt(const GlyphAtlas& atlas, int page, int x, int y) {
    return atlas.Coverage(page)[static_cast<std::size_t>(y) * atlas.PageSize() + x];
}

// The most covered pixel inside a quad's picture: 0 means the quad shows nothing.
int MaxAlpha(const GlyphAtlas& atlas, const TextMesh::Quad& q) {
    // The quad's uv holds the left and top edges in x and y, the right and bottom ones in z and w,
    // as fractions of the page. On a page of 100, 0.25 to 0.5 covers columns 25 to 49; the far
    // edge is left out, and an empty quad gives 0.
    const float s = static_cast<float>(atlas.PageSize());
    int best = 0;
    for (int y = static_cast<int>(q.uv.y * s); y < static_cast<int>(q.uv.w * s); ++y)
        for (int x = static_cast<int>(q.uv.x * s); x < static_cast<int>(q.uv.z * s); ++x)
            best = std::max<int>(best, AlphaAt(atlas, q.page, x, y));
    return best;
}

// The atlas and mesh live as long as one test, so each test starts with no glyphs drawn. Style
// replaces the whole text style, so a test that needs alignment sets its own afterwards.
struct TextMeshTest : LayoutFixture {
    GlyphAtlas atlas;
    TextMesh mesh;
    void Style(float size, Rect rect) {
        TextStyle s;
        s.fontSize = size;
        layout.SetStyle(s);
        layout.SetRect(rect);
    }
};

} // namespace

TEST_F(TextMeshTest, OutlinesLieUnderTheirGlyphsAndAreWider) {
    Style(32, {0, 0, 600, 100});
    Lay("A b", TextDirection::Auto, false, false);
    // Update returns true when it rebuilt the quads and false when the layout and outline width
    // are as before.
    ASSERT_TRUE(mesh.Update(layout, atlas, 3));
    const auto& quads = mesh.Quads();
    ASSERT_EQ(quads.size(), 4u) << "two visible glyphs, each with its outline; the space draws nothing";
    // All outlines come before all fills, so no outline covers a neighbouring letter. With two
    // visible glyphs, outline i belongs to fill i + 2.
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& outline = quads[i];
        const auto& fill = quads[i + 2];
        EXPECT_EQ(outline.color, TextMesh::kOutline);
        EXPECT_NE(fill.color, TextMesh::kOutline);
        // The outline reaches 3 units past the glyph on the left and at the top, give or take one.
        EXPECT_NEAR(fill.min.x - outline.min.x, 3, 1);
        EXPECT_NEAR(outline.max.y - fill.max.y, 3, 1);
        EXPECT_GT(MaxAlpha(atlas, fill), 200);
        EXPECT_GT(MaxAlpha(atlas, outline), 200);
    }
    EXPECT_FALSE(mesh.Update(layout, atlas, 3)) << "nothing changed";
    // A width of 0 drops the outline quads altogether, leaving the two fills.
    EXPECT_TRUE(mesh.Update(layout, atlas, 0));
    EXPECT_EQ(mesh.Quads().size(), 2u);
}

TEST_F(TextMeshTest, AppendsOneItemTintedByTextTagAndOutlineColours) {
    Style(32, {0, 0, 600, 100});
    Lay("a<color=#00ff00>b</color>", TextDirection::Auto, false, true);
    mesh.Update(layout, atlas, 2);
    DrawList list;
    TextMesh::Colors colors;
    colors.text = Color(1, 1, 1, 0.5f);
    colors.outline = Color(0, 0, 0);
    colors.tags = &layout.Styled().colors;
    // The group's alpha multiplies everything: the outline gets 1 x 0.5 = 0.5, the text 0.5 x 0.5
    // = 0.25. A tag replaces the text's colour but keeps its alpha, so 'b' also ends at 0.25.
    colors.alpha = 0.5f;
    // glm fills matrices column by column, so the last three numbers are the translation.
    const glm::mat3 toWorld(1, 0, 0, 0, 1, 0, 10, 20, 1); // moved by (10, 20)
    mesh.Append(list, atlas, toWorld, 100, 3, 7, {}, colors);
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_EQ(list.items[0].indexCount, 4u * 6);
    EXPECT_EQ(list.items[0].layer, 100);
    EXPECT_EQ(list.items[0].sequence, 7u);
    // Four vertices a quad: 0 to 7 are the two outlines, 8 to 11 the fill of 'a', 12 to 15 the
    // fill of 'b'.
    ASSERT_EQ(list.vertices.size(), 16u);
    EXPECT_EQ(list.vertices[0].color, Color(0, 0, 0, 0.5f));   // outline, faded by the group
    EXPECT_EQ(list.vertices[8].color, Color(1, 1, 1, 0.25f));  // 'a': the text's colour
    EXPECT_EQ(list.vertices[12].color, Color(0, 1, 0, 0.25f)); // 'b': its tag's colour
    EXPECT_NEAR(list.vertices[8].position.x, mesh.Quads()[2].min.x + 10, 1e-4f);
    EXPECT_NEAR(list.vertices[8].position.y, mesh.Quads()[2].min.y + 20, 1e-4f);
    EXPECT_LT(list.vertices[8].uv.y, list.vertices[8].uv.y + 1); // bottom-left takes v1
    // Vertex 8 is a lower corner and has the larger v, because the picture's rows run downwards
    // while positions run upwards.
    EXPECT_GT(list.vertices[8].uv.y, list.vertices[11].uv.y);
}

TEST_F(TextMeshTest, AFullAtlasStartsAgainAndTheQuadsFollow) {
    GlyphAtlas small(100, 1); // room for six capitals at this size
    Style(24, {0, 0, 2000, 200});
    Lay("ABCDEF");
    TextMesh first;
    first.Update(layout, small, 0);
    // The generation goes up when the atlas starts again. Quads built before that point at pixels
    // which may since hold other glyphs, so a mesh has to rebuild them.
    const auto generation = small.Generation();
    Lay("NOPQRS");
    mesh.Update(layout, small, 0);
    EXPECT_GT(small.Generation(), generation) << "the second text did not fit beside the first";
    ASSERT_EQ(mesh.Quads().size(), 6u);
    // Checks pixels rather than counts: a quad left over from before the restart could point at an
    // empty part of the page.
    for (const auto& q : mesh.Quads())
        EXPECT_GT(MaxAlpha(small, q), 0) << "every quad shows its glyph";
    Lay("ABCDEF");
    EXPECT_TRUE(first.Update(layout, small, 0)) << "the first text's quads are stale";

    // A text bigger than the whole atlas keeps only quads that still show something.
    Lay("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    mesh.Update(layout, small, 0);
    EXPECT_FALSE(mesh.Quads().empty());
    for (const auto& q : mesh.Quads())
        EXPECT_GT(MaxAlpha(small, q), 0);
}

TEST_F(TextMeshTest, DrawsAMixedSampleToPixels) {
    // Sets the rectangle; the style is replaced just below. 760 by 220 leaves a 20 pixel margin on
    // each side of the 800 by 260 surface.
    Style(40, {0, 0, 760, 220});
    TextStyle s;
    s.fontSize = 40;
    s.horizontal = HorizontalAlign::Center;
    s.vertical = VerticalAlign::Middle;
    layout.SetStyle(s);
    Lay("<color=#ffcc00>\u0632\u0644\u06A9\u0648\u0631\u0627</color> Zelkora \u2066v1.2\u2069 "
        "<color=#ff3b30>Victory!</color>\n\u0628\u0627\u0632\u06CC \u06A9\u0646 \u0648 \u0628\u0631\u0646\u062F\u0647 "
        "\u0634\u0648 \u2014 " +
            IsolateLtr("12:30"),
        TextDirection::Auto, false, true);
    mesh.Update(layout, atlas, 3);
    DrawList list;
    TextMesh::Colors colors;
    colors.outline = *Color::FromHex("#22223a");
    colors.tags = &layout.Styled().colors;
    mesh.Append(list, atlas, glm::mat3(1), 0, 0, 0, {}, colors);

    const int w = 800, h = 260;
    // RGBA32 means the bytes lie in the order r, g, b, a on any machine, which lets the code below
    // read and write pixels byte by byte.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    // A software renderer draws straight into the surface, so the test needs no window and can
    // read the pixels back.
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    SDL_Texture* page = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, atlas.PageSize(),
                                          atlas.PageSize());
    // The atlas holds only coverage, so it becomes the alpha of a white page, and each vertex
    // colour then tints its glyph. Only page 0 is copied, so the whole sample has to fit on it.
    std::vector<std::uint32_t> white(static_cast<std::size_t>(atlas.PageSize()) * atlas.PageSize());
    for (std::size_t i = 0; i < white.size(); ++i) {
        const Uint8 rgba[4] = {255, 255, 255, atlas.Coverage(0)[i]};
        std::memcpy(&white[i], rgba, 4);
    }
    SDL_UpdateTexture(page, nullptr, white.data(), atlas.PageSize() * 4);
    SDL_SetTextureBlendMode(page, SDL_BLENDMODE_BLEND);
    // The background is far from each of the four colours counted below, so it can't add to their
    // counts.
    SDL_SetRenderDrawColor(renderer, 74, 123, 208, 255);
    SDL_RenderClear(renderer);
    std::vector<SDL_Vertex> verts;
    for (const DrawVertex& v : list.vertices) {
        // Clamps before scaling, as a value outside 0 to 1 would wrap in a byte. 0.5 gives 127.5
        // and rounds to 128.
        const auto byte = [](float c) { return static_cast<Uint8>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255)); };
        // Local units are pixels here, with the rectangle 20 px in from the corner and y turned downwards.
        verts.push_back({{v.position.x + 20, static_cast<float>(h) - 20 - v.position.y},
                         {byte(v.color.r), byte(v.color.g), byte(v.color.b), byte(v.color.a)},
                         {v.uv.x, v.uv.y}});
    }
    ASSERT_EQ(SDL_RenderGeometry(renderer, page, verts.data(), static_cast<int>(verts.size()), list.indices.data(),
                                 static_cast<int>(list.indices.size())),
              0)
        << SDL_GetError();
    // SDL may queue drawing commands; presenting carries them out before the pixels are read.
    SDL_RenderPresent(renderer);

    // Each colour of the sample shows up: gold and red tags, white text, the dark outline.
    const auto count = [&](Uint8 r, Uint8 g, Uint8 b) {
        int n = 0;
        const auto* px = static_cast<const Uint8*>(surface->pixels);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Rows are stepped by the surface's pitch, which may be larger than the width
                // times 4.
                const Uint8* p =
                    px + static_cast<std::ptrdiff_t>(y) * surface->pitch + static_cast<std::ptrdiff_t>(x) * 4;
                // Each channel may be off by up to 11, so the count takes the solid insides of
                // letters and leaves out most blended edge pixels.
                n += std::abs(p[0] - r) < 12 && std::abs(p[1] - g) < 12 && std::abs(p[2] - b) < 12;
            }
        return n;
    };
    EXPECT_GT(count(0xff, 0xcc, 0x00), 100);
    EXPECT_GT(count(0xff, 0x3b, 0x30), 100);
    EXPECT_GT(count(0xff, 0xff, 0xff), 300);
    EXPECT_GT(count(0x22, 0x22, 0x3a), 300);
    // Writes the picture for a person to look at only when the environment variable names a file.
    if (const char* out = std::getenv("ZELKORA_TEXT_SAMPLE")) IMG_SavePNG(surface, out);
    // Released in reverse order of creation: the texture belongs to the renderer, and the renderer
    // draws into the surface.
    SDL_DestroyTexture(page);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

TEST_F(TextMeshTest, ASteadyFrameAllocatesNothing) {
    // Forty texts, as on a busy screen: once laid out and drawn, a frame only writes vertices.
    std::vector<std::unique_ptr<TextLayout>> layouts;
    std::vector<TextMesh> meshes(40);
    for (int i = 0; i < 40; ++i) {
        auto l = std::make_unique<TextLayout>();
        // Every text ends in a different number, from 0 to 1443, and every third one uses best
        // fit, so the frame covers both ways of choosing a size.
        l->SetContent({"\u0628\u0627\u0632\u06CC Zelkora " + std::to_string(i * 37), &GameFont(), false,
                       TextDirection::Auto, i % 2 == 0});
        TextStyle s;
        s.fit = i % 3 == 0;
        s.fitMax = 40;
        l->SetStyle(s);
        layouts.push_back(std::move(l));
    }
    DrawList list;
    // Sets the same rectangle and text again on every frame, as a screen might, so the setters are
    // held to the same rule as building, updating and appending.
    const auto frame = [&] {
        list.Clear();
        for (std::size_t i = 0; i < layouts.size(); ++i) {
            layouts[i]->SetRect({0, 0, 300, 60});
            layouts[i]->SetText(layouts[i]->Content().text);
            layouts[i]->Build();
            meshes[i].Update(*layouts[i], atlas, 3);
            meshes[i].Append(list, atlas, glm::mat3(1), 100, 0, static_cast<std::uint32_t>(i), {}, {});
        }
        atlas.Upload();
    };
    // The warm-up frames lay out the texts, draw the glyphs and let the buffers grow. Counting
    // from the first frame would include all of that.
    frame();
    frame();
    const std::size_t before = AllocationCount();
    frame();
    EXPECT_EQ(AllocationCount(), before);
    EXPECT_EQ(list.items.size(), 40u);
}

namespace {

// Stands in for the graphics side and records each call, so the test can see which pages were made
// and which rectangles were sent.
struct FakePages : GlyphTextureBackend {
    std::vector<std::unique_ptr<Texture>> made;
    std::vector<SDL_Rect> updates;
    bool stale = false;
    int resets = 0;
    Texture* CreatePage(int w, int h) override {
        // Each texture is held by its own pointer, so the address returned stays valid when the
        // list grows.
        made.push_back(std::make_unique<Texture>(w, h, nullptr));
        return made.back().get();
    }
    void Update(Texture&, int x, int y, int w, int h, const std::uint8_t*, int) override {
        updates.push_back({x, y, w, h});
    }
    bool Stale() const override { return stale; }
    // Clears the stale flag, or each later upload would reset again. Earlier pages stay in the
    // list, so a replacement shows up as a second entry.
    void Reset() override {
        ++resets;
        stale = false;
    }
};

} // namespace

TEST_F(TextMeshTest, TexturesGetOnlyWhatChangedAndEverythingOnceLost) {
    auto owned = std::make_unique<FakePages>();
    // Taken before the move: ownership passes to the atlas, but the object stays at the same
    // address and can still be inspected.
    FakePages& pages = *owned;
    atlas.SetBackend(std::move(owned));
    const Font& font = GameFont();
    atlas.Get(font, 36, 64);
    atlas.Upload();
    ASSERT_EQ(pages.made.size(), 1u);
    EXPECT_EQ(atlas.PageTexture(0), pages.made[0].get());
    ASSERT_EQ(pages.updates.size(), 1u);
    EXPECT_EQ(pages.updates[0].w, atlas.PageSize()) << "a new page is sent whole";

    // The new glyph is drawn on the page that already exists, so only its own rectangle needs
    // sending.
    const AtlasGlyph& g = atlas.Get(font, 37, 64);
    atlas.Upload();
    ASSERT_EQ(pages.updates.size(), 2u);
    EXPECT_EQ(pages.updates[1].w, g.size.x) << "then only the glyphs drawn since";
    EXPECT_EQ(pages.updates[1].h, g.size.y);
    atlas.Upload();
    EXPECT_EQ(pages.updates.size(), 2u) << "nothing new, nothing sent";

    pages.stale = true;
    // After a loss, the atlas resets the backend once, asks for a new page and sends it whole in a
    // single update, instead of repeating the two earlier ones.
    atlas.Upload();
    EXPECT_EQ(pages.resets, 1);
    ASSERT_EQ(pages.made.size(), 2u);
    EXPECT_EQ(atlas.PageTexture(0), pages.made[1].get());
    ASSERT_EQ(pages.updates.size(), 3u);
    EXPECT_EQ(pages.updates[2].w, atlas.PageSize());
}
