/*
 * Converts between UTF-8 and code points and classifies single characters for text layout.
 * DecodeUtf8 and AppendUtf8 add to the caller's buffer without clearing it, and the isolate
 * helpers use the encoder to put marks around text that is already UTF-8. The character tests keep
 * no state: letter direction comes from FriBidi, the others from fixed ranges written here.
 */
#include "engine/text/Unicode.h"

#include <fribidi.h>

namespace engine {

void DecodeUtf8(std::string_view text, std::u32string& out, std::vector<std::uint32_t>* offsets) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const std::size_t start = i;
        const unsigned char b = s[i];
        char32_t c = 0xFFFD;
        int extra = 0;
        // The smallest code point that needs this sequence length; a lower result is overlong. C0
        // 80 decodes to 0, below 0x80, so it gives U+FFFD.
        char32_t min = 0;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F, extra = 1, min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F, extra = 2, min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07, extra = 3, min = 0x10000;
        } else {
            // A stray continuation byte (80-BF) or F8-FF starts no sequence and is consumed alone.
            extra = -1;
        }
        ++i;
        if (extra > 0) {
            int k = 0;
            // Stops at the first byte that is not a continuation and leaves it unread, so E2 82 41
            // gives U+FFFD and then 'A'.
            for (; k < extra && i < n && (s[i] & 0xC0) == 0x80; ++k, ++i)
                c = (c << 6) | (s[i] & 0x3F);
            // Truncated, overlong, surrogate or out-of-range sequences all become one replacement character.
            if (k < extra || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        } else if (extra < 0) {
            c = 0xFFFD;
        }
        out.push_back(c);
        if (offsets) offsets->push_back(static_cast<std::uint32_t>(start));
    }
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        // U+2066 becomes E2 81 A6.
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text)
        AppendUtf8(out, c);
    return out;
}

namespace {
std::string Wrap(char32_t open, std::string_view text) {
    std::string out;
    // The two isolate marks take three bytes each.
    out.reserve(text.size() + 6);
    AppendUtf8(out, open);
    out.append(text);
    AppendUtf8(out, kPopDirectionalIsolate);
    return out;
}
} // namespace

std::string IsolateLtr(std::string_view text) { return Wrap(kLeftToRightIsolate, text); }
std::string Isolate(std::string_view text) { return Wrap(kFirstStrongIsolate, text); }

// Returns -1 for a non-digit, which IsDigit relies on; U+06F5 gives 5.
int DigitValue(char32_t c) {
    if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
    if (c >= 0x0660 && c <= 0x0669) return static_cast<int>(c - 0x0660);
    if (c >= 0x06F0 && c <= 0x06F9) return static_cast<int>(c - 0x06F0);
    return -1;
}

bool IsDigit(char32_t c) { return DigitValue(c) >= 0; }

// Digits give false, Arabic-Indic and Persian ones too, because FriBidi puts them in number
// classes rather than letter classes.
bool IsRightToLeftLetter(char32_t c) {
    const FriBidiCharType type = fribidi_get_bidi_type(c);
    return type == FRIBIDI_TYPE_RTL || type == FRIBIDI_TYPE_AL;
}

bool IsFormatCharacter(char32_t c) {
    return c == 0x00AD || c == 0x061C || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x2069) || c == 0xFEFF;
}

// U+200B also passes IsFormatCharacter, so the two tests are not exclusive. The no-break space
// U+00A0 is not listed and gives no break.
bool IsBreakingSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x200B || c == 0x3000; }

bool IsCombiningMark(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x0591 && c <= 0x05BD) || (c >= 0x0610 && c <= 0x061A) ||
           (c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x06D6 && c <= 0x06DC) ||
           (c >= 0x06DF && c <= 0x06E4) || (c >= 0x06E7 && c <= 0x06E8) || (c >= 0x06EA && c <= 0x06ED) ||
           (c >= 0x08D3 && c <= 0x08FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

} // namespace engine
