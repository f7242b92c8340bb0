/*
 * Loads the sound catalogue and plays its entries through one persistent object. `SoundManager`
 * finds an entry by id and hands it to the player from `Behaviour()`. An effect borrows a source
 * from the pool, and `Update` counts its time down and gives the source back. Music alternates
 * between two sources; `isBGM1` tells which is current and flips when a fade ends. Delayed effects
 * keep pointers into `AudioDatas`, so that list must not change while one is waiting.
 */
#include "foundation/Sound.h"

#include "engine/assets/Assets.h"
#include "engine/core/Time.h"
#include "engine/scene/Object.h"
#include "foundation/Preferences.h"

#include <algorithm>

namespace SFXSystem {

using engine::audio::AudioClip;
using engine::audio::AudioSource;

// `factor` is a multiplier, not a percentage: volume 50 with factor 1 sets 0.5.
void AudioData::SetData(AudioSource& source, float factor) const {
    source.SetClip(clip);
    source.SetVolume(volume * factor / 100);
}

namespace core {

namespace {

// The component may be destroyed during the wait, so it is held by handle and tested afterwards.
// `data` is a plain pointer and must outlive the delay. Passing 0 on the second call starts the
// effect instead of scheduling it again.
engine::Task<> PlayLater(engine::Handle<SoundBehaviour> self, const AudioData* data, int delayMs) {
    co_await engine::WaitForSecondsRealtime(static_cast<float>(delayMs) / 1000.0f);
    if (self) self->PlayEffect(*data, 0);
}

// A track is played again once, when it is seen to have ended; it is looked at every 1000 seconds.
engine::Task<> WatchRepeat(engine::Handle<SoundBehaviour> self, AudioSource* source) {
    // `self` is tested before `source`, since the source belongs to the same object and may have
    // gone with it.
    while (self && source->IsPlaying())
        co_await engine::WaitForSecondsRealtime(1000);
    // After a fade has swapped the sources, the old track is no longer current and this watch ends
    // without replaying it.
    if (self && self->CurrentBGM() == source) source->Play();
}

} // namespace

void SoundBehaviour::MakeSources(int poolSize) {
    auto& o = GetObject();
    BGMSource1 = &o.AddComponent<AudioSource>();
    BGMSource2 = &o.AddComponent<AudioSource>();
    for (int i = 0; i < poolSize; ++i)
        availableSources.push_back(&o.AddComponent<AudioSource>());
    // Kept out of the pool, so clips played without an id never use up an effect's source.
    SFXSource = &o.AddComponent<AudioSource>();
}

void SoundBehaviour::PlayEffect(const AudioData& data, int delayMs) {
    if (delayMs > 0) {
        StartTask(PlayLater(GetHandle<SoundBehaviour>(), &data, delayMs));
        return;
    }
    StartEffect(data);
}

bool SoundBehaviour::StartEffect(const AudioData& data) {
    if (availableSources.empty()) {
        engine::log::Error("SoundManager: not enough sources");
        return false;
    }
    AudioSource* source = availableSources.front();
    availableSources.erase(availableSources.begin());
    source->SetClip(data.clip);
    source->SetVolume(data.volume / 100);
    // At volume 50 and a multiplier of 1, the scale is 0.5 on a source already at 0.5, so the
    // effect is heard at 0.25.
    source->PlayOneShot(data.clip, data.volume / 100 * Preferences::SoundMultiplier());
    // A null clip gets no time, so the next `Update` returns its source to the pool.
    workingSources.push_back({source, data.clip ? data.clip->Length() : 0});
    return true;
}

void SoundBehaviour::ChangeBGM(const AudioData& data, float fade) {
    const float volume = Preferences::MusicMultiplier() * data.volume / 100;
    if (fade <= 0) {
        CurrentBGM()->SetClip(data.clip);
        CurrentBGM()->SetVolume(volume);
        RestartBGM();
        return;
    }
    fadeTime = fade;
    NextBGM()->SetClip(data.clip);
    // The target volume is set first because `fadeInSpeed` is derived from it below; setting zero
    // any earlier would make that speed zero.
    NextBGM()->SetVolume(volume);
    NextBGM()->Play();
    // The current track falls silent in the first third of the fade: from 0.6 with a fade of 3
    // seconds, it drops 0.6 per second and is at zero after one.
    fadeOutSpeed = CurrentBGM()->Volume() / (fade / 3);
    fadeInSpeed = NextBGM()->Volume() / (2 * fade / 3);
    NextBGM()->SetVolume(0);
}

void SoundBehaviour::RestartBGM() {
    AudioSource* current = CurrentBGM();
    // A track already playing is left alone, which also avoids starting a second watch on it.
    if (current->IsPlaying()) return;
    current->Stop();
    current->Play();
    StartTask(WatchRepeat(GetHandle<SoundBehaviour>(), current));
}

void SoundBehaviour::Update() {
    const float dt = engine::Time::UnscaledDeltaTime();
    // Finished entries are erased from `workingSources` inside the loop, so it walks a copy;
    // iterating the vector itself would leave an invalid iterator.
    const auto snapshot = workingSources;
    for (const auto& playing : snapshot) {
        // The search always finds its entry: a source is either available or working, never both,
        // and an entry is erased only on its own turn.
        auto it = std::find_if(workingSources.begin(), workingSources.end(),
                               [&](const PlayingAudio& p) { return p.source == playing.source; });
        it->timer -= dt;
        if (it->timer <= 0) {
            availableSources.push_back(it->source);
            workingSources.erase(it);
        }
    }
    if (fadeTime > 0) {
        fadeTime -= dt;
        if (CurrentBGM()->Clip())
            CurrentBGM()->SetVolume(std::clamp(CurrentBGM()->Volume() - dt * fadeOutSpeed, 0.0f, 1.0f));
        if (NextBGM()->Clip()) NextBGM()->SetVolume(std::clamp(NextBGM()->Volume() + dt * fadeInSpeed, 0.0f, 1.0f));
        if (fadeTime <= 0) {
            // Stop comes before the flip, because afterwards `CurrentBGM()` is the track that has
            // just faded in.
            CurrentBGM()->Stop();
            isBGM1 = !isBGM1;
        }
    }
}

} // namespace core

void SoundManager::Load(const nlohmann::json& json, engine::LoadContext& ctx) {
    audioSourceCount = ctx.Require(json, "audioSourceCount", audioSourceCount);
    if (audioSourceCount < 1) {
        ctx.Error("audioSourceCount", "must be at least 1");
        audioSourceCount = 1;
    }
    const std::string catalog = ctx.Require<std::string>(json, "catalog", "");
    std::string error;
    auto file = engine::Assets::LoadJson(catalog, &error);
    if (!file) return ctx.Error("catalog", error);
    // A list that is missing or not an array is reported and skipped, and the other one is still
    // read.
    auto read = [&](const char* list, AudioClip::Kind kind) {
        auto it = file->find(list);
        if (it == file->end() || !it->is_array())
            return ctx.Error("catalog", catalog + ": '" + list + "' must be a list");
        for (const auto& e : *it) {
            AudioData d;
            d.ID = e.value("id", "");
            d.file = e.value("file", "");
            d.volume = e.value("volume", 50.0f);
            if (d.ID.empty() || d.file.empty()) {
                ctx.Error("catalog", catalog + ": an entry of '" + list + "' lacks its id or file");
                continue;
            }
            // Unlike a missing id or file, a bad volume or an unreadable clip doesn't drop the
            // entry. It stays findable by id, possibly with a null `clip`.
            if (d.volume < 0 || d.volume > 100) ctx.Error("catalog", catalog + ": " + d.ID + ": volume must be 0..100");
            d.clip = AudioClip::Load(d.file, kind);
            if (!d.clip) ctx.Error("catalog", catalog + ": " + d.ID + ": '" + d.file + "' can't be read");
            AudioDatas.push_back(std::move(d));
        }
    };
    read("effects", AudioClip::Kind::Effect);
    read("music", AudioClip::Kind::Stream);
}

// `Instance()` loads the asset before set-up, so `audioSourceCount` is known when the pool is
// built.
void SoundManager::OnSetup() { Behaviour(); }

// The handle turns empty once the object is destroyed, and a new player with a full pool is then
// built. Use this rather than the raw `SoundBehaviour` pointer, which is refreshed only here.
core::SoundBehaviour* SoundManager::Behaviour() {
    if (behaviour) return behaviour.Get();
    auto& object = engine::Object::Create("Sound Manager");
    engine::Object::DontDestroyOnLoad(object);
    auto& player = object.AddComponent<core::SoundBehaviour>();
    player.MakeSources(audioSourceCount);
    behaviour = player.GetHandle<core::SoundBehaviour>();
    SoundBehaviour = &player;
    return SoundBehaviour;
}

// The first match wins. Effects are read before music, so an id used in both lists finds the
// effect.
const AudioData* SoundManager::Find(std::string_view id) const {
    for (const auto& d : AudioDatas)
        if (d.ID == id) return &d;
    return nullptr;
}

void SoundManager::PlaySFX(std::string_view id, int delayMs) {
    const AudioData* data = Find(id);
    if (!data) {
        engine::log::Error("SoundManager: No Data found with ID {}", id);
        return;
    }
    Behaviour()->PlayEffect(*data, delayMs);
}

// Plays at scale 1, without a catalogue volume or the player's effect factor.
void SoundManager::PlaySFX(std::shared_ptr<AudioClip> clip) {
    if (clip) Behaviour()->SFXSource->PlayOneShot(std::move(clip), 1);
}

void SoundManager::ChangeBGM(std::string_view id, float fadeTime) {
    const AudioData* data = Find(id);
    if (!data) {
        engine::log::Error("SoundManager: No Data found with ID {}", id);
        return;
    }
    ChangeBGM(*data, fadeTime);
}

void SoundManager::ChangeBGM(const AudioData& data, float fadeTime) { Behaviour()->ChangeBGM(data, fadeTime); }

// Sets the given value on both sources as it is, with neither the entry's volume nor the music
// factor applied.
void SoundManager::ChangeBGMVolumn(float volume) {
    Behaviour()->BGMSource1->SetVolume(volume);
    Behaviour()->BGMSource2->SetVolume(volume);
}

void SoundManager::StopBGM() { Behaviour()->CurrentBGM()->Stop(); }
void SoundManager::PauseBGM() { Behaviour()->CurrentBGM()->Pause(); }

void SoundManager::ResumeBGM() {
    AudioSource* current = Behaviour()->CurrentBGM();
    if (current->IsPaused())
        current->UnPause();
    else
        Behaviour()->RestartBGM();
}

} // namespace SFXSystem
