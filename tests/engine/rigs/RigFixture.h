#pragma once
// Small rigs written inline, and sprites made up on the spot, so pose and drawing are checked on the CPU.
#include "engine/assets/Assets.h"
#include "engine/core/Time.h"
#include "engine/rendering/Sprite.h"
#include "engine/rigs/RigData.h"
#include "engine/scene/Object.h"
#include "engine/scene/Runtime.h"

#include <algorithm>
#include <glm/vec4.hpp>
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

/// The game's atlas, as the art build cut it (again after a test cleared the sprites); the rig library then
/// places the parts anew.
inline void LoadGameAtlas() {
    if (engine::Sprites::Find("units/gunner/torso@blue")) return;
    EXPECT_TRUE(engine::Sprites::Load(engine::Assets::PathOf("atlas/index.json").string()));
    engine::RigLibrary::Clear();
}

/// The drawn extent of some slots in the bind pose, in logic units (10000 to a cell of 100 reference px), as
/// (min x, min y, max x, max y).
inline glm::vec4 DrawnBounds(const engine::RigData& rig, const std::vector<const char*>& slots) {
    glm::vec4 b{1e9f, 1e9f, -1e9f, -1e9f};
    for (const char* name : slots) {
        const int slot = rig.FindSlot(name);
        EXPECT_GE(slot, 0) << name;
        if (slot < 0) continue;
        const auto s = static_cast<std::size_t>(slot);
        const engine::Region& r = rig.skins[0].regions[s][static_cast<std::size_t>(rig.slots[s].attachment)];
        for (auto c : r.corners) {
            const glm::vec2 p = rig.bindWorld[static_cast<std::size_t>(rig.slots[s].bone)].Apply(c) * 100.0f;
            b = {std::min(b.x, p.x), std::min(b.y, p.y), std::max(b.z, p.x), std::max(b.w, p.y)};
        }
    }
    return b;
}

} // namespace rigtest
