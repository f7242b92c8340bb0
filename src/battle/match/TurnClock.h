#pragma once
// The turn clock at the top of the match screen and the glow on the board of the side on turn. At each
// shown turn the clock takes that side's colour and its hand sets off for one round over the turn's time;
// the text counts down in minutes and seconds. Without a timer only the glow shows whose turn it is.
#include "engine/scene/Component.h"
#include "foundation/Types.h"

namespace engine {
class Image;
class Text;
} // namespace engine
class GamePlayManager;

class TurnClock : public engine::Named<"TurnClock"> {
public:
    engine::Handle<engine::Image> face;
    engine::Handle<engine::Object> hand;
    engine::Handle<engine::Text> timeText;
    engine::Handle<engine::Object> leftTurn, rightTurn; // the boards' glows

    void Setup(GamePlayManager& match);
    /// The board side a team stands on in this match.
    ::Side SideOf(::Team team) const;

    void Load(const nlohmann::json& json, engine::LoadContext& ctx) override;
    void Update() override;

private:
    GamePlayManager* match = nullptr;
    float roundTime = 0; // seconds the hand takes for its round this turn

    void Show(::Team team);
};
