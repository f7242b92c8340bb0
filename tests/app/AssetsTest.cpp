// Every asset loads, and nothing a player could meet is missing: a sprite, a sound, an icon, a template,
// a text in either language, or a character of a text in the font.
#include "engine/assets/Assets.h"

#include "app/Registry.h"
#include "engine/assets/ObjectFiles.h"
#include "engine/rendering/Sprite.h"
#include "engine/scene/Runtime.h"
#include "engine/text/Font.h"
#include "foundation/AssetManager.h"
#include "foundation/ColorManager.h"
#include "foundation/GamePlayBalance.h"
#include "foundation/GlobalData.h"
#include "foundation/Icons.h"
#include "foundation/Localization.h"
#include "foundation/Notifications.h"
#include "foundation/Sound.h"
#include "menu/chests/RewardVisual.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <set>

namespace {

// Shares the loaded sprites and registered components between its tests, and collects the text
// keys that the code and the balance tables need.
struct EveryAsset : ::testing::Test {
    // Runs once for the suite. Sprites must be loaded before ExpectSprite can find one, and the
    // components registered before scene files can be built from their type names.
    static void SetUpTestSuite() {
        engine::Sprites::Load(engine::Assets::PathOf("atlas/index.json").string());
        app::RegisterComponents();
    }
    // Objects built by one test are removed even when an ASSERT ends it early.
    void TearDown() override { engine::Runtime::Main().Reset(); }

