#pragma once
// The turn clock at the top of the match screen, the turn text beside it and the glow on the board of the
// side on turn. At each shown turn the text names whose turn it is with a punch, the clock takes that
// side's colour and its hand sets off for one round over the turn's time; the time counts down in minutes
// and seconds. Without a timer the clock is hidden and the text and glow show whose turn it is.
#include "engine/scene/Component.h"
#include "foundation/Types.h"

namespace engine {
class Image;
class Text;
} // namespace engine
namespace Localization {
class LocalizationText;
}
class GamePlayManager;

class TurnClock : public engine::Named<"TurnClock"> {
public:
    engine::Handle<engine::Image> face;
    engine::Handle<engine::Object> hand;
    engine::Handle<engine::Text> timeText;
    engine::Handle<engine::Object> leftTurn, rightTurn; // the boards' glows
    /// "your-turn" on the local player's turns, else "enemy-turn"; outside the clock, so it shows without
    /// a timer.
    engine::Handle<Localization::LocalizationText> turnText;

    void Setup(GamePlayManager& match);
    /// The board side a team stands on in this match.
    ::Side SideOf(::Team team) const;

    void Load(const nlohmann::json& json, engine::LoadContext& ctx) override;
    void Update() override;

private:
    GamePlayManager* match = nullptr;

    void Show(::Team team);
    /// The clock in the colour of the team's side.
    void PaintFace(::Team team);
};
