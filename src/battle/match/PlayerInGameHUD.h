#pragma once
// One player's panel at the top of the match screen: name, flag rating, avatar and country flag, the row
// of battery points with its count, the ultimate button and the fury bar with its percentage. Perfect
// shots light their battery points when the turn passes, not at the hit; a full battery shows the
// ultimate button to a local player, which then toggles that side's ultimate on its own turn. Fury counts
// up as a percentage of the side's maximum, and reads "max" when full.
#include "battle/logic/MatchData.h"
#include "engine/scene/Component.h"
#include "engine/tweens/Tween.h"

#include <functional>
#include <vector>

namespace engine {
class Button;
class Image;
class Slider;
class Text;
struct Sprite;
} // namespace engine
class TurnManager;

class PlayerInGameHUD : public engine::Named<"PlayerInGameHUD"> {
public:
    /// Puts the sprite of an avatar id into the callback (the default picture for an unknown id); the
    /// program fills it. Without it the avatar image is left as drawn.
    static inline std::function<void(std::uint32_t avatarID, std::function<void(const engine::Sprite*)>)> GetAvatar;

    engine::Handle<engine::Text> username;
    engine::Handle<engine::Button> ultimateButton;
    engine::Handle<engine::Slider> furySlider;
    engine::Handle<engine::Object> furyObject; // the bar's frame, punched when fury is full
    engine::Handle<engine::Text> furyText;
    engine::Handle<engine::Text> flagRatingText;
    engine::Handle<engine::Text> batteryCount;
    std::vector<engine::Handle<engine::Object>> BatteryImages; // lit points, index 0 first
    engine::Handle<engine::Image> avatarImageHolder;
    engine::Handle<engine::Image> flagImageHolder;

    GameplaySystem::Data::PlayerData* data = nullptr;
    int preBattery = 0; // points shown lit
    int curBattery = 0; // the side's battery as last reported

    /// Binds the HUD to a side for this match.
    void Setup(GameplaySystem::Data::PlayerData& player, TurnManager& turns);
    void OnBatteryChanged(int pre, int current);
    void ChangeBattery();
    void RefreshBatteryCountText();
    void OnBatteryUsed();
    void OnUltimateClicked();
    void OnFuryChanged(int pre, int current);

    void Load(const nlohmann::json& json, engine::LoadContext& ctx) override;

private:
    TurnManager* turns = nullptr;
    engine::TweenRef percentTween;
    engine::TaskId batteryTask = 0;

    void SetAvatarImage();
    void SetFlagImage();
};
