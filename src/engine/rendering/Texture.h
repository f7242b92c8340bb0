#pragma once
// A picture on the GPU (an SDL_Texture), or only its size where no renderer exists (unit tests).
#include <SDL_render.h>
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class Texture {
public:
    Texture(int width, int height, SDL_Texture* texture) : width(width), height(height), texture(texture) {}
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    /// Loads a PNG file; null (and an error line naming the file) when it can't.
    static std::unique_ptr<Texture> Load(const std::string& path);
    /// An empty RGBA texture that can be written with Update (glyph atlases).
    static std::unique_ptr<Texture> Create(int width, int height);
    /// Writes RGBA8 pixels (straight alpha, `pitch` bytes a row) into the rectangle.
    void Update(int x, int y, int w, int h, const std::uint32_t* pixels, int pitch);

    int Width() const { return width; }
    int Height() const { return height; }
    SDL_Texture* Sdl() const { return texture; }

private:
    int width, height;
    SDL_Texture* texture;
};

} // namespace engine
