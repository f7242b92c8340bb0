// The renderer against real pixels: sorting, clipping, group alpha, fills, slices, flips, batching, and
// frames that are not drawn because nothing changed.
#include "RenderFixture.h"
#include "engine/rendering/SpriteRenderer.h"
#include "engine/rendering/SubtreeEffect.h"
#include "engine/rendering/Texture.h"

using namespace engine;
using namespace engine::testing;

namespace {

const Color Red{1, 0, 0}, Green{0, 1, 0}, Blue{0, 0, 1};

bool Lit(const std::array<int, 4>& px) { return px[0] + px[1] + px[2] > 384; }

// A texture of solid colours: one per cell of a `cols` x `rows` grid of `cell`-pixel squares, rows from the top.
std::unique_ptr<Texture> Grid(int cols, int rows, int cell, std::vector<std::uint32_t> colours) {
    auto texture = Texture::Create(cols * cell, rows * cell);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(cols * cell * rows * cell));
    for (int y = 0; y < rows * cell; ++y)
        for (int x = 0; x < cols * cell; ++x) {
            const int at = y * cols * cell + x, colour = (y / cell) * cols + x / cell;
            pixels[static_cast<std::size_t>(at)] = colours[static_cast<std::size_t>(colour)];
        }
    texture->Update(0, 0, cols * cell, rows * cell, pixels.data(), cols * cell * 4);
    return texture;
}

constexpr std::uint32_t R = 0xff0000ff, G = 0xff00ff00, B = 0xffff0000; // RGBA in memory order

// Hides its object when it starts, as a panel that waits to be opened does.
struct HidesWhenStarted : Named<"HidesWhenStarted"> {
    void Start() override { GetObject().SetActive(false); }
};

} // namespace

TEST_F(RenderTest, SortsByLayerThenOrderThenHierarchy) {
    AddBox({10, 10}, {100, 100}, Red).order = 1;
    AddBox({50, 50}, {100, 100}, Green); // later but lower order: under the red one
    AddBox({90, 30}, {40, 40}, Blue).layer = 1;
    Object& parent = Object::Create("parent");
    parent.AddComponent<Box>(glm::vec2(200, 10), glm::vec2(60, 60), Red);
    AddBox({220, 30}, {60, 60}, Green, &parent); // a child draws over its parent at equal keys
    const Pixels frame = Capture();
    EXPECT_TRUE(Near(frame.World(70, 70), 255, 0, 0));
    EXPECT_TRUE(Near(frame.World(140, 140), 0, 255, 0));
    EXPECT_TRUE(Near(frame.World(100, 50), 0, 0, 255));
    EXPECT_TRUE(Near(frame.World(230, 50), 0, 255, 0));
    EXPECT_TRUE(Near(frame.World(205, 15), 255, 0, 0));
}

TEST_F(RenderTest, ClipRegionsClipTheirSubtreeAndIntersect) {
    Object& outer = Object::Create("outer");
    outer.AddComponent<ClipRegion>().SetRect({20, 20}, {200, 100});
    AddBox({0, 0}, {320, 180}, Red, &outer);
    Object& inner = Object::Create("inner", &outer);
    inner.AddComponent<ClipRegion>().SetRect({100, 0}, {200, 60});
    AddBox({0, 0}, {320, 180}, Green, &inner);
    AddBox({0, 150}, {320, 30}, Blue); // outside both: not clipped
    const Pixels frame = Capture();
    EXPECT_TRUE(Near(frame.World(10, 60), 0, 0, 0));    // left of the outer clip
    EXPECT_TRUE(Near(frame.World(50, 100), 255, 0, 0)); // outer only
    EXPECT_TRUE(Near(frame.World(150, 40), 0, 255, 0)); // both
    EXPECT_TRUE(Near(frame.World(250, 40), 0, 0, 0));   // inner reaches further, but the outer clip wins
    EXPECT_TRUE(Near(frame.World(150, 10), 0, 0, 0));
    EXPECT_TRUE(Near(frame.World(250, 165), 0, 0, 255));
    // Clips that don't meet hide everything under them.
    inner.GetComponent<ClipRegion>()->SetRect({300, 0}, {10, 10});
    EXPECT_EQ(Capture("-disjoint").Count([](auto px) { return px[1] > 128; }), 0);
}

