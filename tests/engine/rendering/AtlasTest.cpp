// The built atlas: the art build's metrics for the sample drawings under art/dev, and those sprites drawn.
#include "RenderFixture.h"
#include "engine/assets/Assets.h"
#include "engine/rendering/SpriteRenderer.h"
#include "engine/rendering/Texture.h"

#include <chrono>

using namespace engine;
using namespace engine::testing;

namespace {
std::string IndexFile() { return Assets::PathOf("atlas/index.json").string(); }
} // namespace

TEST_F(RenderTest, TheAtlasHoldsEachSpriteWithItsMetrics) {
    ASSERT_TRUE(Sprites::Load(IndexFile()));
    struct Case {
        const char* name;
        glm::vec2 size, pivot, sourceOrigin;
        glm::vec4 border;
    };
    const Case cases[] = {
        {"dev/slice/frame", {60, 60}, {0.5f, 0.5f}, {40, 60}, {20, 20, 20, 20}},
        {"dev/slice/disc", {60, 60}, {0.5f, 1}, {150, 80}, {0, 0, 0, 0}}, // pivot at its top edge
        {"dev/dot", {32, 32}, {0.5f, 0.5f}, {20, 20}, {0, 0, 0, 0}},      // a drawing without groups
        {"dev/flag/cloth@blue", {80, 40}, {0, 0}, {10, 10}, {0, 0, 0, 0}},
        {"dev/flag/cloth@red", {80, 40}, {0, 0}, {10, 10}, {0, 0, 0, 0}},
        {"dev/flag/pole@red", {4, 54}, {0.5f, 0}, {6, 2}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const Sprite* s = Sprites::Find(c.name);
        ASSERT_NE(s, nullptr) << c.name;
        EXPECT_NEAR(s->size.x, c.size.x, 0.5f) << c.name;
        EXPECT_NEAR(s->size.y, c.size.y, 0.5f) << c.name;
        EXPECT_NEAR(s->pivot.x, c.pivot.x, 0.01f) << c.name;
        EXPECT_NEAR(s->pivot.y, c.pivot.y, 0.01f) << c.name;
        EXPECT_NEAR(s->sourceOrigin.x, c.sourceOrigin.x, 0.5f) << c.name;
        EXPECT_NEAR(s->sourceOrigin.y, c.sourceOrigin.y, 0.5f) << c.name;
        EXPECT_EQ(s->border, c.border) << c.name;
        // Rasterised at twice the reference size.
        const float pixels = (s->uv.z - s->uv.x) * static_cast<float>(s->texture->Width());
        EXPECT_NEAR(pixels, 2 * s->size.x, 1) << c.name;
    }
    EXPECT_EQ(Sprites::Find("dev/flag/cloth"), nullptr); // a team drawing has only its two skins
    EXPECT_EQ(Sprites::Find("dev/slice"), nullptr);      // a drawing with groups is only its groups
    EXPECT_EQ(Sprites::Get("dev/no-such-sprite"), nullptr);
}

TEST_F(RenderTest, AtlasSpritesDrawSlicedTeamColouredAndInOneBatch) {
    ASSERT_TRUE(Sprites::Load(IndexFile()));
    // The frame stretched to 180x90: its 20-pixel corners stay 20 pixels.
    auto& frame = AddBox({10, 10}, {180, 90}, Color::White());
    frame.spec.sprite = Sprites::Get("dev/slice/frame");
    frame.spec.sliced = true;
    frame.spec.sprite->texture->Prefetch(); // read ahead of its first draw: the same pixels arrive
    for (auto [skin, y] : {std::pair("dev/flag/cloth@blue", 120.0f), std::pair("dev/flag/cloth@red", 40.0f)}) {
        Object& flag = Object::Create(skin);
        flag.transform.SetLocalPosition({210, y});
        auto& r = flag.AddComponent<SpriteRenderer>();
        r.SetSprite(skin);
        r.SetSize({80, 40}); // world units: one to a reference pixel here
    }
    app->Step();
    const Pixels frameShot = Capture();
    EXPECT_EQ(app->GetRenderer().DrawCalls(), 1); // every sprite of art/dev sits on one page
    for (glm::vec2 p : {glm::vec2(12, 12), glm::vec2(28, 28), glm::vec2(172, 82), glm::vec2(12, 82)})
        EXPECT_TRUE(Near(frameShot.World(p.x, p.y), 255, 0, 0)) << p.x << "," << p.y;
    EXPECT_TRUE(Near(frameShot.World(40, 20), 0, 255, 0));  // the bottom edge, past the corner
    EXPECT_TRUE(Near(frameShot.World(100, 55), 0, 0, 255)); // the middle
    // The cloth's middle tone as drawn, and its red counterpart.
    EXPECT_TRUE(Near(frameShot.World(250, 140), 0x2f, 0x8f, 0xff));
    EXPECT_TRUE(Near(frameShot.World(250, 60), 0xff, 0x4d, 0x4d));
    EXPECT_TRUE(Near(frameShot.World(250, 45), 0xa9, 0x23, 0x30)); // dark band at the bottom
}

TEST_F(RenderTest, PagesAShownSceneDoesNotDrawAreReleasedAndReadAgainWhenDrawn) {
    ASSERT_TRUE(Sprites::Load(IndexFile()));
    const Sprite* kept = Sprites::Get("dev/slice/frame");
    const Sprite* dropped = Sprites::Get("splash/logo/logo");
    ASSERT_TRUE(kept && dropped);
    ASSERT_NE(kept->texture, dropped->texture); // two pages
    auto& frame = AddBox({10, 10}, {180, 90}, Color::White());
    frame.spec.sprite = kept;
    frame.spec.sliced = true;
    auto& logo = AddBox({200, 100}, {110, 30}, Color::White());
    logo.spec.sprite = dropped;
    Renderer& renderer = app->GetRenderer();

    renderer.ReleaseUndrawnAfterNextFrame(); // both are drawn: both stay
    app->Step();
    const Pixels before = Capture("-before");
    EXPECT_TRUE(kept->texture->Resident());
    EXPECT_TRUE(dropped->texture->Resident());

    logo.GetObject().SetActive(false);
    app->Step(); // asked for once only
    EXPECT_TRUE(dropped->texture->Resident());
    renderer.ReleaseUndrawnAfterNextFrame();
    app->Step();
    EXPECT_TRUE(kept->texture->Resident());
    EXPECT_FALSE(dropped->texture->Resident());

    logo.GetObject().SetActive(true);
    app->Step();
    EXPECT_TRUE(dropped->texture->Resident());
    const Pixels after = Capture("-after");
    ASSERT_EQ(after.rgba.size(), before.rgba.size());
    EXPECT_TRUE(after.rgba == before.rgba); // read again, the same picture
}

// A page read ahead goes to the GPU on the first frame after its read is done, drawn or not, so that the frame
// that first draws it has nothing left to do for it.
TEST_F(RenderTest, APageReadAheadIsUploadedOnceReadBeforeAnythingDrawsIt) {
    ASSERT_TRUE(Sprites::Load(IndexFile()));
    const Sprite* logo = Sprites::Get("splash/logo/logo");
    ASSERT_TRUE(logo && logo->texture);
    app->Step();
    EXPECT_FALSE(logo->texture->Resident()) << "nothing asked for it";
    logo->texture->Prefetch();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!logo->texture->Resident() && std::chrono::steady_clock::now() < end)
        app->Step(); // the read runs on a thread of its own meanwhile
    EXPECT_TRUE(logo->texture->Resident());
    EXPECT_EQ(app->GetRenderer().ItemCount(), 0u);
}
