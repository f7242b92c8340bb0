#pragma once
// The settings: board side, language, team colour, effect and music volumes, and Google sign-in. It is
// the one place that writes the preferences file: its handler of `Preferences::OnPrefrencesChange`
// repaints the choice marks and saves. The volumes reach the file when the panel closes.
#include "engine/text/Text.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Slider.h"
#include "foundation/Panel.h"
#include "menu/MenuParts.h"

#include <functional>

class SettingsPanel : public engine::Named<"SettingsPanel", PanelSystem::Panel>, public Menu::MenuSetup {
public:
    /// Set by app/: starts the Google sign-in and runs `done` when it has finished.
    static inline std::function<void(std::function<void()> done)> GoogleLogin;

    engine::Handle<engine::Button> ChangeSideToRightBtn, ChangeSideToLeftBtn;
    engine::Handle<engine::Button> ChangeLanguageToFABtn, ChangeLanguageToENBtn;
    engine::Handle<engine::Button> ChangeDefaultColorToRedBtn, ChangeDefaultColorToBlueBtn;
    engine::Handle<engine::Button> SignInWithGoogleBtn;
    engine::Handle<engine::Text> SignInWithGoogleText, GoogleID;
    engine::Handle<engine::Button> CloseButton;
    engine::Handle<engine::Slider> VolumeSlider, MusicSlider;

    bool CanBeClosedByOutsideTouching() const override { return true; }

    void Setup();
    engine::Task<> MenuStart(MainMenuManager& menu) override;
    void ApplySoundMulti();
    void Repaint();

    void OnDestroy() override;
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

protected:
    void OnOpen() override { GetObject().SetActive(true); }
    void OnClose() override;

private:
    void Bind(engine::Handle<engine::Button>& button, std::function<void()> action);
    bool installed = false;
};
