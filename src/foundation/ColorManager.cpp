/*
 * Fills the interface colours from an asset whose values are either hex codes or names in a shared
 * palette file. Load resolves each value through one local helper, which calls Palette for names,
 * and then builds the clock sprite table. Bad values are reported to the context and loading goes
 * on, except that a clock list of the wrong shape ends it.
 */
#include "foundation/ColorManager.h"

#include "engine/assets/Assets.h"
#include "engine/rendering/Sprite.h"

namespace {

const nlohmann::json& PaletteFile() {
    // Read once, on first use. If the file can't be loaded an empty object takes its place, so
    // every lookup simply finds nothing.
    static const nlohmann::json palette =
        engine::Assets::LoadJson("art/palette.json").value_or(nlohmann::json::object());
    return palette;
}

} // namespace

std::optional<engine::Color> ColorManager::Palette(std::string_view name) {
    const auto& palette = PaletteFile();
    auto it = palette.find(name);
    if (it == palette.end() || !it->is_string()) return std::nullopt;
    return engine::Color::FromHex(it->get<std::string>());
}

void ColorManager::Load(const nlohmann::json& json, engine::LoadContext& ctx) {
    auto colour = [&](const char* field, engine::Color& out) {
        // The fallback is an empty string, and an empty value leaves the field as it was.
        const std::string value = ctx.Require<std::string>(json, field, "");
        if (value.empty()) return;
        // The first character decides: "#ff8000" is parsed as hex, while "gold" is looked up in
        // the palette.
        auto c = value.front() == '#' ? engine::Color::FromHex(value) : Palette(value);
        if (c)
            out = *c;
        else
            ctx.Error(field, "'" + value + "' is neither a palette colour nor #rrggbb");
    };
    colour("blueColor", blueColor);
    colour("redColor", redColor);
    colour("damageColor", damageColor);
    colour("healColor", healColor);
    colour("resColor", resColor);
    colour("shieldColor", shieldColor);
    colour("goldColor", goldColor);
    colour("silverColor", silverColor);
    colour("bronzeColor", bronzeColor);
    colour("leaderboardPlayerColor", leaderboardPlayerColor);
    colour("leaderboardDefaultColor", leaderboardDefaultColor);
    colour("newArmyColor", newArmyColor);
    colour("newSpellColor", newSpellColor);
    colour("armyColor", armyColor);
    colour("spellColor", spellColor);
    colour("newColor", newColor);
    colour("ultrapowerColor", ultrapowerColor);
    colour("adsColor", adsColor);
    colour("tacticsSelectedDataContainerColor", tacticsSelectedDataContainerColor);
    colour("tacticsDeselectedDataContainerColor", tacticsDeselectedDataContainerColor);

    auto clocks = json.find("clockSpritePerColor");
    if (clocks == json.end() || !clocks->is_array()) return ctx.Error("clockSpritePerColor", "must be a list");
    for (std::size_t i = 0; i < clocks->size(); ++i) {
        const auto& e = (*clocks)[i];
        // Puts the position into the error's field name, such as "clockSpritePerColor[2].color".
        const std::string field = "clockSpritePerColor[" + std::to_string(i) + "]";
        const std::string color = ctx.Get<std::string>(e, "color", "");
        const std::string sprite = ctx.Get<std::string>(e, "data", "");
        if (color != "Blue" && color != "Red") {
            ctx.Error(field + ".color", "must be Blue or Red");
            // Skips this entry before either list grows, so names and sprites stay matched by
            // index.
            continue;
        }
        clockSpriteNames.push_back(sprite);
        clockSpritePerColor.datas.push_back(
            {color == "Red" ? Preferences::Color::Red : Preferences::Color::Blue, engine::Sprites::Find(sprite)});
    }
}
