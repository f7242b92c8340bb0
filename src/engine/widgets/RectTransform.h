#pragma once
// A rectangle on the canvas, laid out against its parent's rectangle. Units are reference pixels of the
// 1280x720 canvas; the Canvas scales the whole tree into world units, so UI and world share positions.
//
// The rectangle's size is parentSize * (anchorMax - anchorMin) + sizeDelta, and its pivot sits at the
// anchors' reference point plus anchoredPosition. Layout runs once a frame after LateUpdate and writes
// the object's Transform local position.
#include "engine/scene/Component.h"

#include <glm/vec2.hpp>

namespace engine {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0; // x, y: bottom-left corner
    glm::vec2 Min() const { return {x, y}; }
    glm::vec2 Size() const { return {width, height}; }
    glm::vec2 Center() const { return {x + width / 2, y + height / 2}; }
    bool Contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
};

class RectTransform : public Named<"RectTransform"> {
public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0, 0};
    glm::vec2 sizeDelta{100, 100};

    /// The rectangle in the object's own local units, relative to its pivot.
    Rect GetRect() const;
    /// The parent's RectTransform, or null at the root of a canvas.
    RectTransform* ParentRect() const;
    /// Sets sizeDelta so that the rectangle has this size under the current anchors.
    void SetSize(glm::vec2 size);
    /// Applies the layout to this object now (the layout pass does it for every rect once a frame).
    void Apply();
    /// The four corners in world units: bottom-left, bottom-right, top-right, top-left.
    void WorldCorners(glm::vec2 out[4]) const;

    void Awake() override;
    void Load(const nlohmann::json& data, LoadContext& ctx) override;
};

} // namespace engine
