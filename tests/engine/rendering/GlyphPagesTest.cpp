// A text whose glyphs landed on more than one atlas page still draws every outline under every glyph.
#include "../text/TextTestSupport.h"
#include "RenderFixture.h"
#include "engine/text/GlyphAtlas.h"
#include "engine/text/TextMesh.h"

using namespace engine;
using namespace engine::testing;

namespace {

// The quads of one laid-out text from an atlas of its own, through the renderer.
struct MeshDraw : Named<"TestMesh", Renderable> {
    GlyphAtlas* atlas = nullptr;
    TextMesh* mesh = nullptr;
    void Draw(DrawContext& ctx) override {
        atlas->Upload();
        TextMesh::Colors colors; // white glyphs, black outlines
        mesh->Append(ctx.list, *atlas, GetTransform().LocalToWorld(), layer, order, ctx.sequence, ctx.clip, colors);
    }
};

bool White(const std::array<int, 4>& px) { return px[0] > 200 && px[1] > 200 && px[2] > 200; }

// Whether some outline lies on a later page than some glyph, so that drawing page by page would put it on top.
bool OutlineAfterGlyph(const TextMesh& mesh) {
    int firstFillPage = 1 << 20, lastOutlinePage = -1;
    for (const auto& q : mesh.Quads())
        if (q.color == TextMesh::kOutline)
            lastOutlinePage = std::max<int>(lastOutlinePage, q.page);
        else
            firstFillPage = std::min<int>(firstFillPage, q.page);
    return lastOutlinePage > firstFillPage;
}

} // namespace

TEST_F(RenderTest, OutlinesStayUnderTheirGlyphsAcrossAtlasPages) {
    TextLayout layout;
    layout.SetContent({"00:19 110", &GameFont(), false, TextDirection::LeftToRight, false});
    TextStyle style;
    style.fontSize = 36;
    style.wrap = false;
    layout.SetStyle(style);
    layout.SetRect({-150, -30, 300, 60});
    layout.Build();
    constexpr float kOutline = 3;

    const auto draw = [&](GlyphAtlas& atlas, TextMesh& mesh, const std::string& tag) {
        Runtime::Main().Reset();
        Object& eye = Object::Create("Camera");
        eye.transform.SetLocalPosition({160, 90});
        eye.AddComponent<Camera>().SetSize(90);
        Object& label = Object::Create("label");
        label.transform.SetLocalPosition({160, 90});
        auto& draw = label.AddComponent<MeshDraw>();
        draw.atlas = &atlas;
        draw.mesh = &mesh;
        return Capture(tag).Count(White);
    };

    GlyphAtlas roomy(1024, 1);
    roomy.UseTextures();
    TextMesh whole;
    whole.Update(layout, roomy, kOutline);
    const int expected = draw(roomy, whole, "-one-page");
    ASSERT_GT(expected, 300);

    // The glyphs were cached first by a text without an outline, then other texts filled their page, so
    // the outlines go onto a later page than the glyphs they lie under.
    GlyphAtlas tight(256, 4);
    TextMesh plain, split;
    plain.Update(layout, tight, 0);
    for (std::uint32_t glyph = 40; tight.PageCount() < 2; ++glyph)
        tight.Get(GameFont(), glyph, 90);
    split.Update(layout, tight, kOutline);
    ASSERT_EQ(tight.Generation(), 1u);
    ASSERT_TRUE(OutlineAfterGlyph(split));
    tight.UseTextures();
    EXPECT_NEAR(draw(tight, split, "-pages"), expected, expected / 20.0) << "an outline on a later page covered glyphs";
}
