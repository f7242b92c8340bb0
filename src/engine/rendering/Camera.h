#pragma once
// The orthographic view of the world. The world is y-up in world units; the screen is in pixels, y down,
// as SDL reports pointer positions.
//
// `size` is half the visible height in world units at the reference aspect (16:9). On a wider screen more
// of the world shows at the sides; on a narrower one the height grows instead, so the reference area is
// always wholly visible. The camera looks at its object's world position; rotation is ignored.
// JSON: "size", "background".
#include "engine/rendering/Color.h"
#include "engine/scene/Component.h"

#include <glm/vec2.hpp>

namespace engine {

class Camera : public Named<"Camera"> {
public:
    static constexpr float ReferenceAspect = 16.0f / 9.0f;
    static constexpr float DefaultSize = 3.6f; // 720 reference pixels at 100 to a world unit

    /// The first camera that is active and enabled, or null.
    static Camera* Main();

    /// The size of the screen in the units pointer positions come in (the window's size). The App keeps it
    /// current; every camera converts against it.
    static void SetScreenSize(glm::vec2 pixels);
    static glm::vec2 ScreenSize() { return screenSize; }

    float Size() const { return size; }
    void SetSize(float halfHeight);
    Color Background() const { return background; }
    void SetBackground(const Color& c);

    /// Half the visible width and height in world units, for a screen of this many pixels.
    glm::vec2 HalfExtents(glm::vec2 screen) const { return HalfExtents(size, screen); }
    static glm::vec2 HalfExtents(float size, glm::vec2 screen);
    glm::vec2 HalfExtents() const { return HalfExtents(screenSize); }
    glm::vec2 ScreenToWorld(glm::vec2 screen) const;
    glm::vec2 WorldToScreen(glm::vec2 world) const;

    void Load(const nlohmann::json& data, LoadContext& ctx) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    float size = DefaultSize;
    Color background{0.11f, 0.12f, 0.2f, 1};
    static inline glm::vec2 screenSize{1280, 720};
};

} // namespace engine
