#pragma once
// Small rigs written inline, and sprites made up on the spot, so pose and drawing are checked on the CPU.
#include "engine/core/Time.h"
#include "engine/rendering/Sprite.h"
#include "engine/rigs/RigData.h"
#include "engine/scene/Object.h"
#include "engine/scene/Runtime.h"

#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace rigtest {

struct RigTest : ::testing::Test {
    void SetUp() override {
        engine::Runtime::Main().Reset();
        engine::Time::Reset();
    }
    void TearDown() override { engine::Runtime::Main().Reset(); }
    static void Frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i)
            engine::Runtime::Main().Frame(dt);
    }
};

/// Parses a rig and fails the test on any error.
inline std::shared_ptr<engine::RigData> Parse(const std::string& text) {
    std::vector<std::string> errors;
    auto rig = engine::RigData::Parse(nlohmann::json::parse(text), "rigs/test.json", errors);
    for (auto& e : errors)
        ADD_FAILURE() << e;
    return rig;
}

/// Sprites by name, standing in for the loaded atlases.
inline std::map<std::string, engine::Sprite>& FakeSprites() {
    static std::map<std::string, engine::Sprite> sprites;
    return sprites;
}

inline const engine::Sprite* FindFake(std::string_view name) {
    auto it = FakeSprites().find(std::string(name));
    return it == FakeSprites().end() ? nullptr : &it->second;
}

/// A sprite of `size` whose pivot the artist put at `origin` in the drawing.
inline void AddSprite(const std::string& name, glm::vec2 origin, glm::vec2 size, glm::vec2 pivot = {0.5f, 0.5f},
                      glm::vec4 uv = {0, 0, 1, 1}) {
    engine::Sprite s;
    s.name = name;
    s.size = size;
    s.pivot = pivot;
    s.uv = uv;
    s.sourceOrigin = origin;
    FakeSprites()[name] = s;
}

} // namespace rigtest
