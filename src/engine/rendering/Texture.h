#pragma once
// A picture on the GPU (an SDL_Texture), or only its size where no renderer exists (unit tests).
//
// Pixels are kept with premultiplied alpha so that filtering never darkens edges; the renderer blends
// accordingly. Callers always hand in straight alpha. When the renderer goes away every live texture
// drops its SDL_Texture and keeps only its size, so nothing is freed twice.
#include <SDL_render.h>
#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Texture {
public:
    Texture(int width, int height, SDL_Texture* texture);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    /// Loads a PNG file; null (and an error line naming the file) when it can't.
    static std::unique_ptr<Texture> Load(const std::string& path);
    /// A PNG file read only when it is first drawn, so that pages nobody draws cost neither start-up time
    /// nor memory (a scene draws from few of the atlas pages). Its size comes from the file's header now;
    /// null, with an error line, when that can't be read. On a new renderer it is read again when drawn.
    static std::unique_ptr<Texture> LoadWhenDrawn(const std::string& path);
    /// Decodes a picture held in memory (PNG, JPEG); null (and an error line naming `name`) when it can't.
    static std::unique_ptr<Texture> Decode(const void* bytes, std::size_t size, const std::string& name);
    /// An empty RGBA texture that can be written with Update (glyph atlases): clear, unless the caller is
    /// about to write all of it.
    static std::unique_ptr<Texture> Create(int width, int height, bool cleared = true);
    /// Writes RGBA8 pixels (straight alpha, `pitch` bytes a row) into the rectangle.
    void Update(int x, int y, int w, int h, const std::uint32_t* pixels, int pitch);
    /// Writes white pixels into the rectangle, each with its byte of `coverage` (`pitch` bytes a row) as
    /// its alpha: what a glyph page holds, kept on the CPU at a quarter of the size of its pixels.
    void UpdateCoverage(int x, int y, int w, int h, const std::uint8_t* coverage, int pitch);

    int Width() const { return width; }
    int Height() const { return height; }
    /// Null where there is no renderer, or the picture could not be read.
    SDL_Texture* Sdl() const {
        if (!texture && !deferred.empty()) Realize();
        return texture;
    }
    /// Whether its pixels are on the GPU now.
    bool Resident() const { return texture != nullptr; }
    /// For a picture read when drawn and not read yet: starts reading it on a thread of its own, so that
    /// the pictures a frame needs are read side by side, or one that will be needed soon is read meanwhile.
    /// Sdl() then waits for that read. Before there is a renderer it reads for one that blends premultiplied
    /// alpha, as renderers do; a renderer that doesn't has it read again. Does nothing for any other texture.
    void Prefetch() const {
        if (!texture && !deferred.empty() && !reading.valid()) StartReading();
    }

    /// Every picture read ahead whose read has finished goes to the GPU now, so that the upload falls on a
    /// frame that has time for it (one waiting for the network) rather than on the one that first draws it.
    /// The App calls it at the end of every frame.
    static void UploadFinishedReads();

    /// Every picture read when drawn that is on the GPU now, other than those in `kept`, gives its GPU copy
    /// back; each is read again when it is next drawn. A read under way is left to finish.
    static void ReleaseAllBut(const std::vector<const Texture*>& kept);

    /// The renderer new textures are made on; null makes size-only textures. Setting another renderer (or
    /// null) releases the SDL_Texture of every live texture first.
    static void SetRenderer(SDL_Renderer* renderer);
    static SDL_Renderer* CurrentRenderer();
    /// How textures blend: premultiplied "over" where the renderer supports it, else plain alpha blending
    /// (and then pixels are kept straight).
    static SDL_BlendMode BlendMode();
    static bool Premultiplied();

private:
    static std::unique_ptr<Texture> FromSurface(SDL_Surface* loaded, const std::string& name);
    static SDL_Surface* ReadRgba(const std::string& path);
    /// Decodes, converts and (for a renderer that blends premultiplied alpha) premultiplies; safe on any
    /// thread.
    static SDL_Surface* ReadPixels(const std::string& path, bool premultiply);
    void Realize() const;
    void StartReading() const;
    int width, height;
    mutable SDL_Texture* texture;
    std::string deferred;                      // the file of a texture read when drawn
    mutable SDL_Renderer* failedOn{};          // the renderer on which reading it failed, so that it is tried once
    mutable std::future<SDL_Surface*> reading; // a read under way, premultiplied or not as `readPremultiplied`
    mutable bool readPremultiplied = false;
};

} // namespace engine
