#pragma once
// The lobby: the Play button and the buttons that open the other panels, and the overlay that covers it
// while a match is being searched for.
//
// The overlay ends when the server answers "cancel-match", and also when the connection drops or a
// cancel goes unanswered for `cancelAnswerSeconds`, so a search can always be left.
#include "engine/tweens/Tween.h"
#include "engine/widgets/Button.h"
#include "foundation/Panel.h"
#include "menu/MenuParts.h"

#include <glm/vec3.hpp>
#include <optional>
#include <string>

class FindingGamePanel : public engine::Named<"FindingGamePanel"> {
public:
    engine::Handle<engine::Button> cancelButton;
    engine::Handle<engine::Object> hourglass;
    float hourglassRotationTime = 0.6f, hourglassRotationDelay = 0.4f; // seconds
    float cancelAnswerSeconds = 5;
    bool isFindingMatch = false;
    std::string matchName = "normal"; // the match searched for, named again by a cancel

    void Setup();
    engine::Task<> StartFinding();
    void HourglassMove();
    void StopFinding();
    void CancelFindingMatch();
    void OnCancelMatch(const nlohmann::json& args);

    void OnDestroy() override;
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

private:
    engine::Task<> AwaitCancelAnswer(std::uint64_t search);
    void End();
    std::optional<engine::Sequence> s;
    float curRotZ = 0;
    std::uint64_t search = 0; // counts searches, so an old wait can't end a new one
    engine::SubscriptionId dropSub = 0, cancelSub = 0;
};

class MainMenuPanel : public engine::Named<"MainMenuPanel", PanelSystem::Panel>, public Menu::MenuSetup {
public:
    engine::Handle<FindingGamePanel> findingGamePanel;
    engine::Handle<engine::Button> playButton, tacticButton, trainSceneButton, inboxButton, enemiesButton,
        upgradeButton, clanButton, leaderboardButton, shopButton, settingButton, dailyRewardButton, freeChestButton;
    bool isLocked = false;
    std::string quickPlayMatchName = "normal";

    void Setup();
    engine::Task<> MenuStart(MainMenuManager& menu) override;
    void RepaintButtons();
    void FindQuickPlay();
    void FindBot();

    void PlayButton_Clicked();
    void TrainSceneButton_Clicked();
    void FreeChestSceneButton_Clicked();

    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

protected:
    void OnOpen() override { GetObject().SetActive(true); }
    void OnClose() override { GetObject().SetActive(false); }

private:
    /// Binds a button to an action run after the press animation; a locking one runs once at a time.
    void Bind(engine::Handle<engine::Button>& button, bool locking, std::function<void()> action);
    void OpenPart(const char* name);
    void ClaimFreeChest();
};
