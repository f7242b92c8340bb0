// Every unit rig the game ships: each loads whole with its controller and drawing, speaks the triggers and
// flags the game drives every unit with, sits on its colliders, and lives, dies and comes back to its rest
// pose. Also draws each one's poses in both skins into test-output/<name>-poses.png beside the built assets.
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
#include <memory>
#include <optional>
#include <unistd.h>
#include <utility>

using namespace engine;
using rigtest::RigTest;

namespace {

namespace fs = std::filesystem;

using rigtest::ShippedRigs;

// When the shot leaves the barrel: the first moment `shoot` shows its muzzle flash.
std::optional<float> FlashTime(const RigData& rig) {
    const int anim = rig.FindAnimation("shoot"), slot = rig.FindSlot("muzzle-flash");
    if (anim < 0 || slot < 0) return std::nullopt;
    const Animation& a = rig.animations[static_cast<std::size_t>(anim)];
    const int line = a.slotTimeline[static_cast<std::size_t>(slot)];
    if (line < 0) return std::nullopt;
    const AttachmentKeys& keys = a.slots[static_cast<std::size_t>(line)].attachment;
    for (std::size_t k = 0; k < keys.times.size(); ++k)
        if (keys.values[k] >= 0) return keys.times[k];
    return std::nullopt;
}

struct UnitRigs : RigTest {
    void TearDown() override {
        RigTest::TearDown();
        RigLibrary::Clear();
        Sprites::Clear();
    }
};

using UnitRigRender = rigtest::RigRender;

} // namespace

TEST_F(UnitRigs, EveryRigIsWholeAndSpeaksTheGamesVocabulary) {
    rigtest::LoadGameAtlas();
    for (const std::string& name : ShippedRigs()) {
        SCOPED_TRACE(name);
        const std::string file = "rigs/" + name + ".json";
        auto json = Assets::LoadJson(file);
        ASSERT_TRUE(json);
        std::vector<std::string> errors;
        auto rig = RigData::Parse(*json, file, errors);
        ASSERT_TRUE(rig);
        rig->Resolve(&Sprites::Find, errors); // every picture of every slot, in every skin
        EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
        EXPECT_EQ(rig->FindSkin("Blue"), 0);
        EXPECT_EQ(rig->FindSkin("Red"), 1);

        auto controller = AnimatorController::Get(name);
        ASSERT_TRUE(controller);
        for (auto& state : controller->states)
            EXPECT_GE(rig->FindAnimation(state.animation), 0) << state.name;
        for (const char* trigger : {"bodyshot", "headshot", "death", "revive"})
            EXPECT_GE(controller->FindTrigger(trigger), 0) << trigger;
        EXPECT_GE(controller->FindFlag("IsDead"), 0);
        // A unit that aims also shoots, and its shot leaves from a barrel the game can find.
        if (rig->aim.bone >= 0) {
            EXPECT_GE(controller->FindTrigger("shoot"), 0);
            EXPECT_GE(rig->aim.barrel, 0);
            EXPECT_TRUE(FlashTime(*rig)) << "a shot shows its muzzle flash";
        }
    }
}

