// The gunner as shipped: its rig, its controller and its drawing agree, its drawn body and head sit on its
// colliders, it shoots from where the rules say, and it plays through a whole life. Also draws every pose
// in both skins through the engine's renderer into test-output/gunner-poses.png beside the built assets.
#include "RigFixture.h"
#include "RigSheet.h"
#include "engine/assets/Assets.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ObjectFiles.h"
#include "engine/rendering/RenderFixture.h"
#include "engine/rigs/Animator.h"
#include "engine/rigs/Rig.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/RectTransform.h"

#include <SDL_image.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fmt/format.h>

std::size_t AllocationCount(); // counted over the whole test program

using namespace engine;
using rigtest::RigTest;

namespace {

namespace fs = std::filesystem;

struct GunnerTest : RigTest {
    void TearDown() override {
        RigTest::TearDown();
        RigLibrary::Clear();
        Sprites::Clear(); // pictures go before the program's end, while the device is still there
    }
};

using GunnerRender = rigtest::RigRender;

} // namespace

// Logic units: 10000 to a cell, which is 100 reference pixels.
TEST_F(GunnerTest, TheGunnerIsWholeAndSitsOnItsColliders) {
    rigtest::LoadGameAtlas();
    auto rig = RigLibrary::Get("gunner");
    ASSERT_TRUE(rig);
    auto json = Assets::LoadJson("rigs/gunner.json");
    ASSERT_TRUE(json);
    std::vector<std::string> errors;
    RigData::Parse(*json, "rigs/gunner.json", errors)->Resolve(&Sprites::Find, errors);
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);

    auto controller = AnimatorController::Get("gunner");
    ASSERT_TRUE(controller);
    for (auto& state : controller->states)
        EXPECT_GE(rig->FindAnimation(state.animation), 0) << state.name;
    for (const char* trigger : {"shoot", "bodyshot", "headshot", "death", "revive"})
        EXPECT_GE(controller->FindTrigger(trigger), 0) << trigger;
    EXPECT_GE(controller->FindFlag("IsDead"), 0);
    EXPECT_EQ(rig->FindSkin("Blue"), 0);
    EXPECT_EQ(rig->FindSkin("Red"), 1);

    struct Circle {
        const char* what;
        std::vector<const char*> slots;
        glm::vec2 centre;
        float radius;
    } colliders[] = {{"body", {"legs", "torso"}, {0, -800}, 2400}, {"head", {"head", "helmet"}, {0, 2900}, 1400}};
    for (auto& c : colliders) {
        const glm::vec4 b = rigtest::DrawnBounds(*rig, c.slots);
        SCOPED_TRACE(fmt::format("{}: drawn from ({}, {}) to ({}, {})", c.what, b.x, b.y, b.z, b.w));
        EXPECT_NEAR((b.x + b.z) / 2, c.centre.x, 400);
        EXPECT_NEAR((b.y + b.w) / 2, c.centre.y, 400);
        EXPECT_NEAR((b.z - b.x) / 2, c.radius, 500);
        EXPECT_NEAR((b.w - b.y) / 2, c.radius, 500);
    }

    Object& o = Object::Create("gunner");
    Rig& shown = o.AddComponent<Rig>();
    ASSERT_TRUE(shown.SetRig("gunner"));
    const glm::vec2 muzzle = shown.BonePosition(shown.FindBone("muzzle")) * 10000.0f;
    EXPECT_NEAR(muzzle.x, 2500, 1);
    EXPECT_NEAR(muzzle.y, 0, 1);
}

TEST_F(GunnerTest, TheGunnerLivesDiesAndRevives) {
    rigtest::LoadGameAtlas();
    Object& o = Object::Create("gunner");
    o.transform.SetLocalScale({-1, 1}); // on the right-hand board, facing left
    Rig& shown = o.AddComponent<Rig>();
    ASSERT_TRUE(shown.SetRig("gunner"));
    Animator& animator = o.AddComponent<Animator>();
    ASSERT_TRUE(animator.SetController("gunner"));
    const int head = shown.FindBone("head");
    const float standing = shown.BonePosition(head).y;

    shown.AimAt({-3, 1}); // up and to its front
    animator.SetTrigger("shoot");
    Frames(1);
    EXPECT_EQ(animator.CurrentState(), "shoot");
    Frames(60);
    EXPECT_EQ(animator.CurrentState(), "idle");
    EXPECT_GT(shown.AimAngle(), 10);

    animator.SetTrigger("headshot");
    Frames(1);
    EXPECT_EQ(animator.CurrentState(), "headshot");
    animator.SetBool("IsDead", true);
    animator.SetTrigger("death");
    Frames(90);
    EXPECT_EQ(animator.CurrentState(), "death");
    EXPECT_LT(shown.BonePosition(head).y, 0); // lying down
    EXPECT_GT(shown.BonePosition(head).x, 0); // fallen backwards, away from the enemy on its left

    animator.SetBool("IsDead", false);
    animator.SetTrigger("revive");
    Frames(120);
    EXPECT_EQ(animator.CurrentState(), "idle");
    EXPECT_NEAR(shown.BonePosition(head).y, standing, 0.02f);
}

