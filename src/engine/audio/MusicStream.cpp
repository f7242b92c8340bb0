/*
 * Decodes a Vorbis file block by block into 16-bit samples and passes them through an SDL audio
 * stream, which changes rate, format and channel count to the device's. Open builds both halves or
 * returns null, so Mix can rely on having them. Mix pulls just enough for one device buffer per
 * call and sets `ended` once the converter has run dry.
 */
#include "engine/audio/MusicStream.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <vorbis/vorbisfile.h>

namespace engine::audio {

struct MusicStream::File {
    OggVorbis_File vf{};
    ~File() { ov_clear(&vf); }
};

std::unique_ptr<MusicStream> MusicStream::Open(const std::string& path, int rate, SDL_AudioFormat format,
                                               int channels) {
    std::unique_ptr<MusicStream> s(new MusicStream());
    auto file = std::make_unique<File>();
    if (ov_fopen(path.c_str(), &file->vf) != 0) {
        log::Error("{}: not a readable Ogg Vorbis file", path);
        return nullptr;
    }
    s->file = std::move(file);
    const vorbis_info* info = ov_info(&s->file->vf, -1);
    s->convert = SDL_NewAudioStream(AUDIO_S16LSB, static_cast<Uint8>(info->channels), static_cast<int>(info->rate),
                                    format, static_cast<Uint8>(channels), rate);
    if (!s->convert) {
        log::Error("{}: can't be converted for the audio device: {}", path, SDL_GetError());
        return nullptr;
    }
    s->format = format;
    return s;
}

MusicStream::~MusicStream() {
    if (convert) SDL_FreeAudioStream(convert);
}

void MusicStream::Mix(Uint8* out, int bytes, float gain) {
    // Decode until the converter holds enough for this buffer, or the file is done.
    char pcm[4096];
    bool done = false;
    while (!done && SDL_AudioStreamAvailable(convert) < bytes) {
        int section = 0;
        // The arguments 0, 2, 1 ask for little-endian, two-byte, signed samples, matching the
        // AUDIO_S16LSB given to the converter in Open; change both together.
        const long n = ov_read(&file->vf, pcm, sizeof(pcm), 0, 2, 1, &section);
        if (n > 0) {
            SDL_AudioStreamPut(convert, pcm, static_cast<int>(n));
        } else if (n == OV_HOLE || (n == 0 && loop && ov_pcm_seek(&file->vf, 0) == 0)) {
            // A gap in the data, or a looping file back at its start.
            continue;
        } else { // the end, or a file that broke mid-way
            // The converter can hold back samples while resampling; without the flush the tail
            // would not come out.
            SDL_AudioStreamFlush(convert);
            done = true;
        }
    }
    buffer.resize(static_cast<std::size_t>(bytes));
    const int got = SDL_AudioStreamGet(convert, buffer.data(), bytes);
    if (got > 0) {
        // A gain of 0.5 becomes level 64 of SDL's 128.
        const int level = static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * SDL_MIX_MAXVOLUME));
        SDL_MixAudioFormat(out, buffer.data(), format, static_cast<Uint32>(got), level);
    }
    // Reaching the file's end is not enough, as the converter may still hold sound for later
    // buffers.
    if (done && SDL_AudioStreamAvailable(convert) == 0) ended = true;
}

} // namespace engine::audio
