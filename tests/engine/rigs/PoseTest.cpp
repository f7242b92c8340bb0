// Pose math: parent chains, animation sampling and mixing, mirroring, the aiming bone, and pictures put
// back where the artist drew them.
#include "RigFixture.h"
#include "engine/rigs/Rig.h"

#include <cmath>

using namespace engine;
using rigtest::RigTest;

namespace {

constexpr float Eps = 1e-3f;

// An arm on a shoulder, a hand at its end and a gun that aims; one animation turns the arm a quarter turn.
const char* ArmRig = R"({
  "bones": [
    {"name": "root"},
    {"name": "arm", "position": [10, 0], "rotation": 90},
    {"name": "hand", "parent": "arm", "position": [5, 0]},
    {"name": "gun", "position": [0, 20]},
    {"name": "muzzle", "parent": "gun", "position": [30, -4]}
  ],
  "aim": {"bone": "gun", "barrel": "muzzle", "min": -30, "max": 80},
  "animations": {
    "raise": {"bones": {"arm": {"rotate": [[0, 0], [1, 90]], "translate": [[0, 0, 0], [1, 0, 2]]},
                        "gun": {"rotate": [[0, 10]]}}},
    "steps": {"bones": {"hand": {"translate": [[0, 0, 0, "stepped"], [1, 10, 0, "ease"], [2, 20, 0]]}}}
  }
})";

Rig& MakeRig(std::shared_ptr<RigData> data, glm::vec2 at = {0, 0}, glm::vec2 scale = {1, 1}) {
    Object& o = Object::Create("unit");
    o.transform.SetLocalPosition(at);
    o.transform.SetLocalScale(scale);
    Rig& rig = o.AddComponent<Rig>();
    rig.pixelsPerUnit = 1;
    rig.SetData(std::move(data));
    return rig;
}

void ExpectNear(glm::vec2 got, glm::vec2 want) {
    EXPECT_NEAR(got.x, want.x, Eps);
    EXPECT_NEAR(got.y, want.y, Eps);
}

// Signed distance of `p` from the line through `from` along `degrees`.
float OffLine(glm::vec2 from, float degrees, glm::vec2 p) {
    const float r = degrees * 0.0174532925f;
    const glm::vec2 d{std::cos(r), std::sin(r)}, v = p - from;
    return d.x * v.y - d.y * v.x;
}

} // namespace

TEST_F(RigTest, ChildrenComposeWithTheirParentsAndTheObject) {
    Rig& rig = MakeRig(rigtest::Parse(ArmRig), {2, 3});
    const int hand = rig.FindBone("hand"), arm = rig.FindBone("arm");
    ExpectNear(rig.BonePosition(hand), {2 + 10, 3 + 5}); // the arm points up, so the hand is above it
    EXPECT_NEAR(rig.BoneRotation(hand), 90, Eps);

    // Half-way through "raise": the arm has turned 45 more and risen 1.
    rig.ApplyAnimation(rig.Data()->FindAnimation("raise"), 0.5f, 1);
    ExpectNear(rig.BonePosition(arm), {12, 4});
    const float r = 135 * 0.0174532925f;
    ExpectNear(rig.BonePosition(hand), {12 + 5 * std::cos(r), 4 + 5 * std::sin(r)});

    // Mixing another animation in by half moves untouched bones half-way back to their bind values.
    rig.ApplyAnimation(rig.Data()->FindAnimation("steps"), 0, 0.5f);
    EXPECT_NEAR(rig.BoneRotation(arm), 90 + 22.5f, Eps);
    rig.SetupPose();
    ExpectNear(rig.BonePosition(hand), {12, 8});
}

TEST_F(RigTest, CurvesShapeEachSegment) {
    Rig& rig = MakeRig(rigtest::Parse(ArmRig));
    const int steps = rig.Data()->FindAnimation("steps"), hand = rig.FindBone("hand");
    struct Case {
        float time;
        float handX;                    // along the arm, which points up
    } cases[] = {{0.9f, 5},             // stepped: holds the first key
                 {1.0f, 15},            // at a key
                 {1.25f, 15 + 1.5625f}, // ease: 10 * (3t^2 - 2t^3) at t = 0.25
                 {5.0f, 25}};           // past the end the last key holds
    for (auto c : cases) {
        rig.ApplyAnimation(steps, c.time, 1);
        EXPECT_NEAR(rig.BonePosition(hand).y, c.handX, Eps) << "at " << c.time;
    }
}

