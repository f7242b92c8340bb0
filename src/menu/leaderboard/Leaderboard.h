#pragma once
// The season's standings: the overall top list and the players around this one, with the time left in
// the season. The server is asked once per menu visit, at the first opening; later openings rebuild the
// rows from what it said.
#include "engine/assets/AssetRef.h"
#include "engine/scene/Component.h"
#include "engine/tasks/Task.h"
#include "engine/text/Text.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "foundation/Panel.h"
#include "server/Records.h"

#include <string>
#include <vector>

class SeasonTimeController : public engine::Named<"SeasonTimeController"> {
public:
    engine::Handle<engine::Image> clockImage;
    engine::Handle<engine::Object> clockHand;
    engine::Handle<engine::Text> remainedTimeText;

    float TimeRemaining() const { return timeRemaining; }
    void TimeRemaining(float seconds);

    void Setup(float seasonTime);
    void OnSecondPassed();
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

private:
    float timeRemaining = 0;
    bool ticking = false;
};

class LeaderBoardUIObject : public engine::Named<"LeaderBoardUIObject"> {
public:
    engine::Handle<engine::Text> Flag, Username, Rank;
    engine::Handle<engine::Image> Bg;
    /// The medal behind the rank of the first three, one sprite for each place.
    engine::Handle<engine::Image> medal;
    std::vector<std::string> medalSprites;

    void Setup(const ServerConnection::LeaderBoardObject& entry);
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;
};

class LeaderboardPanel : public engine::Named<"LeaderboardPanel", PanelSystem::Panel> {
public:
    std::vector<ServerConnection::LeaderBoardObject> totalLeaderboard, closeLeaderboard;
    engine::Handle<engine::Object> LeaderboardTotalParent, LeaderboardCloseParent;
    engine::AssetRef leaderBoardObject; // row template
    engine::Handle<engine::Button> exitButton;
    engine::Handle<SeasonTimeController> seasonTimeController;
    bool firstTime = false; // the lists were asked for in this menu visit
    /// Shown after a list's rows while it has fewer than `hintBelowRows`: how a player gets onto it.
    engine::Handle<engine::Object> totalHint, closeHint;
    int hintBelowRows = 6;

    engine::Task<> Setup(bool reload);
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

protected:
    void OnOpen() override;
    void OnClose() override;

private:
    engine::Task<> Opening();
    static void ShowPlayersRow(engine::Object* rows, const std::vector<ServerConnection::LeaderBoardObject>& list);
    bool building = false;
};
