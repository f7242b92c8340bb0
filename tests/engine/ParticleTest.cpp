// Particle systems: emission, lifetimes, stop actions, repeatable randomness, steady frames and JSON.
#include "SceneFixture.h"
#include "engine/assets/LoadContext.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/scene/Object.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>
#include <numbers>

using namespace engine;

namespace {

using ParticleTest = SceneFixture;

/// A system that emits only what the test asks for, and lives long enough to be counted.
ParticleSystem& Quiet(Object& o) {
    // Tests override what they need. Ten seconds of life outlast the waits in the tests that keep
    // the default, and a single run of one second gives emission a definite end.
    auto& ps = o.AddComponent<ParticleSystem>();
    ps.rate = 0;
    ps.startLifetime = 10;
    ps.looping = false;
    ps.duration = 1;
    return ps;
}

// Copies the positions in the pool's order, so two runs can be compared after the world of the
// first has been reset.
std::vector<glm::vec2> Positions(const ParticleSystem& ps) {
    std::vector<glm::vec2> out;
    out.reserve(ps.ParticleCount());
    for (std::size_t i = 0; i < ps.ParticleCount(); ++i)
        out.push_back(ps.At(i).position);
    return out;
}

} // namespace

TEST_F(ParticleTest, BurstsAndTheRateEmitTheRightCounts) {
    Object& o = Object::Create("fx");
    ParticleSystem& ps = Quiet(o);
    // 30 at once, then 5 each at 0.25, 0.5 and 0.75 s: 35 after the first of the three, 45 in the
    // end.
    ps.bursts = {{.time = 0, .count = 30}, {.time = 0.25f, .count = 5, .cycles = 3, .interval = 0.25f}};
    Frames(1);
    EXPECT_EQ(ps.ParticleCount(), 30u); // the burst at 0 fires on the first frame
    Seconds(0.25f);
    EXPECT_EQ(ps.ParticleCount(), 35u);
    Seconds(1);
    EXPECT_EQ(ps.ParticleCount(), 45u);
    // 1.375 s have passed, so the one-second run is over. Its particles live for ten seconds and
    // are still there.
    EXPECT_FALSE(ps.IsPlaying());

    Object& r = Object::Create("rate");
    ParticleSystem& steady = Quiet(r);
    // 12 a second is 1.5 per frame of 1/8 s, so the half must be carried over: four frames give 6,
    // where rounding down each time would give 4.
    steady.rate = 12;
    steady.maxParticles = 10;
    Seconds(0.5f);
    EXPECT_EQ(steady.ParticleCount(), 6u);
    Seconds(0.5f);
    EXPECT_EQ(steady.ParticleCount(), 10u); // the pool is full
    // Emitting by hand obeys maxParticles too.
    steady.Emit(3);
    EXPECT_EQ(steady.ParticleCount(), 10u);
}

TEST_F(ParticleTest, LifetimeEndsParticlesAndTheStopActionRunsOnceTheLastIsGone) {
    Object& boom = Object::Create("boom");
    ParticleSystem& ps = Quiet(boom);
    ps.startLifetime = Range(0.25f, 0.5f);
    ps.duration = 0.75f;
    ps.bursts = {{.time = 0, .count = 20}};
    ps.stopAction = StopAction::Destroy;
    const Handle<Object> handle = boom.GetHandle();
    Frames(1);
    EXPECT_EQ(ps.ParticleCount(), 20u);
    // 0.625 s in: even the longest life of 0.5 s has ended, but the run lasts 0.75 s, so the stop
    // action has to wait.
    Seconds(0.5f);
    EXPECT_EQ(ps.ParticleCount(), 0u);
    EXPECT_TRUE(ps.IsPlaying()); // the run lasts its duration
    EXPECT_TRUE(handle);
    // Now at 0.875 s the run is over and no particle is left, so the object destroys itself.
    Seconds(0.25f);
    EXPECT_FALSE(handle);

    // A looping system stops when told to, and is disabled once its particles have died.
    Object& smoke = Object::Create("smoke");
    ParticleSystem& s = smoke.AddComponent<ParticleSystem>();
    s.startLifetime = 0.5f;
    s.stopAction = StopAction::Disable;
    Seconds(6);
    EXPECT_TRUE(s.IsAlive());
    // Stop ends the emission only. Particles already in the air live out their half second, and
    // the stop action waits for them.
    s.Stop();
    EXPECT_GT(s.ParticleCount(), 0u);
    Seconds(0.5f);
    EXPECT_FALSE(s.IsAlive());
    EXPECT_FALSE(smoke.ActiveSelf());
}

