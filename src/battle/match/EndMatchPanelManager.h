#pragma once
// The panel that closes a match: victory (a medal between beating wings), defeat (a grave with a falling
// helmet) or a draw, one line per reward received, the change of the flag rating, and the way back to the
// camp. The winner is named by account id: the signed-in user's id is a victory, another id a defeat and
// 0 a draw. Animation settings are the scene's.
#include "engine/tweens/Ease.h"
#include "engine/tweens/Tween.h"
#include "foundation/Icons.h"
#include "foundation/Panel.h"
#include "server/Records.h"

#include <optional>
#include <vector>

namespace engine {
class Button;
class Text;
} // namespace engine
namespace Localization {
class LocalizationText;
}

/// One line of the panel: an icon and "x" with the amount.
class EndMatchRewardVisual : public engine::Named<"EndMatchRewardVisual"> {
public:
    engine::Handle<engine::Image> icon;
    engine::Handle<engine::Text> text;

    /// False when the reward's kind has no picture on this panel (the line keeps its amount).
    bool Setup(const ServerConnection::Reward& reward);
    void Repaint(int iconID);
    void Load(const nlohmann::json& json, engine::LoadContext& ctx) override;

private:
    /// Puts an arriving sprite on the icon, if the icon is still there.
    IconSystem::SpriteCallback Painter() const;
};

class EndMatchPanelManager : public engine::Named<"EndMatchPanelManager", PanelSystem::Panel> {
public:
    enum class State : int { Winner = 0, Loser = 1, Draw = 2 };

    struct EndPanelWinProperties {
        engine::Handle<engine::Object> medalRect, leftWingRect, rightWingRect;
        float medalScaleDuration = 0.6f, wingDuration = 0.8f, leftWingDelay = 0.3f, rightWingDelay = 0.3f;
        float leftWingRotatePower = 18, rightWingRotatePower = -18;
        int leftWingVibro = 4, rightWingVibro = 4;
        glm::vec2 medalStartSize{0.2f, 0.2f};
        engine::Ease medalScaleEase = engine::Ease::OutBack;
    };
    struct EndPanelLoseProperties {
        engine::Handle<engine::Object> graveRect, hatRect;
        glm::vec2 graveStartOffset{0, 420}, hatStartOffset{0, 520};
        float graveFallDuration = 0.6f, hatFallDuration = 0.5f, hatFallDelay = 0.15f;
        engine::Ease gravefallEase = engine::Ease::OutBounce, hatFallEase = engine::Ease::OutBounce;
    };

    engine::Handle<engine::Button> exitButton;
    engine::Handle<engine::Text> ResultText;
    engine::Handle<Localization::LocalizationText> resultLocalizationObject;
    std::string Reward = "templates/battle/end-reward.json"; // one reward line
    engine::Handle<EndMatchRewardVisual> flagVisual;
    engine::Handle<engine::Object> RewardList;
    engine::Handle<engine::Object> WinImageBackgroundParent, LoseImageBackgroundParent;
    EndPanelWinProperties endPanelWinProperties;
    EndPanelLoseProperties endPanelLoseProperties;

    /// The result the panel shows now.
    State Shown() const { return shown; }

    bool CanBeClosedByOutsideTouching() const override { return true; }
    void Setup(std::uint32_t winnerID, int flag, const std::optional<std::vector<ServerConnection::Reward>>& rewards);
    void ShowWinPanel();
    void ShowLosePanel();
    void MakeRewards(const std::optional<std::vector<ServerConnection::Reward>>& rewards);
    void MakeMMR(int flag);
    void ExitGame();

    void Load(const nlohmann::json& json, engine::LoadContext& ctx) override;
    void Update() override;

protected:
    void OnOpen() override { GetObject().SetActive(true); }
    // A touch on the border takes the panel off the open list and leaves it on screen.
    void OnClose() override {}

private:
    State shown = State::Draw;
    engine::Sequence winSeq, loseSeq;
    bool exitBound = false;
    std::vector<glm::vec2> restPositions; // grave, hat

    void SetResultKey(const std::string& key);
};
