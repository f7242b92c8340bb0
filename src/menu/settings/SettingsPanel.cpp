/*
 * Connects the settings widgets to the stored preferences. Load resolves the widget references,
 * then MenuStart runs Setup, which subscribes the buttons and sliders and fills in their starting
 * state. A press on a choice button only changes Preferences; the marks follow through the
 * OnPrefrencesChange hook, which leads back to Repaint. That hook is one static slot outside the
 * panel, so Setup fills it and OnDestroy empties it.
 */
#include "menu/settings/SettingsPanel.h"

#include "engine/assets/LoadContext.h"
#include "foundation/Extensions.h"
#include "foundation/LoadScreen.h"
#include "foundation/Localization.h"
#include "foundation/Preferences.h"
#include "foundation/Sound.h"
#include "server/UserManager.h"

using Localization::Language;

namespace {
/// The choice mark: a button's first child.
void Mark(const engine::Handle<engine::Button>& button, bool on) {
    // Both the button and its first child may be absent, in which case the mark is skipped.
    if (!button) return;
    if (engine::Object* mark = button->GetObject().Child(0)) mark->SetActive(on);
}
} // namespace

void SettingsPanel::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    Panel::Load(data, ctx);
    ctx.Ref(data, "ChangeSideToRightBtn", ChangeSideToRightBtn);
    ctx.Ref(data, "ChangeSideToLeftBtn", ChangeSideToLeftBtn);
    ctx.Ref(data, "ChangeLanguageToFABtn", ChangeLanguageToFABtn);
    ctx.Ref(data, "ChangeLanguageToENBtn", ChangeLanguageToENBtn);
    ctx.Ref(data, "ChangeDefaultColorToRedBtn", ChangeDefaultColorToRedBtn);
    ctx.Ref(data, "ChangeDefaultColorToBlueBtn", ChangeDefaultColorToBlueBtn);
    ctx.Ref(data, "SignInWithGoogleBtn", SignInWithGoogleBtn);
    ctx.Ref(data, "SignInWithGoogleText", SignInWithGoogleText);
    ctx.Ref(data, "GoogleID", GoogleID);
    ctx.Ref(data, "CloseButton", CloseButton);
    ctx.Ref(data, "VolumeSlider", VolumeSlider);
    ctx.Ref(data, "MusicSlider", MusicSlider);
}

// Setup does not wait for anything, so the task finishes in its first run.
engine::Task<> SettingsPanel::MenuStart(MainMenuManager& /*menu*/) {
    Setup();
    co_return;
}

// The subscription is tied to Life(), which is what lets an action such as the close button's
// capture a bare this. A button the scene data doesn't supply is passed over.
void SettingsPanel::Bind(engine::Handle<engine::Button>& button, std::function<void()> action) {
    if (button) button->onClick.Subscribe(Life(), std::move(action));
}

// Each pair tests one value for equality and the same value for inequality, so exactly one mark of
// a pair is on. A language that is neither EN nor FA would therefore mark the FA button.
void SettingsPanel::Repaint() {
    Mark(ChangeSideToRightBtn, Preferences::Side() == Side::Right);
    Mark(ChangeSideToLeftBtn, Preferences::Side() != Side::Right);
    Mark(ChangeLanguageToENBtn, Preferences::Language() == Language::EN);
    Mark(ChangeLanguageToFABtn, Preferences::Language() != Language::EN);
    Mark(ChangeDefaultColorToRedBtn, Preferences::ColorTeam() == Preferences::Color::Red);
    Mark(ChangeDefaultColorToBlueBtn, Preferences::ColorTeam() != Preferences::Color::Red);
}

