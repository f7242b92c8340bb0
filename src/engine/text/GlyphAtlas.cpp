/*
 * Turns glyphs into coverage pictures with FreeType and packs them into pages held in CPU memory.
 * Get answers from the table when it can; otherwise it rasterises the glyph, finds room with
 * Place, copies the pixels with Blit and stores the result. Blit widens the page's dirty
 * rectangle, which Upload later hands to the backend. When no page has room, Clear empties them
 * all and raises the generation, which makes earlier coordinates stale.
 */
#include "engine/text/GlyphAtlas.h"

#include "engine/core/Log.h"
#include "engine/text/Font.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

namespace engine {

namespace {

constexpr int kPadding = 1; // empty pixels around each picture, so filtering never reads a neighbour

// Packs four fields side by side: font id in bits 0 to 15, glyph in 16 to 35, pixel size in 36 to
// 47, outline in 48 to 63. Get clamps the last two first, so they fit their fields; raising the
// pixel size limit past 4095 would make keys collide.
std::uint64_t Key(const Font& font, std::uint32_t glyph, int pixelSize, int outlineEighths) {
    return (static_cast<std::uint64_t>(font.Id() & 0xFFFF)) | (static_cast<std::uint64_t>(glyph & 0xFFFFF) << 16) |
           (static_cast<std::uint64_t>(pixelSize & 0xFFF) << 36) |
           (static_cast<std::uint64_t>(outlineEighths & 0xFFFF) << 48);
}

} // namespace

GlyphAtlas::GlyphAtlas(int pageSize, int maxPages) : pageSize(pageSize), maxPages(maxPages) { glyphs.reserve(1024); }

GlyphAtlas::~GlyphAtlas() {
    if (stroker) FT_Stroker_Done(stroker);
}

void GlyphAtlas::Page::MarkAll(int size) {
    dirty = true;
    dirtyMinX = dirtyMinY = 0;
    dirtyMaxX = dirtyMaxY = size;
}

GlyphAtlas& GlyphAtlas::Main() {
    // Never destroyed: at exit the textures it holds may outlive the renderer's own bookkeeping.
    static GlyphAtlas* atlas = new GlyphAtlas();
    return *atlas;
}

void GlyphAtlas::SetBackend(std::unique_ptr<GlyphTextureBackend> b) {
    backend = std::move(b);
    for (Page& page : pages) {
        // Existing pages get new textures, or null when the backend is removed. The coverage
        // stays, so glyphs and the generation remain valid and only the pixels need sending again.
        page.texture = backend ? backend->CreatePage(pageSize, pageSize) : nullptr;
        page.MarkAll(pageSize);
    }
}

void GlyphAtlas::Upload() {
    // Reset comes before the new textures are made, since it drops all made so far. The pages are
    // then sent from their CPU copy, with no glyph rasterised again.
    if (backend && backend->Stale()) {
        backend->Reset();
        for (Page& page : pages) {
            page.texture = backend->CreatePage(pageSize, pageSize);
            page.MarkAll(pageSize);
        }
    }
    for (Page& page : pages) {
        if (!page.dirty) continue;
        if (backend && page.texture) {
            // Points at the rectangle's first byte; the pitch passed is the full page width. On a
            // 1024 page, a rectangle at x 10, y 2 starts at byte 2058.
            const std::uint8_t* origin =
                page.coverage.data() + static_cast<std::size_t>(page.dirtyMinY) * pageSize + page.dirtyMinX;
            backend->Update(*page.texture, page.dirtyMinX, page.dirtyMinY, page.dirtyMaxX - page.dirtyMinX,
                            page.dirtyMaxY - page.dirtyMinY, origin, pageSize);
        }
        // Cleared even without a backend, which loses nothing because SetBackend marks whole
        // pages.
        page.dirty = false;
    }
}

void GlyphAtlas::Clear() {
    glyphs.clear();
    for (Page& page : pages) {
        // The pixels must go to zero too: Blit writes only the picture, so old coverage would
        // otherwise show in the padding.
        std::fill(page.coverage.begin(), page.coverage.end(), std::uint8_t{0});
        page.shelfY = page.shelfHeight = page.cursorX = 0;
        page.MarkAll(pageSize);
    }
    ++generation;
}

bool GlyphAtlas::Place(int w, int h, int& pageIndex, int& x, int& y) {
    const int pw = w + 2 * kPadding, ph = h + 2 * kPadding;
    if (pw > pageSize || ph > pageSize) return false;
    // Shelves: glyphs fill a row left to right; a new row starts under the tallest glyph of the last one.
    for (std::size_t i = 0; i <= pages.size(); ++i) {
        // One step past the last page adds a new one, up to the limit; being empty, it holds any
        // picture that passed the size check above.
        if (i == pages.size()) {
            if (pages.size() >= static_cast<std::size_t>(maxPages)) return false;
            Page page;
            page.coverage.assign(static_cast<std::size_t>(pageSize) * pageSize, 0);
            if (backend) page.texture = backend->CreatePage(pageSize, pageSize);
            page.MarkAll(pageSize);
            pages.push_back(std::move(page));
        }
        Page& page = pages[i];
        // Closes the row when the picture doesn't fit in its width. On a 1024 page with the cursor
        // at 1000, a 30 pixel glyph needs 32, so it moves to the start of the next row. The row
        // stays closed even if the page then proves too short.
        if (page.cursorX + pw > pageSize) {
            page.shelfY += page.shelfHeight;
            page.shelfHeight = 0;
            page.cursorX = 0;
        }
        if (page.shelfY + ph > pageSize) continue;
        x = page.cursorX + kPadding;
        y = page.shelfY + kPadding;
        page.cursorX += pw;
        page.shelfHeight = std::max(page.shelfHeight, ph);
        pageIndex = static_cast<int>(i);
        return true;
    }
    return false;
}

void GlyphAtlas::Blit(Page& page, int x, int y, const unsigned char* coverage, int w, int h, int pitch) {
    for (int row = 0; row < h; ++row) {
        std::memcpy(page.coverage.data() + static_cast<std::size_t>(y + row) * pageSize + x,
                    coverage + static_cast<std::ptrdiff_t>(row) * pitch, static_cast<std::size_t>(w));
    }
    if (!page.dirty) {
        page.dirty = true;
        page.dirtyMinX = x, page.dirtyMinY = y, page.dirtyMaxX = x + w, page.dirtyMaxY = y + h;
        return;
    }
    // Grows to the box around both writes. It may take in unchanged pixels, which are merely sent
    // again.
    page.dirtyMinX = std::min(page.dirtyMinX, x);
    page.dirtyMinY = std::min(page.dirtyMinY, y);
    page.dirtyMaxX = std::max(page.dirtyMaxX, x + w);
    page.dirtyMaxY = std::max(page.dirtyMaxY, y + h);
}

const AtlasGlyph& GlyphAtlas::Get(const Font& font, std::uint32_t glyph, int pixelSize, float outline) {
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    // Outline widths are kept in eighths of a pixel, so near-equal widths share a picture: 1.5
    // becomes 12, and 0.05 rounds to 0, the plain glyph.
    const int eighths = std::clamp(static_cast<int>(std::lround(outline * 8)), 0, 0xFFFF);
    const std::uint64_t key = Key(font, glyph, pixelSize, eighths);
    if (auto it = glyphs.find(key); it != glyphs.end()) return it->second;

    AtlasGlyph out;
    FT_Face face = font.RasterFace();
    FT_Glyph picture = nullptr;
    // The raster face is shared by every size, so its size is set before each load.
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) == 0 &&
        FT_Load_Glyph(face, glyph, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) == 0 &&
        FT_Get_Glyph(face->glyph, &picture) == 0) {
        if (eighths > 0 && picture->format == FT_GLYPH_FORMAT_OUTLINE) {
            if (!stroker) FT_Stroker_New(face->glyph->library, &stroker);
            if (stroker) {
                // The radius is in 1/64 pixel, hence eighths times 8: 12 gives 96, which is 1.5
                // pixels.
                FT_Stroker_Set(stroker, static_cast<FT_Fixed>(eighths) * 8, FT_STROKER_LINECAP_ROUND,
                               FT_STROKER_LINEJOIN_ROUND, 0);
                // The outer border alone, filled: the glyph grown by the radius.
                FT_Glyph_StrokeBorder(&picture, stroker, false, true);
            }
        }
        // Replaces the outline with a bitmap and frees the old one, so the single release at the
        // end covers either form.
        if (FT_Glyph_To_Bitmap(&picture, FT_RENDER_MODE_NORMAL, nullptr, true) == 0) {
            auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(picture);
            const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
            const int w = static_cast<int>(bitmap.width), h = static_cast<int>(bitmap.rows);
            int page = 0, x = 0, y = 0;
            if (w > 0 && h > 0 && bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                bool placed = Place(w, h, page, x, y);
                if (!placed) {
                    log::Warn("text: glyph atlas full, starting it again");
                    // Clear drops the whole table, so it has to run before this glyph is stored
                    // below.
                    Clear();
                    placed = Place(w, h, page, x, y);
                }
                if (placed) {
                    const unsigned char* rows = bitmap.buffer;
                    // With a negative pitch the top row lies last in memory: pitch -16 and 10 rows
                    // move the start forward by 144 bytes. Blit then steps backwards from there.
                    if (bitmap.pitch < 0) rows -= static_cast<std::ptrdiff_t>(bitmap.pitch) * (h - 1);
                    Blit(pages[static_cast<std::size_t>(page)], x, y, rows, w, h, bitmap.pitch);
                    const float s = 1.0f / static_cast<float>(pageSize);
                    out.page = page;
                    out.uv = {static_cast<float>(x) * s, static_cast<float>(y) * s, static_cast<float>(x + w) * s,
                              static_cast<float>(y + h) * s};
                    out.size = {w, h};
                    out.bearing = {bitmapGlyph->left, bitmapGlyph->top};
                }
            }
        }
    }
    if (picture) FT_Done_Glyph(picture);
    // Stored even when nothing was drawn, so a space or a glyph that failed to load is not tried
    // again until the next Clear.
    return glyphs.emplace(key, out).first->second;
}

} // namespace engine
