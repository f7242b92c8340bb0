#pragma once
// A sprite (or a plain colour) drawn into its RectTransform's rectangle on the canvas. With raycastTarget
// it takes touches: the event system hits it wherever the point falls inside its rectangle.
#include "engine/rendering/SpriteMesh.h"
#include "engine/widgets/RectTransform.h"

namespace engine {

class Image : public Named<"Image", Renderable> {
public:
    enum class Type { Simple, Sliced, Filled };

    const Sprite* sprite = nullptr;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    float fillAmount = 1; // 0..1
    bool preserveAspect = false;
    bool raycastTarget = true;

    void SetSprite(const Sprite* s);
    /// A colour multiplied into the image's own, for state feedback (a button's pressed tint).
    Color Tint() const { return tint; }
    void SetTint(const Color& c);
    void SetFillAmount(float amount);
    /// Whether a world point falls on this image (inside its rectangle).
    bool Contains(glm::vec2 world) const;

    void Draw(DrawContext& ctx) override;
    void Load(const nlohmann::json& data, LoadContext& ctx) override;

private:
    Rect DrawnRect() const;
    Color tint = Color::White();
};

} // namespace engine
