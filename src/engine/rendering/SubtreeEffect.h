#pragma once
// Components that change how everything under their object draws, the object's own renderables included:
// a clipping rectangle and a group alpha. The renderer applies them while it walks the hierarchy.
#include "engine/rendering/Renderable.h"

#include <glm/vec2.hpp>

namespace engine {

class SubtreeEffect : public Component {
public:
    /// Narrows the context for this object and its descendants. Called only while active and enabled.
    virtual void Apply(DrawContext& ctx) const = 0;
};

/// Clips its subtree to a rectangle of its object, in local units. Nested clips intersect. The rectangle is
/// taken axis-aligned in the world (a rotated clip clips to its bounding box). JSON: "min" [x, y], "size" [w, h].
class ClipRegion : public Named<"ClipRegion", SubtreeEffect> {
public:
    glm::vec2 Min() const { return min; }
    glm::vec2 Size() const { return size; }
    void SetRect(glm::vec2 min, glm::vec2 size);

    void Apply(DrawContext& ctx) const override;
    void Load(const nlohmann::json& data, LoadContext& ctx) override;

protected:
    /// The clip rectangle in local units; a layout component may derive it from its own rectangle.
    virtual void LocalRect(glm::vec2& outMin, glm::vec2& outSize) const {
        outMin = min;
        outSize = size;
    }

private:
    glm::vec2 min{-0.5f, -0.5f};
    glm::vec2 size{1, 1};
};

/// Multiplies the alpha of everything in its subtree: fading a panel fades all of it at once. JSON: "alpha".
class GroupAlpha : public Named<"GroupAlpha", SubtreeEffect> {
public:
    float Alpha() const { return alpha; }
    void SetAlpha(float value);

    void Apply(DrawContext& ctx) const override { ctx.alpha *= alpha; }
    void Load(const nlohmann::json& data, LoadContext& ctx) override;

private:
    float alpha = 1; // 0..1
};

} // namespace engine
