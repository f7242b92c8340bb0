// The machines as shipped: the drawn body sits on the collider the game gives the unit, the weapon aims and
// flashes at its muzzle, the wreck has a place for its fire, and a hit machine flushes red, blackens into a
// wreck and comes back. Also draws every pose of every machine in both skins, in cells large enough for
// those that cover two board cells, and the line-up as black silhouettes, into test-output/ beside the
// built assets.
#include "RigFixture.h"
#include "RigSheet.h"
#include "engine/assets/Assets.h"
#include "engine/rendering/RenderFixture.h"
#include "engine/rigs/Animator.h"
#include "engine/rigs/Rig.h"

#include <SDL_image.h>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fmt/format.h>
#include <optional>

using namespace engine;
using rigtest::RigTest;

namespace {

namespace fs = std::filesystem;

// Logic units: 10000 to a cell, which is 100 reference pixels.
struct Circle {
    glm::vec2 centre;
    float radius;
};

struct Machine {
    const char* name;
    std::vector<const char*> body; // the slots drawn inside the body circle, the first one tinted by hits
    Circle bodyCircle;
    float flashAt; // seconds into "shoot" at which the muzzle flashes
};

// Machines have one body circle and no head.
const std::vector<Machine>& Machines() {
    static const std::vector<Machine> machines = {
        {"tank", {"tracks", "hull", "turret"}, {{300, -200}, 4400}, 0.3f},
        {"overlordtank", {"tracks", "hull", "turret"}, {{5000, 1000}, 7000}, 0.3f},
        {"helicopter", {"body"}, {{0, 0}, 4000}, 0.3f},
        {"jet", {"body", "wing"}, {{0, 500}, 4000}, 0.9f},
        {"teslatower", {"base", "column", "crown"}, {{0, 5000}, 6000}, 0.35f},
        {"electrictower", {"generator", "pylon"}, {{0, 1500}, 4500}, 0.35f},
        {"irondome", {"chassis", "launcher"}, {{5000, 1500}, 7000}, 0.3f},
    };
    return machines;
}

// A circle sits on a drawing when their middles nearly meet and it is about as large as what is drawn.
void ExpectOnCircle(const char* what, glm::vec4 b, Circle c) {
    const glm::vec2 middle{(b.x + b.z) / 2, (b.y + b.w) / 2};
    const float half[2] = {(b.z - b.x) / 2, (b.w - b.y) / 2};
    SCOPED_TRACE(fmt::format("{}: drawn from ({}, {}) to ({}, {})", what, b.x, b.y, b.z, b.w));
    EXPECT_LE(glm::length(middle - c.centre), 0.2f * c.radius);
    EXPECT_GE(c.radius, 0.85f * std::min(half[0], half[1]));
    EXPECT_LE(c.radius, 1.1f * std::max(half[0], half[1]));
}

struct MachinesTest : RigTest {
    void TearDown() override {
        RigTest::TearDown();
        RigLibrary::Clear();
        Sprites::Clear();
    }
};

using MachinesRender = rigtest::RigRender;

} // namespace

TEST_F(MachinesTest, EachMachineSitsOnItsColliderAndCanBeLit) {
    rigtest::LoadGameAtlas();
    for (const Machine& m : Machines()) {
        SCOPED_TRACE(m.name);
        auto rig = RigLibrary::Get(m.name);
        ASSERT_TRUE(rig);
        EXPECT_EQ(rig->aim.barrel, rig->FindBone("muzzle"));
        EXPECT_GE(rig->FindBone("fire"), 0); // where the game lights the wreck
        ExpectOnCircle("body", rigtest::DrawnBounds(*rig, m.body), m.bodyCircle);
    }
}

