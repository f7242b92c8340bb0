/*
 * Builds toasts on the persistent canvas and drives a dialogue box that is reused for every
 * question. A toast is made from a template, adjusted through chained setters and set going by
 * Show, after which it destroys itself when its sequence ends. The box needs Setup first, which
 * wires the buttons and records the hidden position; callers then chain text and buttons and
 * finish with Show. Hide slides the panel back and lets Refresh wipe the content only once the
 * slide is over, so nothing vanishes in view.
 */
#include "foundation/Notifications.h"

#include "engine/assets/LoadContext.h"
#include "engine/assets/ObjectFiles.h"
#include "engine/input/Input.h"
#include "engine/scene/Object.h"
#include "engine/tweens/Tweens.h"
#include "engine/widgets/Canvas.h"
#include "foundation/Extensions.h"
#include "foundation/GameDebug.h"
#include "foundation/Utility.h"

#include <algorithm>

namespace QuickNotificationSystem {

ToastObject& ToastObject::SetText(const std::string& message) {
    if (!text) return *this;
    // Set before measuring, because shaping can change the width of the text.
    text->SetForceShaping(Localization::LocalizationManager::Instance().CurrentLanguage == Localization::Language::FA);
    text->SetText(message);
    // A toast is as wide as its text, up to most of the canvas; a longer text wraps and the toast grows
    // taller, so nothing leaves the screen.
    constexpr float kMaxWidth = 1040;
    // The current height is kept for a single line and is the least a wrapped toast may have.
    const float height = Rect().GetRect().height;
    const glm::vec2 single = text->PreferredSize();
    // With padding 40, a text 500 wide gives a toast of 580. One 1000 wide would need 1080, so it
    // wraps at 1040 - 80 = 960; if that makes it 90 tall, the toast is at least 130 high.
    if (single.x + 2 * padding <= kMaxWidth) {
        text->SetWrap(false);
        Rect().SetSize({single.x + 2 * padding, height});
    } else {
        text->SetWrap(true);
        const glm::vec2 wrapped = text->PreferredSize(kMaxWidth - 2 * padding);
        Rect().SetSize({kMaxWidth, std::max(height, wrapped.y + padding)});
    }
    return *this;
}

ToastObject& ToastObject::SetBackgroundColor(const engine::Color& color) {
    if (background) background->SetColor(color);
    return *this;
}
ToastObject& ToastObject::SetTextColor(const engine::Color& color) {
    if (text) text->SetColor(color);
    return *this;
}
ToastObject& ToastObject::SetTextFont(const engine::Font* font) {
    if (text) text->SetFont(font);
    return *this;
}
// Does not resize the toast. SetText measures with the font and size of that moment, so set both
// before the text.
ToastObject& ToastObject::SetTextFontSize(float size) {
    if (text) text->SetFontSize(size);
    return *this;
}
// Has to come before Show, which builds the default motion only when no sequence is set.
ToastObject& ToastObject::SetSequence(engine::Sequence sequence) {
    moveSequence = sequence;
    return *this;
}
// Read when the default sequence is built, so it must be set before Show and does nothing for a
// sequence of the caller's own.
ToastObject& ToastObject::SetReadingTime(float seconds) {
    readingTime = seconds;
    return *this;
}

// Looked up once, then cached; a missing rectangle is added, so callers need no null check.
engine::RectTransform& ToastObject::Rect() {
    if (!_rect) _rect = GetObject().GetComponent<engine::RectTransform>();
    if (!_rect) _rect = &GetObject().AddComponent<engine::RectTransform>();
    return *_rect;
}

void ToastObject::CreateDefaultTween() {
    auto& rect = Rect();
    // Show has just put the toast at y 80, so that is the place it returns to. With a reading time
    // of 2 it moves to -10 in 0.5 s, waits 2 s and leaves in 0.5 s: 3 s in all.
    const float restY = rect.anchoredPosition.y;
    moveSequence = engine::Tweens::NewSequence(*this)
                       .Append(engine::Tweens::AnchorPosY(rect, -10, 0.5f))
                       .AppendInterval(readingTime)
                       .Append(engine::Tweens::AnchorPosY(rect, restY, 0.5f));
}

void ToastObject::Show() {
    // Must precede CreateDefaultTween, which takes the current y as the place to return to.
    Rect().anchoredPosition = {0, 80};
    if (!moveSequence) CreateDefaultTween();
    engine::Object* self = &GetObject();
    // Applies to a caller's sequence as well as the default one. The object is gone afterwards, so
    // no pointer to the toast may be kept past it.
    if (moveSequence) moveSequence->OnComplete([self] { engine::Object::Destroy(self); });
}

void ToastObject::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    ctx.Ref(data, "background", background);
    ctx.Ref(data, "text", text);
    readingTime = ctx.Get(data, "readingTime", readingTime);
    padding = ctx.Get(data, "padding", padding);
}

} // namespace QuickNotificationSystem

