#pragma once
// The one question a player who has won a few matches is asked: do you like the game? A yes leads, a
// second later, to the store's review page if they want; a no opens a panel to write what bothers them,
// which is sent to the account server. The question is marked asked before it shows, whatever the answer.
#include "engine/scene/Component.h"
#include "engine/tasks/Task.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/TextInput.h"
#include "foundation/Panel.h"
#include "foundation/Singletons.h"
#include "menu/MenuParts.h"

#include <functional>

class CriticismPanel : public engine::Named<"CriticismPanel", PanelSystem::Panel> {
public:
    engine::Handle<engine::RectTransform> FeedbackPanel; // the sliding body
    engine::Handle<engine::Button> sendFeedback, close;
    engine::Handle<engine::TextInput> input;
    engine::Handle<engine::Object> endPos, startPos;
    float slideSeconds = 2; // the body slides in over this; it vanishes at once on close

    void Setup();
    void SendFeedback();
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

protected:
    void OnOpen() override;
    void OnClose() override;
};

class FeedbackManager : public SingletonBehaviour<FeedbackManager, "FeedbackManager">,
                        public Menu::MenuSetup,
                        public Menu::MenuPrompt {
public:
    engine::Handle<CriticismPanel> criticismPanel;
    std::function<void()> OnLaterAction, OnDislikeAction, OnLikeAction, OnRateUsAction;

    void Setup();
    void Show();
    engine::Task<> MenuStart(MainMenuManager& menu) override;
    void ShowPrompt() override { Show(); }
    void Liked();
    void Disliked();
    void RateUs();
    void ShowLater();
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

private:
    engine::Task<> AskForRating();
};
