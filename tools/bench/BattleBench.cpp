// The real match scene at its busiest: seven units a side, the HUD, both spell drawers, and the computer
// playing both sides with endless fury, so that shots, ultimates and spells fly. Each frame's update and
// batching (Runtime::Frame and Renderer::Draw) is timed in the main thread's CPU time and its draw calls
// counted. Before the bots start, the scene at rest (idle units, the turn clock counting down) is held for
// 600 frames and its allocations counted.
#include "Bench.h"
#include "Matches.h"
#include "app/Boot.h"
#include "app/ContentSides.h"
#include "battle/match/GamePlayScene.h"
#include "battle/match/LocalModes.h"
#include "engine/device/DataDirectory.h"
#include "engine/rendering/Renderer.h"
#include "engine/scene/Runtime.h"
#include "engine/tasks/Scheduler.h"
#include "engine/testing/Harness.h"
#include "foundation/LoadScreen.h"
#include "foundation/Localization.h"
#include "foundation/Preferences.h"

#include <filesystem>
#include <unistd.h>

std::size_t AllocationCount();

namespace {

using GameplaySystem::Modes::MatchMode;
using GameplaySystem::Modes::TestMatchMode;

int Run() {
    const auto dataDir = std::filesystem::temp_directory_path() / ("zelkora-bench-" + std::to_string(getpid()));
    std::filesystem::remove_all(dataDir);
    engine::device::SetDataDirectory(dataDir);
    int result = 1;
    TestMatchMode still;  // nobody plays: the turns run out one after another
    bench::SelfPlay busy; // both outlive the match scene, which goes with the harness
    {
        engine::Harness h({1280, 720}, 7, 1.0f / 60);
        if (!h.Ready() || !app::Boot()) return 1;
        h.Step(2);
        const auto units = content_sides::Armies(false), spells = content_sides::Armies(true);
        bench::InstallAccount(units, spells);
        for (TestMatchMode* mode : {&still, static_cast<TestMatchMode*>(&busy)})
            bench::LineUp(*mode, units, spells);
        const auto open = [&](MatchMode& mode) -> GamePlayManager* {
            MatchMode::CurrentGameMode = &mode;
            LoadScreenManager::OpenScene(LoadScreenManager::SceneName::GamePlay);
            h.StepSeconds(0.5f);
            auto* scene = GamePlayScene::Instance();
            if (scene && scene->Match() && scene->Match()->IsPlaying()) return scene->Match();
            std::fprintf(stderr, "the match scene did not start\n");
            return nullptr;
        };

        engine::Renderer& renderer = h.GetApp().GetRenderer();
        const float dt = 1.0f / 60;
        struct Sample {
            double cpu;
            int calls;
            std::size_t items;
            std::size_t allocations;
        };
        const auto frame = [&] {
            const std::size_t before = AllocationCount();
            const double cpu = bench::ThreadCpuMs();
            engine::Runtime::Main().Frame(dt);
            renderer.Draw();
            Sample s{bench::ThreadCpuMs() - cpu, renderer.DrawCalls(), renderer.ItemCount(),
                     AllocationCount() - before};
            renderer.Present();
            return s;
        };

        // At rest: the units idle and the clock counts down.
        if (!open(still)) return 1;
        for (int i = 0; i < 120; ++i)
            frame();
        std::size_t restAllocations = 0;
        int restCalls = 0, allocating = 0;
        for (int i = 0; i < 600; ++i) {
            const Sample s = frame();
            restAllocations += s.allocations;
            allocating += s.allocations > 0;
            restCalls = std::max(restCalls, s.calls);
        }

        // Busy: both sides play until the match ends or a minute of play has gone.
        GamePlayManager* played = open(busy);
        if (!played) return 1;
        GamePlayManager& match = *played;
        bench::Timings cpu;
        cpu.ms.reserve(3600);
        Sample busiest{0, 0, 0, 0};
        int maxCalls = 0;
        for (int i = 0; i < 3600 && match.State != GamePlayManager::GameState::Ended; ++i) {
            const Sample s = frame();
            cpu.ms.push_back(s.cpu);
            maxCalls = std::max(maxCalls, s.calls);
            if (s.items > busiest.items) busiest = s;
        }
        std::printf("  %zu frames played, %s\n", cpu.ms.size(),
                    match.State == GamePlayManager::GameState::Ended ? "to the end panel" : "not to the end");
        std::printf("  the busiest frame: %zu items in %d draw calls, %.3f ms\n", busiest.items, busiest.calls,
                    busiest.cpu);
        std::printf("  at rest: %d draw calls; %d of the 600 frames allocated\n", restCalls, allocating);
        bool ok = bench::Check("update and batch, CPU mean", cpu.Mean(), 1.0, "ms");
        ok = bench::Check("update and batch, CPU 99th percentile", cpu.Percentile(99), 1.0, "ms") && ok;
        ok = bench::Check("draw calls, most in a frame", maxCalls, 30, "") && ok;
        ok = bench::Check("allocations in 600 frames at rest", static_cast<double>(restAllocations), 0, "") && ok;
        result = ok ? 0 : 1;
        MatchMode::CurrentGameMode = nullptr;
    }
    engine::Scheduler::Main().Clear();
    std::filesystem::remove_all(dataDir);
    engine::device::SetDataDirectory({});
    return result;
}

const bench::Register reg("battle", "the match scene, seven units a side, played by the computer on both sides", Run);

} // namespace
