// A particle burst through the real renderer: each particle is a quad of its sprite, tinted by its colour.
#include "engine/core/Random.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/rendering/Texture.h"
#include "rendering/RenderFixture.h"

#include <cmath>

using namespace engine;
using namespace engine::testing;

TEST_F(RenderTest, ABurstDrawsEveryParticleAsATintedQuadOfItsSprite) {
    // A soft white disc, 16 pixels across.
    auto texture = Texture::Create(16, 16);
    std::vector<std::uint32_t> disc(256);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const float d = std::hypot(static_cast<float>(x) - 7.5f, static_cast<float>(y) - 7.5f) / 8;
            const auto a = static_cast<std::uint32_t>(std::clamp(1 - d, 0.0f, 1.0f) * 255);
            disc[static_cast<std::size_t>(y) * 16 + static_cast<std::size_t>(x)] =
                (a << 24) | 0xffffff; // RGBA8 little-endian: alpha on top
        }
    texture->Update(0, 0, 16, 16, disc.data(), 64);
    Sprite spark{.name = "spark", .texture = texture.get(), .size = {16, 16}};

    engine::Random::Seed(5);
    Object& o = Object::Create("explosion");
    o.transform.SetLocalPosition({160, 90});
    auto& ps = o.AddComponent<ParticleSystem>();
    ps.looping = false;
    ps.rate = 0;
    ps.bursts = {{.time = 0, .count = 60}};
    ps.shape = {.type = ParticleShape::Circle, .radius = 10};
    ps.startSpeed = Range(20, 70);
    ps.startSize = Range(8, 20);
    ps.startLifetime = 2;
    ps.startColor = ColorRange(*Color::FromHex("#ffc233"), *Color::FromHex("#ff4d4d"));
    ps.gravity = {0, -30};
    ps.drag = 0.5f;
    ps.SetSprite(&spark);
    app->Step(30); // half a second
    ASSERT_EQ(ps.ParticleCount(), 60u);
    const Pixels frame = Capture();
    const int lit = frame.Count([](auto px) { return px[0] > 120 && px[2] < 120; });
    EXPECT_GT(lit, 1500); // warm, not white: each quad took its colour
    EXPECT_EQ(app->GetRenderer().DrawCalls(), 1);
}
