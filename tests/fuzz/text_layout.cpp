// Text layout on arbitrary bytes, as a name or a mail from the server may be: markup, broken UTF-8,
// unbalanced direction marks, long words. It lays out, fits, places a caret and hit-tests without fault.
#include "engine/text/Font.h"
#include "engine/text/TextLayout.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const engine::Font* font = engine::Fonts::Default();
    if (!font || size < 1) return 0;
    const std::uint8_t flags = data[0];
    engine::TextContent content;
    content.text.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    content.font = font;
    content.markup = flags & 1;
    content.forceShaping = flags & 2;
    content.direction = static_cast<engine::TextDirection>((flags >> 2) % 3);
    engine::TextStyle style;
    style.wrap = flags & 16;
    style.fit = flags & 32;
    style.fitMin = 4;
    style.fitMax = 40;
    style.overflow = (flags & 64) ? engine::TextOverflow::Truncate : engine::TextOverflow::Overflow;
    engine::TextLayout layout;
    layout.SetContent(content);
    layout.SetStyle(style);
    layout.SetRect({0, 0, (flags & 128) ? 0.0f : 180.0f, 60});
    layout.Build();
    const std::uint32_t n = layout.CharacterCount();
    for (std::uint32_t i : {0u, n / 2, n, n + 3})
        (void)layout.IndexAt(layout.CaretAt(i).bottom);
    (void)layout.PreferredSize(50);
    return 0;
}
