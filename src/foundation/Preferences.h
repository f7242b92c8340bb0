#pragma once
// The player's settings, kept in the save "Zelkora2Prefs.data" and read once, on first use.
//
// Setters change the record in memory; those that count as a setting change raise `OnPrefrencesChange`,
// a single slot whose handler (the settings panel's) repaints and saves. Nothing here writes the file by
// itself but `Save`. A stored value out of its range (an unknown enum, a volume outside 0..1, a win count
// outside 0..5) reads as its default.
#include "foundation/Localization.h"
#include "foundation/SaveObject.h"
#include "foundation/Singletons.h"
#include "foundation/Types.h"

#include <functional>
#include <memory>

class Preferences : public SingletonScriptableObject<Preferences, ICreationMethodLocated> {
public:
    static constexpr const char* FullName = "Preferences";
    enum class Color : int { Blue = 0, Red = 1 };
    static constexpr int MaxBotWins = 5;

    struct Data {
        ::Side Side = ::Side::Left;
        Localization::Language Language = Localization::Language::FA;
        Color ColorTeam = Color::Blue;
        bool ShowedFeedbackPanel = false;
        float SoundMultiplier = 1; // effect volume factor, 0..1
        float MusicMultiplier = 1; // music volume factor, 0..1
        int BotWins = 3;           // 0..5, the computer opponent's level

        Data() = default;
        Data(::Side side, Localization::Language language, Color color, float sound, float music)
            : Side(side), Language(language), ColorTeam(color), SoundMultiplier(sound), MusicMultiplier(music) {}
        /// Side, language, colour and both volumes back to their defaults.
        void Refresh();
        void Write(nlohmann::ordered_json& j) const;
        void Read(const nlohmann::json& j);
    };

    /// The single handler slot, assigned (not added to) by the settings panel.
    static inline std::function<void()> OnPrefrencesChange;

    static ::Side Side() { return Record().Side; }
    static Color ColorTeam() { return Record().ColorTeam; }
    static Localization::Language Language() { return Record().Language; }
    static int BotWins() { return Record().BotWins; }
    static float SoundMultiplier() { return Record().SoundMultiplier; }
    static float MusicMultiplier() { return Record().MusicMultiplier; }
    static bool ShowedFeedback() { return Record().ShowedFeedbackPanel; }

    static void SetSide(::Side side);
    static void SetLanguage(Localization::Language language);
    static void SetColorTeam(Color color);
    static void SetFeedbackPanel(bool shown);
    static void ChangeSoundVolume(float volume);
    static void ChangeMusicVolume(float volume);
    /// Adds the delta and keeps the count within 0..5.
    static void ChangeBotWins(int delta);
    /// Raises the change event and nothing else.
    static void ApplyVolume() { Raise(); }
    /// Writes the file; false when the write failed.
    static bool Save();
    /// Reads the file again, then switches the texts to its language.
    static void Load();

    SaveObject<Data>& SaveData() { return *data; }

protected:
    void OnSetup() override;

private:
    static Data& Record() { return Instance().data->Data(); }
    static void Raise() {
        if (OnPrefrencesChange) OnPrefrencesChange();
    }
    std::unique_ptr<SaveObject<Data>> data;
};
