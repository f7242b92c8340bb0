/*
 * Connects a scene object to a TextLayout and a TextMesh. Setters copy the layout's content or
 * style, change a field and hand it back; the layout ignores equal values and otherwise marks
 * itself for rebuilding. Queries that depend on the placed text go through Refresh, which passes
 * on the current rectangle and builds what is out of date. Draw does the same, then updates the
 * mesh, uploads the atlas and appends the draw item, in that order.
 */
#include "engine/text/Text.h"

#include "engine/assets/Choice.h"
#include "engine/assets/LoadContext.h"
#include "engine/scene/Object.h"
#include "engine/text/Font.h"
#include "engine/text/GlyphAtlas.h"
#include "engine/widgets/RectTransform.h"

#include <array>
#include <nlohmann/json.hpp>

namespace engine {

namespace {

constexpr Choices<HorizontalAlign, 4> kHorizontal{{{"auto", HorizontalAlign::Auto},
                                                   {"left", HorizontalAlign::Left},
                                                   {"center", HorizontalAlign::Center},
                                                   {"right", HorizontalAlign::Right}}};
constexpr Choices<VerticalAlign, 3> kVertical{
    {{"top", VerticalAlign::Top}, {"middle", VerticalAlign::Middle}, {"bottom", VerticalAlign::Bottom}}};
constexpr Choices<TextDirection, 3> kDirection{
    {{"auto", TextDirection::Auto}, {"ltr", TextDirection::LeftToRight}, {"rtl", TextDirection::RightToLeft}}};
constexpr Choices<TextOverflow, 2> kOverflow{
    {{"overflow", TextOverflow::Overflow}, {"truncate", TextOverflow::Truncate}}};

} // namespace

Text::Text() {
    TextContent c = layout.Content();
    c.font = Fonts::Default();
    layout.SetContent(c);
}

// The early return spares a copy of the whole content, text string included. The other content
// setters do the same.
void Text::SetFont(const Font* font) {
    TextContent c = layout.Content();
    if (c.font == font) return;
    c.font = font;
    layout.SetContent(c);
}

void Text::SetMarkup(bool on) {
    if (on == Markup()) return;
    TextContent c = layout.Content();
    c.markup = on;
    layout.SetContent(c);
}

void Text::SetDirection(TextDirection direction) {
    if (direction == Direction()) return;
    TextContent c = layout.Content();
    c.direction = direction;
    layout.SetContent(c);
}

void Text::SetForceShaping(bool on) {
    if (on == ForceShaping()) return;
    TextContent c = layout.Content();
    c.forceShaping = on;
    layout.SetContent(c);
}

// Style changes affect breaking and placing but not shaping, so the shaped glyphs are reused. The
// layout raises a size below 0.01 to that value when it places the text.
void Text::SetFontSize(float value) {
    TextStyle s = layout.Style();
    s.fontSize = value;
    layout.SetStyle(s);
}

void Text::SetAlignment(HorizontalAlign horizontal, VerticalAlign vertical) {
    TextStyle s = layout.Style();
    s.horizontal = horizontal;
    s.vertical = vertical;
    layout.SetStyle(s);
}

void Text::SetWrap(bool on) {
    TextStyle s = layout.Style();
    s.wrap = on;
    layout.SetStyle(s);
}

// A `max` of 0 makes the font size the upper bound. A `min` above the upper bound is lowered to it
// during placing.
void Text::SetFit(bool on, float min, float max) {
    TextStyle s = layout.Style();
    s.fit = on;
    s.fitMin = min;
    s.fitMax = max;
    layout.SetStyle(s);
}

void Text::SetLineSpacing(float factor) {
    TextStyle s = layout.Style();
    s.lineSpacing = factor;
    layout.SetStyle(s);
}

void Text::SetOverflow(TextOverflow overflow) {
    TextStyle s = layout.Style();
    s.overflow = overflow;
    layout.SetStyle(s);
}

// The outline is kept outside the layout, so changing it moves no glyph and starts no rebuild;
// Draw reads both values afresh.
void Text::SetOutline(Color c, float width) {
    outlineColor = c;
    outlineWidth = std::max(width, 0.0f);
}

// Without a RectTransform, the default size of 200 by 50 gives a rectangle with its lower corner
// at (-100, -25).
Rect Text::CurrentRect() const {
    if (const auto* rt = GetObject().GetComponent<RectTransform>()) return rt->GetRect();
    return {-size.x / 2, -size.y / 2, size.x, size.y};
}

// Cheap when nothing changed: an equal rectangle is ignored and Build returns at once. The
// rectangle is fetched on each call because nothing here is told when it changes.
void Text::Refresh() {
    layout.SetRect(CurrentRect());
    layout.Build();
}

// Needs no Refresh, since the measure does not depend on the rectangle; the layout shapes changed
// content itself.
glm::vec2 Text::PreferredSize(float maxWidth) { return layout.PreferredSize(maxWidth); }

float Text::FinalFontSize() {
    Refresh();
    return layout.FontSize();
}

std::uint32_t Text::CharacterCount() {
    Refresh();
    return layout.CharacterCount();
}

Caret Text::CaretAt(std::uint32_t index) {
    Refresh();
    return layout.CaretAt(index);
}

std::uint32_t Text::IndexAt(glm::vec2 localPoint) {
    Refresh();
    return layout.IndexAt(localPoint);
}

const TextLayout& Text::Layout() {
    Refresh();
    return layout;
}

void Text::Draw(DrawContext& ctx) {
    Refresh();
    GlyphAtlas& atlas = GlyphAtlas::Main();
    // Texture pages are attached at the first draw, so measuring text before that needs no
    // renderer.
    if (!atlas.HasBackend()) atlas.UseTextures();
    // The mesh is updated before the upload so that whatever this adds to the atlas pages is sent
    // before the draw item uses them.
    mesh.Update(layout, atlas, outlineWidth);
    atlas.Upload();
    TextMesh::Colors colors;
    colors.text = color;
    colors.outline = outlineColor;
    // Points into the layout, which must not be rebuilt before Append has run.
    colors.tags = &layout.Styled().colors;
    colors.alpha = ctx.alpha;
    mesh.Append(ctx.list, atlas, GetTransform().LocalToWorld(), layer, order, ctx.sequence, ctx.clip, colors);
}

// Each current value is passed as the fallback, so a key that is absent leaves its setting alone.
void Text::Load(const nlohmann::json& data, LoadContext& ctx) {
    layer = ctx.Get(data, "layer", layer);
    order = ctx.Get(data, "order", order);
    SetColor(ctx.Get(data, "color", color));
    size = ctx.Get(data, "size", size);

    TextContent c = layout.Content();
    c.text = ctx.Get<std::string>(data, "text", c.text);
    if (data.contains("font")) {
        const std::string name = ctx.Get<std::string>(data, "font", "");
        // An unknown name is reported and the present font stays.
        if (const Font* font = Fonts::Get(name))
            c.font = font;
        else
            ctx.Error("font", "names no font (" + Fonts::AssetOf(name) + ")");
    }
    c.markup = ctx.Get(data, "markup", c.markup);
    c.forceShaping = ctx.Get(data, "forceShaping", c.forceShaping);
    c.direction = GetChoice(ctx, data, "direction", kDirection, c.direction);
    // Content is handed over once, after all its fields are read, so loading causes one reshaping
    // at most.
    layout.SetContent(c);

    TextStyle s = layout.Style();
    s.fontSize = ctx.Get(data, "fontSize", s.fontSize);
    s.wrap = ctx.Get(data, "wrap", s.wrap);
    s.fit = ctx.Get(data, "fit", s.fit);
    s.fitMin = ctx.Get(data, "fitMin", s.fitMin);
    s.fitMax = ctx.Get(data, "fitMax", s.fitMax);
    s.lineSpacing = ctx.Get(data, "lineSpacing", s.lineSpacing);
    s.horizontal = GetChoice(ctx, data, "alignment", kHorizontal, s.horizontal);
    s.vertical = GetChoice(ctx, data, "verticalAlignment", kVertical, s.vertical);
    s.overflow = GetChoice(ctx, data, "overflow", kOverflow, s.overflow);
    if (s.fontSize <= 0) {
        ctx.Error("fontSize", "must be above 0");
        // The layout still holds the old style at this point, so the previous size is restored.
        s.fontSize = layout.Style().fontSize;
    }
    // Reported but not changed here: placing lowers the minimum to the maximum. With a `fitMax` of
    // 0 there is no explicit maximum to compare with.
    if (s.fit && s.fitMax > 0 && s.fitMin > s.fitMax) ctx.Error("fitMin", "is above fitMax");
    layout.SetStyle(s);

    outlineColor = ctx.Get(data, "outlineColor", outlineColor);
    outlineWidth = std::max(0.0f, ctx.Get(data, "outlineWidth", outlineWidth));
}

} // namespace engine