TEST_F(RenderTest, GroupAlphaFadesTheWholeSubtree) {
    Object& panel = Object::Create("panel");
    auto& fade = panel.AddComponent<GroupAlpha>();
    panel.AddComponent<Box>(glm::vec2(0, 0), glm::vec2(100, 100), Color::White());
    AddBox({50, 50}, {100, 100}, Red, &panel);
    fade.SetAlpha(0.5f);
    Pixels frame = Capture();
    EXPECT_TRUE(Near(frame.World(20, 20), 128, 128, 128));
    // The half-faded red lies over the half-faded white, as a fade of the composed panel would not:
    // each renderable fades on its own, in draw order.
    EXPECT_TRUE(Near(frame.World(75, 75), 191, 64, 64));
    EXPECT_TRUE(Near(frame.World(120, 120), 128, 0, 0));
    fade.SetAlpha(0);
    frame = Capture("-hidden");
    EXPECT_EQ(frame.Count(Lit), 0);
}

TEST_F(RenderTest, RadialFillDrawsItsShareClockwiseFromTheOrigin) {
    struct Case {
        float amount;
        int origin;
        glm::vec2 lit, dark; // a point of each quadrant centre that must be lit / dark
    };
    const Case cases[] = {
        {0.25f, 0, {135, 115}, {85, 115}}, // top, clockwise: the top-right quadrant
        {0.5f, 0, {135, 65}, {85, 65}},    // the right half
        {0.75f, 0, {85, 65}, {85, 115}},   // all but the top-left quadrant
        {0.125f, 0, {115, 130}, {150, 100}},
        {0.25f, 2, {85, 65}, {135, 65}}, // from the bottom: the bottom-left quadrant
    };
    auto& box = AddBox({60, 40}, {100, 100}, Color::White());
    box.spec.filled = true;
    box.spec.fillMethod = FillMethod::Radial360;
    for (const Case& c : cases) {
        box.spec.fillAmount = c.amount;
        box.spec.fillOrigin = c.origin;
        Renderable::MarkDirty();
        const Pixels frame = Capture("-" + std::to_string(c.amount) + "-" + std::to_string(c.origin));
        EXPECT_NEAR(frame.Count(Lit), c.amount * 10000, 150) << c.amount << " from " << c.origin;
        EXPECT_TRUE(Lit(frame.World(c.lit.x, c.lit.y))) << c.amount << " from " << c.origin;
        EXPECT_FALSE(Lit(frame.World(c.dark.x, c.dark.y))) << c.amount << " from " << c.origin;
    }
}

TEST_F(RenderTest, LinearFillsCutFromTheirOrigin) {
    auto& box = AddBox({0, 0}, {100, 50}, Color::White());
    box.spec.filled = true;
    box.spec.fillAmount = 0.3f;
    box.spec.fillOrigin = 1; // from the right
    Pixels frame = Capture();
    EXPECT_NEAR(frame.Count(Lit), 1500, 60);
    EXPECT_TRUE(Lit(frame.World(90, 25)));
    EXPECT_FALSE(Lit(frame.World(50, 25)));
    box.spec.fillMethod = FillMethod::Vertical;
    box.spec.fillOrigin = 0; // from the bottom
    Renderable::MarkDirty();
    frame = Capture("-vertical");
    EXPECT_TRUE(Lit(frame.World(50, 5)));
    EXPECT_FALSE(Lit(frame.World(50, 25)));
}