TEST_F(ParticleTest, ASeededRunRepeatsExactly) {
    // Each run builds its own world and sets the seed before the system exists, so the seed is the
    // only difference between two runs.
    const auto run = [&](std::uint64_t seed) {
        Runtime::Main().Reset();
        Time::Reset();
        Random::Seed(seed);
        Object& o = Object::Create("sparks");
        auto& ps = o.AddComponent<ParticleSystem>();
        ps.startSpeed = Range(1, 4);
        ps.startLifetime = Range(0.5f, 2);
        ps.shape.type = ParticleShape::Circle;
        ps.shape.radius = 1;
        ps.rate = 40;
        ps.gravity = {0, -3};
        Seconds(1);
        return Positions(ps);
    };
    const auto first = run(11);
    // Keeps the comparison from passing on two empty lists. At 40 a second and at least half a
    // second of life, some 20 or more are alive.
    EXPECT_GT(first.size(), 20u);
    EXPECT_EQ(first, run(11));
    EXPECT_NE(first, run(12));
}

TEST_F(ParticleTest, ParticlesFollowTheirShapeGravityDragAndSpace) {
    Object& o = Object::Create("cone");
    o.transform.SetLocalPosition({5, 0});
    ParticleSystem& cone = Quiet(o);
    // Directions spread 20 degrees to either side of 90, hence the limits 70 and 110. With radius
    // 0 all are born at exactly one point.
    cone.shape = {.type = ParticleShape::Cone, .radius = 0, .angle = 20, .direction = 90};
    cone.startSpeed = 2;
    // Emitted and read without a frame between, so these are the starting values, before any
    // movement.
    cone.Emit(50);
    for (std::size_t i = 0; i < cone.ParticleCount(); ++i) {
        const glm::vec2 v = cone.At(i).velocity;
        EXPECT_FLOAT_EQ(glm::length(v), 2);
        EXPECT_GE(std::atan2(v.y, v.x) * 180 / std::numbers::pi_v<float>, 70 - 1e-3f);
        EXPECT_LE(std::atan2(v.y, v.x) * 180 / std::numbers::pi_v<float>, 110 + 1e-3f);
        EXPECT_EQ(cone.At(i).position, glm::vec2(5, 0)); // born at the object, in world space
    }

    Object& f = Object::Create("falling");
    ParticleSystem& fall = Quiet(f);
    fall.shape.type = ParticleShape::Point;
    fall.startSpeed = 0;
    fall.gravity = {0, -8};
    fall.Emit(1);
    Seconds(0.5f);
    // -8 for half a second is -4.
    EXPECT_FLOAT_EQ(fall.At(0).velocity.y, -4);

    Object& d = Object::Create("dragged");
    ParticleSystem& slow = Quiet(d);
    // Direction 0 with no spread sends the particle along x, so one component tells its whole
    // speed.
    slow.shape = {.type = ParticleShape::Box, .angle = 0, .direction = 0};
    slow.startSpeed = 4;
    slow.drag = 2;
    slow.Emit(1);
    Seconds(0.25f);
    // Drag is applied per frame: each 1/8 s leaves 1 - 2 * 0.125 = 0.75 of the speed. Two frames
    // turn 4 into 2.25.
    EXPECT_NEAR(slow.At(0).velocity.x, 4 * 0.75f * 0.75f, 1e-5f);

    // Moving the object carries local particles along and leaves world ones behind.
    ParticleSystem& worldly = Quiet(Object::Create("w"));
    ParticleSystem& local = Quiet(Object::Create("l"));
    local.space = SimulationSpace::Local;
    // Each particle is born at the origin before its object moves to (3, 3), so the space setting
    // alone decides where it is drawn.
    for (ParticleSystem* ps : {&worldly, &local}) {
        ps->startSpeed = 0;
        ps->Emit(1);
        ps->GetTransform().SetLocalPosition({3, 3});
    }
    DrawList list;
    DrawContext ctx{list, 0, {}};
    worldly.Draw(ctx);
    local.Draw(ctx);
    // Four vertices for each particle. The world system is drawn first, so its quad is number 0
    // and the local one's is number 1.
    ASSERT_EQ(list.vertices.size(), 8u);
    const auto centre = [&](std::size_t q) {
        // Corners 0 and 2 lie opposite each other, so their mean is the middle of the quad.
        return (list.vertices[q * 4].position + list.vertices[q * 4 + 2].position) / 2.0f;
    };
    EXPECT_EQ(centre(0), glm::vec2(0, 0));
    EXPECT_EQ(centre(1), glm::vec2(3, 3));
}

