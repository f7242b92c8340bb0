// The engine's pieces together, as a screen of the game is built: a scene file with the UI kit, Persian and
// English text, and an animated rig on the canvas, drawn headless to test-output/showcase*.png.
#include "engine/assets/Assets.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ObjectFiles.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/Renderer.h"
#include "engine/rendering/Sprite.h"
#include "engine/rigs/Animator.h"
#include "engine/rigs/Rig.h"
#include "engine/rigs/RigData.h"
#include "engine/scene/Runtime.h"
#include "engine/testing/Harness.h"
#include "engine/text/Text.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace engine;

// A plain TEST without a fixture: it sets up the shared registries and libraries itself and has to
// clear them itself at the end.
TEST(Showcase, ASceneFileWithKitTextAndRigDraws) {
    // The types are registered before the scene file is read, because its objects are built from
    // component names in JSON.
    ComponentRegistry::Register<Camera>();
    ComponentRegistry::Register<Canvas>();
    ComponentRegistry::Register<RectTransform>();
    ComponentRegistry::Register<Image>();
    ComponentRegistry::Register<Button>();
    ComponentRegistry::Register<Text>();
    ComponentRegistry::Register<Rig>();
    ComponentRegistry::Register<Animator>();

    Harness h;
    ASSERT_TRUE(h.Ready());
    ASSERT_TRUE(Sprites::Load(Assets::PathOf("atlas/index.json").string()));
    // Drops any rigs left by earlier tests in the same process.
    RigLibrary::Clear();

    const std::filesystem::path file = std::filesystem::path(ZELKORA_TEST_SOURCE_DIR) / "engine/showcase/showcase.json";
    std::ifstream in(file);
    const auto json = nlohmann::json::parse(in);
    // Errors are gathered afresh for each object. An object that can't be built ends the test,
    // while a bad field is only reported.
    for (const auto& object : json["objects"]) {
        std::vector<std::string> errors;
        ASSERT_NE(ObjectFiles::Instantiate("showcase.json", object, nullptr, &errors), nullptr);
        EXPECT_TRUE(errors.empty()) << errors.front();
    }

    Object* gunner = h.Find("Gunner");
    ASSERT_NE(gunner, nullptr);
    // Half a second of ordinary animation before the trigger, then a quarter to reach the moment
    // worth a picture.
    h.StepSeconds(0.5f);
    gunner->GetComponent<Animator>()->SetTrigger("shoot");
    h.StepSeconds(0.25f); // the muzzle flash

    const auto out = (Assets::Root() / ".." / "test-output").lexically_normal();
    std::filesystem::create_directories(out);
    EXPECT_TRUE(h.Screenshot((out / "showcase.png").string()));
    // An upper limit on draw calls, so a change that breaks batching shows up here.
    EXPECT_LE(h.GetApp().GetRenderer().DrawCalls(), 30);

    RigLibrary::Clear();
    // Scene objects go before the sprites, since images may still point at them.
    Runtime::Main().Reset();
    Sprites::Clear();
}
