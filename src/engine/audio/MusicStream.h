#pragma once
// One Ogg Vorbis file decoded as it plays, converted to the device's format and mixed into its buffer.
// Mix is called on the audio thread; the mixer guards every stream with its lock.
#include <SDL_audio.h>
#include <memory>
#include <string>
#include <vector>

namespace engine::audio {

class MusicStream {
public:
    /// Opens the file for a device of this format; null (and logged) when it isn't a readable Ogg Vorbis file.
    static std::unique_ptr<MusicStream> Open(const std::string& path, int rate, SDL_AudioFormat format, int channels);
    ~MusicStream();
    MusicStream(const MusicStream&) = delete;
    MusicStream& operator=(const MusicStream&) = delete;

    /// Adds `bytes` of sound at `volume` (0..1) into `out`, which holds device samples. After the end of
    /// the file it adds nothing (or starts again, when looping).
    void Mix(Uint8* out, int bytes, float volume);
    bool Ended() const { return ended; }

    bool loop = false;
    bool paused = false;
    float volume = 1;

private:
    MusicStream() = default;
    struct File;
    std::unique_ptr<File> file;
    SDL_AudioStream* convert = nullptr;
    SDL_AudioFormat format = AUDIO_S16SYS;
    std::vector<Uint8> buffer;
    bool ended = false;
};

} // namespace engine::audio