// Null when there is no persistent canvas, the template cannot be built or it lacks a ToastObject;
// callers must check.
QuickNotificationSystem::ToastObject* ToastNotificationManager::MakeToast() {
    engine::Canvas* canvas = Extensions::DontDestroyCanvas();
    if (!canvas) {
        GameDebug::Log("No Canvas Found For QuickNotif", GameDebug::Visual);
        return nullptr;
    }
    engine::Object* object = engine::ObjectFiles::Instantiate(toastTemplate.path, &canvas->GetObject());
    if (!object) return nullptr;
    object->transform.SetLocalScale({1, 1});
    auto* toast = object->GetComponent<QuickNotificationSystem::ToastObject>();
    if (!toast) {
        engine::log::Error("{}: the toast template has no ToastObject", toastTemplate.path);
        // The canvas outlives scenes, so a useless object left on it would stay there.
        engine::Object::Destroy(object);
    }
    return toast;
}

// Only prepares the toast: the caller checks for null and calls Show, which starts its motion and
// arranges its removal.
QuickNotificationSystem::ToastObject* ToastNotificationManager::MakeErrorNotif(const std::string& message) {
    auto* toast = MakeToast();
    if (toast) toast->SetText(message);
    return toast;
}

void ToastNotificationManager::Load(const nlohmann::json& json, engine::LoadContext& ctx) {
    toastTemplate = ctx.Require(json, "toastTemplate", engine::AssetRef{});
}

