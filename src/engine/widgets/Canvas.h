#pragma once
// The root of a UI tree, and the layout pass that places every rectangle under it.
//
// A root canvas is a 1280x720 reference rectangle stretched to the screen's aspect: it keeps the full
// reference height on screens wider than 16:9 and the full reference width on narrower ones, so the
// reference area is always on screen from 4:3 to 21:9 (the camera widens its view by the same rule). It
// stands where the main camera looks, scaled to span the camera's view, so a UI element's world position
// is the world under it. Its renderables draw on `sortingLayer` (100 and up), in hierarchy order.
//
// Input reaches the tree only through a Raycaster: an element is hit-testable when the nearest Raycaster
// on it or above it is active and enabled. Removing the canvas's Raycaster and adding one to a single
// object lets that object alone take touches.
#include "engine/rendering/SubtreeEffect.h"
#include "engine/scene/Component.h"

#include <glm/vec2.hpp>
#include <vector>

namespace engine {

class Canvas : public Named<"Canvas"> {
public:
    static constexpr glm::vec2 ReferenceSize{1280, 720};

    std::int32_t sortingLayer = 100;

    /// The canvas's size in reference pixels on a screen of this many pixels.
    static glm::vec2 SizeFor(glm::vec2 pixels);
    /// Screen pixels (y down) to world units and back, through the main camera, or without one through
    /// the default camera at the origin.
    static glm::vec2 ScreenToWorld(glm::vec2 screen);
    static glm::vec2 WorldToScreen(glm::vec2 world);
    /// The active root canvases in the order they draw at equal layer: the active scene's, then those
    /// that survive scene changes, each scene in hierarchy order.
    static void Roots(std::vector<Canvas*>& out);

    void Awake() override;
    void Load(const nlohmann::json& data, LoadContext& ctx) override;
};

/// Makes its object and everything below it hit-testable (see Canvas).
class Raycaster : public Named<"Raycaster"> {};

/// Clips drawing and hit tests below it to its own RectTransform's rectangle (a scroll view's viewport).
class RectMask : public Named<"RectMask", ClipRegion> {
protected:
    void LocalRect(glm::vec2& outMin, glm::vec2& outSize) const override;
};

namespace Layout {
/// Registers the pass after LateUpdate (once; every RectTransform and Canvas does it on Awake).
void Install();
/// Places every canvas now: its size and world placement, then each rectangle below it, parents first.
void Run();
} // namespace Layout

} // namespace engine
