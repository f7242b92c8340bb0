#pragma once
// Telling the player something outside the screens: toasts and the one modal dialogue box.
//
// A toast is made from the template of `ToastNotificationManager` under the canvas that survives scene
// changes, set up fluently and shown; it slides in from above its anchor (anchored y 80 → −10 in 0.5 s),
// rests for its reading time, slides back and destroys itself. Nothing keeps a list of toasts.
//
// The dialogue box is a scene singleton on the same persistent canvas: a localised message with up to
// three buttons (Ok, No, Neutral), each with a caption key and a callback, sliding in over a dimmed
// backdrop. The callbacks hide the box themselves; with `canIgnore`, a touch that ends on the backdrop
// hides it and runs none.
#include "engine/assets/AssetRef.h"
#include "engine/scene/Component.h"
#include "engine/text/Text.h"
#include "engine/tweens/Tween.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"
#include "foundation/Localization.h"
#include "foundation/Singletons.h"

#include <functional>
#include <optional>
#include <string>

namespace QuickNotificationSystem {

class ToastObject : public engine::Named<"ToastObject"> {
public:
    engine::Handle<engine::Image> background;
    engine::Handle<engine::Text> text;
    float readingTime = 2; // seconds in view with the default motion
    /// Room left and right of the message, reference pixels.
    float padding = 40;

    ToastObject& SetText(const std::string& message);
    ToastObject& SetBackgroundColor(const engine::Color& color);
    ToastObject& SetTextColor(const engine::Color& color);
    ToastObject& SetTextFont(const engine::Font* font);
    ToastObject& SetTextFontSize(float size);
    ToastObject& SetSequence(engine::Sequence sequence);
    ToastObject& SetReadingTime(float seconds);
    engine::RectTransform& Rect();
    void Show();
    void CreateDefaultTween();

    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

private:
    std::optional<engine::Sequence> moveSequence;
    engine::RectTransform* _rect = nullptr;
};

} // namespace QuickNotificationSystem

class ToastNotificationManager : public SingletonScriptableObject<ToastNotificationManager, ICreationMethodLocated> {
public:
    static constexpr const char* FullName = "ToastNotificationManager";
    enum class NotifType { Normal = 0 };

    engine::AssetRef toastTemplate;

    /// A new toast, not yet shown; null (logged) when there is no persistent canvas.
    QuickNotificationSystem::ToastObject* MakeToast();
    QuickNotificationSystem::ToastObject* MakeErrorNotif(const std::string& message);

    void Load(const nlohmann::json& json, engine::LoadContext& ctx) override;
};

namespace DialogueBoxSystem {

class DialogueBoxController : public SingletonBehaviour<DialogueBoxController, "DialogueBoxController"> {
public:
    using Callback = std::function<void()>;

    engine::Handle<engine::Object> PanelHandler;
    engine::Handle<engine::Object> panel;
    engine::Handle<engine::Image> PanelBG;
    engine::Handle<engine::Button> NeutralBtn, OkBtn, NoBtn;
    engine::Handle<Localization::LocalizationText> NeutralText, OkText, NoText, TextArea;
    engine::Handle<engine::Object> endPos;
    glm::vec2 startPos{0, 0};
    float transitionDuration = 0.3f;
    Callback OnOkClicked, OnNoClicked, OnNeutralClicked;
    bool isShowing = false;
    bool canIgnore = false;

    void Setup();
    DialogueBoxController& Refresh();
    DialogueBoxController& SetTextKey(const std::string& key);
    DialogueBoxController& OnOkButton(const std::string& key, Callback action);
    DialogueBoxController& OnNoButton(const std::string& key, Callback action);
    DialogueBoxController& OnNeutralButton(const std::string& key, Callback action);
    DialogueBoxController& Repaint(const std::string& dialogueText, const std::string& noText,
                                   const std::string& okText, const std::string& neutralText, Callback onOk,
                                   Callback onNo, Callback onNeutral);
    DialogueBoxController& ChangeButtons(bool isOkButtonOn, bool isNoButtonOn, bool isNeutralButtonOn);
    DialogueBoxController& ChangeTransitionDuration(float seconds);
    DialogueBoxController& Show(bool canIgnore, float BGAlpha);
    DialogueBoxController& Hide();
    void OkBtnClicked();
    void NoBtnClicked();
    void NeutralBtnClicked();
    void CheckRay();

    /// Sets itself up when its scene starts; the start-up scene's own Setup call then finds it ready.
    void Start() override { Setup(); }
    void Update() override;
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

private:
    engine::Tween MoveBox(glm::vec2 world);
    engine::SubscriptionId okSub = 0, noSub = 0, neutralSub = 0;
};

} // namespace DialogueBoxSystem
