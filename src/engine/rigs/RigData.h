#pragma once
// A cut-out rig as read from assets/rigs/<name>.json: a skeleton of bones, the slots drawn on them, the skins
// that pick the pictures, and keyframed animations. Loaded once and shared by every Rig that shows it.
//
// Units: positions are reference pixels of the 1280x720 canvas, y up, relative to the rig's origin (the
// point that sits on the owning object's position); rotations are degrees counter-clockwise; times are
// seconds. The rig is drawn from one picture: each part is a sprite cut from that drawing, and a part is put
// back where the artist drew it, so a bone that names a part gets its bind position from the part's pivot
// and no coordinate is written twice. See docs/rigs.md for the file format.
#include "engine/rendering/Color.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Sprite;

/// A 2D affine map: p -> (a*p.x + c*p.y + x, b*p.x + d*p.y + y). Translate * rotate * scale, like Transform.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, x = 0, y = 0;

    static Affine Make(glm::vec2 position, float degrees, glm::vec2 scale);
    glm::vec2 Apply(glm::vec2 p) const { return {a * p.x + c * p.y + x, b * p.x + d * p.y + y}; }
    glm::vec2 ApplyVector(glm::vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    glm::vec2 Origin() const { return {x, y}; }
    Affine Inverse() const;
    friend Affine operator*(const Affine& l, const Affine& r);
};

enum class KeyCurve : std::uint8_t { Linear, Stepped, Ease, EaseIn, EaseOut };

/// Shapes t in 0..1 by the curve that leads out of a key.
float ApplyCurve(KeyCurve curve, float t);

/// Keys of one channel; a key's curve shapes the segment from it to the next key.
struct FloatKeys {
    std::vector<float> times;
    std::vector<glm::vec2> values; // rotate uses .x only
    std::vector<KeyCurve> curves;
    bool Empty() const { return times.empty(); }
    glm::vec2 Sample(float time) const;
};

struct ColorKeys {
    std::vector<float> times;
    std::vector<Color> values;
    std::vector<KeyCurve> curves;
    bool Empty() const { return times.empty(); }
    Color Sample(float time) const;
};

/// Attachment switches: each key holds an attachment index of the slot, or -1 to hide it. Always stepped.
struct AttachmentKeys {
    std::vector<float> times;
    std::vector<int> values;
    bool Empty() const { return times.empty(); }
    int Sample(float time) const;
};

struct BoneTimeline {
    FloatKeys rotate;    // degrees added to the bind rotation
    FloatKeys translate; // reference px added to the bind position, in the parent's frame
    FloatKeys scale;     // factors on the bind scale
};

struct SlotTimeline {
    AttachmentKeys attachment;
    ColorKeys color;
};

struct Animation {
    std::string name;
    float duration = 0;
    /// How much the game's aim counts while this plays: 0 lets a fall or a flinch move the aiming bone alone.
    float aim = 1;
    // Dense tables, one entry per bone and per slot: -1 where the animation leaves it at its bind value.
    std::vector<int> boneTimeline;
    std::vector<int> slotTimeline;
    std::vector<BoneTimeline> bones;
    std::vector<SlotTimeline> slots;
};

struct BoneData {
    std::string name = "root";
    int parent = -1; // always an earlier bone
    glm::vec2 position{0, 0};
    float rotation = 0;
    glm::vec2 scale{1, 1};
    /// Placement taken from the drawing: the pivot of this part, when set.
    std::string part;
    /// Placement in rig space (not relative to the parent), when `hasAt`.
    glm::vec2 at{0, 0};
    bool hasAt = false;
};

struct SlotData {
    std::string name;
    int bone = 0;
    /// Every attachment name the slot ever shows; the slot's state is an index into it.
    std::vector<std::string> attachments;
    int attachment = -1; // the one shown in the bind pose, -1 for none
    Color color = Color::White();
};

/// One picture placed on its bone: the quad's corners in the bone's bind frame and the sprite's texture
/// coordinates, ready to transform.
struct Region {
    const Sprite* sprite = nullptr;
    glm::vec2 corners[4]; // bottom-left, bottom-right, top-right, top-left
    glm::vec2 uvs[4];
};

struct SkinData {
    std::string name;
    /// Sprite name for each (slot, attachment), overriding the rig's pattern; empty where none.
    std::vector<std::vector<std::string>> overrides;
    /// Filled by Resolve: one region per (slot, attachment); a null sprite draws nothing.
    std::vector<std::vector<Region>> regions;
};

/// The bone that the game turns toward a target.
struct AimData {
    int bone = -1;
    int barrel = -1;  // a bone on the line of fire, so the shot and not the bone passes the target
    float min = -180; // limits, degrees from the bind rotation
    float max = 180;
    bool additive = true;     // added to the animation's rotation; false replaces it
    float turnSpeed = 0;      // degrees a second toward a new target; 0 turns at once
    glm::vec2 barrelLocal{0}; // the barrel bone's bind position in the aim bone's frame, from Resolve
};

class RigData {
public:
    using SpriteLookup = const Sprite* (*)(std::string_view name);

    /// Parses a rig. `file` names it in error lines, which are appended to `errors` as "file: field: message".
    static std::shared_ptr<RigData> Parse(const nlohmann::json& json, std::string file,
                                          std::vector<std::string>& errors);

    /// Places the parts: looks up every attachment's sprite in every skin and derives the bind positions of
    /// the bones that name a part (from the first skin's pictures). Until then such bones sit at their parent.
    /// Appends a line to `errors` for every sprite that is missing.
    void Resolve(SpriteLookup lookup, std::vector<std::string>& errors);

    int FindBone(std::string_view name) const;
    int FindSlot(std::string_view name) const;
    /// Case-insensitive, so the game's colour ids ("Blue") name the skins ("blue").
    int FindSkin(std::string_view name) const;
    int FindAnimation(std::string_view name) const;

    const std::string& File() const { return file; }
    std::string spritePattern; // "{part}" and "{skin}" are replaced
    glm::vec2 origin{0, 0};    // the rig's origin in the drawing, reference px, y up from its bottom-left
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<SkinData> skins;
    std::vector<Animation> animations;
    AimData aim;
    /// Bind pose in rig space, one per bone (valid after Resolve, or from the numbers alone before it).
    std::vector<Affine> bindWorld;

    std::string SpriteName(int skin, int slot, int attachment) const;
    std::string PatternName(std::string_view part, std::string_view skin) const;

private:
    void ComputeBind();
    std::string file;
};

/// Rig files by name ("gunner" is assets/rigs/gunner.json), each parsed once and shared. A rig holds
/// pointers to its sprites, so the atlas is loaded before the first rig is asked for, and the library is
/// cleared whenever the sprites are.
class RigLibrary {
public:
    /// The rig, parsed and resolved against the loaded sprites; null when the file can't be read. Its errors
    /// are logged once.
    static std::shared_ptr<const RigData> Get(std::string_view name);
    /// Letters, digits, '-', '_' and '/' only, so a name read from a file stays inside the rigs folder.
    static bool ValidName(std::string_view name);
    static void Clear();
};

} // namespace engine
