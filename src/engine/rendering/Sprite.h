#pragma once
// A named picture inside an atlas page.
//
// Sizes are in reference pixels: the art is drawn for a 1280x720 screen and rasterised at twice that, so
// a sprite's `size` is half its pixel size in the atlas. `pixelsPerUnit` converts reference pixels to
// world units for sprites placed in the world.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <string_view>

namespace engine {

class Texture;

struct Sprite {
    std::string name;
    const Texture* texture = nullptr;
    glm::vec4 uv{0, 0, 1, 1};     // u0, v0, u1, v1 in the texture (v0 at the top)
    glm::vec2 size{0, 0};         // reference pixels
    glm::vec2 pivot{0.5f, 0.5f};  // 0..1 from the bottom-left
    glm::vec4 border{0, 0, 0, 0}; // nine-slice insets in reference pixels: left, bottom, right, top
    float pixelsPerUnit = 100;
    /// Where the pivot lies in the drawing the sprite was cut from, in reference pixels, y up from the
    /// drawing's bottom-left. Rigs use it to put each part back where the artist drew it.
    glm::vec2 sourceOrigin{0, 0};

    bool Sliced() const { return border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0; }
};

/// Every sprite of every loaded atlas, by name ("ui/button-gold", "units/gunner/head").
///
/// An atlas is an index (JSON) beside its page pictures, as the art build writes it under `atlas/`.
/// Sprite pointers stay valid until Clear().
class Sprites {
public:
    /// Adds the sprites of an atlas index; each page is read when it is first drawn. False, with an error
    /// line naming the file and the field, when the index or a page's header can't be read; what could be
    /// read stays loaded.
    static bool Load(const std::string& indexFile);
    /// Forgets every sprite and frees the pages.
    static void Clear();
    static std::size_t Count();

    /// Null, with an error line naming the sprite, when there is none by that name.
    static const Sprite* Get(std::string_view name);
    /// Null without a message.
    static const Sprite* Find(std::string_view name);
};

} // namespace engine
