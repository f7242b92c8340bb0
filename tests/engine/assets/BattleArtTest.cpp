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

std::vector<std::string> EffectFiles() {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(Assets::PathOf("templates/effects")))
        if (entry.path().extension() == ".json")
            files.push_back("templates/effects/" + entry.path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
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

TEST_F(BattleArt, EveryEffectLoadsAndNamesSpritesTheAtlasHas) {
    const auto files = EffectFiles();
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        Object* root = Build(file);
        if (!root) continue;
        std::vector<ParticleSystem*> systems;
        root->GetComponentsInChildren(systems, true);
        EXPECT_FALSE(systems.empty()) << file << " has no particle system";
        for (auto* ps : systems)
            EXPECT_NE(Sprites::Find(ps->sprite), nullptr)
                << file << ": " << ps->GetObject().Name() << " draws '" << ps->sprite << "', which the atlas lacks";
        Object::DestroyImmediate(root);
    }
}

TEST_F(BattleArt, EveryEffectDraws) {
    const auto dir = OutputDir("effects");
    for (const auto& file : EffectFiles()) {
        Runtime::Main().Reset();
        Object& eye = Object::Create("Camera");
        camera = &eye.AddComponent<Camera>();
        camera->SetBackground(Color{0.55f, 0.75f, 0.45f, 1});
        Look({0, 0.4f}, 0.8f, {320, 320});
        engine::Random::Seed(3);
        Object* root = Build(file);
        if (!root) continue;
        std::vector<ParticleSystem*> systems;
        root->GetComponentsInChildren(systems, true);
        // A muzzle flash is gone within a tenth of a second; the rest are looked at a fifth in, when
        // explosions are at their fullest and loops well under way.
        const Handle<Object> alive = root->GetHandle();
        app->Step(4);
        std::size_t particles = 0;
        for (auto* ps : systems)
            particles += ps->ParticleCount();
        EXPECT_GT(particles, 0u) << file;
        app->Step(8);
        if (!alive) continue;
        const auto frame = Capture("-" + fs::path(file).stem().string());
        const int drawn = frame.Count([](auto px) { return std::abs(px[0] - 140) > 20 || std::abs(px[2] - 115) > 20; });
        EXPECT_GT(drawn, 200) << file << " draws almost nothing";
        fs::copy_file(::testing::TempDir() + "BattleArt.EveryEffectDraws-" + fs::path(file).stem().string() + ".png",
                      dir / (fs::path(file).stem().string() + ".png"), fs::copy_options::overwrite_existing);
    }
}
