// The atlas backend that mirrors glyph pages into engine Textures. Kept apart from the atlas so that code
// using only the CPU pages needs no renderer.
#include "engine/rendering/Texture.h"
#include "engine/text/GlyphAtlas.h"

namespace engine {

namespace {

class TexturePages final : public GlyphTextureBackend {
public:
    Texture* CreatePage(int width, int height) override {
        renderer = Texture::CurrentRenderer();
        textures.push_back(Texture::Create(width, height, false)); // the atlas sends a new page whole
        return textures.back().get();
    }
    // Textures made without a renderer, or on one that has gone, hold only their size.
    bool Stale() const override { return !textures.empty() && renderer != Texture::CurrentRenderer(); }
    void Reset() override { textures.clear(); }
    void Update(Texture& page, int x, int y, int w, int h, const std::uint8_t* coverage, int pitch) override {
        page.UpdateCoverage(x, y, w, h, coverage, pitch);
    }

private:
    std::vector<std::unique_ptr<Texture>> textures;
    SDL_Renderer* renderer = nullptr;
};

} // namespace

void GlyphAtlas::UseTextures() { SetBackend(std::make_unique<TexturePages>()); }

} // namespace engine
