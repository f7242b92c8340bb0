// Scene and template files: templates, overrides, styles and references build the tree the file describes,
// and every kind of broken file is reported with its file and field without taking the program down.
#include "engine/assets/ObjectFiles.h"

#include "engine/assets/AssetFolder.h"
#include "engine/assets/AssetLoader.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/LoadContext.h"
#include "engine/core/Time.h"
#include "engine/scene/Runtime.h"

#include <SDL_image.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace engine;
using testing_assets::AssetFolder;

namespace {

// Order of the Awake and OnEnable calls of every TestLabel, across all objects. It outlives a
// single test, so SetUp must clear it.
std::vector<std::string> journal;

// Component with one required and two optional fields. Leaving out "text" reports "is missing",
// while an absent size or color silently becomes 20 or white. Only this type writes to the
// journal, so journal counts are counts of labels.
struct TestLabel : Named<"TestLabel"> {
    std::string text;
    int size = 0;
    Color color;
    void Load(const nlohmann::json& data, LoadContext& ctx) override {
        text = ctx.Require<std::string>(data, "text");
        size = ctx.Get(data, "size", 20);
        color = ctx.Get(data, "color", Color::White());
    }
    void Awake() override { journal.push_back(GetObject().Name() + ".Awake"); }
    void OnEnable() override { journal.push_back(GetObject().Name() + ".OnEnable"); }
};

// Component that holds references: target resolves to a TestLabel on the named object, targets to
// the objects themselves.
struct TestButton : Named<"TestButton"> {
    Handle<TestLabel> target;
    std::vector<Handle<Object>> targets;
    bool targetAtAwake = false;
    void Load(const nlohmann::json& data, LoadContext& ctx) override {
        ctx.Ref(data, "target", target);
        ctx.RefList(data, "targets", targets);
    }
    // Records whether the reference was already resolved when Awake ran; looking at target after
    // the load could not tell that.
    void Awake() override { targetAtAwake = static_cast<bool>(target); }
};

// The folder is a member, so it exists before SetUp and is removed only after TearDown. The
// runtime is therefore reset while the asset root still points at the test's files.
struct ObjectFilesTest : ::testing::Test {
    AssetFolder assets;
    void SetUp() override {
        Runtime::Main().Reset();
        Time::Reset();
        journal.clear();
        ComponentRegistry::Register<TestLabel>();
        ComponentRegistry::Register<TestButton>();
    }
    void TearDown() override { Runtime::Main().Reset(); }
};

// A small project shared by several tests. It holds two objects named "Caption", one at the scene
// root and one inside the button template, so a lookup that starts in the wrong place finds the
// decoy. Styles chain as well: text/big-title takes its color from text/title and replaces size 40
// with 64.
const std::map<std::string, std::string> kMenu = {
    {"styles/text.json", R"({"title": {"size": 40, "color": "#ffc233"},
                             "big-title": {"style": "text/title", "size": 64}})"},
    {"templates/label.json",
     R"({"name": "Label", "components": [{"type": "TestLabel", "text": "?", "style": "text/title"}]})"},
    {"templates/button.json", R"({"name": "Button", "position": [1, 2],
        "components": [{"type": "TestButton", "target": "Caption"}],
        "children": [{"template": "templates/label.json", "name": "Caption"}]})"},
    {"scenes/menu.json", R"({"objects": [
        {"name": "Caption", "components": [{"type": "TestLabel", "text": "a decoy for path lookups"}]},
        {"name": "Canvas", "children": [
            {"template": "templates/button.json", "name": "Play", "position": [5, 6],
             "overrides": {"Caption": {"components": [{"type": "TestLabel", "text": "Play", "style": "text/big-title"}]}}},
            {"name": "Title", "components": [{"type": "TestLabel", "text": "Zelkora"}]},
            {"name": "Hub", "components": [{"type": "TestButton", "target": "Canvas/Title",
                                            "targets": ["Canvas/Play", "./Child", "../Title"]}],
             "children": [{"name": "Child", "active": false}]}
        ]}
    ]})"},
};

} // namespace

