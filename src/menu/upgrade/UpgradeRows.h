#pragma once
// The rows of the upgrade screen, one per owned copy: a unit row has a half for the unit and one for its
// ultimate, a spell row one half. A half upgrades in two taps: the first previews the next level (the
// numbers show their increase, the button widens to "accept"), the second checks stars, then cards, and
// sends the upgrade. At the top level a half says so and does nothing. Rows repaint from the account's
// events, reading their copy afresh, so a card count changed by another copy of the kind shows at once.
#include "engine/scene/Component.h"
#include "engine/tasks/Task.h"
#include "engine/text/Text.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Slider.h"
#include "foundation/Localization.h"
#include "server/Records.h"

#include <glm/vec2.hpp>
#include <optional>
#include <string>

/// One upgrade half: what it shows, its button and its preview state.
struct UpgradeHalf {
    engine::Handle<engine::Text> levelText, levelNumber, healthText, powerText, priceText, sliderText;
    engine::Handle<engine::Slider> slider;
    engine::Handle<engine::Button> button;
    engine::Handle<engine::Image> image;
    engine::Handle<Localization::LocalizationText> caption;
    glm::vec2 defaultImageSize{0, 0};
    bool onConfirm = false;
    engine::TaskId previewTimer = 0;
    std::optional<ServerConnection::ArmyData> current, next;

    /// Names of the half's fields in a file, by role: "level", "health"… → the row's field name.
    void Load(const nlohmann::json& data, engine::LoadContext& ctx, const char* prefix, bool spell);
};

/// The shared behaviour of both row kinds.
class UpgradeRow : public engine::Component {
public:
    float duration = 0.3f, jumpPower = 12;
    // The rise is isolated left to right, so that a Persian row keeps its sign in front.
    static constexpr const char* nextLevelFormat = "<color=\"green\">\u2066+{1}\u2069</color>  {0} ";
    static constexpr const char* upgradeKey = "upgrade";
    static constexpr const char* acceptKey = "accept";
    static constexpr const char* topKey = "max-level";

    const ServerConnection::UserArmy& Copy() const { return copy; }

protected:
    enum class Kind { Unit, Ultimate, Spell };
    void ShowCurrent(UpgradeHalf& half, Kind kind);
    void Preview(UpgradeHalf& half, Kind kind, float fill, float width, float captionX);
    void ClosePreview(UpgradeHalf& half, float delay);
    void Tap(UpgradeHalf& half, Kind kind);
    engine::Task<> Confirm(UpgradeHalf* half, Kind kind);
    engine::Task<> PreviewTimeout(UpgradeHalf* half, Kind kind);
    void NotEnoughStar(engine::Text& text);
    void ReadLevels(UpgradeHalf& half, Kind kind);
    /// The copy as the account holds it now (by uuid); the last one seen when it is gone.
    void Refresh();
    void Prepare(UpgradeHalf& half);

    ServerConnection::UserArmy copy;
    std::uint32_t armyID = 0;
};

class UnitDetail : public engine::Named<"UnitDetail", UpgradeRow> {
public:
    engine::Handle<Localization::LocalizationText> nameText;
    engine::Handle<engine::Image> icon, rank;
    engine::Handle<engine::Object> spineIconParent;
    UpgradeHalf unitHalf, ultimateHalf;

    void Repaint(const ServerConnection::UserArmy& unit);
    void OnUnitUpgradeButtonClicked() { Tap(unitHalf, Kind::Unit); }
    void OnUltimateUpgradeButtonClicked() { Tap(ultimateHalf, Kind::Ultimate); }
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

    // Names the tutorial points at.
    engine::Button* unitUpgradeButton() const { return unitHalf.button.Get(); }

private:
    void ShowBoth();
};

class SpellDetail : public engine::Named<"SpellDetail", UpgradeRow> {
public:
    engine::Handle<Localization::LocalizationText> nameText;
    engine::Handle<engine::Image> icon, rank;
    UpgradeHalf half;

    void Repaint(const ServerConnection::UserArmy& spell);
    void OnUpgradeButtonClicked() { Tap(half, Kind::Spell); }
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;
};
