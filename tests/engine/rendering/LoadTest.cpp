// The drawing components read their fields from object files, and name the field that is wrong.
#include "engine/assets/Assets.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ObjectFiles.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/SpriteRenderer.h"
#include "engine/rendering/SubtreeEffect.h"
#include "engine/scene/Object.h"
#include "engine/scene/Runtime.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace engine;
using ::testing::HasSubstr;

// One file carries both halves of the check: Root holds only valid fields, and its child holds
// only bad ones, so every reported error must come from the child.
TEST(RenderingLoad, ComponentsReadTheirFieldsAndReportBadOnes) {
    Runtime::Main().Reset();
    // Goes before Instantiate, since the file names its sprites as text and they are looked up in
    // this index.
    ASSERT_TRUE(Sprites::Load(Assets::PathOf("atlas/index.json").string()));
    ComponentRegistry::Register<SpriteRenderer>();
    ComponentRegistry::Register<ClipRegion>();
    ComponentRegistry::Register<GroupAlpha>();
    ComponentRegistry::Register<Camera>();
    // The child has five faults: an unknown sprite, draw mode and fill method in one component,
    // then a negative camera size and a negative clip width.
    const auto file = nlohmann::json::parse(R"({"name": "Root", "components": [
        {"type": "Camera", "size": 5, "background": "#102030"},
        {"type": "ClipRegion", "min": [-2, -1], "size": [4, 2]},
        {"type": "GroupAlpha", "alpha": 0.25},
        {"type": "SpriteRenderer", "sprite": "dev/slice/frame", "color": "#ff000080", "size": [3, 2],
         "drawMode": "Filled", "fillMethod": "Radial360", "fillOrigin": 2, "fillAmount": 0.5,
         "flipX": true, "layer": 4, "order": -2}],
      "children": [{"name": "Bad", "components": [
        {"type": "SpriteRenderer", "sprite": "dev/none", "drawMode": "Tiled", "fillMethod": "Spiral"},
        {"type": "Camera", "size": -1},
        {"type": "ClipRegion", "size": [-1, 1]}]}]})");
    std::vector<std::string> errors;
    // Bad fields are collected in errors and do not stop the load, so a root still comes back.
    Object* root = ObjectFiles::Instantiate("scenes/test.json", file, nullptr, &errors);
    ASSERT_NE(root, nullptr);

    const auto* camera = root->GetComponent<Camera>();
    EXPECT_EQ(camera->Size(), 5);
    EXPECT_EQ(camera->Background(), *Color::FromHex("#102030"));
    EXPECT_EQ(root->GetComponent<ClipRegion>()->Min(), glm::vec2(-2, -1));
    EXPECT_EQ(root->GetComponent<ClipRegion>()->Size(), glm::vec2(4, 2));
    // 0.25 and 0.5 are exact in binary, so plain equality works for these floats.
    EXPECT_EQ(root->GetComponent<GroupAlpha>()->Alpha(), 0.25f);
    const auto* sprite = root->GetComponent<SpriteRenderer>();
    EXPECT_EQ(sprite->GetSprite(), Sprites::Find("dev/slice/frame"));
    EXPECT_EQ(sprite->GetColor(), *Color::FromHex("#ff000080"));
    EXPECT_EQ(sprite->Size(), glm::vec2(3, 2));
    EXPECT_EQ(sprite->Mode(), SpriteRenderer::DrawMode::Filled);
    EXPECT_EQ(sprite->Fill(), FillMethod::Radial360);
    EXPECT_EQ(sprite->FillOrigin(), 2);
    EXPECT_EQ(sprite->FillAmount(), 0.5f);
    EXPECT_TRUE(sprite->FlipX());
    EXPECT_EQ(sprite->layer, 4);
    EXPECT_EQ(sprite->order, -2);

    const std::string all = ::testing::PrintToString(errors);
    // Three from the SpriteRenderer, one each from Camera and ClipRegion: a bad field must not
    // hide the next one in its component, nor be reported twice.
    EXPECT_EQ(errors.size(), 5u) << all;
    for (const char* field : {"SpriteRenderer.sprite", "SpriteRenderer.drawMode", "SpriteRenderer.fillMethod",
                              "Camera.size", "ClipRegion.size"})
        EXPECT_THAT(all, HasSubstr(field));
    EXPECT_THAT(all, HasSubstr("scenes/test.json"));
    // Objects go first, because Root's SpriteRenderer still points at a sprite that Clear drops.
    Runtime::Main().Reset();
    Sprites::Clear();
}
