/*
 * Hands out shared clips and decodes effects on demand. Load keeps weak pointers, so a clip lives
 * while someone holds it and is measured again after that. Loading reads just the length; Chunk
 * does the costly decoding later.
 */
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
// The -1 asks for the length of the whole file, and a negative answer means failure. ov_clear
// closes the file on both outcomes.
std::optional<float> FileLength(const std::string& path) {
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0) return std::nullopt;
    const double seconds = ov_time_total(&vf, -1);
    ov_clear(&vf);
    if (seconds < 0) return std::nullopt;
    return static_cast<float>(seconds);
}
} // namespace

AudioClip::AudioClip(std::string asset, Kind kind, float length)
    : asset(std::move(asset)), kind(kind), length(length) {}

AudioClip::~AudioClip() {
    if (chunk) Mix_FreeChunk(chunk); // halts any channel still playing it
}

std::shared_ptr<AudioClip> AudioClip::Load(std::string_view asset, Kind kind) {
    static std::map<std::pair<std::string, Kind>, std::weak_ptr<AudioClip>> loaded;
    // The kind is part of the key, so one file loaded as effect and as stream gives two clips. A
    // failed load leaves the slot empty and is tried again next time.
    auto& slot = loaded[{std::string(asset), kind}];
    if (auto clip = slot.lock()) return clip;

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
    auto clip = std::make_shared<AudioClip>(std::string(asset), kind, *length);
    slot = clip;
    return clip;
}

Mix_Chunk* AudioClip::Chunk() const {
    // Silence is not remembered as a failure, so a clip first asked for without a device can still
    // be decoded once there is one.
    if (chunk || undecodable || kind != Kind::Effect || Mixer::Main().Silent()) return chunk;
    // A short effect decodes in a millisecond or two.
    chunk = Mix_LoadWAV(Assets::PathOf(asset).string().c_str());
    if (!chunk) {
        undecodable = true;
        log::Error("{}: can't be decoded: {}", asset, Mix_GetError());
    }
    return chunk;
}

} // namespace engine::audio
