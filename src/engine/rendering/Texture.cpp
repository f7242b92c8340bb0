/*
 * Manages SDL textures for one current renderer, storing pixels premultiplied when that renderer
 * can blend them so. Pictures loaded at once go through FromSurface and Update; deferred ones keep
 * their path, so their SDL texture can be dropped and made again. For those, StartReading decodes
 * on another thread, and Realize, called directly or from UploadFinishedReads, uploads the result.
 * Each Texture lists itself in Live, which is how SetRenderer and ReleaseAllBut reach it. The
 * list, the device and the scratch buffer are shared without a lock, so everything except
 * ReadPixels and ReadRgba belongs on one thread.
 */
#include "engine/rendering/Texture.h"

#include "engine/core/Log.h"

#include <SDL_image.h>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace engine {

namespace {
// These three are set together by SetRenderer; the blend mode and `premultiplied` describe the
// current device and must agree with the pixels uploaded to it.
SDL_Renderer* device = nullptr;
SDL_BlendMode blendMode = SDL_BLENDMODE_BLEND;
bool premultiplied = false;
// Never destroyed: textures held by other statics (the sprite registry) are freed after this file's
// statics would be, and still unregister themselves.
std::vector<Texture*>& Live() {
    static auto* live = new std::vector<Texture*>();
    return *live;
}
// Shared by Update and UpdateCoverage, and kept between calls to save allocations. Its contents
// mean nothing once a call returns.
std::vector<std::uint32_t>& Scratch() {
    static std::vector<std::uint32_t> scratch;
    return scratch;
}

// RGBA8 pixels, straight alpha in `src`, premultiplied into `dst` (which may be `src`).
void PremultiplyRow(const std::uint8_t* src, std::uint8_t* dst, int pixels) {
    for (int i = 0; i < pixels * 4; i += 4) {
        const unsigned a = src[i + 3];
        // x * a / 255, rounded, without a division
        for (int c = 0; c < 3; ++c) {
            // For x = 200 and a = 128, t is 25728, t >> 8 is 100, and (25728 + 100) >> 8 gives
            // 100, the rounded value of 100.39.
            const unsigned t = src[i + c] * a + 128;
            dst[i + c] = static_cast<std::uint8_t>((t + (t >> 8)) >> 8);
        }
        dst[i + 3] = static_cast<std::uint8_t>(a);
    }
}

// Null without a message when there is no renderer, since a Texture may exist before one does;
// null with an error when SDL refuses. Callers must test the result.
SDL_Texture* MakeSdlTexture(int w, int h, int access) {
    if (!device) return nullptr;
    SDL_Texture* t = SDL_CreateTexture(device, SDL_PIXELFORMAT_RGBA32, access, w, h);
    if (!t) {
        log::Error("can't create a {}x{} texture: {}", w, h, SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, blendMode);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
}
} // namespace

Texture::Texture(int width, int height, SDL_Texture* texture) : width(width), height(height), texture(texture) {
    // The list holds the object's address, which is why the factories hand textures out by
    // unique_ptr.
    Live().push_back(this);
}

Texture::~Texture() {
    std::erase(Live(), this);
    // Waits for a read still under way, because its surface has no other owner. A failed read
    // yields null, which SDL_FreeSurface accepts.
    if (reading.valid()) SDL_FreeSurface(reading.get());
    if (texture) SDL_DestroyTexture(texture);
}

// Call this while the old renderer still exists: its textures are destroyed here, and
// SDL_DestroyRenderer would already have freed them. Deferred textures can be read again for the
// new renderer; the others have no path to reload from.
void Texture::SetRenderer(SDL_Renderer* renderer) {
    if (renderer == device) return;
    for (Texture* t : Live())
        if (t->texture) {
            SDL_DestroyTexture(t->texture);
            t->texture = nullptr;
        }
    device = renderer;
    blendMode = SDL_BLENDMODE_BLEND;
    premultiplied = false;
    if (!device) return;
    // The result is source + destination * (1 - source alpha). Half-transparent white, stored as
    // 128, over 100 gives about 128 + 50 = 178.
    const SDL_BlendMode over =
        SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                   SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    // Setting the draw blend mode doubles as the test for support, as SDL returns an error for a
    // custom mode the renderer can't do. It is settled here, before any upload, because it decides
    // how pixels are stored.
    if (SDL_SetRenderDrawBlendMode(device, over) == 0) {
        blendMode = over;
        premultiplied = true;
    } else {
        log::Warn("this renderer can't blend premultiplied alpha; edges of pictures will look darker");
        SDL_SetRenderDrawBlendMode(device, blendMode);
    }
}

// Drops only textures with a path, since those can be read again; the pixels of the others would
// be lost. The Texture objects stay, so pointers to them remain good.
void Texture::ReleaseAllBut(const std::vector<const Texture*>& kept) {
    for (Texture* t : Live())
        if (t->texture && !t->deferred.empty() && std::find(kept.begin(), kept.end(), t) == kept.end()) {
            SDL_DestroyTexture(t->texture);
            t->texture = nullptr;
        }
}

// Polls with a zero wait, so a read still under way is left for a later call instead of holding up
// this one.
void Texture::UploadFinishedReads() {
    if (!device) return;
    for (Texture* t : Live())
        if (!t->texture && t->reading.valid() &&
            t->reading.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            t->Realize();
}

SDL_Renderer* Texture::CurrentRenderer() { return device; }

SDL_BlendMode Texture::BlendMode() { return blendMode; }

bool Texture::Premultiplied() { return premultiplied; }

std::unique_ptr<Texture> Texture::Load(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        log::Error("{}: can't read the picture: {}", path, IMG_GetError());
        return nullptr;
    }
    // FromSurface takes the surface over and frees it, whether it succeeds or not.
    return FromSurface(loaded, path);
}

// Reads just the 24 header bytes, which give the width and height that texture coordinates are
// worked out from. The pixels stay on disk until StartReading or Realize.
std::unique_ptr<Texture> Texture::LoadWhenDrawn(const std::string& path) {
    // A PNG starts with its signature and the IHDR chunk: width and height, big-endian, at bytes 16 and 20.
    unsigned char header[24] = {};
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    const bool read = file && SDL_RWread(file, header, 1, sizeof header) == sizeof header;
    if (file) SDL_RWclose(file);
    const auto number = [&header](int at) {
        // The bytes 0, 0, 8, 0 make 2048. The first byte is widened to unsigned before its shift,
        // and a number with the top bit set turns negative, so the check below refuses it.
        return static_cast<int>((static_cast<std::uint32_t>(header[at]) << 24) | (header[at + 1] << 16) |
                                (header[at + 2] << 8) | header[at + 3]);
    };
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!read || !std::equal(signature, signature + 8, header) || std::memcmp(header + 12, "IHDR", 4) != 0 ||
        number(16) <= 0 || number(20) <= 0) {
        log::Error("{}: can't read the picture: not a PNG file", path);
        return nullptr;
    }
    auto texture = std::make_unique<Texture>(number(16), number(20), nullptr);
    // A path here also marks the texture as one that ReleaseAllBut may drop.
    texture->deferred = path;
    return texture;
}

