// Memory that stays behind after matches: fifty matches of the computer against itself, one after another
// in one process, the way a player goes from one match to the next. Resident memory is read once the 5th
// and once the 50th match has ended; what grows between them is what every match leaves behind. Units get a
// fifth of their health, and frames are a fifteenth of a second long, so that a match ends within a few
// thousand frames.
#include "Bench.h"
#include "Matches.h"
#include "app/Boot.h"
#include "app/ContentSides.h"
#include "battle/match/GamePlayScene.h"
#include "engine/device/DataDirectory.h"
#include "engine/tasks/Scheduler.h"
#include "engine/testing/Harness.h"
#include "foundation/LoadScreen.h"

#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace {

using GameplaySystem::Modes::MatchMode;

constexpr int kFirst = 5, kLast = 50;
constexpr int kMaxFrames = 20000; // a match that takes longer is reported and counted as played

int Run() {
    const auto dataDir = std::filesystem::temp_directory_path() / ("zelkora-bench-" + std::to_string(getpid()));
    std::filesystem::remove_all(dataDir);
    engine::device::SetDataDirectory(dataDir);
    int result = 1;
    bench::SelfPlay play; // outlives the match scene, which goes with the harness
    {
        engine::Harness h({640, 360}, 11, 1.0f / 15);
        if (!h.Ready() || !app::Boot()) return 1;
        h.Step(2);
        const auto units = content_sides::Armies(false, 0.2f), spells = content_sides::Armies(true);
        bench::InstallAccount(units, spells);
        bench::LineUp(play, units, spells);
        double first = 0, last = 0;
        int unfinished = 0;
        long frames = 0;
        for (int match = 1; match <= kLast; ++match) {
            MatchMode::CurrentGameMode = &play;
            LoadScreenManager::OpenScene(LoadScreenManager::SceneName::GamePlay);
            const bool started = h.StepUntil(
                [] {
                    auto* scene = GamePlayScene::Instance();
                    return scene && scene->Match() && scene->Match()->IsPlaying();
                },
                600);
            if (!started) {
                std::fprintf(stderr, "match %d did not start\n", match);
                return 1;
            }
            int played = 0;
            const bool ended = h.StepUntil(
                [&played] {
                    ++played;
                    auto* scene = GamePlayScene::Instance();
                    return !scene || !scene->Match() || scene->Match()->State == GamePlayManager::GameState::Ended;
                },
                kMaxFrames);
            frames += played;
            unfinished += !ended;
            h.StepSeconds(1); // the end panel comes in
            if (match == kFirst) first = bench::ResidentMiB();
            if (match == kLast) last = bench::ResidentMiB();
            if (match % 5 == 0) std::printf("  after match %2d: %.2f MiB resident\n", match, bench::ResidentMiB());
        }
        std::printf("  %d matches in %ld frames, %d of them not to the end\n", kLast, frames, unfinished);
        std::printf("  resident after the %dth match %.2f MiB, after the %dth %.2f MiB\n", kFirst, first, kLast, last);
        result = bench::Check("growth from the 5th to the 50th match", last - first, 2, "MiB") ? 0 : 1;
        MatchMode::CurrentGameMode = nullptr;
    }
    engine::Scheduler::Main().Clear();
    std::filesystem::remove_all(dataDir);
    engine::device::SetDataDirectory({});
    return result;
}

const bench::Register reg("growth", "resident memory after the 5th and the 50th of fifty matches in one process", Run);

} // namespace
