#pragma once
// The AI's entry point, an object of the match scene. Its fields name the blackboard assets (one per
// unit or spell type, matched by name, and the template for the rest), the config asset, and test mode,
// in which the AI plays the human's side too so that a match plays itself. A bot mode's match starts it
// with the level of BotLevelHandler; the spell tutorial calls Setup itself.
//
//     { "type": "BotHelper", "_units": ["ai/blackboards/Gunner.json", ...],
//       "_template": "ai/blackboards/Template.json", "_config": "ai/Config.json", "_testMode": false }
#include "ai/Blackboards.h"
#include "ai/RobotController.h"
#include "foundation/Singletons.h"

#include <memory>
#include <string>
#include <vector>

namespace Scripts::AI::Helpers {

class BotHelper : public SingletonBehaviour<BotHelper, "BotHelper"> {
public:
    std::vector<Blackboards::Unit> _units;
    Blackboards::Unit _template;
    Blackboards::Config _config;
    bool _testMode = false;

    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;
    void OnDestroy() override;

    /// Starts the AI for the running match at `level` (0..5). Both sides' decks and spells must exist.
    void Setup(int level);
    /// A controller for the given sides, at `botLevel`; nothing calls it.
    std::unique_ptr<Controllers::RobotController> Initialize(GameplaySystem::Data::PlayerData& playerData,
                                                             GameplaySystem::Data::PlayerData& botData, int botLevel);
    std::unique_ptr<Controllers::RobotController> Initialize(GameplaySystem::Data::PlayerData& playerData,
                                                             GameplaySystem::Data::PlayerData& botData);
    Controllers::RobotController* Controller() const { return controller.get(); }

    /// Reads the blackboards and config from their assets; a bad one is logged and keeps its defaults.
    static std::vector<Blackboards::Unit> LoadBlackboards(const std::vector<std::string>& assets);

protected:
    /// Offers itself to the match: a bot mode's match starts it at the saved bot level.
    void OnSingletonAwake() override;

private:
    std::unique_ptr<Controllers::RobotController> controller;
};

} // namespace Scripts::AI::Helpers
