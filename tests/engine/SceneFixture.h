#pragma once
// A clean world for each test: no objects, tasks or tweens, the clock at zero and randomness seeded.
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/Runtime.h"
#include "engine/tweens/Tweens.h"

#include <cstddef>
#include <gtest/gtest.h>

struct SceneFixture : ::testing::Test {
    void SetUp() override {
        engine::Runtime::Main().Reset();
        engine::Tweens::Clear();
        engine::Time::Reset();
        engine::Random::Seed(7);
    }
    void TearDown() override {
        engine::Tweens::Clear();
        engine::Runtime::Main().Reset();
    }
    /// Frames of 1/8 s, a step that adds up exactly in floats.
    static void Frames(int n, float dt = 0.125f) {
        for (int i = 0; i < n; ++i)
            engine::Runtime::Main().Frame(dt);
    }
    static void Seconds(float s) { Frames(static_cast<int>(s * 8 + 0.5f)); }
};

/// Heap allocations made on this thread since the program started (operator new is counted).
std::size_t AllocationCount();
