/*
 * Plays effects on SDL_mixer channels and streams through a music hook, and tracks both as voices
 * with an id. Play adds a voice, Tick ends it once its clip's length has passed, and End gives
 * back its channel or stream. The hook runs on the audio thread, so the stream list, the streams'
 * settings and mixedMusicVolume are touched under streamLock. Without a device the voices are
 * still kept and timed, so callers see sounds start and end as usual.
 */
#include "engine/audio/Mixer.h"

#include "engine/assets/Assets.h"
#include "engine/audio/MusicStream.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Runtime.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <cmath>

namespace engine::audio {

namespace {
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// MIX_MAX_VOLUME is 128, so 0.5 becomes 64.
int Level(float v) { return static_cast<int>(std::lround(Clamp01(v) * MIX_MAX_VOLUME)); }
} // namespace

Mixer& Mixer::Main() {
    static Mixer* mixer = new Mixer(); // never destroyed: components may stop voices during exit
    return *mixer;
}

Mixer::Mixer() {
    // Unscaled time, because sound runs on in real time when the game's time is slowed or stopped.
    Runtime::Main().AddSystem(Runtime::Phase::BeforeUpdate, [this] { Tick(Time::UnscaledDeltaTime()); });
}

bool Mixer::Open(int count) {
    if (open) return true;
    auto silent = [this](const char* why) {
        if (!warnedSilent) log::Warn("no audio device, so the game runs silent: {}", why);
        warnedSilent = true;
        return false;
    };
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return silent(SDL_GetError());
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        // Copied before the shutdown calls, which could change the library's error text.
        const std::string why = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return silent(why.c_str());
    }
    int freq = 0, ch = 0;
    Uint16 fmt = 0;
    // The device may not run exactly as asked, so the real values are kept for streams to be
    // opened with.
    Mix_QuerySpec(&freq, &fmt, &ch);
    rate = freq;
    format = fmt;
    channels = ch;
    Mix_AllocateChannels(count);
    channelOwner.assign(static_cast<std::size_t>(count), 0);
    // Hooked last, when everything the audio thread may need is set up.
    Mix_HookMusic(&Mixer::MixStreams, this);
    open = true;
    return true;
}

void Mixer::Close() {
    // Comes before the check because voices exist without a device too.
    StopAll();
    if (!open) return;
    Mix_HookMusic(nullptr, nullptr);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    channelOwner.clear();
    open = false;
}

Mixer::Voice* Mixer::Find(VoiceId id) {
    auto it = std::find_if(voices.begin(), voices.end(), [id](const Voice& v) { return v.id == id; });
    return it == voices.end() ? nullptr : &*it;
}

const Mixer::Voice* Mixer::Find(VoiceId id) const { return const_cast<Mixer*>(this)->Find(id); }

// Returns a live id for any clip, even if it can't be heard because there is no device, no free
// channel or no readable stream; such a voice just runs out by the clock.
VoiceId Mixer::Play(std::shared_ptr<AudioClip> clip, float volume, bool loop) {
    if (!clip) return 0;
    Voice v{nextId++, std::move(clip), Clamp01(volume), loop};
    if (open && v.clip->Streamed()) {
        if (auto s = MusicStream::Open(Assets::PathOf(v.clip->Asset()).string(), rate, format, channels)) {
            s->loop = loop;
            s->volume = v.volume;
            v.stream = s.get();
            // The stream is fully set up before it joins the list, since the audio thread may mix
            // it right away.
            std::lock_guard lock(streamLock);
            streams.push_back(std::move(s));
        }
    } else if (open && v.clip->Chunk()) {
        for (int c = 0; c < static_cast<int>(channelOwner.size()); ++c) {
            // A paused channel counts as playing, so a paused effect keeps its place.
            if (Mix_Playing(c)) continue;
            // Set before the start, or the first samples would sound at the level the channel had
            // before.
            Mix_Volume(c, Level(v.volume * effectsVolume));
            if (Mix_PlayChannel(c, v.clip->Chunk(), loop ? -1 : 0) == c) {
                v.channel = c;
                channelOwner[static_cast<std::size_t>(c)] = v.id;
            }
            break;
        }
        if (v.channel < 0) log::Warn("every sound channel is busy; {} is not heard", v.clip->Asset());
    }
    voices.push_back(std::move(v));
    return voices.back().id;
}