TEST_F(RigTest, AMirroredRigKeepsItsShapeFacingTheOtherWay) {
    Rig& rig = MakeRig(rigtest::Parse(ArmRig), {2, 3}, {-1, 1});
    ExpectNear(rig.BonePosition(rig.FindBone("hand")), {2 - 10, 3 + 5});
    ExpectNear(rig.BonePosition(rig.FindBone("muzzle")), {2 - 30, 3 + 16});
}

TEST_F(RigTest, TheAimingBoneTurnsItsLineOfFireOntoTheTarget) {
    struct Case {
        const char* name;
        glm::vec2 scale;
        glm::vec2 target;  // world
        float expectAngle; // the gun's turn from bind, rig space
        bool onLine;       // whether the limits allow the barrel to reach the target
    } cases[] = {
        {"ahead and up", {1, 1}, {200, 220}, NAN, true},
        {"mirrored, to the left and up", {-1, 1}, {-200, 220}, NAN, true},
        {"straight down is past the lower limit", {1, 1}, {0, -500}, -30, false},
        {"behind is past the upper limit", {1, 1}, {-300, 40}, 80, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime::Main().Reset();
        Rig& rig = MakeRig(rigtest::Parse(ArmRig), {0, 0}, c.scale);
        rig.AimAt(c.target);
        const int gun = rig.FindBone("gun"), muzzle = rig.FindBone("muzzle");
        if (std::isnan(c.expectAngle)) {
            EXPECT_NEAR(OffLine(rig.BonePosition(muzzle), rig.BoneRotation(gun), c.target), 0, 0.01f);
            // And the shot leaves forwards, toward the target.
            const float r = rig.BoneRotation(gun) * 0.0174532925f;
            const glm::vec2 ahead = c.target - rig.BonePosition(muzzle);
            EXPECT_GT(ahead.x * std::cos(r) + ahead.y * std::sin(r), 0);
        } else {
            EXPECT_NEAR(rig.AimAngle(), c.expectAngle, Eps);
        }
        if (c.onLine) {
            EXPECT_GT(rig.AimAngle(), 0);
            EXPECT_LT(rig.AimAngle(), 80);
        }
    }
}

TEST_F(RigTest, AimAddsToTheAnimationOrReplacesIt) {
    for (bool additive : {true, false}) {
        Runtime::Main().Reset();
        auto data = rigtest::Parse(ArmRig);
        data->aim.additive = additive;
        data->aim.barrel = -1;
        Rig& rig = MakeRig(data);
        rig.ApplyAnimation(data->FindAnimation("raise"), 0, 1); // the animation tilts the gun by 10
        rig.AimToward({1, 1});
        EXPECT_NEAR(rig.BoneRotation(rig.FindBone("gun")), additive ? 55 : 45, Eps);
        rig.ClearAim();
        EXPECT_NEAR(rig.BoneRotation(rig.FindBone("gun")), 10, Eps);
    }
}

TEST_F(RigTest, AnAimWithATurnSpeedTurnsOverFrames) {
    auto data = rigtest::Parse(ArmRig);
    data->aim.turnSpeed = 60; // degrees a second
    data->aim.barrel = -1;
    Rig& rig = MakeRig(data);
    rig.AimToward({1, 1});
    Frames(30, 0.01f); // 0.3 s: 18 of the 45 degrees
    EXPECT_NEAR(rig.AimAngle(), 18, 0.7f);
    Frames(100, 0.01f);
    EXPECT_NEAR(rig.AimAngle(), 45, Eps);
    // Once there, a still rig asks for no more redraws.
    const auto version = Renderable::DirtyVersion();
    Frames(10);
    EXPECT_EQ(Renderable::DirtyVersion(), version);
}

TEST_F(RigTest, PartsGoBackWhereTheyWereDrawnAndSkinsSwapThePictures) {
    // A 100x80 drawing whose rig origin is at (50, 10): a torso pivoted at (50, 30) and a head at (50, 60).
    rigtest::AddSprite("u/torso@blue", {50, 30}, {40, 30}, {0.5f, 0.5f}, {0, 0, 0.5f, 0.5f});
    rigtest::AddSprite("u/torso@red", {50, 30}, {40, 30}, {0.5f, 0.5f}, {0.5f, 0, 1, 0.5f});
    rigtest::AddSprite("u/head@blue", {50, 60}, {20, 20}, {0.5f, 0.25f});
    rigtest::AddSprite("u/head@red", {50, 60}, {20, 20}, {0.5f, 0.25f});
    auto data = rigtest::Parse(R"({
      "sprites": "u/{part}@{skin}", "origin": [50, 10], "skins": ["blue", "red"],
      "bones": [{"name": "root"}, {"name": "body", "part": "torso"},
                {"name": "head", "parent": "body", "part": "head", "rotation": 90}],
      "slots": [{"name": "torso", "bone": "body"}, {"name": "head", "bone": "head"}]
    })");
    std::vector<std::string> errors;
    data->Resolve(&rigtest::FindFake, errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(data->bones[1].position, glm::vec2(0, 20));
    EXPECT_EQ(data->bones[2].position, glm::vec2(0, 30)); // relative to the body

    Rig& rig = MakeRig(data, {1000, 0});
    DrawList list;
    DrawContext ctx{list, 7, {}, 1};
    rig.Draw(ctx);
    ASSERT_EQ(list.vertices.size(), 8u);
    EXPECT_EQ(list.items.size(), 1u); // one texture: one item, slots in order
    ExpectNear(list.vertices[0].position, {1000 - 20, 20 - 15});
    // The head is drawn where it was, though its bone is turned: the bind turn is inside its frame.
    ExpectNear(list.vertices[4].position, {1000 - 10, 50 - 5});
    ExpectNear(list.vertices[6].position, {1000 + 10, 50 + 15});
    EXPECT_EQ(list.vertices[0].uv, glm::vec2(0, 0.5f));

    EXPECT_TRUE(rig.SetSkin("Red"));
    EXPECT_EQ(rig.Skin(), "red");
    EXPECT_FALSE(rig.SetSkin("green"));
    EXPECT_EQ(rig.Skin(), "red");
    list.Clear();
    rig.Draw(ctx);
    EXPECT_EQ(list.vertices[0].uv, glm::vec2(0.5f, 0.5f));
}

TEST_F(RigTest, BadRigFilesNameTheFieldAtFault) {
    struct Case {
        const char* json;
        const char* field;
    } cases[] = {
        {R"({"bones": [{"name": "a"}, {"name": "b", "parent": "c"}]})", "bones[1].parent"},
        {R"({"bones": [{"name": "a"}, {"name": "a"}]})", "bones[1].name"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "x", "attachment": null}]})", "slots[0].bone"},
        {R"({"bones": [{"name": "a"}], "animations": {"idle": {"bones": {"a": {"rotate": [[1, 0], [0.5, 1]]}}}}})",
         "animations.idle.bones.a.rotate[1]"},
        {R"({"bones": [{"name": "a"}], "animations": {"idle": {"bones": {"a": {"rotate": [[0, 0, "bouncy"]]}}}}})",
         "animations.idle.bones.a.rotate[0][2]"},
        {R"({"bones": [{"name": "a"}], "animations": {"idle": {"slots": {"nope": {}}}}})",
         "animations.idle.slots.nope"},
        {R"({"bones": [{"name": "a"}], "aim": {"bone": "a", "min": 10, "max": -10}})", "aim"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}]})", "sprites"},
    };
    for (auto& c : cases) {
        std::vector<std::string> errors;
        RigData::Parse(nlohmann::json::parse(c.json), "rigs/bad.json", errors);
        ASSERT_FALSE(errors.empty()) << c.json;
        EXPECT_EQ(errors[0].rfind(std::string("rigs/bad.json: ") + c.field + ":", 0), 0u) << errors[0];
    }
}

TEST_F(RigTest, ABonePlacedOnAWorldPointLiesThereUnderATurnedParentAndAMirroredObject) {
    for (glm::vec2 scale : {glm::vec2{1, 1}, glm::vec2{-2, 0.5f}}) {
        Rig& rig = MakeRig(rigtest::Parse(ArmRig), {2, 3}, scale);
        const int hand = rig.FindBone("hand"), arm = rig.FindBone("arm");
        const glm::vec2 armAt = rig.BonePosition(arm);
        rig.PlaceBoneAt(hand, {-4, 7});
        ExpectNear(rig.BonePosition(hand), {-4, 7});
        ExpectNear(rig.BonePosition(arm), armAt); // the parent stays
        rig.PlaceBoneAt(-1, {0, 0});              // an unknown bone is ignored
        ExpectNear(rig.BonePosition(hand), {-4, 7});
    }
}
