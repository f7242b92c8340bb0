#include "engine/text/TextMesh.h"

#include "engine/text/GlyphAtlas.h"
#include "engine/text/TextLayout.h"

#include <cmath>

namespace engine {

bool TextMesh::Update(const TextLayout& layout, GlyphAtlas& atlas, float outlineWidth) {
    if (builtFrom == &layout && layoutVersion == layout.Version() && atlasGeneration == atlas.Generation() &&
        builtOutline == outlineWidth)
        return false;
    // A full atlas empties itself midway; the text then starts again on the fresh pages.
    if (Build(layout, atlas, outlineWidth)) Build(layout, atlas, outlineWidth);
    return true;
}

bool TextMesh::Build(const TextLayout& layout, GlyphAtlas& atlas, float outlineWidth) {
    builtFrom = &layout;
    layoutVersion = layout.Version();
    atlasGeneration = atlas.Generation();
    builtOutline = outlineWidth;
    quads.clear();
    pageMask = 0;
    const Font* font = layout.Content().font;
    bool emptied = false;
    if (!font || layout.FontSize() <= 0) return emptied;
    const float size = layout.FontSize();
    const int pixelSize = std::max(1, static_cast<int>(std::lround(size * GlyphAtlas::PixelsPerUnit())));
    const float unitsPerPixel = size / static_cast<float>(pixelSize);
    const float outlinePixels = outlineWidth / unitsPerPixel;
    const auto add = [&](const LaidGlyph& g, const AtlasGlyph& a, std::uint16_t color) {
        if (atlasGeneration != atlas.Generation()) {
            // The quads so far point at pictures that are gone. Only a text too big for the whole atlas
            // still loses them on the second try.
            emptied = true;
            atlasGeneration = atlas.Generation();
            quads.clear();
            pageMask = 0;
        }
        if (a.size.x == 0) return;
        Quad q;
        q.min.x = g.pen.x + static_cast<float>(a.bearing.x) * unitsPerPixel;
        q.max.y = g.pen.y + static_cast<float>(a.bearing.y) * unitsPerPixel;
        q.max.x = q.min.x + static_cast<float>(a.size.x) * unitsPerPixel;
        q.min.y = q.max.y - static_cast<float>(a.size.y) * unitsPerPixel;
        q.uv = a.uv;
        q.color = color;
        q.page = static_cast<std::uint16_t>(a.page);
        pageMask |= 1 << a.page;
        quads.push_back(q);
    };
    if (outlinePixels > 0)
        for (const LaidGlyph& g : layout.Glyphs())
            add(g, atlas.Get(*font, g.glyph, pixelSize, outlinePixels), kOutline);
    for (const LaidGlyph& g : layout.Glyphs())
        add(g, atlas.Get(*font, g.glyph, pixelSize), g.color);
    return emptied;
}

void TextMesh::Append(DrawList& list, const GlyphAtlas& atlas, const glm::mat3& toWorld, std::int32_t layer,
                      std::int32_t order, std::uint32_t sequence, const ClipRect& clip, const Colors& colors) const {
    if (quads.empty()) return;
    Color palette[2] = {colors.text, colors.outline};
    for (Color& c : palette)
        c.a *= colors.alpha;
    const auto colorOf = [&](std::uint16_t index) {
        if (index == kOutline) return palette[1];
        if (index == 0 || !colors.tags || index > colors.tags->size()) return palette[0];
        Color c = (*colors.tags)[index - 1];
        c.a *= palette[0].a; // a tag sets the hue; the text's own alpha still fades it
        return c;
    };
    const auto world = [&](float x, float y) {
        const glm::vec3 p = toWorld * glm::vec3(x, y, 1);
        return glm::vec2(p.x, p.y);
    };
    // Every outline goes down before any glyph. The quads are in that order, but a text's pictures can lie
    // on several pages, and drawing page by page would then put an outline from a later page over the
    // glyphs of an earlier one: such a text draws its outlines first, then its glyphs.
    const bool onePage = (pageMask & (pageMask - 1)) == 0;
    for (const bool outlines : {true, false})
        for (int page = 0; page < atlas.PageCount(); ++page) {
            if (!(pageMask & (1 << page)) || (onePage && !outlines)) continue;
            const auto inPass = [&](const Quad& q) {
                return q.page == page && (onePage || (q.color == kOutline) == outlines);
            };
            std::size_t count = 0;
            for (const Quad& q : quads)
                count += inPass(q);
            if (count == 0) continue;
            DrawVertex* v = list.AddQuads(atlas.PageTexture(page), layer, order, sequence, clip, count);
            for (const Quad& q : quads) {
                if (!inPass(q)) continue;
                const Color c = colorOf(q.color);
                v[0] = {world(q.min.x, q.min.y), {q.uv.x, q.uv.w}, c};
                v[1] = {world(q.max.x, q.min.y), {q.uv.z, q.uv.w}, c};
                v[2] = {world(q.max.x, q.max.y), {q.uv.z, q.uv.y}, c};
                v[3] = {world(q.min.x, q.max.y), {q.uv.x, q.uv.y}, c};
                v += 4;
            }
        }
}

} // namespace engine
