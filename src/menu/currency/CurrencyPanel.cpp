/*
 * Counts stars, medals and flags up or down on screen and remembers the last targets between
 * visits. Setup reads the stored values into `data`, starts a count from them to the account's
 * present values, then subscribes to later changes. Every change, first or later, ends in Count,
 * which moves the cached value and animates the text. OnDestroy writes `data` back, so the next
 * visit starts where this one ended.
 */
#include "menu/currency/CurrencyPanel.h"

#include "engine/assets/LoadContext.h"
#include "engine/device/KeyValues.h"
#include "engine/tweens/Tweens.h"
#include "menu/MainMenuManager.h"
#include "server/UserManager.h"

#include <nlohmann/json.hpp>

void CurrencyPanel::Load(const nlohmann::json& json, engine::LoadContext& ctx) {
    Panel::Load(json, ctx);
    ctx.Ref(json, "starText", starText);
    ctx.Ref(json, "medalText", medalText);
    ctx.Ref(json, "flagText", flagText);
    tweenDuration = ctx.Get(json, "tweenDuration", tweenDuration);
    ctx.Ref(json, "StarPlusButton", StarPlusButton);
    saveName = ctx.Get(json, "saveName", saveName);
}

std::string CurrencyPanel::Encode(const Data& d) {
    nlohmann::ordered_json j;
    // An ordered object keeps the keys as inserted instead of sorting them: 3 stars, 40 medals and
    // no flags give {"currentStar":3,"currentMedal":40,"currentFlag":0}.
    j["currentStar"] = d.currentStar;
    j["currentMedal"] = d.currentMedal;
    j["currentFlag"] = d.currentFlag;
    return j.dump();
}

std::optional<CurrencyPanel::Data> CurrencyPanel::Decode(const std::string& text) {
    // With exceptions switched off, broken text parses to a discarded value, which the object test
    // refuses.
    const auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    Data d;
    for (auto [key, field] : {std::pair{"currentStar", &d.currentStar}, std::pair{"currentMedal", &d.currentMedal},
                              std::pair{"currentFlag", &d.currentFlag}}) {
        auto it = j.find(key);
        // A missing counter stays 0, but a wrong one refuses the whole record: -1, 2.5 and
        // 4294967296 each end in none.
        if (it == j.end()) continue;
        if (!it->is_number_unsigned()) return std::nullopt;
        const auto v = it->get<std::uint64_t>();
        if (v > UINT32_MAX) return std::nullopt;
        *field = static_cast<std::uint32_t>(v);
    }
    return d;
}

void CurrencyPanel::Load() {
    auto& prefs = engine::device::KeyValues::Main();
    if (!prefs.HasKey(saveName)) {
        data = {};
        Save();
        return;
    }
    const std::string text = prefs.GetString(saveName);
    auto decoded = Decode(text);
    if (!decoded) engine::log::Warn("the currency cache '{}' can't be read; counting from zero", text.substr(0, 64));
    data = decoded.value_or(Data{});
}

void CurrencyPanel::Save() { engine::device::KeyValues::Main().SetString(saveName, Encode(data)); }

engine::Task<> CurrencyPanel::MenuStart(MainMenuManager& /*menu*/) {
    // The counts run as tasks of their own, so the menu's start doesn't wait for them.
    Setup();
    co_return;
}

void CurrencyPanel::Setup() {
    // Load has to come first: Repaint counts from the cached values it fills in.
    Load();
    Repaint();
    auto& users = UserManager::Instance();
    // Drops what an earlier Setup subscribed; otherwise one change would start two counts.
    users.OnStarChanged.Unsubscribe(starSub);
    users.OnMedalChanged.Unsubscribe(medalSub);
    users.OnFlagChanged.Unsubscribe(flagSub);
    starSub = users.OnStarChanged.Subscribe(Life(), [this](std::uint32_t v) { StartTask(ChangeStar(v)); });
    medalSub = users.OnMedalChanged.Subscribe(Life(), [this](std::uint32_t v) { StartTask(ChangeMedal(v)); });
    flagSub = users.OnFlagChanged.Subscribe(
        Life(), [this](std::uint32_t old, std::uint32_t v) { StartTask(ChangeFlag(old, v)); });
    if (StarPlusButton) {
        StarPlusButton->onClick.Unsubscribe(plusSub);
        plusSub = StarPlusButton->onClick.Subscribe(Life(), [] {
            auto* menu = MainMenuManager::Instance();
            engine::Object* shop = menu ? menu->Part("shop") : nullptr;
            if (!shop) return;
            for (auto& c : shop->Components())
                if (auto* sections = dynamic_cast<Menu::MenuSections*>(c.get())) {
                    sections->OpenAtSection("Medal2Coin");
                    return;
                }
            menu->OpenPanel("shop");
        });
    }
    setUp = true;
}

void CurrencyPanel::Repaint() {
    auto& users = UserManager::Instance();
    const auto* user = users.UserData ? &*users.UserData : nullptr;
    // The 0 is no starting point: ChangeFlag ignores its first argument and counts from the cache
    // like the others.
    StartTask(ChangeFlag(0, user ? user->Flag : 0));
    StartTask(ChangeMedal(user ? user->Medal : 0));
    StartTask(ChangeStar(user ? user->Star : 0));
}

engine::Task<> CurrencyPanel::Count(std::uint32_t* cached, std::uint32_t value, engine::Handle<engine::Text> text) {
    // Read before the cache moves on. With 10 cached and 25 coming in, the text runs from 10 to 25
    // while the cache holds 25 already, so a save in the middle stores 25 and a further change
    // counts from there.
    const float start = static_cast<float>(*cached);
    *cached = value;
    if (!text) co_return;
    engine::Tween tween = engine::Tweens::Value(*this, start, static_cast<float>(value), 1.0f, [text](float v) {
        if (text) text->SetText(std::to_string(static_cast<std::uint32_t>(v)));
    });
    co_await tween;
}

engine::Task<> CurrencyPanel::ChangeStar(std::uint32_t value) { return Count(&data.currentStar, value, starText); }
engine::Task<> CurrencyPanel::ChangeMedal(std::uint32_t value) { return Count(&data.currentMedal, value, medalText); }
engine::Task<> CurrencyPanel::ChangeFlag(std::uint32_t, std::uint32_t value) {
    return Count(&data.currentFlag, value, flagText);
}

void CurrencyPanel::OnDestroy() {
    Panel::OnDestroy();
    auto& users = UserManager::Instance();
    users.OnStarChanged.Unsubscribe(starSub);
    users.OnMedalChanged.Unsubscribe(medalSub);
    users.OnFlagChanged.Unsubscribe(flagSub);
    // Until Setup has run, `data` holds zeros, and saving them would wipe the stored values.
    if (setUp) Save();
}