TEST_F(ParticleTest, SizeAndColourFollowTheirCurvesOverALife) {
    ParticleSystem& ps = Quiet(Object::Create("fade"));
    ps.startLifetime = 1;
    ps.startSpeed = 0;
    ps.startSize = 2;
    ps.startColor = Color(1, 0.5f, 0, 1);
    ps.sizeOverLifetime = Curve::Linear(); // grows from nothing
    ps.colorOverLifetime = Gradient{{{0, Color::White()}, {1, Color(1, 1, 1, 0)}}};
    // Tints the whole system on top of the particles' own colours. At half life the alpha is 1 *
    // 0.5 from the gradient * 0.5 from here = 0.25.
    ps.SetColor(Color(1, 1, 1, 0.5f));
    ps.Emit(1);
    Seconds(0.5f);
    DrawList list;
    DrawContext ctx{list, 0, {}};
    ps.Draw(ctx);
    ASSERT_EQ(list.vertices.size(), 4u);
    // The curve stands at 0.5 halfway through the life, so the starting size of 2 is drawn 1 wide.
    EXPECT_FLOAT_EQ(list.vertices[2].position.x - list.vertices[0].position.x, 1); // half grown
    EXPECT_EQ(list.vertices[0].color, Color(1, 0.5f, 0, 0.25f));
}

TEST_F(ParticleTest, ASteadySystemAllocatesNothing) {
    Object& o = Object::Create("fire");
    auto& ps = o.AddComponent<ParticleSystem>();
    // With lives of up to a second at most some 200 are alive, plus the burst: below the limit of
    // 300, so emission goes on throughout.
    ps.rate = 200;
    ps.startLifetime = Range(0.5f, 1);
    ps.maxParticles = 300;
    ps.bursts = {{.time = 0, .count = 20}};
    ps.duration = 1;
    DrawList list; // as big as the pool, as the renderer's becomes
    // Room for a full pool, 4 vertices and 6 indices a quad, so that a growing list isn't counted
    // against the system.
    list.vertices.reserve(std::size_t{300} * 4);
    list.indices.reserve(std::size_t{300} * 6);
    const auto frame = [&] {
        Frames(1);
        list.Clear();
        DrawContext ctx{list, 0, {}};
        ps.Draw(ctx);
    };
    // Three seconds of warming up, so that buffers have grown before the count is taken.
    for (int i = 0; i < 24; ++i)
        frame();
    const std::size_t before = AllocationCount();
    for (int i = 0; i < 40; ++i)
        frame();
    EXPECT_EQ(AllocationCount(), before);
    // An idle system would allocate nothing either, so there have to be particles.
    EXPECT_GT(ps.ParticleCount(), 50u);
}

