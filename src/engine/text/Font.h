#pragma once
// A typeface loaded from a TrueType file, shared by every text that names it.
//
// Sizes elsewhere in the text module are in the caller's local units per em; a Font itself is size-free.
// It keeps two FreeType faces over the same file bytes: one fixed at `kShapeSize` pixels for shaping (so a
// shaped line can be laid out at any size by scaling), one resized freely for rasterising glyphs.
// Vertical metrics are fractions of an em: `Ascender()` above the baseline, `Descender()` below it
// (negative), `LineHeight()` from one baseline to the next.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

typedef struct FT_FaceRec_* FT_Face;

namespace engine {

class Font {
public:
    /// Pixels per em of the shaping face; glyph positions come out in 1/64 of these.
    static constexpr int kShapeSize = 256;

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    /// Loads a TrueType or OpenType file; null (and an error line naming the file) when it can't.
    static std::unique_ptr<Font> Load(const std::string& path, std::string name = {});

    const std::string& Name() const { return name; }
    /// Unique for the process; glyph caches key on it.
    std::uint32_t Id() const { return id; }

    /// Whether the font draws this character itself (rather than a missing-glyph box).
    bool HasGlyph(char32_t codepoint) const;
    /// The characters of a UTF-8 text that the font lacks, each once, in order of first use. Controls and
    /// invisible formatting characters (direction marks and isolates, joiners) are not counted.
    std::vector<char32_t> MissingGlyphs(std::string_view utf8) const;

    float Ascender() const { return ascender; }
    float Descender() const { return descender; }
    float LineHeight() const { return lineHeight; }

    FT_Face ShapingFace() const { return shapeFace; }
    /// The face to rasterise from; callers set its pixel size before loading a glyph.
    FT_Face RasterFace() const { return rasterFace; }

private:
    Font() = default;
    std::string name;
    std::uint32_t id = 0;
    std::vector<unsigned char> bytes; // FreeType reads the faces from here for their whole life
    FT_Face shapeFace = nullptr;
    FT_Face rasterFace = nullptr;
    float ascender = 0.8f, descender = -0.2f, lineHeight = 1.2f;
};

/// The fonts of the built assets by name: "BalooBhaijaan2-Bold" is the asset "fonts/BalooBhaijaan2-Bold.ttf".
/// Each is loaded on first use and lives for the process.
class Fonts {
public:
    static constexpr const char* kDefault = "BalooBhaijaan2-Bold";

    /// Null, with an error line naming the font, when there is none by that name.
    static const Font* Get(std::string_view name);
    static const Font* Default() { return Get(kDefault); }
    /// The asset a font name stands for.
    static std::string AssetOf(std::string_view name);
};

} // namespace engine