// Where each unit's colliders are (logic units, from the unit's position), and its muzzle.
TEST_F(UnitRigs, UnitsAreDrawnOnTheirColliders) {
    rigtest::LoadGameAtlas();
    struct Circle {
        std::vector<const char*> slots;
        glm::vec2 centre;
        float radius;
    };
    struct Unit {
        const char* name;
        Circle body;
        std::optional<Circle> head;
        std::optional<glm::vec2> muzzle;
    } units[] = {
        {"sniper",
         {{"legs", "torso"}, {-200, -1000}, 2650},
         Circle{{"head", "hat"}, {0, 2750}, 1850},
         glm::vec2{6100, 350}},
        {"machinegunner",
         {{"legs", "torso"}, {0, -650}, 2400},
         Circle{{"head", "bandana"}, {0, 2800}, 1600},
         glm::vec2{5900, 80}},
        {"rpgman",
         {{"legs", "torso"}, {-300, -600}, 2500},
         Circle{{"head", "helmet"}, {0, 3000}, 1750},
         glm::vec2{3400, 1500}},
        {"diver",
         {{"legs", "torso"}, {400, -700}, 2700},
         Circle{{"head", "mask"}, {200, 3000}, 1650},
         glm::vec2{1500, 0}},
        {"mortar",
         {{"base", "tube", "crew-legs", "crew-torso", "crew-head", "crew-helmet"}, {0, 0}, 3800},
         std::nullopt,
         glm::vec2{3200, 1800}},
        {"rocketlauncher",
         {{"wheels", "chassis", "cab", "front-wheel", "pod"}, {0, 0}, 4000},
         std::nullopt,
         glm::vec2{1230, 2610}},
        {"trench", {{"posts", "roof", "pit", "wall", "wall-top"}, {0, 0}, 4500}, std::nullopt, std::nullopt},
    };
    for (const Unit& unit : units) {
        SCOPED_TRACE(unit.name);
        auto rig = RigLibrary::Get(unit.name);
        ASSERT_TRUE(rig);
        std::vector<const Circle*> circles{&unit.body};
        if (unit.head) circles.push_back(&*unit.head);
        for (const Circle* c : circles) {
            const glm::vec4 b = rigtest::DrawnBounds(*rig, c->slots);
            SCOPED_TRACE(fmt::format("drawn from ({}, {}) to ({}, {})", b.x, b.y, b.z, b.w));
            // The circle sits on the drawing: their middles nearly meet, and it is about as large.
            const glm::vec2 middle{(b.x + b.z) / 2, (b.y + b.w) / 2};
            const float half[2] = {(b.z - b.x) / 2, (b.w - b.y) / 2};
            EXPECT_LE(glm::length(middle - c->centre), 0.2f * c->radius);
            EXPECT_GE(c->radius, 0.85f * std::min(half[0], half[1]));
            EXPECT_LE(c->radius, 1.1f * std::max(half[0], half[1]));
        }
        if (unit.muzzle) {
            Object& o = Object::Create(unit.name);
            Rig& shown = o.AddComponent<Rig>();
            ASSERT_TRUE(shown.SetRig(unit.name));
            const glm::vec2 muzzle = shown.BonePosition(shown.FindBone("muzzle")) * 10000.0f;
            EXPECT_NEAR(muzzle.x, unit.muzzle->x, 1);
            EXPECT_NEAR(muzzle.y, unit.muzzle->y, 1);
        }
    }
}

// Each unit, facing left on the right-hand board, shoots (when it can), flinches, dies, revives and ends up
// standing exactly as it was drawn.
TEST_F(UnitRigs, EveryUnitLivesDiesAndRevivesToItsRestPose) {
    rigtest::LoadGameAtlas();
    for (const std::string& name : ShippedRigs()) {
        SCOPED_TRACE(name);
        Runtime::Main().Reset();
        Object& o = Object::Create(name);
        o.transform.SetLocalScale({-1, 1});
        Rig& shown = o.AddComponent<Rig>();
        ASSERT_TRUE(shown.SetRig(name));
        Animator& animator = o.AddComponent<Animator>();
        ASSERT_TRUE(animator.SetController(name));
        const std::size_t boneCount = shown.Data()->bones.size();
        std::vector<glm::vec2> rest(boneCount);
        for (std::size_t b = 0; b < boneCount; ++b)
            rest[b] = shown.BonePosition(static_cast<int>(b));

        if (AnimatorController::Get(name)->FindState("shoot") >= 0) {
            animator.SetTrigger("shoot");
            Frames(1);
            EXPECT_EQ(animator.CurrentState(), "shoot");
            Frames(150);
            EXPECT_EQ(animator.CurrentState(), "idle");
        }
        animator.SetTrigger("bodyshot");
        Frames(1);
        EXPECT_EQ(animator.CurrentState(), "bodyshot");
        animator.SetBool("IsDead", true);
        animator.SetTrigger("death");
        Frames(90);
        EXPECT_EQ(animator.CurrentState(), "death");
        float moved = 0;
        for (std::size_t b = 0; b < boneCount; ++b)
            moved = std::max(moved, glm::length(shown.BonePosition(static_cast<int>(b)) - rest[b]));
        EXPECT_GT(moved, 0.1f) << "a death shows"; // world units: ten reference px

        animator.SetBool("IsDead", false);
        animator.SetTrigger("revive");
        Frames(150);
        EXPECT_EQ(animator.CurrentState(), "idle");
        shown.ApplyAnimation(shown.Data()->FindAnimation("idle"), 0, 1);
        for (std::size_t b = 0; b < boneCount; ++b)
            EXPECT_NEAR(glm::length(shown.BonePosition(static_cast<int>(b)) - rest[b]), 0, 0.02f)
                << shown.Data()->bones[b].name;
    }
}