TEST_F(ObjectFilesTest, SceneWithTemplatesStylesAndReferencesLoads) {
    assets.Add(kMenu);
    auto result = ObjectFiles::LoadScene("scenes/menu.json");
    EXPECT_THAT(result.errors, ::testing::IsEmpty());
    // Caption is root 0 and Canvas is root 1, in file order; the lookups below rely on that.
    ASSERT_EQ(result.roots.size(), 2u);

    Object* play = result.roots[1]->Find("Play");
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->transform.LocalPosition(), glm::vec2(5, 6)); // the instance's own field wins
    // The override is keyed by the object's path inside the template, and its component entry is
    // matched by type. It replaces both the text "?" and the style text/title that label.json
    // gives.
    auto* caption = play->Find("Caption")->GetComponent<TestLabel>();
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text, "Play");
    EXPECT_EQ(caption->size, 64);                          // from the override's style
    EXPECT_EQ(caption->color, *Color::FromHex("#ffc233")); // from the style it is based on

    // Inside the template "Caption" is the template's own child, not the scene's root of that name.
    auto* button = play->GetComponent<TestButton>();
    EXPECT_EQ(button->target.Get(), caption);
    // The button's target is a child listed after its components, so references have to wait for
    // the whole tree and still be set before Awake.
    EXPECT_TRUE(button->targetAtAwake);

    auto* hub = result.roots[1]->Find("Hub")->GetComponent<TestButton>();
    // The Hub uses three forms of path: "Canvas/Title" starts at a scene root, "./Child" at the
    // object itself and "../Title" at its parent.
    EXPECT_EQ(hub->target.Get(), result.roots[1]->Find("Title")->GetComponent<TestLabel>());
    ASSERT_EQ(hub->targets.size(), 3u);
    EXPECT_EQ(hub->targets[0].Get(), play);
    // The child is inactive, and a reference to it resolves all the same.
    EXPECT_EQ(hub->targets[1].Get(), result.roots[1]->Find("Hub/Child"));
    EXPECT_EQ(hub->targets[2].Get(), result.roots[1]->Find("Title"));

    // Every Awake runs before the first OnEnable.
    auto firstEnable = std::find_if(journal.begin(), journal.end(), [](auto& s) { return s.ends_with("OnEnable"); });
    EXPECT_TRUE(std::all_of(firstEnable, journal.end(), [](auto& s) { return s.ends_with("OnEnable"); }));
    // Three labels: the decoy, Play's Caption and Title. A fourth Awake would mean that the
    // override had added a second TestLabel instead of changing the one from the template.
    EXPECT_EQ(std::count_if(journal.begin(), journal.end(), [](auto& s) { return s.ends_with("Awake"); }), 3);
}

TEST_F(ObjectFilesTest, TemplateInstantiatesUnderAParentWithItsInactiveChildren) {
    assets.Add(kMenu);
    // A second Add leaves the earlier files in place, because Write touches only the paths it is
    // given.
    assets.Add({{"templates/panel.json",
                 R"({"name": "Panel", "children": [{"name": "Hidden", "active": false,
                     "components": [{"type": "TestLabel", "text": "x"}]}]})"}});
    Object& parent = Object::Create("Parent");
    Object* panel = ObjectFiles::Instantiate("templates/panel.json", &parent);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Parent(), &parent);
    EXPECT_TRUE(panel->ActiveSelf());
    EXPECT_FALSE(panel->Find("Hidden")->ActiveSelf());
    // Neither Parent nor Panel carries a label, so the whole journal comes from Hidden.
    EXPECT_EQ(journal, std::vector<std::string>{"Hidden.Awake"}); // awake, but never enabled
}

struct BrokenCase {
    const char* what;
    std::map<std::string, std::string> files;
    const char* expected;
};

