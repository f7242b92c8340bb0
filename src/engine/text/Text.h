#pragma once
// A text on the canvas or in the world: shaped, laid out in its rectangle and drawn from the glyph atlas
// as one draw item.
//
// The rectangle is the RectTransform's on the same object when there is one, else `size` centred on the
// object. Units are the object's local units (reference pixels on the canvas); `fontSize` is local units
// per em. Shaping runs again only when the text, font, markup or direction change, and layout only when
// the size, style or rectangle change; a steady frame only writes vertices.
//
// Markup is off unless asked for: names and mail from the server must show their tags as typed.
// `forceShaping` is the switch of Persian screens (a right-to-left base direction, and times and counts
// that the game writes reversed read back in order; see ReverseDigitGroups).
#include "engine/rendering/Renderable.h"
#include "engine/text/TextLayout.h"
#include "engine/text/TextMesh.h"

#include <string>
#include <string_view>

namespace engine {

class Font;

class Text : public Named<"Text", Renderable> {
public:
    Text();

    const std::string& GetText() const { return layout.Content().text; }
    void SetText(std::string_view text) { layout.SetText(text); }
    const Font* GetFont() const { return layout.Content().font; }
    void SetFont(const Font* font);
    float FontSize() const { return layout.Style().fontSize; }
    void SetFontSize(float size);
    bool Markup() const { return layout.Content().markup; }
    void SetMarkup(bool on);
    TextDirection Direction() const { return layout.Content().direction; }
    void SetDirection(TextDirection direction);
    bool ForceShaping() const { return layout.Content().forceShaping; }
    void SetForceShaping(bool on);

    const TextStyle& Style() const { return layout.Style(); }
    void SetStyle(const TextStyle& style) { layout.SetStyle(style); }
    void SetAlignment(HorizontalAlign horizontal, VerticalAlign vertical);
    void SetWrap(bool on);
    /// Best fit: the largest size from `max` down to `min` at which the text fits its rectangle.
    void SetFit(bool on, float min = 12, float max = 0);
    void SetLineSpacing(float factor);
    void SetOverflow(TextOverflow overflow);

    Color OutlineColor() const { return outlineColor; }
    float OutlineWidth() const { return outlineWidth; }
    /// An outline `width` local units wide around every glyph; 0 for none.
    void SetOutline(Color c, float width);

    /// Used when the object has no RectTransform.
    glm::vec2 size{200, 50};

    /// The rectangle laid out into, local units.
    Rect CurrentRect() const;
    /// Width and height the text wants at its font size with lines no longer than `maxWidth`.
    glm::vec2 PreferredSize(float maxWidth = std::numeric_limits<float>::infinity());
    /// The font size after best fit.
    float FinalFontSize();
    /// Characters of the plain text (without tags); caret indices run from 0 to this.
    std::uint32_t CharacterCount();
    /// The caret before character `index`, local units.
    Caret CaretAt(std::uint32_t index);
    /// The caret index nearest a local point.
    std::uint32_t IndexAt(glm::vec2 localPoint);
    /// Lays the text out now (Draw does it when needed).
    const TextLayout& Layout();

    void Draw(DrawContext& ctx) override;
    void Load(const nlohmann::json& data, LoadContext& ctx) override;

private:
    void Refresh();
    TextLayout layout;
    TextMesh mesh;
    Color outlineColor = Color::Black();
    float outlineWidth = 0;
};

} // namespace engine
