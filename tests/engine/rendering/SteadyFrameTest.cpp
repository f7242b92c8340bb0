// A steady frame of moving sprites batches into one draw call and allocates nothing. Counting allocations
// replaces the global operator new of this test program; it counts only while a test asks it to, on the
// test's own thread.
#include "RenderFixture.h"
#include "engine/rendering/SpriteRenderer.h"
#include "engine/rendering/Texture.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {
thread_local bool counting = false;
thread_local long allocations = 0;
} // namespace

void* operator new(std::size_t size) {
    if (counting) ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (counting) ++allocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new(std::size_t size, std::align_val_t align) {
    if (counting) ++allocations;
    const auto a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) { return operator new(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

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

    allocations = 0;
    counting = true;
    const auto start = std::chrono::steady_clock::now();
    app->Step(20);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    counting = false;

    EXPECT_EQ(app->GetRenderer().FramesDrawn(), drawn + 20);
    EXPECT_EQ(app->GetRenderer().DrawCalls(), 1);
    EXPECT_EQ(app->GetRenderer().ItemCount(), 300u);
    EXPECT_EQ(allocations, 0);
    std::printf("300 moving sprites: %.3f ms a frame (update, draw, present)\n",
                std::chrono::duration<double, std::milli>(elapsed).count() / 20);
}
