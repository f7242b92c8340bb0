// The busiest frame the engine is asked for: 300 moving sprites, 14 animated rigs and 40 texts. Measures
// the update and the batching (Runtime::Frame and Renderer::Draw, which hands the batches to SDL), not the
// driver's rasterising at present, and counts draw calls and allocations once the frame is steady. Time is
// the main thread's CPU time, so the figure holds on a busy machine too.
#include "Bench.h"
#include "engine/app/App.h"
#include "engine/assets/Assets.h"
#include "engine/core/Time.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/Renderer.h"
#include "engine/rendering/Sprite.h"
#include "engine/rendering/SpriteRenderer.h"
#include "engine/rigs/Animator.h"
#include "engine/rigs/Rig.h"
#include "engine/rigs/RigData.h"
#include "engine/scene/Object.h"
#include "engine/scene/Runtime.h"
#include "engine/text/Text.h"

#include <cmath>
#include <fmt/format.h>

std::size_t AllocationCount();

using namespace engine;

namespace {

struct Drift : Named<"BenchDrift"> {
    float phase = 0;
    glm::vec2 centre{0, 0};
    void Update() override {
        phase += Time::DeltaTime();
        GetTransform().SetLocalPosition(centre + glm::vec2(1.5f * std::sin(phase), std::cos(phase * 1.3f)));
        GetTransform().SetLocalRotation(phase * 40);
    }
};

int Run() {
    App app({.windowSize = {1280, 720}, .headless = true});
    if (!app.Open()) return 1;
    RigLibrary::Clear(); // what a benchmark before this one loaded
    Sprites::Clear();
    if (!Sprites::Load(Assets::PathOf("atlas/index.json").string())) return 1;

    Object::Create("camera").AddComponent<Camera>();
    const char* icons[] = {"icons/currency/star", "icons/currency/medal", "icons/stats/health", "ui/buttons/gold"};
    for (int i = 0; i < 300; ++i) {
        Object& o = Object::Create("sprite");
        auto& r = o.AddComponent<SpriteRenderer>();
        r.SetSprite(icons[i % 4]);
        r.SetSize({0.4f, 0.4f});
        auto& d = o.AddComponent<Drift>();
        d.phase = static_cast<float>(i) * 0.37f;
        const int column = i % 20, row = i / 20; // twenty to a row
        d.centre = {static_cast<float>(column) - 9.5f, static_cast<float>(row) * 0.6f - 4.5f};
    }
    for (int i = 0; i < 14; ++i) {
        Object& o = Object::Create("unit");
        const int column = i % 7, row = i / 7; // a row of seven a side
        o.transform.SetLocalPosition(
            {static_cast<float>(column) * 1.0f - (i < 7 ? 7.5f : -1.5f), static_cast<float>(row) * 2.0f - 2.0f});
        if (i >= 7) o.transform.SetLocalScale({-1, 1});
        auto& rig = o.AddComponent<Rig>();
        if (!rig.SetRig("gunner")) return 1;
        rig.SetSkin(i < 7 ? "blue" : "red");
        auto& animator = o.AddComponent<Animator>();
        if (!animator.SetController("gunner")) return 1;
        animator.SetBool("Aiming", i % 2 == 0);
    }
    // Texts in reference pixels, under a parent that scales them into world units.
    Object& ui = Object::Create("texts");
    ui.transform.SetLocalScale({0.01f, 0.01f});
    const char* lines[] = {"Victory!", "پیروزی", "سطح ۳ Level 3", "۱۲:۳۰", "Upgrade ارتقا"};
    for (int i = 0; i < 40; ++i) {
        Object& o = Object::Create("text", &ui);
        const int column = i % 8, row = i / 8; // eight to a line
        o.transform.SetLocalPosition({static_cast<float>(column) * 150 - 525, static_cast<float>(row) * 60 + 100});
        auto& t = o.AddComponent<Text>();
        t.SetText(lines[i % 5]);
        t.SetFontSize(28);
        t.SetOutline(Color(0.13f, 0.13f, 0.23f), 2);
    }

    Renderer& renderer = app.GetRenderer();
    const float dt = 1.0f / 60;
    const auto frame = [&] {
        Runtime::Main().Frame(dt);
        renderer.Draw();
    };
    for (int i = 0; i < 60; ++i) { // buffers reach their size; the GL driver compiles its shaders
        frame();
        renderer.Present();
    }
    bench::Timings t, wall;
    t.ms.reserve(600);
    wall.ms.reserve(600);
    std::size_t allocations = 0;
    int maxCalls = 0;
    for (int i = 0; i < 600; ++i) {
        const std::size_t before = AllocationCount();
        const auto start = bench::Clock::now();
        const double cpu = bench::ThreadCpuMs();
        frame();
        t.ms.push_back(bench::ThreadCpuMs() - cpu);
        wall.ms.push_back(bench::Ms(bench::Clock::now() - start));
        allocations += AllocationCount() - before;
        maxCalls = std::max(maxCalls, renderer.DrawCalls());
        renderer.Present();
    }
    std::printf("  %zu items a frame\n", renderer.ItemCount());
    std::printf("  wall clock: mean %.3f ms, 99th percentile %.3f ms (shared machines wander)\n", wall.Mean(),
                wall.Percentile(99));
    bool ok = bench::Check("update and batch, CPU mean", t.Mean(), 1.0, "ms");
    ok = bench::Check("update and batch, CPU 99th percentile", t.Percentile(99), 1.0, "ms") && ok;
    ok = bench::Check("draw calls", maxCalls, 30, "") && ok;
    ok = bench::Check("allocations in 600 steady frames", static_cast<double>(allocations), 0, "") && ok;
    RigLibrary::Clear();
    Runtime::Main().Reset();
    Sprites::Clear();
    return ok ? 0 : 1;
}

const bench::Register reg("frame", "300 moving sprites, 14 rigs and 40 texts in one frame", Run);

} // namespace
