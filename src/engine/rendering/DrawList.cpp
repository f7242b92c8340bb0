/*
 * Appends geometry to shared vertex and index arrays, with one DrawItem per call recording its
 * range of indices. Stored indices are absolute positions in the shared vertex array.
 */
#include "engine/rendering/DrawList.h"

namespace engine {

// Fill the returned vertices before the next append, which may reallocate the array and leave the
// pointer dangling.
DrawVertex* DrawList::AddQuads(const Texture* texture, std::int32_t layer, std::int32_t order, std::uint32_t sequence,
                               const ClipRect& clip, std::size_t quadCount) {
    const auto base = static_cast<int>(vertices.size());
    DrawItem item{texture,
                  layer,
                  order,
                  sequence,
                  clip,
                  static_cast<std::uint32_t>(indices.size()),
                  static_cast<std::uint32_t>(quadCount * 6)};
    for (std::size_t q = 0; q < quadCount; ++q) {
        const int v = base + static_cast<int>(q * 4);
        // Two triangles share the diagonal v to v + 2: with base 8, the second quad has v = 12 and
        // indices 12, 13, 14, 12, 14, 15.
        for (int i : {v, v + 1, v + 2, v, v + 2, v + 3})
            indices.push_back(i);
    }
    items.push_back(item);
    vertices.resize(vertices.size() + quadCount * 4);
    return vertices.data() + base;
}

void DrawList::AddTriangles(const Texture* texture, std::int32_t layer, std::int32_t order, std::uint32_t sequence,
                            const ClipRect& clip, const DrawVertex* verts, std::size_t vertexCount, const int* idx,
                            std::size_t indexCount) {
    const auto base = static_cast<int>(vertices.size());
    items.push_back({texture, layer, order, sequence, clip, static_cast<std::uint32_t>(indices.size()),
                     static_cast<std::uint32_t>(indexCount)});
    vertices.insert(vertices.end(), verts, verts + vertexCount);
    // Incoming indices count from verts, so with base 8 an index of 2 becomes 10.
    for (std::size_t i = 0; i < indexCount; ++i)
        indices.push_back(base + idx[i]);
}

} // namespace engine