namespace DialogueBoxSystem {

namespace {
void ShowButton(engine::Handle<engine::Button>& button, bool on) {
    if (!button) return;
    button->SetInteractable(on);
    button->GetObject().SetActive(on);
}
void Caption(engine::Handle<Localization::LocalizationText>& text, const std::string& key) {
    if (!text) return;
    // Before SetKey, whose repaint skips the text while this flag is off.
    text->isKeyText = true;
    text->SetKey(key);
}
} // namespace

void DialogueBoxController::Setup() {
    // The click goes through a member function that reads the current callback, so OnOkButton and
    // its like can change the action without binding again.
    auto bind = [this](engine::Handle<engine::Button>& button, void (DialogueBoxController::*click)()) {
        if (!button) return;
        // Setup can run more than once; without this each click would run its handler once per
        // Setup. It also drops any other subscriber.
        button->onClick.Clear();
        button->onClick.Subscribe(Life(), [this, click] { (this->*click)(); });
    };
    bind(NoBtn, &DialogueBoxController::NoBtnClicked);
    bind(OkBtn, &DialogueBoxController::OkBtnClicked);
    bind(NeutralBtn, &DialogueBoxController::NeutralBtnClicked);
    if (panel) {
        // The box outlives scenes and each splash sets it up again, maybe while it is shown or sliding out:
        // it goes back to where it rests hidden before that place is taken.
        if (isShowing) Hide();
        // Finishing the slide, rather than stopping it, puts the panel at its resting place;
        // stopped midway, it would give a wrong `startPos`.
        engine::Tweens::Complete(*panel);
        if (auto* rect = panel->GetComponent<engine::RectTransform>()) rect->Apply();
        startPos = panel->transform.Position();
    }
    Refresh();
}

DialogueBoxController& DialogueBoxController::Refresh() {
    if (TextArea) {
        // Otherwise the next language change would bring the old key's text back.
        TextArea->isKeyText = false;
        TextArea->SetText("");
    }
    OnOkClicked = OnNoClicked = OnNeutralClicked = nullptr;
    // A changed duration thus lasts for one showing, including its slide out, since Refresh
    // follows that slide.
    transitionDuration = 0.3f;
    if (PanelBG) PanelBG->GetObject().SetActive(false);
    ShowButton(OkBtn, false);
    ShowButton(NoBtn, false);
    ShowButton(NeutralBtn, false);
    if (PanelHandler) PanelHandler->SetActive(false);
    return *this;
}

DialogueBoxController& DialogueBoxController::SetTextKey(const std::string& key) {
    if (!TextArea) return *this;
    Caption(TextArea, key);
    if (auto* rect = TextArea->GetObject().GetComponent<engine::RectTransform>()) {
        // The width stays and the height follows the wrapped text, so the caption has to be set
        // first. A later language change repaints the text but does not measure again.
        const float width = rect->GetRect().width;
        rect->SetSize({width, TextArea->PreferredSize(width).y});
    }
    return *this;
}

// A click only runs the action and does not close the box, so the action calls Hide itself where
// that is wanted. With an empty action the button does nothing.
DialogueBoxController& DialogueBoxController::OnOkButton(const std::string& key, Callback action) {
    ShowButton(OkBtn, true);
    Caption(OkText, key);
    OnOkClicked = std::move(action);
    return *this;
}
DialogueBoxController& DialogueBoxController::OnNoButton(const std::string& key, Callback action) {
    ShowButton(NoBtn, true);
    Caption(NoText, key);
    OnNoClicked = std::move(action);
    return *this;
}
DialogueBoxController& DialogueBoxController::OnNeutralButton(const std::string& key, Callback action) {
    ShowButton(NeutralBtn, true);
    Caption(NeutralText, key);
    OnNeutralClicked = std::move(action);
    return *this;
}

// Mind the order: the texts come as no, ok, neutral but the callbacks as ok, no, neutral. All
// three buttons are shown; use ChangeButtons afterwards to drop some.
DialogueBoxController& DialogueBoxController::Repaint(const std::string& dialogueText, const std::string& noText,
                                                      const std::string& okText, const std::string& neutralText,
                                                      Callback onOk, Callback onNo, Callback onNeutral) {
    SetTextKey(dialogueText);
    OnOkButton(okText, std::move(onOk));
    OnNoButton(noText, std::move(onNo));
    return OnNeutralButton(neutralText, std::move(onNeutral));
}

// Changes visibility only; captions and actions stay as they were.
DialogueBoxController& DialogueBoxController::ChangeButtons(bool ok, bool no, bool neutral) {
    ShowButton(OkBtn, ok);
    ShowButton(NoBtn, no);
    ShowButton(NeutralBtn, neutral);
    return *this;
}

DialogueBoxController& DialogueBoxController::ChangeTransitionDuration(float seconds) {
    transitionDuration = seconds;
    return *this;
}

DialogueBoxController& DialogueBoxController::Show(bool ignorable, float BGAlpha) {
    if (PanelHandler) PanelHandler->SetActive(true);
    canIgnore = ignorable;
    isShowing = true;
    if (PanelBG) {
        PanelBG->GetObject().SetActive(true);
        PanelBG->SetColor(PanelBG->GetColor().WithAlpha(BGAlpha));
    }
    if (panel && endPos) {
        // Stops a slide out still under way, whose end would call Refresh and wipe the content
        // being shown.
        engine::Tweens::Kill(*panel);
        if (auto* rect = endPos->GetComponent<engine::RectTransform>()) rect->Apply();
        MoveBox(endPos->transform.Position());
    }
    return *this;
}

DialogueBoxController& DialogueBoxController::Hide() {
    // Cleared at once, not at the end of the slide, so Update ignores touches while the box
    // leaves.
    isShowing = false;
    if (!panel) {
        Refresh();
        return *this;
    }
    engine::Tweens::Kill(*panel);
    // A handle instead of `this`, because the box may be destroyed before the slide ends.
    auto self = GetHandle<DialogueBoxController>();
    MoveBox(startPos).OnComplete([self] {
        if (self) self->Refresh();
    });
    return *this;
}

// The layout places a canvas element from its anchored position, so the slide to a world point is made
// on that: by the same offset in the parent's space.
engine::Tween DialogueBoxController::MoveBox(glm::vec2 world) {
    auto* rect = panel->GetComponent<engine::RectTransform>();
    engine::Object* parent = panel->Parent();
    if (!rect || !parent) return engine::Tweens::Move(*panel, world, transitionDuration);
    rect->Apply(); // a hidden box was not laid out since it was hidden
    // Subtracting two converted points cancels the parent's own position and leaves its scale and
    // rotation. Under a parent scaled by 2, a move of 100 in the world is an offset of 50, so an
    // anchored y of -30 ends at 20.
    const glm::vec2 offset = parent->transform.InverseTransformPoint(world) -
                             parent->transform.InverseTransformPoint(panel->transform.Position());
    return engine::Tweens::AnchorPos(*rect, rect->anchoredPosition + offset, transitionDuration);
}

void DialogueBoxController::OkBtnClicked() {
    // Calls a copy: the action may call Refresh or set a new one, which would destroy the stored
    // function while it runs.
    if (auto f = OnOkClicked) f();
}
void DialogueBoxController::NoBtnClicked() {
    if (auto f = OnNoClicked) f();
}
void DialogueBoxController::NeutralBtnClicked() {
    if (auto f = OnNeutralClicked) f();
}

void DialogueBoxController::CheckRay() {
    // The backdrop is what receives the dismissing touch, so without one even an ignorable box
    // stays until Hide is called.
    if (!canIgnore || !PanelBG) return;
    const auto& hits = Utility::GetTouchedUI();
    const engine::Object* backdrop = &PanelBG->GetObject();
    if (std::any_of(hits.begin(), hits.end(), [&](const engine::UIHit& h) { return h.object == backdrop; })) Hide();
}

void DialogueBoxController::Update() {
    if (!isShowing || engine::Input::TouchCount() == 0) return;
    // Acts on release, not on press, and looks at the first touch only.
    if (engine::Input::GetTouch(0).phase == engine::TouchPhase::Ended) CheckRay();
}

// Parts left null are tolerated, as the methods above test each handle; without `endPos`, Show
// leaves the panel where it is.
void DialogueBoxController::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    ctx.Ref(data, "PanelHandler", PanelHandler);
    ctx.Ref(data, "panel", panel);
    ctx.Ref(data, "PanelBG", PanelBG);
    ctx.Ref(data, "NeutralBtn", NeutralBtn);
    ctx.Ref(data, "NeutralText", NeutralText);
    ctx.Ref(data, "OkBtn", OkBtn);
    ctx.Ref(data, "OkText", OkText);
    ctx.Ref(data, "NoBtn", NoBtn);
    ctx.Ref(data, "NoText", NoText);
    ctx.Ref(data, "endPos", endPos);
    ctx.Ref(data, "TextArea", TextArea);
}

} // namespace DialogueBoxSystem