void Mixer::Apply(const Voice& v) {
    // A channel may have finished and gone to a newer voice; without the owner check, an old voice
    // would change someone else's sound.
    if (v.channel >= 0 && channelOwner[static_cast<std::size_t>(v.channel)] == v.id) {
        Mix_Volume(v.channel, Level(v.volume * effectsVolume));
        if (v.paused)
            Mix_Pause(v.channel);
        else
            Mix_Resume(v.channel);
    }
    if (v.stream) {
        std::lock_guard lock(streamLock);
        v.stream->volume = v.volume;
        v.stream->paused = v.paused;
    }
}

// Releases the sound but leaves the voice in the list, because Tick and StopAll call this while
// iterating over it.
void Mixer::End(Voice& v) {
    if (v.channel >= 0 && channelOwner[static_cast<std::size_t>(v.channel)] == v.id) {
        Mix_HaltChannel(v.channel);
        channelOwner[static_cast<std::size_t>(v.channel)] = 0;
    }
    if (v.stream) {
        std::unique_ptr<MusicStream> gone;
        {
            std::lock_guard lock(streamLock);
            auto it = std::find_if(streams.begin(), streams.end(), [&](auto& s) { return s.get() == v.stream; });
            if (it != streams.end()) {
                gone = std::move(*it);
                streams.erase(it);
            }
        }
        v.stream = nullptr; // freed here, outside the lock
    }
}

void Mixer::Stop(VoiceId id) {
    if (Voice* v = Find(id)) {
        End(*v);
        std::erase_if(voices, [id](const Voice& x) { return x.id == id; });
    }
}

void Mixer::SetPaused(VoiceId id, bool paused) {
    if (Voice* v = Find(id); v && v->paused != paused) {
        v->paused = paused;
        Apply(*v);
    }
}

void Mixer::SetVolume(VoiceId id, float volume) {
    if (Voice* v = Find(id)) {
        v->volume = Clamp01(volume);
        Apply(*v);
    }
}

bool Mixer::Alive(VoiceId id) const { return Find(id) != nullptr; }

void Mixer::StopAll() {
    for (auto& v : voices)
        End(v);
    voices.clear();
}

void Mixer::SetMusicVolume(float volume) {
    musicVolume = Clamp01(volume);
    // The audio thread reads its own copy, so musicVolume itself needs no lock.
    std::lock_guard lock(streamLock);
    mixedMusicVolume = musicVolume;
}

void Mixer::SetEffectsVolume(float volume) {
    effectsVolume = Clamp01(volume);
    for (auto& v : voices)
        if (v.channel >= 0) Apply(v);
}

int Mixer::ChannelOf(VoiceId id) const {
    const Voice* v = Find(id);
    return v && v->channel >= 0 && channelOwner[static_cast<std::size_t>(v->channel)] == id ? v->channel : -1;
}

std::size_t Mixer::StreamCount() const {
    std::lock_guard lock(streamLock);
    return streams.size();
}

void Mixer::Tick(float seconds) {
    for (auto& v : voices) {
        // A paused voice doesn't age, so it resumes with its remaining time intact.
        if (v.paused) continue;
        v.elapsed += seconds;
        // With a length of 1.0 and ticks of 0.4, the voice ends on the third tick, at 1.2. A
        // looping voice has to be stopped by a caller.
        if (!v.loop && v.elapsed >= v.clip->Length()) {
            End(v);
            // Marks the voice for removal after the loop. End must run first, as it compares the
            // real id with the channel's owner.
            v.id = 0;
        }
    }
    std::erase_if(voices, [](const Voice& v) { return v.id == 0; });
}

void Mixer::MixStreams(void* self, std::uint8_t* out, int bytes) {
    auto& m = *static_cast<Mixer*>(self);
    // Held for the whole mix, so End can't take a stream away and free it while it is being read.
    std::lock_guard lock(m.streamLock);
    for (auto& s : m.streams)
        if (!s->paused && !s->Ended()) s->Mix(out, bytes, s->volume * m.mixedMusicVolume);
}

} // namespace engine::audio
