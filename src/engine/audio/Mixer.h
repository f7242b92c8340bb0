#pragma once
// The sound output: effects on a fixed pool of channels, and any number of music streams mixed together
// (two at once for a cross-fade). Volumes are 0..1; each voice's volume is multiplied by the master
// volume of its group (streams are music, effects are effects).
//
// A voice lasts its clip's length on the engine's unscaled clock, then ends, whether or not a device plays
// it. With no audio device everything works the same and nothing is heard, so the game's logic never
// depends on having one. Main thread only; the audio thread sees only the streams, under a lock.
#include "engine/audio/AudioClip.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace engine::audio {

class MusicStream;
using VoiceId = std::uint64_t; // 0 is none

class Mixer {
public:
    static Mixer& Main();

    /// Opens the audio device with `channels` effect channels. False (and logged once) without a device:
    /// the game then runs silent.
    bool Open(int channels = 32);
    /// Ends every voice and releases the device.
    void Close();
    bool Silent() const { return !open; }

    VoiceId Play(std::shared_ptr<AudioClip> clip, float volume, bool loop);
    void Stop(VoiceId voice);
    void SetPaused(VoiceId voice, bool paused);
    void SetVolume(VoiceId voice, float volume);
    /// Until the voice ends or is stopped; a paused voice still counts.
    bool Alive(VoiceId voice) const;
    void StopAll();

    void SetMusicVolume(float volume);
    float MusicVolume() const { return musicVolume; }
    void SetEffectsVolume(float volume);
    float EffectsVolume() const { return effectsVolume; }

    /// The channel an effect voice plays on, -1 when none (tests).
    int ChannelOf(VoiceId voice) const;
    /// How many music streams are mixed now (tests).
    std::size_t StreamCount() const;

    /// Moves every voice on by `seconds` and ends those that are over. Run once a frame by the Runtime.
    void Tick(float seconds);

private:
    Mixer();
    struct Voice {
        VoiceId id;
        std::shared_ptr<AudioClip> clip;
        float volume;
        bool loop;
        bool paused = false;
        double elapsed = 0;
        int channel = -1;
        MusicStream* stream = nullptr; // owned by `streams`
    };
    Voice* Find(VoiceId id);
    const Voice* Find(VoiceId id) const;
    void Apply(const Voice& v);
    void End(Voice& v);
    static void MixStreams(void* self, std::uint8_t* out, int bytes);

    bool open = false;
    bool warnedSilent = false;
    int rate = 44100, channels = 2;
    std::uint16_t format = 0;
    float musicVolume = 1, effectsVolume = 1;
    VoiceId nextId = 1;
    std::vector<Voice> voices;
    std::vector<VoiceId> channelOwner; // which voice each effect channel was last given to

    mutable std::mutex streamLock; // the audio thread reads `streams` and their fields
    std::vector<std::unique_ptr<MusicStream>> streams;
    float mixedMusicVolume = 1; // musicVolume, as the audio thread reads it
};

} // namespace engine::audio
