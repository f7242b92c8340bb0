// A steady frame of moving sprites batches into one draw call and allocates nothing, and neither does one
// of a laid-out canvas beside components still waiting to start.
#include "RenderFixture.h"
#include "engine/rendering/SpriteRenderer.h"
#include "engine/rendering/Texture.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/LayoutGroup.h"
#include "engine/widgets/RectTransform.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>

std::size_t AllocationCount(); // counted over the whole test program

using namespace engine;
using namespace engine::testing;

namespace {
struct Drift : Named<"TestDrift"> {
    float phase = 0;
    void Update() override {
        phase += Time::DeltaTime();
        GetTransform().SetLocalPosition({160 + 150 * std::sin(phase), 90 + 80 * std::cos(phase * 1.3f)});
        GetTransform().SetLocalRotation(phase * 40);
    }
};
} // namespace

TEST_F(RenderTest, ThreeHundredMovingSpritesDrawInOneCallWithoutAllocating) {
    auto texture = Texture::Create(16, 16);
    std::vector<std::uint32_t> white(256, 0xffffffff);
    texture->Update(0, 0, 16, 16, white.data(), 64);
    Sprite sprite{.name = "dot", .texture = texture.get(), .size = {16, 16}, .pixelsPerUnit = 1};
    for (int i = 0; i < 300; ++i) {
        Object& o = Object::Create("dot");
        auto& r = o.AddComponent<SpriteRenderer>();
        r.SetSprite(&sprite);
        r.SetColor(Color(static_cast<float>(i % 3) / 2, 0.5f, 1));
        o.AddComponent<Drift>().phase = static_cast<float>(i) * 0.1f;
    }
    // Buffers grow to their steady size, and the software GL driver compiles its shaders in the first
    // few frames (with C++ allocations of its own).
    app->Step(10);
    const auto drawn = app->GetRenderer().FramesDrawn();

    const std::size_t before = AllocationCount();
    const auto start = std::chrono::steady_clock::now();
    app->Step(20);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const std::size_t allocations = AllocationCount() - before;

    EXPECT_EQ(app->GetRenderer().FramesDrawn(), drawn + 20);
    EXPECT_EQ(app->GetRenderer().DrawCalls(), 1);
    EXPECT_EQ(app->GetRenderer().ItemCount(), 300u);
    EXPECT_EQ(allocations, 0u);
    std::printf("300 moving sprites: %.3f ms a frame (update, draw, present)\n",
                std::chrono::duration<double, std::milli>(elapsed).count() / 20);
}

TEST_F(RenderTest, ALaidOutCanvasAndComponentsWaitingToStartAllocateNothingInASteadyFrame) {
    Object& canvas = Object::Create("canvas");
    canvas.AddComponent<Canvas>();
    canvas.AddComponent<ColumnLayout>();
    for (int i = 0; i < 5; ++i) {
        Object& row = Object::Create("row", &canvas);
        row.AddComponent<RectTransform>().sizeDelta = {200, 20};
        row.AddComponent<RowLayout>();
        for (int j = 0; j < 3; ++j) {
            Object& cell = Object::Create("cell", &row);
            cell.AddComponent<RectTransform>().sizeDelta = {40, 20};
            cell.AddComponent<Image>();
        }
    }
    // An inactive object's component waits to start, and is looked at again every frame.
    Object& asleep = Object::Create("asleep");
    asleep.AddComponent<Drift>();
    asleep.SetActive(false);
    app->Step(10);

    const std::size_t before = AllocationCount();
    app->Step(20);
    EXPECT_EQ(AllocationCount() - before, 0u);
}