// Every pose in both skins, the blue facing right and the red mirrored to face left, drawn as the game
// draws them, two screen pixels to a reference pixel. The test window is small, so the sheet is drawn in
// tiles and put together.
TEST_F(GunnerRender, TheGunnersPosesAreDrawn) {
    struct Pose {
        const char* animation;
        float time;
        glm::vec2 aim; // rig px from the unit, or zero for none
    } poses[] = {{"idle", 0, {0, 0}},         {"idle", 2.55f, {0, 0}},      {"aim", 0.3f, {300, 160}},
                 {"shoot", 0.27f, {300, 60}}, {"shoot", 0.34f, {300, -60}}, {"bodyshot", 0.07f, {0, 0}},
                 {"headshot", 0.16f, {0, 0}}, {"death", 0.3f, {0, 0}},      {"death", 1.0f, {0, 0}},
                 {"revive", 0.45f, {0, 0}}};
    constexpr float cell = 110;
    constexpr int columns = static_cast<int>(std::size(poses));
    std::vector<Rig*> rigs;
    for (int skin = 0; skin < 2; ++skin)
        for (int i = 0; i < columns; ++i) {
            Object& o = Object::Create("gunner");
            o.transform.SetLocalPosition(
                {cell * (static_cast<float>(i) + 0.5f), cell * (1.6f - static_cast<float>(skin))});
            o.transform.SetLocalScale({skin == 0 ? 1.0f : -1.0f, 1});
            Rig& rig = o.AddComponent<Rig>();
            rig.pixelsPerUnit = 1;
            ASSERT_TRUE(rig.SetRig("gunner"));
            ASSERT_TRUE(rig.SetSkin(skin == 0 ? "Blue" : "Red"));
            if (poses[i].aim != glm::vec2(0)) rig.AimAt(o.transform.TransformPoint(poses[i].aim));
            rigs.push_back(&rig);
        }
    app->Step(30); // the aim turns at its own speed: let it settle on its target
    for (std::size_t k = 0; k < rigs.size(); ++k) {
        const Pose& pose = poses[k % columns];
        rigs[k]->ApplyAnimation(rigs[k]->Data()->FindAnimation(pose.animation), pose.time, 1);
    }

    Object* eye = Runtime::Main().ActiveScene().Find("Camera");
    ASSERT_TRUE(eye);
    auto& camera = *eye->GetComponent<Camera>();
    camera.SetSize(45); // 320x180 pixels show 160x90 reference pixels
    camera.SetBackground(*Color::FromHex("#a8d37a"));
    int blue = 0, red = 0;
    const rigtest::Sheet sheet = rigtest::Shoot(*this, *eye, {0, 2 * cell + 15}, 160, 90, 7, 3, &blue, &red);
    ASSERT_TRUE(sheet.surface);
    EXPECT_EQ(IMG_SavePNG(sheet.surface, (rigtest::OutputDir() / "gunner-poses.png").string().c_str()), 0);
    SDL_FreeSurface(sheet.surface);
    // Team colour covers a large part of every soldier, in either skin alike.
    EXPECT_GT(blue, columns * 300);
    EXPECT_GT(red, columns * 300);
}

