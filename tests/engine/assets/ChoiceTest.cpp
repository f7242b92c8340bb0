// Choice fields of component JSON ("drawMode", "alignment", "childAlignment", ...) read whatever the case
// of the name, so a file may write the capitalised or the lower-case form; anything else is reported.
#include "engine/assets/Choice.h"

#include "engine/SceneFixture.h"
#include "engine/assets/LoadContext.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/rendering/SpriteRenderer.h"
#include "engine/scene/Object.h"
#include "engine/text/Text.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/LayoutGroup.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

using namespace engine;

namespace {
struct ChoiceTest : SceneFixture {};

// Parses the JSON and calls Load on a new component, so each call starts from the defaults. The
// context's file and "O.C" become the prefix of a message, as in "scenes/t.json: O.C.drawMode:
// ...". Without an errors list, a reported error fails the test.
template <typename C>
C& Loaded(const char* json, std::vector<std::string>* errors = nullptr) {
    Object& o = Object::Create("O");
    auto& c = o.AddComponent<C>();
    LoadContext ctx("scenes/t.json", &o);
    ctx.SetCurrent(&o, "O.C");
    c.Load(nlohmann::json::parse(json), ctx);
    if (errors)
        *errors = ctx.Errors();
    else
        EXPECT_THAT(ctx.Errors(), ::testing::IsEmpty()) << json;
    return c;
}
} // namespace

TEST_F(ChoiceTest, NamesMatchInAnyCase) {
    for (const char* mode : {"Sliced", "sliced", "SLICED"}) {
        const std::string json = std::string(R"({"drawMode": ")") + mode + R"(", "fillMethod": "radial360"})";
        EXPECT_EQ(Loaded<Image>(json.c_str()).type, Image::Type::Sliced) << mode;
        EXPECT_EQ(Loaded<Image>(json.c_str()).fillMethod, FillMethod::Radial360) << mode;
        EXPECT_EQ(Loaded<SpriteRenderer>(json.c_str()).Mode(), SpriteRenderer::DrawMode::Sliced) << mode;
    }
    EXPECT_EQ(Loaded<Text>(R"({"alignment": "Center"})").Style().horizontal, HorizontalAlign::Center);
    EXPECT_EQ(Loaded<Text>(R"({"verticalAlignment": "BOTTOM"})").Style().vertical, VerticalAlign::Bottom);
    EXPECT_EQ(Loaded<RowLayout>(R"({"childAlignment": "middleCenter"})").childAlignment, Alignment::MiddleCenter);
    // Only the nested shape type is compared here; stopAction is covered by Loaded expecting no
    // errors.
    EXPECT_EQ(Loaded<ParticleSystem>(R"({"stopAction": "Destroy", "shape": {"type": "Cone"}})").shape.type,
              ParticleShape::Cone);
}

TEST_F(ChoiceTest, AnUnknownNameIsReportedAndChangesNothing) {
    // A word outside the list, a value that is not a string, and a near miss: "Radial" is only the
    // start of "Radial360".
    const struct {
        const char* json;
        std::string error;
    } rows[] = {
        {R"({"drawMode": "Tiled"})", "scenes/t.json: O.C.drawMode: must be one of Simple, Sliced, Filled"},
        {R"({"drawMode": 3})", "scenes/t.json: O.C.drawMode: must be one of Simple, Sliced, Filled"},
        {R"({"fillMethod": "Radial"})",
         "scenes/t.json: O.C.fillMethod: must be one of Horizontal, Vertical, Radial360"},
    };
    for (const auto& row : rows) {
        std::vector<std::string> errors;
        const Image& image = Loaded<Image>(row.json, &errors);
        // Comparing the whole vector also proves that the bad value is reported once, with no
        // second message.
        EXPECT_EQ(errors, std::vector<std::string>{row.error}) << row.json;
        // Simple and Horizontal are what a new Image holds, so the rejected value left both fields
        // alone.
        EXPECT_EQ(image.type, Image::Type::Simple);
        EXPECT_EQ(image.fillMethod, FillMethod::Horizontal);
    }
    // A shared beginning is not a match: "Slice" lacks the last letter of "Sliced".
    EXPECT_FALSE(SameNameIgnoringCase("Slice", "Sliced"));
}