    template <typename T>
    static T LoadManager() {
        // The file name comes from the type's FullName. A failed load is reported but the manager
        // is still returned, so the caller's checks go on with whatever it holds.
        T manager;
        EXPECT_TRUE(engine::Assets::LoadRecord(std::string("Managers/") + T::FullName + ".json", manager))
            << T::FullName;
        return manager;
    }
    static void ExpectSprite(const std::string& name, const std::string& where) {
        // An empty name counts as missing here, unlike an empty reference in ExpectTemplate.
        EXPECT_TRUE(!name.empty() && engine::Sprites::Find(name)) << where << ": no sprite '" << name << "'";
    }
    static void ExpectTemplate(const engine::AssetRef& ref, const std::string& where) {
        if (ref.Empty()) return; // filled by the screens that spawn it
        EXPECT_TRUE(engine::Assets::Exists(ref.path)) << where << ": no template '" << ref.path << "'";
    }
    // Keys the game's code asks for by name: every literal handed to a lookup or a binding in src/, and the
    // few that code picks from its own tables. The keys of scene and template files are collected from them.
    static std::set<std::string> KeysUsedInCode() {
        std::set<std::string> keys{"loading-tutorials", "loading-unit-balance", "loading-chest-balance",
                                   "loading-avatars",   "loading-market",       "loading-shop"};
        // Toasts, dialogue boxes and offer names look their first argument up as a key too.
        static const std::regex lookup(
            R"re((?:GetText|SetKey|GetLocalizedText|Toast|SetTextKey|OnOkButton|OnNoButton|NameFromKey)\(\s*"([^"]+)")re");
        // Takes the first string literal that follows a comma within the same statement:
        // ShowKey(label, "some-key") gives some-key. Excluding the semicolon keeps a match from
        // running into the next statement.
        static const std::regex binding(R"re((?:LocalizationObject\(|ShowKey\()[^;]*?,\s*"([^"]+)")re");
        // The sources are read from the tree that the tests were built from, so this test needs
        // src/ next to the tests' directory at run time.
        const auto src = std::filesystem::path(ZELKORA_TEST_SOURCE_DIR).parent_path() / "src";
        for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
            const auto ext = entry.path().extension();
            if (ext != ".cpp" && ext != ".h") continue;
            std::ifstream in(entry.path());
            // Read whole and not by lines, since a call and its literal may stand on different
            // lines and both patterns can match across a line break.
            const std::string code((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            for (const auto* pattern : {&lookup, &binding})
                for (std::sregex_iterator it(code.begin(), code.end(), *pattern), end; it != end; ++it)
                    keys.insert((*it)[1].str());
        }
        return keys;
    }
    // Keys the code builds from the balance tables: every unit's and spell's name and description, every unit's
    // ultimate, every chest's name, and the title of every kind of reward.
    static std::set<std::string> KeysOfTheBalance() {
        std::set<std::string> keys;
        // Reads the raw JSON of a manager and gathers one string field of its entries. A missing
        // file, or one without usable entries, gives an empty list and fails the check, so a
        // renamed field can't silently drop all its keys.
        const auto entries = [](const char* manager, const char* field) {
            std::vector<std::string> names;
            if (auto j = engine::Assets::LoadJson(std::string("Managers/") + manager + ".json"))
                for (const auto& entry : j->value("data", nlohmann::json::array()))
                    if (entry.contains(field) && entry[field].is_string()) names.push_back(entry[field]);
            EXPECT_FALSE(names.empty()) << manager;
            return names;
        };
        // One unit key gives three texts: "abc" needs abc-name, abc-description and
        // abc-special-power. Spells below need only the first two, and a chest's ID is a key as it
        // stands.
        for (const auto& unit : entries("UnitBalanceManager", "Key"))
            keys.insert({unit + "-name", unit + "-description", unit + "-special-power"});
        for (const auto& spell : entries("SpellBalanceManager", "Key"))
            keys.insert({spell + "-name", spell + "-description"});
        for (const auto& chest : entries("ChestBalanceManager", "ChestID"))
            keys.insert(chest);
        // The kinds are numbered, and 1 to 12 are covered. A kind added after 12 is checked only
        // if this bound is raised as well.
        for (std::uint32_t kind = 1; kind <= 12; ++kind)
            keys.insert(std::string(BundleTypeName(static_cast<ServerConnection::BundleTypes>(kind))));
        return keys;
    }
};

// Walks a scene or template file to any depth and adds the keys found to the set, which also
// removes repeats between files. Numbers, strings and nulls end the walk.
void CollectKeys(const nlohmann::json& j, std::set<std::string>& keys) {
    if (j.is_object()) {
        // value() falls back to the default only when the key is absent, so a "type" must be a
        // string wherever it occurs. An empty key names no text and is skipped.
        if (j.value("type", "") == "LocalizationText" && j.contains("key") && j["key"].is_string() &&
            !j["key"].get<std::string>().empty())
            keys.insert(j["key"].get<std::string>());
        // A fixed chest offer is named by its offer's name in lower case.
        if (j.value("type", "") == "StaticShopUI" && j.contains("staticID") && j["staticID"].is_string()) {
            std::string id = j["staticID"];
            // The search is case-sensitive and comes before the lowering: "BigChest" gives the key
            // bigchest, while an ID without "Chest" adds nothing.
            if (id.find("Chest") != std::string::npos) {
                // The cast to unsigned char is needed because tolower is undefined for negative
                // values, which a plain char may have.
                for (auto& c : id)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                keys.insert(id);
            }
        }
        // Runs for matched objects too, because a text or an offer can have children with keys of
        // their own.
        for (auto& [k, v] : j.items())
            CollectKeys(v, keys);
    } else if (j.is_array()) {
        for (auto& v : j)
            CollectKeys(v, keys);
    }
}

} // namespace

TEST_F(EveryAsset, ScenesAndTemplatesBuildWithoutErrors) {
    auto list = engine::Assets::LoadJson("scenes/scenes.json");
    // ASSERT and not EXPECT, as the loop below dereferences the list.
    ASSERT_TRUE(list && list->is_array());
    for (auto& name : *list) {
        const std::string file = "scenes/" + name.get<std::string>() + ".json";
        auto result = engine::ObjectFiles::LoadScene(file);
        EXPECT_TRUE(result.errors.empty()) << file << ": " << (result.errors.empty() ? "" : result.errors.front());
        EXPECT_FALSE(result.roots.empty()) << file;
        // Cleared after each scene, so that one scene's objects can't hide or cause errors in the
        // next.
        engine::Runtime::Main().Reset();
    }
    // Templates have no list file like the scenes, so the directory is walked and a new template
    // is covered as soon as it is added.
    for (auto& entry : std::filesystem::recursive_directory_iterator(engine::Assets::PathOf("templates"))) {
        if (entry.path().extension() != ".json") continue;
        // ObjectFiles takes paths relative to the asset root, while the walk gives full ones.
        const std::string file = std::filesystem::relative(entry.path(), engine::Assets::Root()).string();
        std::vector<std::string> errors;
        // Failure to build and errors met while building are checked apart, since a template may
        // be built and still report errors.
        EXPECT_TRUE(engine::ObjectFiles::Instantiate(file, nullptr, &errors)) << file;
        EXPECT_TRUE(errors.empty()) << file << ": " << (errors.empty() ? "" : errors.front());
        engine::Runtime::Main().Reset();
    }
}

TEST_F(EveryAsset, ManagersNameOnlyWhatExists) {
    auto colours = LoadManager<ColorManager>();
    EXPECT_EQ(colours.clockSpriteNames.size(), 2u);
    for (auto& name : colours.clockSpriteNames)
        ExpectSprite(name, "ColorManager.clockSpritePerColor");

    auto icons = LoadManager<IconSystem::IconManager>();
    // Goes through the IDs known to the code and not the entries in the file, so an ID added
    // without an icon fails here.
    for (auto id : IconSystem::AllIconIDs()) {
        auto it = std::find_if(icons.datas.begin(), icons.datas.end(), [&](auto& d) { return d.type == id; });
        // Must stop the test, because the iterator is dereferenced in the next line.
        ASSERT_NE(it, icons.datas.end()) << "no icon for " << IconSystem::IconIDName(id);
        ExpectSprite(it->sprite, std::string("icon ") + std::string(IconSystem::IconIDName(id)));
    }
    EXPECT_TRUE(std::any_of(icons.countryDatas.begin(), icons.countryDatas.end(),
                            [](auto& c) { return c.CountryName == "Iran"; }));
    for (auto& c : icons.countryDatas)
        ExpectSprite(c.spriteName, "flag " + c.CountryName);
    for (auto* table : {&icons.levelDatas, &icons.UpgradelevelDatas})
        for (auto& level : *table)
            ExpectSprite(level.sprite, "level " + std::to_string(level.level));

    auto sounds = LoadManager<SFXSystem::SoundManager>();
    // Written by hand: a sound that the game starts to use must be added here to be checked.
    std::vector<std::string> ids = {"big-explosion",        "small-explosion",    "atomicbomb-dropping",
                                    "atomicbomb-explosion", "diver-plant",        "diver-explosion",
                                    "engineer-attack",      "firecracker-attack", "grenade-start-attack",
                                    "grenade-throw",        "gunner-drawing-gun", "gunner-attack",
                                    "helicopter-attack",    "jet-attack",         "machinegunner-attack",
                                    "mortar-attack",        "nurse-attack",       "rocketlauncher-attack",
                                    "rpgman-aim",           "rpgman-attack",      "tank-attack",
                                    "teslatower-attack",    "human-gethit",       "equipment-gethit",
                                    "human-death",          "equipment-death",    "perfectshot-hit",
                                    "perfectshot-full",     "main-menu",          "music-game-1",
                                    "music-game-2",         "music-game-3",       "music-game-4"};
    for (auto& id : ids) {
        const auto* d = sounds.Find(id);
        // The order of the conditions guards the pointers, and the length catches a clip that
        // loaded but holds no sound.
        EXPECT_TRUE(d && d->clip && d->clip->Length() > 0) << "sound '" << id << "'";
    }

    auto assets = LoadManager<AssetManager>();
    for (auto* ref : {&assets.SpellUI, &assets.SelectObject, &assets.ExplosionObject, &assets.FireObject})
        ExpectTemplate(*ref, "AssetManager");
    ExpectSprite(assets.LoadingImageSpriteName, "AssetManager.LoadingImageSprite");
    auto toasts = LoadManager<ToastNotificationManager>();
    // Checked directly and not with ExpectTemplate, which would pass over an empty reference.
    EXPECT_TRUE(engine::Assets::Exists(toasts.toastTemplate.path));
    auto balance = LoadManager<GamePlayBalance>();
    ExpectTemplate(balance.aimingLine, "GamePlayBalance.aimingLine");
    ExpectTemplate(balance.DefaultHealParticle, "GamePlayBalance.DefaultHealParticle");
    auto global = LoadManager<GlobalData>();
    EXPECT_GT(global.Version(), 0u);
    EXPECT_FALSE(global.MarketName().empty());
}

TEST_F(EveryAsset, EveryKeyHasBothLanguagesInTheFont) {
    // fa and en point into this manager, so it must live to the end of the test.
    auto texts = LoadManager<Localization::LocalizationManager>();
    const auto* fa = texts.Table(Localization::Language::FA);
    const auto* en = texts.Table(Localization::Language::EN);
    ASSERT_TRUE(fa && en);
    std::set<std::string> needed = KeysUsedInCode();
    // merge moves over the keys that are still missing from needed; those already there stay
    // behind in the temporary and go with it.
    needed.merge(KeysOfTheBalance());
    for (auto dir : {"scenes", "templates"})
        for (auto& entry : std::filesystem::recursive_directory_iterator(engine::Assets::PathOf(dir)))
            if (entry.path().extension() == ".json")
                if (auto j = engine::Assets::LoadJson(
                        std::filesystem::relative(entry.path(), engine::Assets::Root()).string()))
                    CollectKeys(*j, needed);
    // The loop's range is a member of the returned temporary, which keeps the whole manager alive
    // until the loop ends.
    for (auto& level : LoadManager<IconSystem::IconManager>().levelDatas)
        needed.insert(level.nameKey);

    // Each pass checks one language by itself, then against the needed keys and the other table.
    // After both passes the two tables are known to have the same keys.
    for (const auto* table : {fa, en}) {
        const std::string lang(Localization::LanguageName(table->language));
        std::set<std::string> have;
        for (auto& entry : table->data) {
            // insert reports false for a key that is already in the set, so building the set also
            // finds duplicates.
            EXPECT_TRUE(have.insert(entry.key).second) << lang << ": '" << entry.key << "' twice";
            EXPECT_FALSE(entry.value.empty()) << lang << ": '" << entry.key << "' is empty";
            // The font is dereferenced in the next line, so a table without one must end the test
            // here.
            ASSERT_TRUE(table->font);
            // Each missing character is reported by its code point in hex, as it may be invisible
            // or impossible to show in a log.
            for (char32_t c : table->font->MissingGlyphs(entry.value))
                ADD_FAILURE() << lang << ": '" << entry.key << "' has U+" << std::hex << static_cast<unsigned>(c)
                              << ", which the font lacks";
        }
        for (auto& key : needed)
            EXPECT_TRUE(have.count(key)) << lang << " lacks '" << key << "'";
        const auto* other = table == fa ? en : fa;
        // Catches texts that no list above asks for: a key present only in English fails in the
        // Persian pass, and the other way round.
        for (auto& entry : other->data)
            EXPECT_TRUE(have.count(entry.key)) << lang << " lacks '" << entry.key << "'";
    }
}
