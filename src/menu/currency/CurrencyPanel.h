#pragma once
// The three counters of the menu: stars, medals and flags. Each counts from what the player saw last to
// its new value over one second. What was shown is kept in the preferences under "currencyPanel", so a
// visit after a match starts from the old values; a cache that can't be read counts as zeros.
#include "engine/text/Text.h"
#include "engine/widgets/Button.h"
#include "foundation/Panel.h"
#include "menu/MenuParts.h"

#include <cstdint>
#include <string>

class CurrencyPanel : public engine::Named<"CurrencyPanel", PanelSystem::Panel>, public Menu::MenuSetup {
public:
    struct Data {
        std::uint32_t currentStar = 0, currentMedal = 0, currentFlag = 0;
    };

    engine::Handle<engine::Text> starText, medalText, flagText;
    float tweenDuration = 0.5f; // the counters always take one second
    Data data;
    engine::Handle<engine::Button> StarPlusButton;
    std::string saveName = "currencyPanel";

    void Setup();
    engine::Task<> MenuStart(MainMenuManager& menu) override;
    void Load();
    void Save();
    void Repaint();
    engine::Task<> ChangeStar(std::uint32_t value);
    engine::Task<> ChangeMedal(std::uint32_t value);
    engine::Task<> ChangeFlag(std::uint32_t previous, std::uint32_t value);

    /// The cache as stored: {"currentStar":…,"currentMedal":…,"currentFlag":…}.
    static std::string Encode(const Data& data);
    /// None when the text is not such a record.
    static std::optional<Data> Decode(const std::string& text);

    void OnDestroy() override;
    void Load(const nlohmann::json& json, engine::LoadContext& ctx) override;

protected:
    void OnOpen() override { GetObject().SetActive(true); }
    void OnClose() override { GetObject().SetActive(false); }

private:
    engine::Task<> Count(std::uint32_t* cached, std::uint32_t value, engine::Handle<engine::Text> text);
    engine::SubscriptionId starSub = 0, medalSub = 0, flagSub = 0, plusSub = 0;
    bool setUp = false;
};