TEST_F(MachinesTest, EachMachineFiresBurnsOutAndComesBack) {
    rigtest::LoadGameAtlas();
    for (const Machine& m : Machines()) {
        SCOPED_TRACE(m.name);
        Object& o = Object::Create(m.name);
        o.transform.SetLocalScale({-1, 1}); // on the right-hand board, facing left
        Rig& shown = o.AddComponent<Rig>();
        ASSERT_TRUE(shown.SetRig(m.name));
        Animator& animator = o.AddComponent<Animator>();
        ASSERT_TRUE(animator.SetController(m.name));
        const int muzzle = shown.FindBone("muzzle");
        const int flash = shown.Data()->FindSlot("muzzle-flash");
        const int hull = shown.Data()->FindSlot(m.body.front());
        ASSERT_GE(flash, 0);
        Frames(30);
        const glm::vec2 standing = shown.BonePosition(muzzle);

        shown.AimAt(o.transform.TransformPoint({4, 4})); // up and to its front
        animator.SetTrigger("shoot");
        Frames(1);
        EXPECT_EQ(animator.CurrentState(), "shoot");
        bool flashed = false;
        for (int i = 0; i < 240 && animator.CurrentState() == "shoot"; ++i) {
            Frames(1);
            flashed = flashed || shown.SlotAttachment(flash) >= 0;
        }
        EXPECT_TRUE(flashed);
        EXPECT_EQ(animator.CurrentState(), "idle");
        EXPECT_GT(shown.AimAngle(), 5);

        animator.SetTrigger("headshot");
        Frames(3);
        EXPECT_EQ(animator.CurrentState(), "headshot");
        EXPECT_LT(shown.SlotColor(hull).g, 0.8f); // flushed red
        animator.SetBool("IsDead", true);
        animator.SetTrigger("death");
        Frames(150);
        EXPECT_EQ(animator.CurrentState(), "death");
        const Color wreck = shown.SlotColor(hull);
        EXPECT_LT(wreck.r + wreck.g + wreck.b, 1.2f); // blackened

        animator.SetBool("IsDead", false);
        animator.SetTrigger("revive");
        Frames(150);
        EXPECT_EQ(animator.CurrentState(), "idle");
        EXPECT_GT(shown.SlotColor(hull).g, 0.95f);
        shown.ClearAim();
        Frames(60);
        EXPECT_LT(glm::length(shown.BonePosition(muzzle) - standing), 0.06f); // up again, bobbing as it idles
        Object::Destroy(&o);
        Frames(1);
    }
}

using rigtest::OutputDir;
using rigtest::Sheet;
using rigtest::Shoot;