// Expects no read to be pending, since replacing its future would wait for it and lose the
// surface.
void Texture::StartReading() const {
    if (device && failedOn == device) return;
    // Before there is a renderer the kind of alpha is a guess; Realize compares this flag and
    // reads again if the guess was wrong.
    readPremultiplied = device ? premultiplied : true;
    // std::async copies the path and the flag, so the worker touches nothing of this object.
    reading = std::async(std::launch::async, ReadPixels, deferred, readPremultiplied);
}

// Makes the SDL texture of a deferred picture, from the finished read if there is one, otherwise
// by reading the file on the spot. It waits if the read is still running. On failure `texture`
// stays null.
void Texture::Realize() const {
    if (!device || failedOn == device) return;
    SDL_Surface* rgba = nullptr;
    if (reading.valid()) {
        // get() empties the future, so a surface is taken once and this function must free it. A
        // read that failed gives null and is tried once more below.
        rgba = reading.get();
        if (readPremultiplied != premultiplied) { // read ahead for another kind of renderer
            SDL_FreeSurface(rgba);
            rgba = nullptr;
        }
    }
    if (!rgba) rgba = ReadPixels(deferred, premultiplied);
    // Texture coordinates were worked out from the header's size, so a picture of another size
    // would show the wrong parts.
    if (rgba && (rgba->w != width || rgba->h != height)) {
        log::Error("{}: the picture changed size since it was listed", deferred);
        SDL_FreeSurface(rgba);
        rgba = nullptr;
    }
    if (!rgba) {
        // Remembering the renderer stops the file being read and the error logged at every
        // attempt; another renderer gets a fresh try.
        failedOn = device;
        return;
    }
    texture = MakeSdlTexture(width, height, SDL_TEXTUREACCESS_STATIC);
    if (!texture)
        failedOn = device;
    else if (SDL_UpdateTexture(texture, nullptr, rgba->pixels, rgba->pitch) != 0) // premultiplied already
        log::Error("can't update a texture: {}", SDL_GetError());
    SDL_FreeSurface(rgba);
}

