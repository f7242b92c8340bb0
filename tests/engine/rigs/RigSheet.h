#pragma once
// The shipped rigs drawn through the engine's renderer: the fixture that draws them with the game's atlas, and
// the contact sheet, a grid of 320x180 screenshots put together, that goes to test-output/ beside the built assets.
#include "RigFixture.h"
#include "engine/assets/Assets.h"
#include "engine/rendering/RenderFixture.h"
#include "engine/rigs/Rig.h"
#include "engine/scene/Object.h"

#include <SDL.h>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fmt/format.h>
#include <glm/vec2.hpp>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace rigtest {

struct RigRender : engine::testing::RenderTest {
    void SetUp() override {
        RenderTest::SetUp();
        engine::Sprites::Clear(); // made by a test without a renderer, they would have no pictures on the device
        LoadGameAtlas();
    }
    void TearDown() override {
        RenderTest::TearDown();
        engine::RigLibrary::Clear(); // its parts pointed into the sprites just cleared
    }
};

/// The names of the shipped rigs (each `rigs/<name>.json` beside its controller), sorted.
inline std::vector<std::string> ShippedRigs() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(engine::Assets::PathOf("rigs"))) {
        const std::string file = entry.path().filename().string();
        if (file.ends_with(".json") && !file.ends_with(".controller.json"))
            names.push_back(file.substr(0, file.size() - 5));
    }
    std::sort(names.begin(), names.end());
    return names;
}

/// test-output/ beside the built assets, made when missing.
inline std::filesystem::path OutputDir() {
    const std::filesystem::path dir = (engine::Assets::Root() / ".." / "test-output").lexically_normal();
    std::filesystem::create_directories(dir);
    return dir;
}

struct Sheet {
    SDL_Surface* surface;
    int tilesX, tilesY;
};

/// Draws what the camera sees over a grid of tiles, each `tileW` by `tileH` world units from `topLeft` rightward
/// and downward and 320x180 pixels on the screen, and puts them together; the caller frees the surface. `blue` and
/// `red`, when given, add up the pixels of the two team colours.
inline Sheet Shoot(engine::testing::RenderTest& test, engine::Object& eye, glm::vec2 topLeft, float tileW, float tileH,
                   int tilesX, int tilesY, int* blue = nullptr, int* red = nullptr) {
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, 320 * tilesX, 180 * tilesY, 32, SDL_PIXELFORMAT_RGBA32);
    if (!sheet) {
        ADD_FAILURE() << "no surface for the sheet: " << SDL_GetError();
        return {nullptr, tilesX, tilesY};
    }
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    for (int ty = 0; ty < tilesY; ++ty)
        for (int tx = 0; tx < tilesX; ++tx) {
            eye.transform.SetLocalPosition({topLeft.x + tileW * (static_cast<float>(tx) + 0.5f),
                                            topLeft.y - tileH * (static_cast<float>(ty) + 0.5f)});
            // The process id keeps apart two runs of a test on one machine, which share the temp folder.
            const std::string tag = fmt::format("-{}-{}-{}", getpid(), tx, ty);
            const engine::testing::Pixels tile = test.Capture(tag);
            std::filesystem::remove(::testing::TempDir() + info->test_suite_name() + "." + info->name() + tag + ".png");
            if (tile.width != 320 || tile.height != 180) {
                ADD_FAILURE() << "a tile of " << tile.width << "x" << tile.height << " pixels";
                continue;
            }
            if (blue) *blue += tile.Count([](auto px) { return engine::testing::Near(px, 0x2f, 0x8f, 0xff, 24); });
            if (red) *red += tile.Count([](auto px) { return engine::testing::Near(px, 0xff, 0x4d, 0x4d, 24); });
            for (int y = 0; y < 180; ++y)
                std::memcpy(static_cast<Uint8*>(sheet->pixels) + (ty * 180 + y) * sheet->pitch + tx * 320 * 4,
                            tile.rgba.data() + static_cast<std::size_t>(y * 320 * 4), 320 * 4);
        }
    return {sheet, tilesX, tilesY};
}

} // namespace rigtest
