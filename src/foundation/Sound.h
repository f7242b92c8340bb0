#pragma once
// Sound effects and music by string id.
//
// The manager's asset names the sound catalogue ("sound/catalog.json": every effect and tune with its
// file and its own volume, 0..100) and the size of the effect pool. On set-up it makes the persistent
// object "Sound Manager", whose `SoundBehaviour` owns every source: two music sources used in turn, a
// fixed pool of effect sources and one source for plain one-shot clips. The pool never grows; an effect
// asked for while every source is busy is dropped and logged.
//
// Loudness: an effect is heard at (volume / 100)² × the player's effect factor (the entry's volume
// counts twice, as the source's volume and as the one-shot's scale); music at volume / 100 × the music
// factor. Times are on the unscaled clock, in seconds unless named otherwise.
#include "engine/audio/AudioSource.h"
#include "engine/scene/Component.h"
#include "foundation/Singletons.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace SFXSystem {

struct AudioData {
    std::string ID;
    std::shared_ptr<engine::audio::AudioClip> clip;
    float volume = 50; // percent
    std::string file;  // where the clip came from, for messages and the asset check

    /// Puts the clip on the source at volume × factor / 100.
    void SetData(engine::audio::AudioSource& source, float factor) const;
};

namespace core {

class SoundBehaviour : public engine::Named<"SoundBehaviour"> {
public:
    struct PlayingAudio {
        engine::audio::AudioSource* source;
        float timer; // seconds left
    };

    engine::audio::AudioSource* BGMSource1 = nullptr;
    engine::audio::AudioSource* BGMSource2 = nullptr;
    engine::audio::AudioSource* SFXSource = nullptr;
    std::vector<engine::audio::AudioSource*> availableSources; // handed out from the front, returned at the back
    std::vector<PlayingAudio> workingSources;
    bool isBGM1 = true;
    float fadeTime = 0;
    float fadeOutSpeed = 0, fadeInSpeed = 0; // volume per second

    engine::audio::AudioSource* CurrentBGM() const { return isBGM1 ? BGMSource1 : BGMSource2; }
    engine::audio::AudioSource* NextBGM() const { return isBGM1 ? BGMSource2 : BGMSource1; }

    /// Adds the two music sources, `poolSize` effect sources and the one-shot source.
    void MakeSources(int poolSize);
    /// Plays an entry from the pool after `delayMs`; false when it was dropped.
    void PlayEffect(const AudioData& data, int delayMs);
    void ChangeBGM(const AudioData& data, float fadeTime);
    /// Plays the current music source from its start again and watches it end (see Sound.cpp).
    void RestartBGM();
    void Update() override;

private:
    bool StartEffect(const AudioData& data);
};

} // namespace core

class SoundManager : public SingletonScriptableObject<SoundManager, ICreationMethodLocated> {
public:
    static constexpr const char* FullName = "SFXSystem.SoundManager";

    std::vector<AudioData> AudioDatas;
    int audioSourceCount = 8;
    core::SoundBehaviour* SoundBehaviour = nullptr;

    void PlaySFX(std::string_view id, int delayMs = 0);
    void PlaySFX(std::shared_ptr<engine::audio::AudioClip> clip);
    void ChangeBGM(std::string_view id, float fadeTime);
    void ChangeBGM(const AudioData& data, float fadeTime);
    void ChangeBGMVolumn(float volume);
    void PlayBGM() { Behaviour()->RestartBGM(); }
    /// Goes on from where PauseBGM stopped; with nothing paused it starts the current music as PlayBGM.
    void ResumeBGM();
    void RestartBGM() { Behaviour()->RestartBGM(); }
    void StopBGM();
    void PauseBGM();

    const AudioData* Find(std::string_view id) const;
    void Load(const nlohmann::json& json, engine::LoadContext& ctx) override;

protected:
    void OnSetup() override;

private:
    /// The player object, made again if something destroyed it.
    core::SoundBehaviour* Behaviour();
    engine::Handle<core::SoundBehaviour> behaviour;
};

} // namespace SFXSystem