// Runs on a worker thread as well as the caller's, so the alpha kind comes as an argument instead
// of from `premultiplied`, which SetRenderer may change meanwhile. The caller owns the surface.
SDL_Surface* Texture::ReadPixels(const std::string& path, bool premultiply) {
    SDL_Surface* rgba = ReadRgba(path);
    if (!rgba || !premultiply) return rgba;
    for (int row = 0; row < rgba->h; ++row) {
        // Rows are stepped by pitch, in bytes, because a surface may pad them beyond w * 4.
        auto* p = static_cast<std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(row) * rgba->pitch;
        PremultiplyRow(p, p, rgba->w);
    }
    return rgba;
}

SDL_Surface* Texture::ReadRgba(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        log::Error("{}: can't read the picture: {}", path, IMG_GetError());
        return nullptr;
    }
    // An RGBA PNG comes out as RGBA already (the art build writes only those): no copy to convert it into.
    if (loaded->format->format == SDL_PIXELFORMAT_RGBA32 && loaded->pitch == loaded->w * 4) return loaded;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) log::Error("{}: can't convert the picture: {}", path, SDL_GetError());
    return rgba;
}

std::unique_ptr<Texture> Texture::Decode(const void* bytes, std::size_t size, const std::string& name) {
    // SDL takes the length as an int, so a larger buffer is refused before the cast. The memory is
    // not copied and must last until the decoding below is done.
    SDL_RWops* source = size <= INT32_MAX ? SDL_RWFromConstMem(bytes, static_cast<int>(size)) : nullptr;
    // The 1 makes SDL_image close the source, on failure too.
    SDL_Surface* loaded = source ? IMG_Load_RW(source, 1) : nullptr;
    if (!loaded) {
        log::Error("{}: can't read the picture: {}", name, IMG_GetError());
        return nullptr;
    }
    return FromSurface(loaded, name);
}

// Takes ownership of `loaded` and frees it on every path. Without a renderer the result still has
// its size but no SDL texture, so a non-null return does not mean the pixels were uploaded.
std::unique_ptr<Texture> Texture::FromSurface(SDL_Surface* loaded, const std::string& name) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        log::Error("{}: can't convert the picture: {}", name, SDL_GetError());
        return nullptr;
    }
    auto texture =
        std::make_unique<Texture>(rgba->w, rgba->h, MakeSdlTexture(rgba->w, rgba->h, SDL_TEXTUREACCESS_STATIC));
    if (texture->texture)
        texture->Update(0, 0, rgba->w, rgba->h, static_cast<const std::uint32_t*>(rgba->pixels), rgba->pitch);
    SDL_FreeSurface(rgba);
    return texture;
}