TEST_F(ParticleTest, LoadsFromJsonAndReportsBadFieldsWithFileAndField) {
    Object& o = Object::Create("explosion");
    // Loaded before it belongs to an object. `ps` stays valid when the pointer is handed over at
    // the end, as the component itself doesn't move.
    auto system = std::make_unique<ParticleSystem>();
    ParticleSystem& ps = *system;
    LoadContext ctx("fx/explosion.json", &o);
    // The name given here is the prefix of each field in the error messages.
    ctx.SetCurrent(&o, "explosion.ParticleSystem");
    ps.Load(nlohmann::json::parse(R"({
        "looping": false, "duration": 1, "stopAction": "destroy", "space": "local", "maxParticles": 64,
        "startLifetime": [0.4, 0.9], "startSpeed": [2, 6], "startSize": 0.3,
        "startColor": ["#ffc233", "#ff4d4d"], "rate": 0,
        "bursts": [{"time": 0, "count": [20, 30]}, {"time": 0.1, "count": 5, "cycles": 2, "interval": 0.2}],
        "shape": {"type": "circle", "radius": 0.2, "edge": true},
        "gravity": [0, -4], "drag": 1.5, "sizeOverLifetime": [[0, 1], [1, 0]],
        "colorOverLifetime": [[0, "#ffffff"], [1, "#ffffff00"]], "sprite": "fx/spark", "layer": 20
    })"),
            ctx);
    EXPECT_TRUE(ctx.Errors().empty()) << ctx.Errors().front();
    EXPECT_FALSE(ps.looping);
    EXPECT_EQ(ps.stopAction, StopAction::Destroy);
    EXPECT_EQ(ps.space, SimulationSpace::Local);
    EXPECT_EQ(ps.maxParticles, 64);
    EXPECT_FLOAT_EQ(ps.startLifetime.max, 0.9f);
    EXPECT_EQ(ps.startColor.max, *Color::FromHex("#ff4d4d"));
    ASSERT_EQ(ps.bursts.size(), 2u);
    EXPECT_EQ(ps.bursts[1].cycles, 2);
    EXPECT_EQ(ps.shape.type, ParticleShape::Circle);
    EXPECT_TRUE(ps.shape.edge);
    EXPECT_EQ(ps.gravity, glm::vec2(0, -4));
    ASSERT_TRUE(ps.sizeOverLifetime && ps.colorOverLifetime);
    EXPECT_FLOAT_EQ(ps.colorOverLifetime->Evaluate(0.5f).a, 0.5f);
    EXPECT_EQ(ps.sprite, "fx/spark");
    EXPECT_EQ(ps.layer, 20);

    LoadContext bad("fx/bad.json", &o);
    bad.SetCurrent(&o, "explosion.ParticleSystem");
    // Several bad fields at once: loading must carry on after each one and report them all in a
    // single pass.
    ps.Load(nlohmann::json::parse(R"({
        "startSpeed": [3, 1], "stopAction": "explode", "bursts": [{"count": "many", "cycles": 1.5}],
        "shape": {"type": "star"}, "colorOverLifetime": [[1, "#fff"]], "maxParticles": -1
    })"),
            bad);
    // The order is the one in which the loader reports, not the one in the JSON: startSpeed stands
    // first above but third here.
    const std::vector<std::string> expected = {
        "fx/bad.json: explosion.ParticleSystem.stopAction: must be one of none, disable, destroy",
        "fx/bad.json: explosion.ParticleSystem.maxParticles: must be between 0 and 100000",
        "fx/bad.json: explosion.ParticleSystem.startSpeed: must be a number or [min, max] with min <= max",
        "fx/bad.json: explosion.ParticleSystem.bursts[0].cycles: has the wrong type",
        "fx/bad.json: explosion.ParticleSystem.bursts[0].count: must be a number or [min, max] with min <= max",
        "fx/bad.json: explosion.ParticleSystem.shape.type: must be one of point, circle, cone, box, edge",
        "fx/bad.json: explosion.ParticleSystem.colorOverLifetime: must be a list of [time, colour] in time order",
    };
    EXPECT_EQ(bad.Errors(), expected);
    // The -1 was reported and ended up as 0, the lower limit.
    EXPECT_EQ(ps.maxParticles, 0);
    o.Attach(std::move(system));
}