TEST_F(RenderTest, SlicedCornersKeepTheirSizeAndFlipsMirror) {
    // 30x30 pixels: red corners, green edges, blue middle, each 10 pixels.
    auto texture = Grid(3, 3, 10, {R, G, R, G, B, G, R, G, R});
    Sprite sprite{.name = "panel", .texture = texture.get(), .size = {30, 30}, .border = {10, 10, 10, 10}};
    auto& box = AddBox({20, 20}, {150, 90}, Color::White());
    box.spec.sprite = &sprite;
    box.spec.sliced = true;
    const Pixels frame = Capture();
    for (glm::vec2 corner : {glm::vec2(25, 25), glm::vec2(25, 105), glm::vec2(165, 105), glm::vec2(165, 25)})
        EXPECT_TRUE(Near(frame.World(corner.x, corner.y), 255, 0, 0)) << corner.x << "," << corner.y;
    // A corner is exactly its ten pixels wide; the stretched edge blends into it only on its own side.
    EXPECT_TRUE(Near(frame.World(29.5f, 25), 255, 0, 0));
    EXPECT_FALSE(Near(frame.World(30.5f, 25), 255, 0, 0));
    EXPECT_TRUE(Near(frame.World(40, 25), 0, 255, 0));
    EXPECT_TRUE(Near(frame.World(95, 25), 0, 255, 0));
    EXPECT_TRUE(Near(frame.World(25, 65), 0, 255, 0));
    EXPECT_TRUE(Near(frame.World(95, 65), 0, 0, 255));

    // Left half red, right half blue; flipped it reads the other way.
    auto halves = Grid(2, 1, 4, {R, B});
    Sprite plain{.name = "halves", .texture = halves.get(), .size = {8, 4}};
    box.spec = {.sprite = &plain, .min = {200, 20}, .size = {100, 50}, .flipX = true};
    Renderable::MarkDirty();
    const Pixels flipped = Capture("-flipped");
    EXPECT_TRUE(Near(flipped.World(220, 45), 0, 0, 255));
    EXPECT_TRUE(Near(flipped.World(280, 45), 255, 0, 0));
}

TEST_F(RenderTest, SpriteRendererStandsOnItsPivotAndMirrorsAboutIt) {
    auto halves = Grid(2, 1, 4, {R, B});
    Sprite sprite{.name = "halves", .texture = halves.get(), .size = {80, 40}, .pivot = {0.25f, 0}, .pixelsPerUnit = 1};
    Object& o = Object::Create("sprite");
    o.transform.SetLocalPosition({100, 50});
    auto& r = o.AddComponent<SpriteRenderer>();
    r.SetSprite(&sprite);
    Pixels frame = Capture();
    EXPECT_TRUE(Near(frame.World(85, 60), 255, 0, 0)); // spans x 80..160, y 50..90
    EXPECT_TRUE(Near(frame.World(150, 60), 0, 0, 255));
    EXPECT_FALSE(Lit(frame.World(100, 45)));
    r.SetFlip(true, false); // now x 40..120, blue on the left
    frame = Capture("-flipped");
    EXPECT_TRUE(Near(frame.World(45, 60), 0, 0, 255));
    EXPECT_TRUE(Near(frame.World(115, 60), 255, 0, 0));
    EXPECT_FALSE(Lit(frame.World(150, 60)));
}