// With `cleared` false the caller must fill the texture before it is drawn.
std::unique_ptr<Texture> Texture::Create(int width, int height, bool cleared) {
    auto texture = std::make_unique<Texture>(width, height, MakeSdlTexture(width, height, SDL_TEXTUREACCESS_STATIC));
    if (texture->texture && cleared) {
        // A new texture's contents are undefined; start clear.
        std::vector<std::uint32_t> clear(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
        // Goes straight to SDL because zero is transparent in both kinds of alpha, so there is
        // nothing to premultiply.
        SDL_UpdateTexture(texture->texture, nullptr, clear.data(), width * 4);
    }
    return texture;
}

// Takes straight-alpha RGBA. `pixels` points at the first pixel of the rectangle, not of the whole
// texture, and `pitch` is in bytes. Does nothing while there is no SDL texture.
void Texture::Update(int x, int y, int w, int h, const std::uint32_t* pixels, int pitch) {
    if (!texture || w <= 0 || h <= 0) return;
    const SDL_Rect rect{x, y, w, h};
    if (!premultiplied) {
        if (SDL_UpdateTexture(texture, &rect, pixels, pitch) != 0)
            log::Error("can't update a texture: {}", SDL_GetError());
        return;
    }
    // A band of rows at a time, so that the buffer stays small however big the picture (it is kept).
    constexpr int kBandPixels = 1 << 16;
    // A width of 2048 gives 32 rows a band; one above 65536 divides to 0 and is raised to a single
    // row.
    const int band = std::clamp(kBandPixels / w, 1, h);
    auto& scratch = Scratch();
    scratch.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(band));
    for (int top = 0; top < h; top += band) {
        // The last band may be short: 70 rows in bands of 32 go as 32, 32 and 6.
        const int rows = std::min(band, h - top);
        for (int row = 0; row < rows; ++row) {
            const auto* src =
                reinterpret_cast<const std::uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(top + row) * pitch;
            auto* dst = reinterpret_cast<std::uint8_t*>(scratch.data() +
                                                        static_cast<std::size_t>(row) * static_cast<std::size_t>(w));
            PremultiplyRow(src, dst, w);
        }
        const SDL_Rect part{x, y + top, w, rows};
        if (SDL_UpdateTexture(texture, &part, scratch.data(), w * 4) != 0) {
            log::Error("can't update a texture: {}", SDL_GetError());
            // Bands sent before the failure stay in the texture.
            return;
        }
    }
}

// Turns one byte of coverage per pixel into white with that alpha, so the colour can come from the
// vertices. `pitch` is in bytes, and `coverage` starts at the rectangle's first pixel.
void Texture::UpdateCoverage(int x, int y, int w, int h, const std::uint8_t* coverage, int pitch) {
    if (!texture || w <= 0 || h <= 0) return;
    // A band of rows at a time, as Update does. White premultiplied by a is a in every channel.
    constexpr int kBandPixels = 1 << 16;
    const int band = std::clamp(kBandPixels / w, 1, h);
    auto& scratch = Scratch();
    scratch.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(band));
    const std::uint8_t white = 255;
    for (int top = 0; top < h; top += band) {
        const int rows = std::min(band, h - top);
        for (int row = 0; row < rows; ++row) {
            const std::uint8_t* src = coverage + static_cast<std::ptrdiff_t>(top + row) * pitch;
            auto* dst = reinterpret_cast<std::uint8_t*>(scratch.data() +
                                                        static_cast<std::size_t>(row) * static_cast<std::size_t>(w));
            for (int col = 0; col < w; ++col, dst += 4) {
                const std::uint8_t a = src[col];
                // Coverage 128 is stored as 128, 128, 128, 128 when premultiplied and as 255, 255,
                // 255, 128 when straight. Straight pixels stay white even at zero coverage, so
                // linear filtering mixes no black into the edges.
                const std::uint8_t c = premultiplied ? a : white;
                dst[0] = c;
                dst[1] = c;
                dst[2] = c;
                dst[3] = a;
            }
        }
        const SDL_Rect part{x, y + top, w, rows};
        if (SDL_UpdateTexture(texture, &part, scratch.data(), w * 4) != 0) {
            log::Error("can't update a texture: {}", SDL_GetError());
            return;
        }
    }
}

} // namespace engine
