#pragma once
// The palette of the interface: team colours, popup colours, rank, leaderboard, reward and deck-screen
// colours, and the turn clock's sprite per team colour. The asset names each colour by its name in
// "art/palette.json" (the art's own palette) or as "#rrggbb[aa]".
#include "engine/rendering/Color.h"
#include "foundation/Preferences.h"
#include "foundation/Singletons.h"

#include <string>
#include <vector>

namespace engine {
struct Sprite;
}

/// A value per team colour. GetValue answers the first entry of that colour, or `fallback` when none.
template <typename T>
struct DataPerColorTable {
    struct Entry {
        Preferences::Color color;
        T data;
    };
    std::vector<Entry> datas;
    T GetValue(Preferences::Color color, T fallback = T{}) const {
        for (const auto& e : datas)
            if (e.color == color) return e.data;
        return fallback;
    }
};

class ColorManager : public SingletonScriptableObject<ColorManager, ICreationMethodLocated> {
public:
    static constexpr const char* FullName = "ColorManager";
    using DataPerColor = DataPerColorTable<const engine::Sprite*>;

    engine::Color blueColor, redColor;
    engine::Color damageColor, healColor, resColor, shieldColor;
    engine::Color goldColor, silverColor, bronzeColor;
    engine::Color leaderboardPlayerColor, leaderboardDefaultColor;
    engine::Color newArmyColor, newSpellColor, armyColor, spellColor, newColor, ultrapowerColor, adsColor;
    engine::Color tacticsSelectedDataContainerColor, tacticsDeselectedDataContainerColor;
    DataPerColor clockSpritePerColor;
    /// The sprite names behind `clockSpritePerColor`, for the asset check.
    std::vector<std::string> clockSpriteNames;

    /// A colour of the palette file by name; nullopt when it has none.
    static std::optional<engine::Color> Palette(std::string_view name);

    void Load(const nlohmann::json& json, engine::LoadContext& ctx) override;
};