TEST_F(RenderTest, DrawsOnlyFramesInWhichSomethingChanged) {
    Renderer& renderer = app->GetRenderer();
    auto& box = AddBox({0, 0}, {10, 10}, Red);
    app->Step();
    const auto drawn = renderer.FramesDrawn();
    app->Step(3);
    EXPECT_EQ(renderer.FramesDrawn(), drawn);

    const std::function<void()> changes[] = {
        [&] { box.GetTransform().SetLocalPosition({5, 5}); },
        [&] { box.SetColor(Green); },
        [&] { box.GetObject().SetActive(false); },
        [&] { box.GetObject().SetActive(true); },
        [&] { box.SetEnabled(false); },
        [&] { AddBox({50, 50}, {10, 10}, Blue); },
        [&] { SDL_SetWindowSize(app->Window(), 400, 180); },
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        const auto before = renderer.FramesDrawn();
        changes[i]();
        app->Step(3);
        EXPECT_EQ(renderer.FramesDrawn(), before + 1) << "change " << i;
    }
    // Changes that show nothing draw nothing: a hidden box moving, an empty object made.
    const auto before = renderer.FramesDrawn();
    box.GetTransform().SetLocalPosition({30, 30});
    box.SetColor(Red);
    Object::Create("empty");
    app->Step(3);
    EXPECT_EQ(renderer.FramesDrawn(), before);
    EXPECT_EQ(renderer.OutputSize(), glm::ivec2(400, 180));
    EXPECT_EQ(Camera::ScreenSize(), glm::vec2(400, 180));
}

TEST_F(RenderTest, BatchesWhatSharesTextureAndClipWithoutChangingWhatIsOnTop) {
    auto texture = Grid(1, 1, 2, {R});
    Sprite sprite{.name = "dot", .texture = texture.get(), .size = {2, 2}};
    auto dot = [&](glm::vec2 min, glm::vec2 size) -> Box& {
        auto& box = AddBox(min, size, Color::White());
        box.spec.sprite = &sprite;
        return box;
    };
    for (int i = 0; i < 300; ++i) {
        const int row = i / 30;
        dot({static_cast<float>(i % 30) * 10, static_cast<float>(row) * 10}, {8, 8});
    }
    app->Step();
    EXPECT_EQ(app->GetRenderer().DrawCalls(), 1);

    // A plain box amid them in draw order that overlaps none of them: it can go after them all.
    AddBox({0, 150}, {20, 20}, Blue).GetObject().SetSiblingIndex(100);
    app->Step();
    EXPECT_EQ(app->GetRenderer().DrawCalls(), 2);

    // A sprite, a box over it, a sprite over that: three calls, and each stays over the one before.
    dot({100, 140}, {20, 20});
    AddBox({110, 140}, {20, 20}, Green);
    dot({120, 140}, {20, 20});
    app->Step();
    EXPECT_EQ(app->GetRenderer().DrawCalls(), 4);
    const Pixels frame = Capture();
    EXPECT_TRUE(Near(frame.World(105, 150), 255, 0, 0));
    EXPECT_TRUE(Near(frame.World(115, 150), 0, 255, 0));
    EXPECT_TRUE(Near(frame.World(125, 150), 255, 0, 0));
    EXPECT_TRUE(Near(frame.World(10, 160), 0, 0, 255));
}

TEST_F(RenderTest, BatchesAcrossLayersAndOrdersOnlyWhereNothingInBetweenOverlaps) {
    auto texture = Grid(1, 1, 2, {R});
    Sprite sprite{.name = "dot", .texture = texture.get(), .size = {2, 2}};
    const auto add = [&](glm::vec2 min, bool textured, Color c, int layer, int order) {
        auto& box = AddBox(min, {20, 20}, c);
        if (textured) box.spec.sprite = &sprite;
        box.layer = layer;
        box.order = order;
    };
    add({10, 10}, true, Color::White(), 0, 0);   // a sprite
    add({20, 10}, false, Green, 1, 0);           // a box over it, a layer up
    add({200, 100}, true, Color::White(), 1, 3); // a sprite far from both: it joins the first
    add({250, 100}, false, Blue, 2, 0);          // a box far from all: drawn with neither box's neighbours
    app->Step();
    EXPECT_EQ(app->GetRenderer().DrawCalls(), 3);
    const Pixels frame = Capture();
    EXPECT_TRUE(Near(frame.World(15, 20), 255, 0, 0));
    EXPECT_TRUE(Near(frame.World(25, 20), 0, 255, 0)) << "the box stays over the sprite of the layer below";
    EXPECT_TRUE(Near(frame.World(210, 110), 255, 0, 0));
    EXPECT_TRUE(Near(frame.World(260, 110), 0, 0, 255));
}

