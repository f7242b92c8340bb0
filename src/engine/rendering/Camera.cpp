/*
 * Tracks the enabled cameras, converts points between screen pixels and world units, and requests
 * a redraw when the view changes. OnEnable and OnDisable maintain the list whose front entry Main
 * returns, so the camera enabled earliest wins. Both conversions rely on one screen size shared by
 * all cameras.
 */
#include "engine/rendering/Camera.h"

#include "engine/assets/LoadContext.h"
#include "engine/rendering/Renderable.h"
#include "engine/scene/Object.h"

#include <algorithm>
#include <vector>

namespace engine {

namespace {
std::vector<Camera*>& LiveCameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}
} // namespace

Camera* Camera::Main() {
    auto& cameras = LiveCameras();
    return cameras.empty() ? nullptr : cameras.front();
}

void Camera::SetScreenSize(glm::vec2 pixels) {
    // Rejecting zero and negative sizes keeps the divisions by screenSize in ScreenToWorld valid.
    if (pixels.x <= 0 || pixels.y <= 0 || pixels == screenSize) return;
    screenSize = pixels;
    Renderable::MarkDirty();
}

void Camera::SetSize(float halfHeight) {
    if (halfHeight <= 0 || halfHeight == size) return;
    size = halfHeight;
    Renderable::MarkDirty();
}

void Camera::SetBackground(const Color& c) {
    if (c == background) return;
    background = c;
    Renderable::MarkDirty();
}

void Camera::Load(const nlohmann::json& data, LoadContext& ctx) {
    const float newSize = ctx.Get(data, "size", size);
    if (newSize <= 0)
        ctx.Error("size", "must be above 0");
    else
        SetSize(newSize);
    SetBackground(ctx.Get(data, "background", background));
}

// A narrow screen keeps the reference width and grows in height: size 3.6 at 1024x768 gives a half
// height of 4.8 and a half width of 6.4. Zero screen height falls back to the reference aspect.
glm::vec2 Camera::HalfExtents(float size, glm::vec2 screen) {
    const float aspect = screen.y > 0 ? screen.x / screen.y : ReferenceAspect;
    const float halfHeight = aspect < ReferenceAspect ? size * ReferenceAspect / aspect : size;
    return {halfHeight * aspect, halfHeight};
}

glm::vec2 Camera::ScreenToWorld(glm::vec2 screen) const {
    const glm::vec2 half = HalfExtents();
    const glm::vec2 centre = GetTransform().Position();
    // Pixel (0, 0) lands on the top-left corner; y is subtracted because the screen's y runs down.
    return {centre.x - half.x + screen.x / screenSize.x * 2 * half.x,
            centre.y + half.y - screen.y / screenSize.y * 2 * half.y};
}

glm::vec2 Camera::WorldToScreen(glm::vec2 world) const {
    const glm::vec2 half = HalfExtents();
    const glm::vec2 centre = GetTransform().Position();
    return {(world.x - centre.x + half.x) / (2 * half.x) * screenSize.x,
            (centre.y + half.y - world.y) / (2 * half.y) * screenSize.y};
}

void Camera::OnEnable() {
    LiveCameras().push_back(this);
    Renderable::MarkDirty();
}

void Camera::OnDisable() {
    std::erase(LiveCameras(), this);
    Renderable::MarkDirty();
}

} // namespace engine
