#pragma once
// A sound read from an Ogg Vorbis file of the assets.
//
// An effect is decoded whole into memory when it is first played (a game has dozens of effects, and a
// screen plays few of them) and plays on a channel of the mixer. A stream
// (music: a five-minute tune decoded would take 50 MB) is decoded a little at a time while it plays.
// Loading the same file twice gives the same clip. Lengths are in seconds.
#include <memory>
#include <string>
#include <string_view>

struct Mix_Chunk;

namespace engine::audio {

class AudioClip {
public:
    enum class Kind { Effect, Stream };

    /// The clip, or null with an error naming the file. Without an audio device a clip is only its length.
    static std::shared_ptr<AudioClip> Load(std::string_view asset, Kind kind = Kind::Effect);

    AudioClip(std::string asset, Kind kind, float length);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& Asset() const { return asset; }
    Kind GetKind() const { return kind; }
    bool Streamed() const { return kind == Kind::Stream; }
    float Length() const { return length; }
    /// The decoded samples of an effect, decoded now if they were not yet; null for a stream, without an
    /// audio device, or when the file can't be decoded (said once in the log).
    Mix_Chunk* Chunk() const;
    /// Whether an effect's samples are in memory.
    bool Decoded() const { return chunk != nullptr; }

private:
    std::string asset;
    Kind kind;
    float length;
    mutable Mix_Chunk* chunk = nullptr;
    mutable bool undecodable = false;
};

} // namespace engine::audio