TEST(Camera, KeepsTheReferenceAreaVisibleAtEveryAspect) {
    Runtime::Main().Reset();
    struct Case {
        glm::vec2 screen, half;
    };
    const Case cases[] = {
        {{1280, 720}, {6.4f, 3.6f}},
        {{1920, 1080}, {6.4f, 3.6f}},
        {{2520, 1080}, {8.4f, 3.6f}}, // 21:9: wider
        {{1024, 768}, {6.4f, 4.8f}},  // 4:3: taller
    };
    Object& o = Object::Create("camera");
    o.transform.SetLocalPosition({1, -2});
    auto& camera = o.AddComponent<Camera>();
    const glm::vec2 saved = Camera::ScreenSize();
    for (const Case& c : cases) {
        Camera::SetScreenSize(c.screen);
        const glm::vec2 half = camera.HalfExtents();
        EXPECT_NEAR(half.x, c.half.x, 1e-4) << c.screen.x << "x" << c.screen.y;
        EXPECT_NEAR(half.y, c.half.y, 1e-4) << c.screen.x << "x" << c.screen.y;
        const glm::vec2 topLeft = camera.ScreenToWorld({0, 0});
        EXPECT_NEAR(topLeft.x, 1 - c.half.x, 1e-4);
        EXPECT_NEAR(topLeft.y, -2 + c.half.y, 1e-4);
        const glm::vec2 back = camera.WorldToScreen(camera.ScreenToWorld({100, 300}));
        EXPECT_NEAR(back.x, 100, 1e-3);
        EXPECT_NEAR(back.y, 300, 1e-3);
    }
    Camera::SetScreenSize(saved);
    EXPECT_EQ(Camera::Main(), &camera);
    Runtime::Main().Reset();
    EXPECT_EQ(Camera::Main(), nullptr);
}

TEST_F(RenderTest, AResizedWindowIsDrawnWhole) {
    AddBox({-1000, -1000}, {2000, 2000}, Red);
    SDL_SetWindowSize(app->Window(), 640, 360);
    app->Step();
    const Pixels frame = Capture();
    ASSERT_EQ(frame.width, 640);
    ASSERT_EQ(frame.height, 360);
    for (glm::ivec2 p : {glm::ivec2(0, 0), glm::ivec2(639, 359), glm::ivec2(639, 0), glm::ivec2(0, 359)})
        EXPECT_TRUE(Near(frame.At(p.x, p.y), 255, 0, 0)) << p.x << "," << p.y;
}

TEST_F(RenderTest, ASceneIsFirstDrawnOnceItsObjectsHaveStarted) {
    Runtime::Main().SetSceneList({"Menu"});
    Runtime::Main().SetSceneLoader([this](Scene&) {
        Object& eye = Object::Create("Camera");
        eye.transform.SetLocalPosition({160, 90});
        auto& camera = eye.AddComponent<Camera>();
        camera.SetSize(90);
        camera.SetBackground(Color::Black());
        AddBox({0, 0}, {320, 180}, Red).GetObject().AddComponent<HidesWhenStarted>();
        AddBox({10, 10}, {20, 20}, Green);
    });
    Renderer& renderer = app->GetRenderer();
    Runtime::Main().LoadScene(0);
    const auto drawn = renderer.FramesDrawn();
    app->Step(); // loads the scene at its end: its panel has not hidden itself yet
    EXPECT_EQ(renderer.FramesDrawn(), drawn);
    app->Step();
    EXPECT_EQ(renderer.FramesDrawn(), drawn + 1);
    const Pixels shot = Capture();
    EXPECT_TRUE(Near(shot.World(20, 20), 0, 255, 0));
    EXPECT_TRUE(Near(shot.World(200, 100), 0, 0, 0)); // never the panel
    Runtime::Main().SetSceneLoader({});
    Runtime::Main().SetSceneList({});
}
