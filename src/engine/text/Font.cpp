/*
 * Reads font files into memory, opens two FreeType faces over the same bytes and hands the fonts
 * out by name. A lookup goes to the table first; on a miss it checks the name, maps it to an asset
 * path, loads the file and stores the outcome. The FreeType library, the id counter and the table
 * are shared by the whole process and used without a lock.
 */
#include "engine/text/Font.h"

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/text/Unicode.h"

#include <algorithm>
#include <fstream>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <map>
#include <unordered_set>

namespace engine {

namespace {

FT_Library Library() {
    // Started once, on first use; a failure stays null, and each later load then stops at its
    // library check. Nothing here shuts the library down, so fonts released at exit can still
    // close their faces.
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) log::Error("text: FreeType failed to start");
        return lib;
    }();
    return library;
}

std::uint32_t nextFontId = 1;

} // namespace

Font::~Font() {
    // The faces close here, before the members are destroyed, because they read from the byte
    // buffer. Either may be null after a failed load.
    if (shapeFace) FT_Done_Face(shapeFace);
    if (rasterFace) FT_Done_Face(rasterFace);
}

std::unique_ptr<Font> Font::Load(const std::string& path, std::string name) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log::Error("text: cannot open font file {}", path);
        return nullptr;
    }
    std::unique_ptr<Font> font(new Font());
    // Filled before the faces open and left alone afterwards, since FreeType keeps the pointer and
    // copies nothing.
    font->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    FT_Library lib = Library();
    const auto size = static_cast<FT_Long>(font->bytes.size());
    // The order matters: the scalable check needs an open face. On failure the destructor closes
    // whichever face did open.
    if (!lib || FT_New_Memory_Face(lib, font->bytes.data(), size, 0, &font->shapeFace) != 0 ||
        FT_New_Memory_Face(lib, font->bytes.data(), size, 0, &font->rasterFace) != 0 ||
        !FT_IS_SCALABLE(font->shapeFace)) {
        log::Error("text: {} is not a scalable font", path);
        return nullptr;
    }
    FT_Set_Pixel_Sizes(font->shapeFace, 0, kShapeSize);
    const FT_Face f = font->shapeFace;
    const float em = static_cast<float>(f->units_per_EM);
    font->ascender = static_cast<float>(f->ascender) / em;
    font->descender = static_cast<float>(f->descender) / em;
    // Never less than ascender to descender, so lines don't overlap: with 0.8 and -0.2 a file
    // height of 0.9 becomes 1.0.
    font->lineHeight = std::max(static_cast<float>(f->height) / em, font->ascender - font->descender);
    if (name.empty())
        font->name = path;
    else
        font->name = std::move(name);
    font->id = nextFontId++;
    return font;
}

bool Font::HasGlyph(char32_t codepoint) const {
    return shapeFace && FT_Get_Char_Index(shapeFace, static_cast<FT_ULong>(codepoint)) != 0;
}

std::vector<char32_t> Font::MissingGlyphs(std::string_view utf8) const {
    std::u32string chars;
    DecodeUtf8(utf8, chars);
    std::vector<char32_t> missing;
    std::unordered_set<char32_t> seen;
    for (char32_t c : chars) {
        if (c < 0x20 || c == 0x7F || IsFormatCharacter(c)) continue;
        // Only missing characters enter the set, and a repeat fails to insert, which keeps the
        // order of first use.
        if (!HasGlyph(c) && seen.insert(c).second) missing.push_back(c);
    }
    return missing;
}

namespace {

std::map<std::string, std::unique_ptr<Font>, std::less<>>& Loaded() {
    static std::map<std::string, std::unique_ptr<Font>, std::less<>> fonts;
    return fonts;
}

} // namespace

const Font* Fonts::Get(std::string_view name) {
    auto& fonts = Loaded();
    // The stored pointer may be null, for a font that failed to load before.
    if (auto it = fonts.find(name); it != fonts.end()) return it->second.get();
    // A name is a file stem inside the font folder, never a path of its own.
    if (name.empty() || name.find_first_of("/\\") != std::string_view::npos || name.find("..") != name.npos) {
        // A refused name is not stored, so each call with it logs again.
        log::Error("text: no font named '{}'", name);
        return nullptr;
    }
    auto font = Font::Load(Assets::PathOf(AssetOf(name)).string(), std::string(name));
    const Font* result = font.get();
    // A font that failed to load is remembered as absent, so the error is written once.
    fonts.emplace(std::string(name), std::move(font));
    return result;
}

std::string Fonts::AssetOf(std::string_view name) { return "fonts/" + std::string(name) + ".ttf"; }

} // namespace engine
