#pragma once
// A component that plays clips: one at a time with Play, any number at once with PlayOneShot.
//
// Volume is 0..1 and also scales the one-shots still playing (a one-shot is heard at volume × its
// scale). Mute silences without stopping. Setting a clip, even the same one again, stops the one playing. A source
// stops when it is disabled or destroyed. Streamed clips (music) play the same way.
//
// JSON: {"type": "AudioSource", "clip": "music/main-menu.ogg", "stream": true, "volume": 0.5,
//        "loop": false, "mute": false}
#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"
#include "engine/scene/Component.h"

#include <memory>
#include <vector>

namespace engine::audio {

class AudioSource : public Named<"AudioSource"> {
public:
    const std::shared_ptr<AudioClip>& Clip() const { return clip; }
    void SetClip(std::shared_ptr<AudioClip> value);

    float Volume() const { return volume; }
    void SetVolume(float value);
    bool Mute() const { return mute; }
    void SetMute(bool value);
    /// Applies from the next Play.
    bool loop = false;

    /// Plays the clip from its start, replacing what Play started before.
    void Play();
    /// Stops the clip and every one-shot.
    void Stop();
    void Pause();
    void UnPause();
    /// The clip started by Play is playing and not paused.
    bool IsPlaying() const;
    /// The clip started by Play is paused and can go on from where it stopped.
    bool IsPaused() const;
    /// Plays `shot` once beside whatever plays already, at volume × scale.
    void PlayOneShot(std::shared_ptr<AudioClip> shot, float scale = 1);

    void Load(const nlohmann::json& data, LoadContext& ctx) override;
    void OnDisable() override { Stop(); }
    void OnDestroy() override { Stop(); }

private:
    float Heard(float scale) const { return mute ? 0 : volume * scale; }
    std::shared_ptr<AudioClip> clip;
    float volume = 1;
    bool mute = false;
    bool paused = false;
    VoiceId voice = 0;
    struct Shot {
        VoiceId voice;
        float scale;
    };
    std::vector<Shot> shots;
};

} // namespace engine::audio
