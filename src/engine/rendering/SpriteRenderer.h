#pragma once
// A sprite standing in the world. Its pivot sits on the object's origin; its size is in world units and
// defaults to the sprite's own (reference pixels over pixelsPerUnit). Flipping mirrors it about the pivot.
//
// JSON: "sprite" (name), "color", "size" [w, h], "drawMode" ("Simple", "Sliced", "Filled"), "flipX",
// "flipY", "fillMethod" ("Horizontal", "Vertical", "Radial360"), "fillOrigin", "fillAmount", "layer", "order".
#include "engine/rendering/SpriteMesh.h"

#include <string>

namespace engine {

class SpriteRenderer : public Named<"SpriteRenderer", Renderable> {
public:
    enum class DrawMode { Simple, Sliced, Filled };

    const Sprite* GetSprite() const { return sprite; }
    void SetSprite(const Sprite* s);
    /// Looks the sprite up by name; an unknown name logs an error and draws nothing.
    void SetSprite(std::string_view name);

    /// World units; zero in either axis means the sprite's own size.
    glm::vec2 Size() const;
    void SetSize(glm::vec2 worldSize);
    DrawMode Mode() const { return mode; }
    void SetMode(DrawMode m);
    bool FlipX() const { return flipX; }
    bool FlipY() const { return flipY; }
    void SetFlip(bool x, bool y);
    FillMethod Fill() const { return fillMethod; }
    int FillOrigin() const { return fillOrigin; }
    float FillAmount() const { return fillAmount; }
    void SetFill(FillMethod method, int origin);
    void SetFillAmount(float amount);

    void Draw(DrawContext& ctx) override;
    void Load(const nlohmann::json& data, LoadContext& ctx) override;

private:
    const Sprite* sprite = nullptr;
    glm::vec2 size{0, 0};
    DrawMode mode = DrawMode::Simple;
    bool flipX = false, flipY = false;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    float fillAmount = 1;
};

} // namespace engine