// Every pose in both skins, the blue facing right and the red mirrored, one and a half screen pixels to a
// reference pixel, in cells large enough for the machines that cover two board cells:
// test-output/machines/<machine>-poses.png.
TEST_F(MachinesRender, EachMachinesPosesAreDrawn) {
    struct Pose {
        const char* animation;
        float time; // seconds, or a negative fraction of the animation's length
    } poses[] = {{"idle", 0},         {"idle", -0.5f}, {"aim", -0.3f},   {"shoot", -1},
                 {"bodyshot", 0.07f}, {"death", 0.2f}, {"death", -1.0f}, {"revive", -0.45f}};
    constexpr int columns = static_cast<int>(std::size(poses));
    constexpr float cellW = 240, cellH = 240;
    Object* eye = Runtime::Main().ActiveScene().Find("Camera");
    ASSERT_TRUE(eye);
    auto& camera = *eye->GetComponent<Camera>();
    camera.SetSize(60); // 320x180 pixels show 213x120 reference pixels
    camera.SetBackground(*Color::FromHex("#a8d37a"));
    for (const Machine& m : Machines()) {
        SCOPED_TRACE(m.name);
        std::vector<Object*> objects;
        std::vector<Rig*> rigs;
        for (int skin = 0; skin < 2; ++skin)
            for (int i = 0; i < columns; ++i) {
                Object& o = Object::Create(m.name);
                // Mirrored units stand a cell further right, so their drawing stays inside their column; the origin
                // sits low in its row, as towers rise one and a half cells above it.
                o.transform.SetLocalPosition(
                    {cellW * static_cast<float>(i) + (skin ? 186.0f : 58.0f), -cellH * static_cast<float>(skin) - 170});
                o.transform.SetLocalScale({skin == 0 ? 1.0f : -1.0f, 1});
                Rig& rig = o.AddComponent<Rig>();
                rig.pixelsPerUnit = 1;
                ASSERT_TRUE(rig.SetRig(m.name));
                ASSERT_TRUE(rig.SetSkin(skin == 0 ? "Blue" : "Red"));
                if (std::strcmp(poses[i].animation, "aim") == 0 || std::strcmp(poses[i].animation, "shoot") == 0)
                    rig.AimAt(o.transform.TransformPoint({300, 150}));
                objects.push_back(&o);
                rigs.push_back(&rig);
            }
        app->Step(60);
        for (std::size_t k = 0; k < rigs.size(); ++k) {
            const Pose& pose = poses[k % columns];
            const int animation = rigs[k]->Data()->FindAnimation(pose.animation);
            ASSERT_GE(animation, 0) << pose.animation;
            float time = pose.time;
            if (time < 0) time = -time * rigs[k]->Data()->animations[static_cast<std::size_t>(animation)].duration;
            if (std::strcmp(pose.animation, "shoot") == 0) time = m.flashAt + 0.02f;
            rigs[k]->ApplyAnimation(animation, time, 1);
        }
        int blue = 0, red = 0;
        const int tilesX = static_cast<int>(std::ceil(cellW * columns / 213.33f));
        const Sheet sheet = Shoot(*this, *eye, {0, 0}, 213.33f, 120, tilesX, 4, &blue, &red);
        const fs::path out = OutputDir() / "machines" / fmt::format("{}-poses.png", m.name);
        fs::create_directories(out.parent_path());
        EXPECT_EQ(IMG_SavePNG(sheet.surface, out.string().c_str()), 0);
        SDL_FreeSurface(sheet.surface);
        // Team colour covers a large part of every machine, in either skin alike.
        EXPECT_GT(blue, columns * 400);
        EXPECT_GT(red, columns * 400);
        for (Object* o : objects)
            Object::Destroy(o);
        app->Step(1);
    }
}

// Every shipped unit side by side at the size of a board, in colour and as black silhouettes, which must
// be told apart: test-output/lineup.png.
TEST_F(MachinesRender, TheLineUpIsDrawn) {
    const std::vector<std::string> names = rigtest::ShippedRigs();
    Object* eye = Runtime::Main().ActiveScene().Find("Camera");
    ASSERT_TRUE(eye);
    auto& camera = *eye->GetComponent<Camera>();
    camera.SetSize(180); // a cell of 100 reference pixels is 50 screen pixels
    camera.SetBackground(*Color::FromHex("#e9e4d4"));
    for (int row = 0; row < 2; ++row)
        for (std::size_t i = 0; i < names.size(); ++i) {
            Object& o = Object::Create(names[i]);
            o.transform.SetLocalPosition({260 * static_cast<float>(i) + 90, -180 - 260 * static_cast<float>(row)});
            Rig& rig = o.AddComponent<Rig>();
            rig.pixelsPerUnit = 1;
            ASSERT_TRUE(rig.SetRig(names[i]));
            if (row == 1) rig.SetColor(Color::Black());
        }
    app->Step(2);
    const int tilesX = static_cast<int>(std::ceil(260.0f * static_cast<float>(names.size()) / 640));
    const Sheet sheet = Shoot(*this, *eye, {0, 0}, 640, 360, tilesX, 2);
    EXPECT_EQ(IMG_SavePNG(sheet.surface, (OutputDir() / "lineup.png").string().c_str()), 0);
    SDL_FreeSurface(sheet.surface);
}
