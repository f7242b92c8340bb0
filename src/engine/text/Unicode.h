#pragma once
// The few Unicode facts the text module needs, and the marks that keep inserted words in their own order.
//
// Numbers and names put into a sentence of the other direction are wrapped in an isolate, so that the
// sentence's direction does not reorder them: "{0}" in a Persian sentence is written IsolateLtr(number),
// a player name (Persian or English) Isolate(name).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

inline constexpr char32_t kLeftToRightIsolate = 0x2066;
inline constexpr char32_t kRightToLeftIsolate = 0x2067;
inline constexpr char32_t kFirstStrongIsolate = 0x2068;
inline constexpr char32_t kPopDirectionalIsolate = 0x2069;

/// Decodes UTF-8, appending code points to `out`; a malformed byte becomes U+FFFD. When `offsets` is not
/// null it gets the byte offset of each code point.
void DecodeUtf8(std::string_view text, std::u32string& out, std::vector<std::uint32_t>* offsets = nullptr);
void AppendUtf8(std::string& out, char32_t c);
std::string EncodeUtf8(std::u32string_view text);

/// `text` between U+2066 and U+2069: laid out left to right whatever surrounds it (numbers, times).
std::string IsolateLtr(std::string_view text);
/// `text` between U+2068 and U+2069: its direction comes from its own first strong letter (names).
std::string Isolate(std::string_view text);

bool IsDigit(char32_t c); // 0-9, Arabic-Indic and Persian digits
int DigitValue(char32_t c);
/// A letter of a right-to-left script (Hebrew, Arabic, Persian, Syriac, Thaana, N'Ko and their forms).
bool IsRightToLeftLetter(char32_t c);
/// Invisible formatting that no font needs to draw: direction marks, embeddings, isolates, joiners.
bool IsFormatCharacter(char32_t c);
/// A space after which a line may break.
bool IsBreakingSpace(char32_t c);
/// A mark that belongs to the character before it (a line never breaks before one).
bool IsCombiningMark(char32_t c);

} // namespace engine
