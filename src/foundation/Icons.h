#pragma once
// The icon catalogue: rewards, currencies, shop offers, level badges and country flags, by id.
//
// Icons load by sprite reference on a later frame and reach the caller through a callback, which does not
// run when the lookup fails (the error line names what was asked); flags are returned at once. The
// asset lists each table's entries with sprite names of the atlas ("icons/currency/star").
#include "engine/widgets/Image.h"
#include "foundation/Singletons.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
struct Sprite;
}

namespace ServerConnection {
enum class BundleTypes : std::uint32_t; // a reward's kind, declared with the server's records
} // namespace ServerConnection

namespace IconSystem {

enum class IconID : int {
    Leaderboard = 0,
    Setting = 1,
    DailyReward = 2,
    Flag = 3,
    Level = 4,
    Health = 5,
    Power = 6,
    Lock = 7,
    STAR = 101,
    MEDAL = 102,
    ARMY = 103,
    SPELL = 104,
    ULTRA_POWER = 105,
    NEW_ARMY = 106,
    NEW_SPELL = 107,
    CHEST = 108,
    XP = 109,
    HAT = 110,
    AVATAR = 111,
    NEW_CHEST = 112,
    MONEY = 301,
    AD = 302,
    KEY = 303,
    RANDOM = 304,
    STARSHOP = 305,
    MEDALSHOP = 306,
    ADSHOP = 307,
};

/// The id's name ("STAR"); empty for a number that names no id.
std::string_view IconIDName(IconID id);
/// Every id, in declaration order.
const std::vector<IconID>& AllIconIDs();

using SpriteCallback = std::function<void(const engine::Sprite*)>;

class IconManager : public SingletonScriptableObject<IconManager, ICreationMethodLocated> {
public:
    static constexpr const char* FullName = "IconSystem.IconManager";

    struct Data {
        IconID type;
        std::string sprite; // sprite reference; empty when none was given
    };
    struct CountryFlagData {
        std::string CountryName;
        const engine::Sprite* sprite = nullptr;
        std::string spriteName;
        CountryFlagData(std::string name, const engine::Sprite* s) : CountryName(std::move(name)), sprite(s) {}
    };
    struct UnitLevelData {
        int level = 0;
        std::string sprite;
        std::string nameKey;
        const std::string& Name() const { return nameKey; }
    };

    std::vector<Data> datas;
    std::vector<CountryFlagData> countryDatas;
    std::vector<UnitLevelData> levelDatas;
    std::vector<UnitLevelData> UpgradelevelDatas;

    void GetIcon(IconID id, SpriteCallback callback) const;
    /// The icon of a reward kind: the entry of the kind's icon id (its number + 100).
    void GetIcon(ServerConnection::BundleTypes kind, SpriteCallback callback) const;
    void GetLevelIcon(int level, SpriteCallback callback) const;
    void GetUpgradeLevelIcon(int level, SpriteCallback callback) const;
    /// By the id's name, in any mix of capitals ("ad").
    void GetShopIcon(std::string_view name, SpriteCallback callback) const;
    /// The flag of that country (name matched exactly), else, with a warning, Iran's.
    const engine::Sprite* GetCountryFlag(std::string_view countryName) const;

    void Load(const nlohmann::json& json, engine::LoadContext& ctx) override;
};

/// An image showing the icon of its "type" (an id name, such as "STAR").
class IconImage : public engine::Named<"IconImage"> {
public:
    IconID type = IconID::STAR;
    void SetType(IconID id);
    void Awake() override;
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

private:
    void Repaint();
    engine::Handle<engine::Image> icon;
};

} // namespace IconSystem
