#pragma once
// A clean world for a foundation test: a fresh data directory, managers that will be made again on first
// use, and the engine's scene, clock and randomness reset.
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/device/DataDirectory.h"
#include "engine/scene/Runtime.h"
#include "engine/tweens/Tweens.h"
#include "foundation/Localization.h"
#include "foundation/Preferences.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <sstream>
#include <unistd.h>

struct FoundationFixture : ::testing::Test {
    std::filesystem::path dataDir;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dataDir = std::filesystem::temp_directory_path() /
                  ("zelkora-test-" + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(dataDir);
        engine::device::SetDataDirectory(dataDir);
        Fresh();
        engine::Runtime::Main().Reset();
        engine::Tweens::Clear();
        engine::Time::Reset();
        engine::Random::Seed(7);
    }
    void TearDown() override {
        engine::Tweens::Clear();
        engine::Runtime::Main().Reset();
        Fresh();
        std::filesystem::remove_all(dataDir);
        engine::device::SetDataDirectory({});
    }
    /// Forgets the managers that hold state of the data directory, as a new process would start.
    static void Fresh() {
        Preferences::OnPrefrencesChange = nullptr;
        Preferences::ResetForTests();
        Localization::LocalizationManager::ResetForTests();
    }
    static void Frames(int n, float dt = 0.125f) {
        for (int i = 0; i < n; ++i)
            engine::Runtime::Main().Frame(dt);
    }
};

/// Collects the log while it lives, as "level|text" lines.
struct LogCapture {
    std::ostringstream out;
    std::shared_ptr<spdlog::logger> previous = (engine::log::Get(), spdlog::default_logger());
    LogCapture() {
        auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(out);
        sink->set_pattern("%l|%v");
        spdlog::set_default_logger(std::make_shared<spdlog::logger>("capture", sink));
    }
    ~LogCapture() { spdlog::set_default_logger(previous); }
    std::string Take() {
        std::string s = out.str();
        out.str("");
        return s;
    }
};
