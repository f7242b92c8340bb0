#pragma once
// Glyph pictures rasterised on demand into shared atlas pages.
//
// A glyph is rasterised once for each pixel size (and outline width) it is drawn at, packed into a page of
// pageSize² pixels: white, with the glyph's coverage as alpha, so that vertex colours tint it. Pages live on
// the CPU as their coverage alone, a byte a pixel; a texture backend, when one is set, mirrors them into
// white textures, and Upload() sends the rectangles written since the last upload (all of a page again
// when the textures were lost). When every page is full the atlas empties itself and bumps
// Generation(); whoever keeps atlas coordinates compares it and asks again.
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <memory_resource>
#include <unordered_map>
#include <vector>

typedef struct FT_StrokerRec_* FT_Stroker;

namespace engine {

class Font;
class Texture;

struct AtlasGlyph {
    int page = 0;
    glm::vec4 uv{0, 0, 0, 0}; // u0, v0, u1, v1 (v0 at the top)
    glm::ivec2 size{0, 0};    // pixels; 0 for a glyph that draws nothing (a space)
    glm::ivec2 bearing{0, 0}; // pixels from the pen to the picture's top-left corner, y up
};

/// Makes and fills the textures that mirror the pages.
class GlyphTextureBackend {
public:
    virtual ~GlyphTextureBackend() = default;
    /// A page's texture; the atlas sends all of it before anything draws from it.
    virtual Texture* CreatePage(int width, int height) = 0;
    /// Coverage, a byte a pixel (the alpha of white); `pitch` bytes a row.
    virtual void Update(Texture& page, int x, int y, int w, int h, const std::uint8_t* coverage, int pitch) = 0;
    /// Whether the textures made so far no longer show anything (their renderer went away), so that every
    /// page must be made and sent again.
    virtual bool Stale() const { return false; }
    /// Drops every texture made so far.
    virtual void Reset() {}
};

class GlyphAtlas {
public:
    static constexpr int kMaxPixelSize = 512;

    explicit GlyphAtlas(int pageSize = 1024, int maxPages = 4);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    /// The one atlas that texts draw from.
    static GlyphAtlas& Main();

    /// The glyph at `pixelSize` pixels per em; with `outline` > 0, the glyph grown by that many pixels on
    /// every side (drawn under the glyph as its outline). Rasterised on first use. The reference holds
    /// until the next Get, which may empty a full atlas.
    const AtlasGlyph& Get(const Font& font, std::uint32_t glyph, int pixelSize, float outline = 0);

    std::uint64_t Generation() const { return generation; }
    int PageCount() const { return static_cast<int>(pages.size()); }
    int PageSize() const { return pageSize; }
    /// PageSize()² bytes of coverage (the alpha of white pixels), rows top first.
    const std::uint8_t* Coverage(int page) const { return pages[static_cast<std::size_t>(page)].coverage.data(); }
    /// Null without a backend.
    const Texture* PageTexture(int page) const { return pages[static_cast<std::size_t>(page)].texture; }

    void SetBackend(std::unique_ptr<GlyphTextureBackend> backend);
    bool HasBackend() const { return backend != nullptr; }
    /// Sets the backend that makes engine Textures (the renderer's); Text does it on its first draw.
    void UseTextures();
    /// Sends what was rasterised since the last call to the backend's textures (all of it when the backend
    /// went stale).
    void Upload();
    /// Forgets every glyph (pages stay allocated) and bumps the generation.
    void Clear();

    /// Raster pixels per local unit of text: the canvas is drawn for 1280x720 and glyphs are rasterised
    /// at twice that, like the art, so they stay sharp up to 1440p.
    static float PixelsPerUnit() { return pixelsPerUnit; }
    static void SetPixelsPerUnit(float value) { pixelsPerUnit = value; }

private:
    struct Page {
        std::vector<std::uint8_t> coverage;
        Texture* texture = nullptr;
        int shelfY = 0, shelfHeight = 0, cursorX = 0;
        bool dirty = false; // the rectangle below waits for an upload
        int dirtyMinX = 0, dirtyMinY = 0, dirtyMaxX = 0, dirtyMaxY = 0;
        void MarkAll(int size);
    };
    bool Place(int w, int h, int& page, int& x, int& y);
    void Blit(Page& page, int x, int y, const unsigned char* coverage, int w, int h, int pitch);

    int pageSize, maxPages;
    std::vector<Page> pages;
    // The table's nodes come from a buffer of its own, so that a glyph met for the first time (a digit the
    // turn clock has not shown yet) costs no allocation of the frame; past some thousand glyphs it grows
    // from the heap.
    std::pmr::monotonic_buffer_resource arena{std::size_t{64} * 1024};
    std::pmr::unsynchronized_pool_resource nodes{&arena};
    std::pmr::unordered_map<std::uint64_t, AtlasGlyph> glyphs{&nodes};
    std::unique_ptr<GlyphTextureBackend> backend;
    FT_Stroker stroker = nullptr;
    std::uint64_t generation = 1;
    static inline float pixelsPerUnit = 2;
};

} // namespace engine
