#pragma once
// Base of every component that draws: sprites, UI images, texts, rig parts, particles.
//
// Sorting: `layer` first (the world is layer 0..99, the canvas 100 and up), then `order`, then the
// position in the hierarchy (parents before children, earlier siblings first), so UI draws in tree order.
#include "engine/rendering/Color.h"
#include "engine/rendering/DrawList.h"
#include "engine/scene/Component.h"

namespace engine {

struct DrawContext {
    DrawList& list;
    std::uint32_t sequence; // hierarchy position of this renderable
    ClipRect clip;          // inherited from the nearest clipping ancestor
    float alpha = 1;        // inherited group alpha; the renderer applies it to what Draw appends
};

class Renderable : public Component {
public:
    std::int32_t layer = 0; // changing these after the first frame: call MarkDirty()
    std::int32_t order = 0;

    Color GetColor() const { return color; }
    void SetColor(const Color& c);

    /// Appends this frame's triangles. Only called while the component is active and enabled.
    virtual void Draw(DrawContext& ctx) = 0;

    /// Asks for a redraw after a change that shows but moves no transform and no colour (another sprite, a
    /// size, a fill amount, a text). The renderer skips frames in which neither this nor
    /// Transform::Version() moved.
    static void MarkDirty() { ++dirtyVersion; }
    static std::uint64_t DirtyVersion() { return dirtyVersion; }

protected:
    Color color = Color::White();

private:
    static inline std::uint64_t dirtyVersion = 0;
};

} // namespace engine
