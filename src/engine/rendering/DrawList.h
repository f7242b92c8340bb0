#pragma once
// What renderables hand to the renderer: triangles in world units with a texture, a sort key and a clip.
//
// Each frame the renderer walks the active scene, asks every visible Renderable to Draw into the list,
// sorts the items by (layer, order, hierarchy position), merges neighbours that share texture and clip
// into one batch, and issues one SDL_RenderGeometry call per batch. The list keeps its storage between
// frames, so a steady frame allocates nothing.
#include "engine/rendering/Color.h"

#include <SDL_render.h>
#include <cstdint>
#include <glm/vec2.hpp>
#include <vector>

namespace engine {

class Texture;

/// A clip rectangle in world units; an item is drawn only inside it. Empty (w or h <= 0) means none.
struct ClipRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool Active() const { return w > 0 && h > 0; }
    friend bool operator==(const ClipRect&, const ClipRect&) = default;
};

struct DrawVertex {
    glm::vec2 position; // world units
    glm::vec2 uv;       // 0..1 in the texture
    Color color;
};

struct DrawItem {
    const Texture* texture = nullptr; // null draws untextured triangles
    std::int32_t layer = 0;
    std::int32_t order = 0;
    std::uint32_t sequence = 0; // hierarchy position, for a stable order
    ClipRect clip;
    std::uint32_t firstIndex = 0, indexCount = 0;
};

class DrawList {
public:
    void Clear() {
        vertices.clear();
        indices.clear();
        items.clear();
    }
    /// Appends one item; `quadCount` quads follow as four vertices each (bottom-left, bottom-right,
    /// top-right, top-left). Returns a pointer to write the vertices to.
    DrawVertex* AddQuads(const Texture* texture, std::int32_t layer, std::int32_t order, std::uint32_t sequence,
                         const ClipRect& clip, std::size_t quadCount);
    /// Appends an item of arbitrary triangles.
    void AddTriangles(const Texture* texture, std::int32_t layer, std::int32_t order, std::uint32_t sequence,
                      const ClipRect& clip, const DrawVertex* verts, std::size_t vertexCount, const int* idx,
                      std::size_t indexCount);

    std::vector<DrawVertex> vertices;
    std::vector<int> indices;
    std::vector<DrawItem> items;
};

} // namespace engine
