/*
 * Translates a component's play, pause and volume calls into Mixer calls on the voice ids it
 * keeps: one for Play, with 0 meaning none, and a list for the one-shots. The Mixer drops ended
 * voices by itself and ignores ids it doesn't know, so an id kept here may be stale.
 */
#include "engine/audio/AudioSource.h"

#include "engine/assets/LoadContext.h"

#include <algorithm>

namespace engine::audio {

void AudioSource::SetClip(std::shared_ptr<AudioClip> value) {
    // Ends just the voice of Play; one-shots go on.
    if (voice) Mixer::Main().Stop(std::exchange(voice, 0));
    clip = std::move(value);
}

void AudioSource::SetVolume(float value) {
    volume = std::clamp(value, 0.0f, 1.0f);
    auto& mixer = Mixer::Main();
    mixer.SetVolume(voice, Heard(1));
    for (auto& s : shots)
        mixer.SetVolume(s.voice, Heard(s.scale));
}

void AudioSource::SetMute(bool value) {
    mute = value;
    // Sends every level again through Heard, which gives 0 while muted. The stored volume is
    // untouched, so unmuting restores it.
    SetVolume(volume);
}

void AudioSource::Play() {
    auto& mixer = Mixer::Main();
    if (voice) mixer.Stop(voice);
    paused = false;
    voice = clip ? mixer.Play(clip, Heard(1), loop) : 0;
}

void AudioSource::Stop() {
    auto& mixer = Mixer::Main();
    mixer.Stop(std::exchange(voice, 0));
    for (auto& s : shots)
        mixer.Stop(s.voice);
    shots.clear();
    paused = false;
}

void AudioSource::Pause() {
    paused = true;
    auto& mixer = Mixer::Main();
    mixer.SetPaused(voice, true);
    for (auto& s : shots)
        mixer.SetPaused(s.voice, true);
}

void AudioSource::UnPause() {
    paused = false;
    auto& mixer = Mixer::Main();
    mixer.SetPaused(voice, false);
    for (auto& s : shots)
        mixer.SetPaused(s.voice, false);
}

// The id stays set after the clip has run out, hence the question to the Mixer.
bool AudioSource::IsPlaying() const { return voice && !paused && Mixer::Main().Alive(voice); }
bool AudioSource::IsPaused() const { return voice && paused && Mixer::Main().Alive(voice); }

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> shot, float scale) {
    if (!shot) return;
    auto& mixer = Mixer::Main();
    // Ended shots are cleared here, so the list doesn't grow with every sound played.
    std::erase_if(shots, [&](const Shot& s) { return !mixer.Alive(s.voice); });
    // The scale is kept so that SetVolume can work out the level again: volume 0.5 and scale 0.5
    // give 0.25.
    shots.push_back({mixer.Play(std::move(shot), Heard(scale), false), scale});
}

void AudioSource::Load(const nlohmann::json& data, LoadContext& ctx) {
    // Fields missing from the JSON keep their present value.
    volume = std::clamp(ctx.Get(data, "volume", volume), 0.0f, 1.0f);
    loop = ctx.Get(data, "loop", loop);
    mute = ctx.Get(data, "mute", mute);
    const bool stream = ctx.Get(data, "stream", false);
    if (auto path = ctx.Get<std::string>(data, "clip", ""); !path.empty()) {
        clip = AudioClip::Load(path, stream ? AudioClip::Kind::Stream : AudioClip::Kind::Effect);
        if (!clip) ctx.Error("clip", "'" + path + "' can't be loaded");
    }
}

} // namespace engine::audio