// Messages read file, object path, component, field: slashes join objects and dots join the rest,
// as in "Root/B.TestButton.onClick". A fault inside a template is named by the place where the
// template lands in the scene. In the loop case Root takes the content of loop.json, whose child
// Again asks for the same file, so the error is at "Root/Again".
TEST_F(ObjectFilesTest, BrokenFilesAreReportedWithFileAndField) {
    const BrokenCase cases[] = {
        {"missing field",
         {{"scenes/t.json", R"({"objects": [{"name": "Root", "components": [{"type": "TestLabel"}]}]})"}},
         "scenes/t.json: Root.TestLabel.text: is missing"},
        {"wrong type",
         {{"scenes/t.json",
           R"({"objects": [{"name": "Root", "components": [{"type": "TestLabel", "text": "a", "size": "big"}]}]})"}},
         "scenes/t.json: Root.TestLabel.size: has the wrong type"},
        {"wrong transform type",
         {{"scenes/t.json", R"({"objects": [{"name": "Root", "position": [1]}]})"}},
         "scenes/t.json: Root.position: has the wrong type"},
        {"unknown component",
         {{"scenes/t.json", R"({"objects": [{"name": "Root", "components": [{"type": "Nope"}]}]})"}},
         "scenes/t.json: Root.Nope: is not a registered component"},
        {"reference to nothing",
         {{"scenes/t.json",
           R"({"objects": [{"name": "Root", "children": [{"name": "B", "components": [{"type": "TestButton", "target": "Root/Gone"}]}]}]})"}},
         "scenes/t.json: Root/B.TestButton.target: 'Root/Gone' names no object"},
        {"reference to the wrong kind",
         {{"scenes/t.json",
           R"({"objects": [{"name": "Root", "components": [{"type": "TestButton", "target": "."}]}]})"}},
         "scenes/t.json: Root.TestButton.target: '.' has no component"},
        {"invalid JSON", {{"scenes/t.json", "{\"objects\": [\n  {\"name\": }"}}, "scenes/t.json: line 2, column"},
        {"not a scene", {{"scenes/t.json", R"([1, 2])"}}, "scenes/t.json: objects: a scene file must be"},
        {"template includes itself",
         {{"scenes/t.json", R"({"objects": [{"name": "Root", "template": "templates/loop.json"}]})"},
          {"templates/loop.json",
           R"({"name": "Loop", "children": [{"name": "Again", "template": "templates/loop.json"}]})"}},
         "scenes/t.json: Root/Again.template: templates/loop.json includes itself"},
        {"missing template",
         {{"scenes/t.json", R"({"objects": [{"name": "Root", "template": "templates/none.json"}]})"}},
         "scenes/t.json: Root.template: templates/none.json: no such file"},
        {"broken template",
         {{"scenes/t.json", R"({"objects": [{"name": "Root", "template": "templates/bad.json"}]})"},
          {"templates/bad.json", "{\"name\": \"Bad\",,}"}},
         "scenes/t.json: Root.template: templates/bad.json: line 1, column"},
        {"unknown style",
         {{"scenes/t.json",
           R"({"objects": [{"name": "Root", "components": [{"type": "TestLabel", "text": "a", "style": "text/none"}]}]})"},
          {"styles/text.json", R"({"title": {}})"}},
         "scenes/t.json: Root.TestLabel.style: no style 'text/none'"},
        {"style based on itself",
         {{"scenes/t.json",
           R"({"objects": [{"name": "Root", "components": [{"type": "TestLabel", "text": "a", "style": "s/a"}]}]})"},
          {"styles/s.json", R"({"a": {"style": "s/b"}, "b": {"style": "s/a"}})"}},
         "scenes/t.json: Root.TestLabel.style: 's/a' is based on itself"},
        {"misspelt field",
         {{"scenes/t.json", R"({"objects": [{"name": "Root", "compnents": []}]})"}},
         "scenes/t.json: Root.compnents: is not a field of an object"},
        {"misspelt component field",
         {{"scenes/t.json",
           R"({"objects": [{"name": "Root", "components": [{"type": "TestLabel", "text": "a", "colour": "#fff"}]}]})"}},
         "scenes/t.json: Root.TestLabel.colour: is not a field of TestLabel"},
        {"unknown component field inside a template, named where it lands",
         {{"scenes/t.json", R"({"objects": [{"name": "Root", "children": [{"template": "templates/b.json"}]}]})"},
          {"templates/b.json", R"({"name": "B", "components": [{"type": "TestButton", "onClick": "Root"}]})"}},
         "scenes/t.json: Root/B.TestButton.onClick: is not a field of TestButton"},
        {"unknown field given by a style",
         {{"scenes/t.json",
           R"({"objects": [{"name": "Root", "components": [{"type": "TestLabel", "text": "a", "style": "s/a"}]}]})"},
          {"styles/s.json", R"({"a": {"bold": true}})"}},
         "scenes/t.json: Root.TestLabel.bold: is not a field of TestLabel"},
        {"override of nothing",
         {{"scenes/t.json",
           R"({"objects": [{"name": "Root", "template": "templates/p.json", "overrides": {"Nope": {"active": false}}}]})"},
          {"templates/p.json", R"({"name": "P"})"}},
         "scenes/t.json: Root.overrides.Nope: names no object inside the template"},
        {"child that is not an object",
         {{"scenes/t.json", R"({"objects": [{"name": "Root", "children": [3]}]})"}},
         "scenes/t.json: Root: an object must be a JSON object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the last case's templates and styles, which could otherwise satisfy a lookup
        // that should fail. Add creates the folders again. Two cases write different content to
        // styles/s.json, so the later one also needs that file to be read afresh.
        std::filesystem::remove_all(assets.dir);
        assets.Add(c.files);
        auto result = ObjectFiles::LoadScene("scenes/t.json");
        // Contains allows further errors beside the expected one, since one fault may lead to
        // several messages.
        EXPECT_THAT(result.errors, ::testing::Contains(::testing::HasSubstr(c.expected)));
        // Even an error that arises in a template or a style has to lead with the scene that was
        // being loaded.
        for (auto& e : result.errors)
            EXPECT_TRUE(e.starts_with("scenes/t.json: ")) << e;
        // Whatever a case managed to build must not be there when the next one loads.
        Runtime::Main().Reset();
    }
}

namespace {
// Starts an asynchronous instantiation as a task of its own component. Run is static and takes
// handles by value, so the coroutine keeps copies of them rather than a raw this pointer across
// the wait.
struct Spawner : Named<"Spawner"> {
    Handle<Object> spawned;
    bool done = false;
    void Spawn(Handle<Object> parent) { StartTask(Run(GetHandle<Spawner>(), std::move(parent))); }
    static Task<> Run(Handle<Spawner> self, Handle<Object> parent) {
        Handle<Object> o = co_await InstantiateAsync(AssetRef::Parse("templates/label.json"), parent);
        // self is used without a check after the wait, which relies on the task ending together
        // with the component that started it.
        self->spawned = o;
        // Set whether or not an object came back, so a finished load with an empty result can be
        // told from one still waiting.
        self->done = true;
    }
};
} // namespace

TEST_F(ObjectFilesTest, AsyncInstantiationCompletesOnALaterFrameAndDiesWithItsOwner) {
    assets.Add(kMenu);
    Object& holder = Object::Create("Holder");
    auto& spawner = holder.AddComponent<Spawner>();
    spawner.Spawn(holder.GetHandle());
    // Starting the task must build nothing yet; the label appears only once a frame has run.
    EXPECT_FALSE(spawner.done);
    EXPECT_EQ(holder.ChildCount(), 0u);
    Runtime::Main().Frame(1.0f / 60);
    ASSERT_TRUE(spawner.done);
    ASSERT_TRUE(spawner.spawned);
    EXPECT_EQ(spawner.spawned->Parent(), &holder);
    // "?" is the template's own text, as no override is involved here.
    EXPECT_EQ(spawner.spawned->GetComponent<TestLabel>()->text, "?");

    // The owner goes before the load is ready: nothing is built.
    const std::size_t roots = Runtime::Main().ActiveScene().Roots().size();
    // Spawn gets an empty parent, so a label built by mistake would show up as an extra root. The
    // count was taken before Doomed was created, and destroying Doomed brings it back to the same
    // number.
    Object& doomed = Object::Create("Doomed");
    doomed.AddComponent<Spawner>().Spawn({});
    Object::DestroyImmediate(&doomed);
    Runtime::Main().Frame(1.0f / 60);
    // One frame was enough for the first load, so a second one leaves room for a late result.
    Runtime::Main().Frame(1.0f / 60);
    EXPECT_EQ(Runtime::Main().ActiveScene().Roots().size(), roots);

    // The parent goes while its child loads: the child is not built anywhere else.
    Object& parent = Object::Create("Parent");
    auto& other = Object::Create("Other").AddComponent<Spawner>();
    other.Spawn(parent.GetHandle());
    Object::DestroyImmediate(&parent);
    // Taken with Other present and Parent already gone, so only a stray label could change the
    // count.
    const std::size_t before = Runtime::Main().ActiveScene().Roots().size();
    Runtime::Main().Frame(1.0f / 60);
    // Unlike a lost owner, a lost parent does not stop the task: it finishes and hands back an
    // empty handle.
    EXPECT_TRUE(other.done);
    EXPECT_EQ(Runtime::Main().ActiveScene().Roots().size(), before);
    EXPECT_FALSE(other.spawned);
}

TEST_F(ObjectFilesTest, SceneListDrivesLoadingByIndex) {
    assets.Add(kMenu);
    // The list holds bare names, and a scene's index is its position: 0 is Splash and 1 is menu,
    // read from scenes/menu.json.
    assets.Add({{"scenes/scenes.json", R"(["Splash", "menu"])"}, {"scenes/Splash.json", R"({"objects": []})"}});
    ASSERT_TRUE(ObjectFiles::InstallSceneList());
    Runtime::Main().LoadScene(1);
    // The scene is checked only after a frame has followed the LoadScene request.
    Runtime::Main().Frame(1.0f / 60);
    EXPECT_EQ(Runtime::Main().ActiveScene().Name(), "menu");
    // Caption comes from a template within a template, so finding it shows that the scene was
    // built in full.
    EXPECT_NE(Runtime::Main().ActiveScene().Find("Canvas/Play/Caption"), nullptr);
}

namespace {
// Keeps done apart from sprite, because a null sprite is also the valid answer for a name the
// atlas lacks.
struct SpriteWaiter : Named<"SpriteWaiter"> {
    const Sprite* sprite = nullptr;
    bool done = false;
    static Task<> Run(Handle<SpriteWaiter> self, AssetRef ref) {
        const Sprite* s = co_await LoadSpriteAsync(ref);
        self->sprite = s;
        self->done = true;
    }
};
} // namespace

TEST_F(ObjectFilesTest, SpritesLoadByReferenceOnALaterFrame) {
    // Saving the PNG does not create folders, and the Add that would create this one comes later.
    std::filesystem::create_directories(assets.dir / "atlas");
    SDL_Surface* page = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
    // The result is kept and checked after the surface is freed, because a failing ASSERT returns
    // from the test at once and would skip the free.
    const int saved = IMG_SavePNG(page, (assets.dir / "atlas/page0.png").c_str());
    SDL_FreeSurface(page);
    ASSERT_EQ(saved, 0);
    // The sprite's 2 by 2 rect lies inside the 4 by 4 page; what the pixels hold does not matter
    // here.
    assets.Add({{"atlas/index.json", R"({"pages": ["page0.png"], "sprites": [
        {"name": "units/gunner/head", "page": 0, "rect": [0, 0, 2, 2], "size": [1, 1], "pivot": [0.5, 0.5]}]})"}});
    ASSERT_TRUE(Sprites::Load((assets.dir / "atlas/index.json").string()));

    auto& found = Object::Create("A").AddComponent<SpriteWaiter>();
    // The part after "#" is a sprite below the path before it: "units/gunner#head" finds the atlas
    // entry "units/gunner/head".
    found.StartTask(SpriteWaiter::Run(found.GetHandle<SpriteWaiter>(), AssetRef::Parse("units/gunner#head")));
    auto& missing = Object::Create("B").AddComponent<SpriteWaiter>();
    missing.StartTask(SpriteWaiter::Run(missing.GetHandle<SpriteWaiter>(), AssetRef::Parse("units/none")));
    // The atlas is already loaded, yet the answer still waits for a frame.
    EXPECT_FALSE(found.done);
    Runtime::Main().Frame(1.0f / 60);
    EXPECT_TRUE(found.done && found.sprite && found.sprite->name == "units/gunner/head");
    EXPECT_TRUE(missing.done && !missing.sprite);
    // The fixture does not unload the atlas, so the test does, after its last look at the sprite
    // pointers.
    Sprites::Clear();
}