void SettingsPanel::Setup() {
    auto self = GetHandle<SettingsPanel>();
    // The hook can be called when the panel is already gone, so it captures a handle and tests it.
    // Saving does not depend on the panel and happens either way.
    Preferences::OnPrefrencesChange = [self] {
        if (self) self->Repaint();
        Preferences::Save();
    };
    // Remembered so that OnDestroy clears the hook only if this panel has set it; a panel
    // destroyed before Setup leaves the hook alone.
    installed = true;

    Bind(SignInWithGoogleBtn, [] {
        // One completion for every press: back to the splash, which signs in with the new credential.
        static const std::function<void()> done = [] {
            LoadScreenManager::OpenScene(LoadScreenManager::SceneName::Splash);
        };
        // Without a registered sign-in function the press does nothing.
        if (GoogleLogin) GoogleLogin(done);
    });
    auto& users = UserManager::Instance();
    // An account counts as linked when the user data is present and its Gmail is not empty. The
    // sign-in label and the GoogleID text are shown in turn, never together, and GoogleID shows
    // the translated "Connected" rather than the address.
    const bool linked = users.UserData && !users.UserData->Gmail.empty();
    if (SignInWithGoogleText) SignInWithGoogleText->GetObject().SetActive(!linked);
    if (GoogleID) {
        GoogleID->GetObject().SetActive(linked);
        if (linked) GoogleID->SetText(Localization::LocalizationManager::Instance().GetText("Connected"));
    }

    Bind(CloseButton, [this] { Close(); });
    // Pressing the side already in use returns before anything is written. Otherwise the current
    // side is flipped, which gives the pressed one because there is one button for each of two
    // sides. The colour buttons work the same way.
    const auto side = [](Side to) {
        if (to == Preferences::Side()) return;
        Preferences::SetSide(Extensions::GetOpposite(Preferences::Side()));
    };
    Bind(ChangeSideToRightBtn, [side] { side(Side::Right); });
    Bind(ChangeSideToLeftBtn, [side] { side(Side::Left); });
    const auto color = [](Preferences::Color to) {
        if (to == Preferences::ColorTeam()) return;
        Preferences::SetColorTeam(Extensions::GetOpposite(Preferences::ColorTeam()));
    };
    Bind(ChangeDefaultColorToRedBtn, [color] { color(Preferences::Color::Red); });
    Bind(ChangeDefaultColorToBlueBtn, [color] { color(Preferences::Color::Blue); });
    const auto language = [](Language to) {
        if (to == Preferences::Language()) return;
        auto& texts = Localization::LocalizationManager::Instance();
        // A language count that isn't filled in yet (0 or less) is taken as 2, which also keeps
        // the modulo below from dividing by zero.
        const int count = texts.LanguageCount > 0 ? texts.LanguageCount : 2;
        // Steps to the language after the current one and wraps at the end: with a count of 2,
        // index 0 gives 1, and index 1 gives (1 + 1) % 2 = 0.
        const auto next = static_cast<Language>((static_cast<int>(texts.CurrentLanguage) + 1) % count);
        Preferences::SetLanguage(next);
        texts.ChangeLanuage(next);
    };
    Bind(ChangeLanguageToFABtn, [language] { language(Language::FA); });
    Bind(ChangeLanguageToENBtn, [language] { language(Language::EN); });

    if (VolumeSlider) {
        VolumeSlider->onValueChanged.Subscribe(Life(), [](float v) { Preferences::ChangeSoundVolume(v); });
        VolumeSlider->SetValue(Preferences::SoundMultiplier());
    }
    if (MusicSlider) {
        // Unlike the effect volume, the music volume is also handed to the SoundManager at once,
        // so music that is already playing follows the slider.
        MusicSlider->onValueChanged.Subscribe(Life(), [](float v) {
            Preferences::ChangeMusicVolume(v);
            engine::log::Info("{}", v);
            SFXSystem::SoundManager::Instance().ChangeBGMVolumn(v);
        });
        MusicSlider->SetValue(Preferences::MusicMultiplier());
    }
    ApplySoundMulti();
}

void SettingsPanel::ApplySoundMulti() { Preferences::ApplyVolume(); }

void SettingsPanel::OnClose() {
    Preferences::ApplyVolume();
    GetObject().SetActive(false);
}

void SettingsPanel::OnDestroy() {
    Panel::OnDestroy();
    // Leaving the hook set would keep a closure for a destroyed panel in a static slot.
    if (installed) Preferences::OnPrefrencesChange = nullptr;
}
