/*
 * Loads, changes and saves the player's settings through one shared save object. OnSetup creates
 * that object and fills it, the static setters then alter its record in memory, and Save hands it
 * to the disk. Reading works field by field: one that is missing, of the wrong type or out of
 * range keeps the value it had, without affecting the rest.
 */
#include "foundation/Preferences.h"

#include <algorithm>
#include <cmath>

namespace {

template <typename E>
E EnumField(const nlohmann::json& j, const char* name, E fallback, int count) {
    auto it = j.find(name);
    if (it == j.end() || !it->is_number_integer()) return fallback;
    const auto v = it->get<long long>();
    // The range is tested before the cast. With a count of 2, 0 and 1 pass, while 2, -1 and 1.0
    // give the fallback.
    return v >= 0 && v < count ? static_cast<E>(v) : fallback;
}

float VolumeField(const nlohmann::json& j, const char* name, float fallback) {
    auto it = j.find(name);
    if (it == j.end() || !it->is_number()) return fallback;
    const auto v = it->get<double>();
    // Out-of-range volumes are refused, not clamped: 1.5 gives the fallback, not 1.
    return std::isfinite(v) && v >= 0 && v <= 1 ? static_cast<float>(v) : fallback;
}

} // namespace

void Preferences::Data::Refresh() {
    // The feedback flag and the win count keep their values.
    const Data defaults;
    Side = defaults.Side;
    Language = defaults.Language;
    ColorTeam = defaults.ColorTeam;
    SoundMultiplier = defaults.SoundMultiplier;
    MusicMultiplier = defaults.MusicMultiplier;
}

void Preferences::Data::Write(nlohmann::ordered_json& j) const {
    j["Side"] = static_cast<int>(Side);
    j["Language"] = static_cast<int>(Language);
    j["ColorTeam"] = static_cast<int>(ColorTeam);
    j["ShowedFeedbackPanel"] = ShowedFeedbackPanel;
    j["SoundMultiplier"] = SaveFiles::JsonFloat(SoundMultiplier);
    j["MusicMultiplier"] = SaveFiles::JsonFloat(MusicMultiplier);
    j["BotWins"] = BotWins;
}

void Preferences::Data::Read(const nlohmann::json& j) {
    Side = EnumField(j, "Side", Side, 2);
    Language = EnumField(j, "Language", Language, 2);
    ColorTeam = EnumField(j, "ColorTeam", ColorTeam, 2);
    if (auto it = j.find("ShowedFeedbackPanel"); it != j.end() && it->is_boolean())
        ShowedFeedbackPanel = it->get<bool>();
    SoundMultiplier = VolumeField(j, "SoundMultiplier", SoundMultiplier);
    MusicMultiplier = VolumeField(j, "MusicMultiplier", MusicMultiplier);
    // The count is exclusive, so the + 1 lets MaxBotWins itself through.
    BotWins = EnumField(j, "BotWins", BotWins, MaxBotWins + 1);
}

void Preferences::OnSetup() {
    // Must come before Load, which uses `data` through Instance().
    data = std::make_unique<SaveObject<Data>>("Zelkora2Prefs", "data");
    Load();
}

void Preferences::Load() {
    auto& self = Instance();
    self.data->Load();
    Localization::LocalizationManager::Instance().ChangeLanuage(self.data->Data().Language);
}

bool Preferences::Save() { return Instance().data->Save(); }

void Preferences::SetSide(::Side side) {
    // Written before the event, so the handler already reads the new value.
    Record().Side = side;
    Raise();
}
void Preferences::SetLanguage(Localization::Language language) {
    Record().Language = language;
    Raise();
}
void Preferences::SetColorTeam(Color color) {
    Record().ColorTeam = color;
    Raise();
}
void Preferences::SetFeedbackPanel(bool shown) {
    Record().ShowedFeedbackPanel = shown;
    Raise();
}
// The volume setters raise no event; ApplyVolume does that separately. They store the value
// unclamped, so callers must stay within 0..1 or Read will refuse it later.
void Preferences::ChangeSoundVolume(float volume) { Record().SoundMultiplier = volume; }
void Preferences::ChangeMusicVolume(float volume) { Record().MusicMultiplier = volume; }
void Preferences::ChangeBotWins(int delta) {
    auto& wins = Record().BotWins;
    // From 4, a delta of 3 gives 5, and one of -6 gives 0.
    wins = std::clamp(wins + delta, 0, MaxBotWins);
}
