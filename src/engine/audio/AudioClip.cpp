#include "engine/audio/AudioClip.h"

#include "engine/assets/Assets.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Log.h"

#include <SDL_mixer.h>
#include <map>
#include <optional>
#include <vorbis/vorbisfile.h>

namespace engine::audio {

namespace {
// The samples' duration as the device holds them.
float ChunkLength(const Mix_Chunk& chunk) {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (!Mix_QuerySpec(&rate, &format, &channels) || rate <= 0) return 0;
    const int frameBytes = channels * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8);
    return static_cast<float>(chunk.alen) / static_cast<float>(frameBytes * rate);
}

std::optional<float> FileLength(const std::string& path) {
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0) return std::nullopt;
    const double seconds = ov_time_total(&vf, -1);
    ov_clear(&vf);
    if (seconds < 0) return std::nullopt;
    return static_cast<float>(seconds);
}
} // namespace

AudioClip::AudioClip(std::string asset, Kind kind, float length, Mix_Chunk* chunk)
    : asset(std::move(asset)), kind(kind), length(length), chunk(chunk) {}

AudioClip::~AudioClip() {
    if (chunk) Mix_FreeChunk(chunk); // halts any channel still playing it
}

std::shared_ptr<AudioClip> AudioClip::Load(std::string_view asset, Kind kind) {
    static std::map<std::pair<std::string, Kind>, std::weak_ptr<AudioClip>> loaded;
    const bool silent = Mixer::Main().Silent();
    auto& slot = loaded[{std::string(asset), kind}];
    // A clip read while there was no device is read again once there is one.
    if (auto clip = slot.lock(); clip && (clip->chunk || kind == Kind::Stream || silent)) return clip;

    const std::string path = Assets::PathOf(asset).string();
    if (!Assets::Exists(asset)) {
        log::Error("{}: no such file", asset);
        return nullptr;
    }
    auto length = FileLength(path);
    if (!length) {
        log::Error("{}: not a readable Ogg Vorbis file", asset);
        return nullptr;
    }
    Mix_Chunk* chunk = nullptr;
    if (kind == Kind::Effect && !silent) {
        chunk = Mix_LoadWAV(path.c_str());
        if (!chunk) {
            log::Error("{}: can't be decoded: {}", asset, Mix_GetError());
            return nullptr;
        }
        length = ChunkLength(*chunk);
    }
    auto clip = std::make_shared<AudioClip>(std::string(asset), kind, *length, chunk);
    slot = clip;
    return clip;
}

} // namespace engine::audio
