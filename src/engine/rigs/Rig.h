#pragma once
// Shows a cut-out rig: poses its skeleton and draws every slot's picture in slot order.
//
// The rig's own space is reference pixels with y up, its origin on the object's position; `pixelsPerUnit`
// turns it into the object's local units (100 in the world, where a board cell is one unit; 1 on the
// canvas, whose units are reference pixels, where the object's scale sizes an icon). The object's transform places,
// scales and mirrors the whole rig: a negative x scale faces it the other way, aiming included.
//
// The pose is written by an Animator on the same object (ApplyAnimation, once a frame); without one the rig
// holds its bind pose. The aiming bone, when the rig has one, turns toward a target the game sets, on top
// of the animation (or instead of it, by the rig file), within the file's limits.
#include "engine/rendering/Renderable.h"
#include "engine/rigs/RigData.h"
#include "engine/scene/Object.h"

#include <memory>
#include <string_view>
#include <vector>

namespace engine {

class Rig : public Named<"Rig", Renderable> {
public:
    /// Reference pixels of the rig to one local unit of the object: 100 in the world, and 1 by default on an
    /// object with a RectTransform (an icon on the canvas).
    float pixelsPerUnit = 100;

    /// Shows the rig file assets/rigs/<name>.json; false (and nothing shown) when it can't be read.
    bool SetRig(std::string_view name);
    /// Shows already-loaded rig data (tests, tools).
    void SetData(std::shared_ptr<const RigData> rig);
    const RigData* Data() const { return data.get(); }

    /// Switches the pictures to a skin, by name in any case ("Blue" picks "blue"). False, keeping the skin
    /// shown, when the rig has none by that name.
    bool SetSkin(std::string_view name);
    const std::string& Skin() const;

    // ---- Pose ----
    /// Every bone and slot back to its bind value.
    void SetupPose();
    /// Poses the rig by `animation` at `time` seconds (already wrapped for a loop), mixed over the current
    /// pose by `alpha` (1 replaces it). What the animation does not key moves toward the bind value.
    void ApplyAnimation(int animation, float time, float alpha);

    int FindBone(std::string_view name) const { return data ? data->FindBone(name) : -1; }
    /// A bone's origin and rotation in world space (a muzzle, the head). The rig's origin for an unknown bone.
    glm::vec2 BonePosition(int bone);
    float BoneRotation(int bone);
    /// A bone's frame in rig space.
    const Affine& BoneRigFrame(int bone);
    /// Moves a bone so that its origin lies on a world point, keeping its parent where it is. The next
    /// animation pose takes it back; nothing for an unknown bone.
    void PlaceBoneAt(int bone, glm::vec2 worldPoint);
    /// The attachment a slot shows now, or -1 for none.
    int SlotAttachment(int slot) const { return slots[static_cast<std::size_t>(slot)].attachment; }
    Color SlotColor(int slot) const { return slots[static_cast<std::size_t>(slot)].color; }

    // ---- Aim ----
    /// Turns the aiming bone so that its line of fire passes through a world point. Nothing without one.
    void AimAt(glm::vec2 worldPoint);
    /// Turns it along a world direction.
    void AimToward(glm::vec2 worldDirection);
    /// Lets the aiming bone return to what the animation does.
    void ClearAim();
    bool Aiming() const { return aim.mode != AimMode::None; }
    /// The aiming bone's turn from its bind rotation now, in degrees (rig space, limits applied).
    float AimAngle();

    void Awake() override;
    void Update() override;
    void Draw(DrawContext& ctx) override;
    void Load(const nlohmann::json& data, LoadContext& ctx) override;

private:
    struct BonePose {
        glm::vec2 position;
        float rotation;
        glm::vec2 scale;
    };
    struct SlotPose {
        int attachment;
        Color color;
    };
    enum class AimMode : std::uint8_t { None, Point, Direction };
    struct AimState {
        AimMode mode = AimMode::None;
        glm::vec2 world{0, 0}; // target point or direction
        float current = 0;     // degrees from bind, limits applied
        float desired = 0;     // where it is turning to
        std::uint64_t frame = ~std::uint64_t{0};
    };

    void EnsurePosed();
    float DesiredAim(const Affine& parent, const BonePose& pose) const;
    Affine ObjectToRig() const;

    std::shared_ptr<const RigData> data;
    int skin = 0;
    std::vector<BonePose> bones;
    std::vector<SlotPose> slots;
    std::vector<Affine> world; // rig space
    std::vector<int> visible;  // scratch for Draw
    AimState aim;
    float aimWeight = 1; // from the animations playing
    std::uint64_t posedVersion = 0;
    bool dirty = true;
    bool scaleGiven = false; // pixelsPerUnit came from the file
};

} // namespace engine