// Every pose of every unit in both skins, the blue facing right and the red mirrored to face left, drawn as
// the game draws them, two screen pixels to a reference pixel, in tiles put together.
TEST_F(UnitRigRender, EveryUnitsPosesAreDrawn) {
    Object* eye = Runtime::Main().ActiveScene().Find("Camera");
    ASSERT_TRUE(eye);
    auto& camera = *eye->GetComponent<Camera>();
    camera.SetSize(45); // 320x180 pixels show 160x90 reference pixels
    camera.SetBackground(*Color::FromHex("#a8d37a"));
    for (const std::string& name : ShippedRigs()) {
        SCOPED_TRACE(name);
        auto data = RigLibrary::Get(name);
        ASSERT_TRUE(data);
        const float flash = FlashTime(*data).value_or(-1);
        struct Pose {
            const char* animation;
            float time;
            glm::vec2 aim; // rig px from the unit, or zero for none
        };
        std::vector<Pose> poses;
        for (Pose p :
             {Pose{"idle", 0, {}}, Pose{"aim", 0.3f, {300, 160}},
              Pose{"shoot", std::max(0.0f, flash - 0.32f), {300, 60}}, Pose{"shoot", flash + 0.02f, {300, 60}},
              Pose{"shoot", flash + 0.08f, {300, -60}}, Pose{"bodyshot", 0.07f, {}}, Pose{"headshot", 0.16f, {}},
              Pose{"death", 0.3f, {}}, Pose{"death", 1.0f, {}}, Pose{"revive", 0.45f, {}}, Pose{"ultimate", 0.6f, {}}})
            if (data->FindAnimation(p.animation) >= 0 && (flash >= 0 || p.animation != std::string_view("shoot")))
                poses.push_back(p);

        constexpr float cell = 150;
        const int columns = static_cast<int>(poses.size());
        std::vector<std::pair<Rig*, const Pose*>> rigs;
        std::vector<Object*> objects;
        for (int skin = 0; skin < 2; ++skin)
            for (int i = 0; i < columns; ++i) {
                Object& o = Object::Create(name);
                o.transform.SetLocalPosition(
                    {cell * (static_cast<float>(i) + 0.5f), cell * (1.5f - static_cast<float>(skin))});
                o.transform.SetLocalScale({skin == 0 ? 1.0f : -1.0f, 1});
                Rig& rig = o.AddComponent<Rig>();
                rig.pixelsPerUnit = 1;
                ASSERT_TRUE(rig.SetRig(name));
                ASSERT_TRUE(rig.SetSkin(skin == 0 ? "Blue" : "Red"));
                const glm::vec2 aim = poses[static_cast<std::size_t>(i)].aim;
                if (aim != glm::vec2(0)) rig.AimAt(o.transform.TransformPoint(aim));
                rigs.emplace_back(&rig, &poses[static_cast<std::size_t>(i)]);
                objects.push_back(&o);
            }
        app->Step(30); // the aim turns at its own speed: let it settle on its target
        for (auto [rig, pose] : rigs)
            rig->ApplyAnimation(data->FindAnimation(pose->animation), pose->time, 1);

        const int tilesX = (columns * static_cast<int>(cell) + 159) / 160;
        int blue = 0, red = 0;
        const rigtest::Sheet sheet = rigtest::Shoot(*this, *eye, {0, 2 * cell}, 160, 90, tilesX, 4, &blue, &red);
        ASSERT_TRUE(sheet.surface);
        EXPECT_EQ(IMG_SavePNG(sheet.surface, (rigtest::OutputDir() / (name + "-poses.png")).string().c_str()), 0);
        SDL_FreeSurface(sheet.surface);
        // Team colour covers a large part of every unit, in either skin alike.
        EXPECT_GT(blue, columns * 300);
        EXPECT_GT(red, columns * 300);
        for (Object* o : objects)
            Object::DestroyImmediate(o);
    }
}
