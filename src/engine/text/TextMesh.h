#pragma once
// The quads of a laid-out text: glyph pictures from the atlas placed at the layout's pen points, outline
// quads first so that no outline covers a neighbouring glyph. Kept in local units and rebuilt only when
// the layout, the outline or the atlas changes; appending them to a draw list allocates nothing.
#include "engine/rendering/Renderable.h"

#include <glm/mat3x3.hpp>
#include <glm/vec4.hpp>
#include <vector>

namespace engine {

class GlyphAtlas;
class TextLayout;

class TextMesh {
public:
    static constexpr std::uint16_t kOutline = 0xFFFF; // the colour index of outline quads

    struct Quad {
        glm::vec2 min, max;  // local units
        glm::vec4 uv;        // u0, v0, u1, v1
        std::uint16_t color; // StyledText::colorIndex, or kOutline
        std::uint16_t page;
    };

    /// Brings the quads up to date; `outlineWidth` is in local units (0 for none). Returns whether they changed.
    bool Update(const TextLayout& layout, GlyphAtlas& atlas, float outlineWidth);
    const std::vector<Quad>& Quads() const { return quads; }

    struct Colors {
        Color text = Color::White();
        Color outline = Color::Black();
        const std::vector<Color>* tags = nullptr; // StyledText::colors
        float alpha = 1;
    };
    /// Appends one draw item for the atlas page in use (nearly every text has one), or, for a text spread
    /// over several pages, one for the outlines and one for the glyphs on each.
    void Append(DrawList& list, const GlyphAtlas& atlas, const glm::mat3& toWorld, std::int32_t layer,
                std::int32_t order, std::uint32_t sequence, const ClipRect& clip, const Colors& colors) const;

private:
    /// Returns whether the atlas emptied itself while it was building.
    bool Build(const TextLayout& layout, GlyphAtlas& atlas, float outlineWidth);

    std::vector<Quad> quads;
    std::uint64_t layoutVersion = 0, atlasGeneration = 0;
    const TextLayout* builtFrom = nullptr;
    float builtOutline = -1;
    int pageMask = 0; // bit p: some quad lies on page p
};

} // namespace engine
