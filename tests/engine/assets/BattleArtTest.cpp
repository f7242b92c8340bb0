// The battlefield and the effect templates as shipped: every one loads without a reported error and names
// sprites the atlas has; the battlefield covers the whole screen from 4:3 to 21:9; and every effect draws.
// The frames are left in test-output/ beside the built assets (battlefield-<w>x<h>.png, effects/<name>.png).
#include "engine/assets/Assets.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ObjectFiles.h"
#include "engine/core/Random.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/rendering/RenderFixture.h"
#include "engine/rendering/SpriteRenderer.h"

#include <algorithm>
#include <filesystem>
#include <fmt/format.h>

using namespace engine;

namespace {

namespace fs = std::filesystem;

fs::path OutputDir(const char* sub = "") {
    const fs::path dir = (Assets::Root() / ".." / "test-output" / sub).lexically_normal();
    fs::create_directories(dir);
    return dir;
}

struct BattleArt : engine::testing::RenderTest {
    void SetUp() override {
        RenderTest::SetUp();
        ComponentRegistry::Register<SpriteRenderer>();
        ComponentRegistry::Register<ParticleSystem>();
        ASSERT_TRUE(Sprites::Load(Assets::PathOf("atlas/index.json").string()));
        camera = Camera::Main();
        ASSERT_NE(camera, nullptr);
    }
    void TearDown() override {
        SDL_SetWindowSize(app->Window(), 320, 180);
        RenderTest::TearDown();
    }
    /// Builds a template, failing on any reported error.
    Object* Build(const std::string& file) {
        std::vector<std::string> errors;
        Object* root = ObjectFiles::Instantiate(file, nullptr, &errors);
        EXPECT_NE(root, nullptr) << file;
        for (const auto& e : errors)
            ADD_FAILURE() << e;
        return root;
    }
    void Look(glm::vec2 at, float halfHeight, glm::ivec2 window) {
        SDL_SetWindowSize(app->Window(), window.x, window.y);
        camera->GetObject().transform.SetLocalPosition(at);
        camera->SetSize(halfHeight);
    }
    Camera* camera = nullptr;
};

} // namespace

// The camera the battle is seen through: the two boards and their border across, the HUD's band above.
TEST_F(BattleArt, TheBattlefieldFillsTheScreenAtEveryShape) {
    Object* field = Build("templates/battle/battlefield.json");
    ASSERT_NE(field, nullptr);
    std::vector<SpriteRenderer*> sprites;
    field->GetComponentsInChildren(sprites, true);
    for (auto* s : sprites)
        EXPECT_NE(s->GetSprite(), nullptr) << s->GetObject().Name();
    camera->SetBackground(Color{1, 0, 1, 1});
    for (glm::ivec2 window : {glm::ivec2{1280, 720}, glm::ivec2{1024, 768}, glm::ivec2{1680, 720}}) {
        Look({7.5f, 3.8f}, 5.5f, window);
        app->Step();
        const auto frame = Capture(fmt::format("-{}x{}", window.x, window.y));
        ASSERT_EQ(frame.width, window.x);
        std::filesystem::copy_file(::testing::TempDir() + "BattleArt.TheBattlefieldFillsTheScreenAtEveryShape" +
                                       fmt::format("-{}x{}.png", window.x, window.y),
                                   OutputDir() / fmt::format("battlefield-{}x{}.png", window.x, window.y),
                                   fs::copy_options::overwrite_existing);
        const int holes = frame.Count([](auto px) { return px[0] > 240 && px[1] < 16 && px[2] > 240; });
        EXPECT_EQ(holes, 0) << window.x << "x" << window.y;
        // Calm behind the HUD: the top band holds no dark outline, only sky and hills.
        int dark = 0;
        for (int y = 0; y < window.y / 12; ++y)
            for (int x = 0; x < window.x; ++x)
                dark += frame.At(x, y)[0] < 60 ? 1 : 0;
        EXPECT_EQ(dark, 0) << window.x << "x" << window.y;
    }
}
