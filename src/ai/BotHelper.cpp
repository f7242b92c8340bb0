/*
 * Connects the AI to a match. Load reads the blackboards and config, waking installs the hook
 * through which the match starts the bot, and Setup builds a controller from both sides' data. The
 * helper owns that controller and the config it points to, so the controller must not outlive the
 * helper.
 */
#include "ai/BotHelper.h"

#include "battle/match/GamePlayManager.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"

namespace Scripts::AI::Helpers {

std::vector<Blackboards::Unit> BotHelper::LoadBlackboards(const std::vector<std::string>& assets) {
    std::vector<Blackboards::Unit> out;
    for (const auto& asset : assets) {
        // The entry is added before its asset is read, so the result has one entry per path, in
        // the order given.
        out.emplace_back();
        engine::Assets::LoadRecord(asset, out.back());
    }
    return out;
}

void BotHelper::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    _units = LoadBlackboards(ctx.Get<std::vector<std::string>>(data, "_units", {}));
    if (const auto path = ctx.Get<std::string>(data, "_template", ""); !path.empty())
        engine::Assets::LoadRecord(path, _template);
    if (const auto path = ctx.Get<std::string>(data, "_config", ""); !path.empty())
        engine::Assets::LoadRecord(path, _config);
    _testMode = ctx.Get<bool>(data, "_testMode", false);
}

void BotHelper::OnSingletonAwake() {
    // The hook captures nothing and looks the helper up when called, so it does nothing if there
    // is none by then.
    GamePlayManager::StartBot = [](GamePlayManager&) {
        if (auto* helper = Instance()) helper->Setup(BotLevelHandler::Instance().CalculateBotLevel(0, 0));
    };
}

void BotHelper::OnDestroy() {
    // Only the current instance may clear the hook; otherwise destroying a duplicate would unhook
    // the live helper.
    if (Instance() != this) return;
    controller.reset();
    GamePlayManager::StartBot = nullptr;
}

void BotHelper::Setup(int level) {
    engine::log::Info("Initialize bot helper with level {}", level);
    auto* match = GamePlayManager::Instance;
    if (!match || !match->PlayerData || !match->OpponentData) {
        engine::log::Error("the bot has no match to play");
        return;
    }
    // Destroyed before the new one is built; assignment alone would leave both subscribed to turn
    // changes for a moment.
    controller.reset(); // the previous match's, if any
    controller = Initialize(*match->PlayerData, *match->OpponentData, level);
}

std::unique_ptr<Controllers::RobotController> BotHelper::Initialize(GameplaySystem::Data::PlayerData& playerData,
                                                                    GameplaySystem::Data::PlayerData& botData,
                                                                    int botLevel) {
    // The controller keeps a pointer to _config, so the level written here is the one it reads
    // when it acts.
    _config.BotLevel = botLevel;
    return Initialize(playerData, botData);
}

std::unique_ptr<Controllers::RobotController> BotHelper::Initialize(GameplaySystem::Data::PlayerData& playerData,
                                                                    GameplaySystem::Data::PlayerData& botData) {
    return std::make_unique<Controllers::RobotController>(_units, _config, _template, playerData, botData, _testMode);
}

} // namespace Scripts::AI::Helpers
