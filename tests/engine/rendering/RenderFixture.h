#pragma once
// A headless App on a 320x180 window with a camera that maps one world unit to one pixel: world (x, y) is
// pixel (x, 180 - y). Frames are read back through Screenshot, which also leaves the PNG to look at.
#include "engine/app/App.h"
#include "engine/core/Time.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/Renderer.h"
#include "engine/rendering/Sprite.h"
#include "engine/rendering/SpriteMesh.h"
#include "engine/scene/Object.h"
#include "engine/scene/Runtime.h"

#include <SDL_image.h>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace engine::testing {

/// A plain rectangle, or a sprite, drawn through AppendSprite in the object's local units.
struct Box : Named<"TestBox", Renderable> {
    SpriteDrawSpec spec;
    Box(glm::vec2 min, glm::vec2 size, Color c) {
        spec.min = min;
        spec.size = size;
        color = c;
    }
    void Draw(DrawContext& ctx) override {
        spec.color = color;
        AppendSprite(ctx, GetTransform().LocalToWorld(), layer, order, spec);
    }
};

struct Pixels {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    /// Channels 0..255 of pixel (x, y), y down.
    std::array<int, 4> At(int x, int y) const {
        const std::size_t i =
            (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
    /// The pixel under world point (x, y) of the fixture's camera.
    std::array<int, 4> World(float x, float y) const { return At(static_cast<int>(x), static_cast<int>(180 - y)); }
    int Count(auto&& predicate) const {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (predicate(At(x, y))) ++n;
        return n;
    }
};

struct RenderTest : ::testing::Test {
    // One window for the whole process: the GL driver is loaded once and stays, as in the game.
    static inline App* app = nullptr;

    void SetUp() override {
        Runtime::Main().Reset();
        Time::Reset();
        if (!app) {
            app = new App(AppOptions{.windowSize = {320, 180}, .headless = true});
            ASSERT_TRUE(app->Open());
        }
        SDL_SetWindowSize(app->Window(), 320, 180);
        app->Step();
        Object& eye = Object::Create("Camera");
        eye.transform.SetLocalPosition({160, 90});
        auto& camera = eye.AddComponent<Camera>();
        camera.SetSize(90);
        camera.SetBackground(Color::Black());
    }
    void TearDown() override {
        Runtime::Main().Reset();
        Sprites::Clear();
    }

    Box& AddBox(glm::vec2 min, glm::vec2 size, Color c, Object* parent = nullptr) {
        return Object::Create("box", parent).AddComponent<Box>(min, size, c);
    }

    /// Saves the frame under the test's name and reads it back.
    Pixels Capture(const std::string& tag = "") {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string path =
            ::testing::TempDir() + std::string(info->test_suite_name()) + "." + info->name() + tag + ".png";
        Pixels out;
        if (!app->GetRenderer().Screenshot(path)) return out;
        SDL_Surface* loaded = IMG_Load(path.c_str());
        if (!loaded) return out;
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        out.width = rgba->w;
        out.height = rgba->h;
        out.rgba.resize(static_cast<std::size_t>(rgba->w * rgba->h * 4));
        for (int y = 0; y < rgba->h; ++y)
            std::memcpy(out.rgba.data() + static_cast<std::size_t>(y * rgba->w * 4),
                        static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch,
                        static_cast<std::size_t>(rgba->w * 4));
        SDL_FreeSurface(rgba);
        return out;
    }
};

inline bool Near(const std::array<int, 4>& px, int r, int g, int b, int tolerance = 8) {
    return std::abs(px[0] - r) <= tolerance && std::abs(px[1] - g) <= tolerance && std::abs(px[2] - b) <= tolerance;
}

} // namespace engine::testing