// A full match's worth of rigs: fourteen gunners animating, aiming and shooting, posed and batched every
// frame, allocate nothing once steady.
TEST_F(GunnerTest, FourteenGunnersPoseAndDrawWithoutAllocating) {
    rigtest::LoadGameAtlas();
    std::vector<Rig*> rigs;
    std::vector<Animator*> animators;
    for (int i = 0; i < 14; ++i) {
        Object& o = Object::Create("gunner");
        const int row = i / 7;
        o.transform.SetLocalPosition({static_cast<float>(i % 7), static_cast<float>(row)});
        o.transform.SetLocalScale({i < 7 ? 1.0f : -1.0f, 1});
        Rig& rig = o.AddComponent<Rig>();
        ASSERT_TRUE(rig.SetRig("gunner"));
        rig.AimAt({7 - static_cast<float>(i % 7), 3});
        Animator& animator = o.AddComponent<Animator>();
        ASSERT_TRUE(animator.SetController("gunner"));
        rigs.push_back(&rig);
        animators.push_back(&animator);
    }
    DrawList list;
    auto frame = [&](int n) {
        animators[static_cast<std::size_t>(n % 14)]->SetTrigger(n % 3 ? "shoot" : "bodyshot");
        Runtime::Main().Frame(1.0f / 60);
        list.Clear();
        for (Rig* rig : rigs) {
            DrawContext ctx{list, 0, {}, 1};
            rig->Draw(ctx);
        }
    };
    for (int n = 0; n < 120; ++n)
        frame(n);
    const std::size_t before = AllocationCount();
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < 120; ++n)
        frame(n);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(AllocationCount() - before, 0u);
    EXPECT_GE(list.vertices.size(), 14u * 9u * 4u); // nine parts each, and now and then a muzzle flash
    std::printf("14 gunners: %.3f ms a frame (animate, pose, batch)\n", ms / 120);
}

// Templates name the rig, the skin and the controller; a bad name is reported with its field.
TEST_F(GunnerTest, AGunnerLoadsFromATemplate) {
    rigtest::LoadGameAtlas();
    ComponentRegistry::Register<Rig>();
    ComponentRegistry::Register<Animator>();
    std::vector<std::string> errors;
    Object* unit = ObjectFiles::Instantiate("templates/gunner.json", nlohmann::json::parse(R"({
      "name": "Gunner", "scale": [-1, 1],
      "components": [{"type": "Rig", "rig": "gunner", "skin": "Red", "layer": 10},
                     {"type": "Animator", "controller": "gunner"}]
    })"),
                                            nullptr, &errors);
    ASSERT_TRUE(unit);
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    Frames(1);
    EXPECT_EQ(unit->GetComponent<Rig>()->Skin(), "red");
    EXPECT_EQ(unit->GetComponent<Rig>()->layer, 10);
    EXPECT_EQ(unit->GetComponent<Animator>()->CurrentState(), "idle");

    errors.clear();
    ObjectFiles::Instantiate("templates/bad.json", nlohmann::json::parse(R"({
      "name": "Bad",
      "components": [{"type": "Rig", "rig": "gunner", "skin": "green"}, {"type": "Animator", "controller": "../x"}]
    })"),
                             nullptr, &errors);
    ASSERT_EQ(errors.size(), 2u) << ::testing::PrintToString(errors);
    EXPECT_NE(errors[0].find("Rig.skin:"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("Animator.controller:"), std::string::npos) << errors[1];
}

// The same rig as an animated icon on the canvas: drawn in reference pixels inside its rectangle, on the
// canvas's layer.
TEST_F(GunnerRender, AGunnerIconDrawsOnTheCanvas) {
    Object& canvas = Object::Create("Canvas");
    canvas.AddComponent<Canvas>();
    Object& icon = Object::Create("Icon", &canvas);
    auto& rect = icon.AddComponent<RectTransform>();
    rect.anchoredPosition = {-320, 0}; // left of the middle, in reference pixels
    rect.sizeDelta = {240, 240};
    icon.transform.SetLocalScale({2.5f, 2.5f});
    Rig& rig = icon.AddComponent<Rig>();
    EXPECT_EQ(rig.pixelsPerUnit, 1);
    ASSERT_TRUE(rig.SetRig("gunner"));
    icon.AddComponent<Animator>().SetController("gunner");
    app->Step(5);
    EXPECT_EQ(rig.layer, 100);
    const engine::testing::Pixels frame = Capture();
    // The canvas shows 720 reference pixels in 180: the icon's 240 are 60 pixels, centred 80 left of the middle.
    auto blue = [](auto px) { return engine::testing::Near(px, 0x2f, 0x8f, 0xff, 24); };
    int inside = 0, outside = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            if (blue(frame.At(x, y))) ++(std::abs(x - 80) <= 30 && std::abs(y - 90) <= 30 ? inside : outside);
    EXPECT_GT(inside, 60);
    EXPECT_EQ(outside, 0);
}
