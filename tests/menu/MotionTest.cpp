// The chest panels move by the eases their curve assets hold: a different file, a different motion.
#include "app/Registry.h"
#include "engine/assets/ObjectFiles.h"
#include "engine/scene/Runtime.h"
#include "engine/testing/Harness.h"
#include "engine/tweens/CurveAssets.h"
#include "engine/widgets/RectTransform.h"
#include "foundation/Panel.h"
#include "menu/chests/ChestDetailsPanel.h"
#include "menu/chests/ChestOpenController.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace {

using nlohmann::json;

// Stops two panel animations halfway under two different curve files and checks that the position
// and scale reached match what each curve gives at 0.5. The fixture writes the keys to a temporary
// file, and the panels, built from JSON under one canvas, name that file as their curve. The
// folder carries the process id, so test processes running side by side keep apart. A second test
// covers a missing and a malformed file.
struct Motion : ::testing::Test {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zelkora-motion-" + std::to_string(getpid()));
    std::unique_ptr<engine::Harness> h;
    engine::Object* canvas = nullptr;

    void SetUp() override {
        std::filesystem::create_directories(dir);
        h = std::make_unique<engine::Harness>();
        ASSERT_TRUE(h->Ready());
        app::RegisterComponents();
        // The extra braces around the type make components an array holding one object; with one
        // pair fewer nlohmann would build a bare object.
        canvas = engine::ObjectFiles::Instantiate(
            "test-canvas", json{{"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}}, nullptr);
        ASSERT_NE(canvas, nullptr);
    }
    void TearDown() override {
        // The list of open panels is static and outlives the harness, so entries left here would
        // still be present in the next test.
        PanelSystem::Panel::OpenPanel.clear();
        h.reset();
        engine::CurveAssets::Clear();
        std::filesystem::remove_all(dir);
    }
    /// Writes a curve asset and answers its path; the library forgets what it read before.
    std::string Curve(const json& keys) {
        // The name is the same on every call, so a later curve replaces the earlier one on disk.
        // The temporary stream closes at the end of its statement, before the path is handed out.
        const auto path = dir / "ease.json";
        std::ofstream(path) << json{{"keys", keys}}.dump();
        engine::CurveAssets::Clear();
        return path.string();
    }
    static json Rect(glm::vec2 at = {0, 0}) {
        return {{"type", "RectTransform"}, {"anchoredPosition", {at.x, at.y}}, {"sizeDelta", {100, 100}}};
    }
};

// Early: most of the way at once; late: almost nothing until the end.
const json kEarly = json::array({json::array({0, 0}), json::array({0.2, 0.9}), json::array({1, 1})});
// The early curve turned about its centre. With straight lines between keys, half the time gives
// 0.9375 on the early curve and 0.0625 on this one.
const json kLate = json::array({json::array({0, 0}), json::array({0.8, 0.1}), json::array({1, 1})});

} // namespace

TEST_F(Motion, TheDetailsSlideAndTheChestsReleaseFollowTheirCurveAssets) {
    std::vector<float> slid, released;
    for (const json& keys : {kEarly, kLate}) {
        const std::string file = Curve(keys);
        const float expected = engine::CurveAssets::Get(file)->Evaluate(0.5f);

        auto* details = engine::ObjectFiles::Instantiate(
            "details",
            json{{"name", "Details"},
                 {"components",
                  {Rect(),
                   {{"type", "ChestDetailsPanel"},
                    {"mainObject", "./Box"},
                    {"panelOpenDuration", 1},
                    {"panelOpenCurve", file}}}},
                 {"children", {{{"name", "Box"}, {"components", {Rect({0, -1000})}}}}}},
            canvas);
        ASSERT_NE(details, nullptr);
        auto* panel = details->GetComponent<ChestDetailsPanel>();
        ASSERT_NE(panel->panelOpenCurve, nullptr);
        panel->PanelSystem::Panel::Open();
        h->StepSeconds(0.5f);
        const float y = panel->mainObject->anchoredPosition.y;
        // The box starts at -1000 and travels 970, to -30, so this is the share of the way
        // covered. A share of 0.9375 puts y near -90.6, and 0.0625 near -939.4.
        EXPECT_NEAR((y + 1000) / 970, expected, 0.05f) << keys;
        slid.push_back(y);
        panel->Close();

        auto* opening =
            engine::ObjectFiles::Instantiate("opening",
                                             json{{"name", "Opening"},
                                                  {"components",
                                                   {Rect(),
                                                    {{"type", "ChestOpenController"},
                                                     {"chestImage", "./Chest"},
                                                     {"jumpEndPos", "./Land"},
                                                     {"chestEnterDuration", 0.1},
                                                     {"chestEnterDelayDuration", 0},
                                                     {"chestOpenZoomInDuration", 0.1},
                                                     {"chestOpenZoomInDelayDuration", 0},
                                                     {"chestOpenZoomOutDuration", 1},
                                                     {"chestOpenCurve", file}}}},
                                                  {"children",
                                                   {{{"name", "Chest"}, {"components", {Rect(), {{"type", "Image"}}}}},
                                                    {{"name", "Land"}, {"components", {Rect({0, 100})}}}}}},
                                             canvas);
        ASSERT_NE(opening, nullptr);
        auto* chest = opening->GetComponent<ChestOpenController>();
        chest->Setup();
        chest->Show({});
        h->StepSeconds(0.7f); // the jump and the squeeze, then half the release from 0.7
        const float scale = chest->chestImage->GetObject().transform.LocalScale().x;
        // The release grows from 0.7 to 1, so a scale of 0.85 counts as 0.5 of it. The 0.7 seconds
        // stepped are 0.1 for the jump, 0.1 for the squeeze and 0.5 of the one-second release.
        EXPECT_NEAR((scale - 0.7f) / 0.3f, expected, 0.05f) << keys;
        released.push_back(scale);
        chest->Close();
        engine::Object::Destroy(details);
        engine::Object::Destroy(opening);
        h->Step();
    }
    // Index 0 is the early curve, as the loop runs it first. This fails if both passes moved by
    // the same curve, which the checks inside the loop could miss.
    EXPECT_GT(slid[0] - slid[1], 500);
    EXPECT_GT(released[0] - released[1], 0.15f);
}

TEST_F(Motion, AMissingOrMalformedCurveIsReportedWithItsFile) {
    std::string error;
    EXPECT_EQ(engine::CurveAssets::Get((dir / "none.json").string(), &error), nullptr);
    EXPECT_NE(error.find("none.json"), std::string::npos) << error;
    // The only key is [0], a time without a value.
    const std::string bad = Curve(json::array({json::array({0})}));
    EXPECT_EQ(engine::CurveAssets::Get(bad, &error), nullptr);
    EXPECT_NE(error.find("ease.json"), std::string::npos) << error;
    EXPECT_NE(error.find("[time, value]"), std::string::npos) << error;
}
