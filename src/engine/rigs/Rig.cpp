/*
 * Keeps the live pose of a skeleton and draws it as textured quads. Animations blend into local
 * poses in `bones` and `slots`; EnsurePosed turns those into rig-frame matrices in `world`, adding
 * the aim on one bone, and Draw joins these with the object's transform and the regions of the
 * skin. Changes to the pose mark it dirty, and the matrices are rebuilt when Draw, Update or a
 * bone query next needs them. The rig frame is measured in pixels, which pixelsPerUnit converts to
 * the object's units.
 */
#include "engine/rigs/Rig.h"

#include "engine/assets/LoadContext.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/rendering/Sprite.h"
#include "engine/scene/Object.h"
#include "engine/widgets/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Degrees in a radian: atan2 and asin answer in radians, while rotations and aim limits here are
// in degrees.
constexpr float Degrees = 57.29577951308232f;

// Brings an angle into the range from -180 up to but not including 180: 190 becomes -170. fmod
// keeps the sign of its input, so -190 gives -10 first and needs the added turn to end at 170.
float Wrap180(float degrees) {
    degrees = std::fmod(degrees + 180.0f, 360.0f);
    if (degrees < 0) degrees += 360.0f;
    return degrees - 180.0f;
}

// glm indexes by column and then row, so this takes the x axis, the y axis and the translation,
// and leaves out the bottom row.
Affine FromMatrix(const glm::mat3& m) { return {m[0][0], m[0][1], m[1][0], m[1][1], m[2][0], m[2][1]}; }

} // namespace

bool Rig::SetRig(std::string_view name) {
    auto rig = RigLibrary::Get(name);
    if (!rig) return false;
    SetData(std::move(rig));
    return true;
}

// The skin index and the aim belong to the old rig, so both are reset. resize keeps old entries,
// which SetupPose then overwrites.
void Rig::SetData(std::shared_ptr<const RigData> rig) {
    data = std::move(rig);
    skin = 0;
    aim = {};
    if (!data) {
        bones.clear(), slots.clear(), world.clear();
        Renderable::MarkDirty();
        return;
    }
    bones.resize(data->bones.size());
    slots.resize(data->slots.size());
    world.resize(data->bones.size());
    // Draw lists a slot at most once, so this capacity spares it from allocating while drawing.
    visible.reserve(data->slots.size());
    SetupPose();
}

bool Rig::SetSkin(std::string_view name) {
    const int found = data ? data->FindSkin(name) : -1;
    if (found < 0) return false;
    // A skin changes the picture but no bone, so the pose itself is not marked dirty.
    if (found != skin) Renderable::MarkDirty();
    skin = found;
    return true;
}

// Needs rig data with at least one skin, since index 0 is used from the start.
const std::string& Rig::Skin() const {
    static const std::string none;
    return data ? data->skins[static_cast<std::size_t>(skin)].name : none;
}

// Returns bones and slots to the rig's own values and gives the aim full weight. The aim target
// and the angle reached so far are kept.
void Rig::SetupPose() {
    if (!data) return;
    for (std::size_t i = 0; i < bones.size(); ++i) {
        const BoneData& b = data->bones[i];
        bones[i] = {b.position, b.rotation, b.scale};
    }
    for (std::size_t i = 0; i < slots.size(); ++i)
        slots[i] = {data->slots[i].attachment, data->slots[i].color};
    aimWeight = 1;
    dirty = true;
    Renderable::MarkDirty();
}

// Moves the present pose towards the animation by `alpha`: 1 replaces it, 0.25 goes a quarter of
// the way. Bones and slots without a timeline move towards their setup values, so at 1 nothing
// remains of the earlier pose. An index of -1 changes nothing.
void Rig::ApplyAnimation(int animation, float time, float alpha) {
    if (!data || animation < 0 || static_cast<std::size_t>(animation) >= data->animations.size() || alpha <= 0) return;
    const Animation& anim = data->animations[static_cast<std::size_t>(animation)];
    alpha = std::min(alpha, 1.0f);
    for (std::size_t i = 0; i < bones.size(); ++i) {
        const BoneData& b = data->bones[i];
        BonePose target{b.position, b.rotation, b.scale};
        if (const int t = anim.boneTimeline[i]; t >= 0) {
            const BoneTimeline& tl = anim.bones[static_cast<std::size_t>(t)];
            // Bone timelines are relative to the setup pose: a setup rotation of 30 with a sample
            // of 10 gives 40, and scales multiply. Slot timelines below replace the setup value
            // instead.
            if (!tl.rotate.Empty()) target.rotation += tl.rotate.Sample(time).x;
            if (!tl.translate.Empty()) target.position += tl.translate.Sample(time);
            if (!tl.scale.Empty()) target.scale *= tl.scale.Sample(time);
        }
        BonePose& p = bones[i];
        p.position += (target.position - p.position) * alpha;
        p.rotation += (target.rotation - p.rotation) * alpha;
        p.scale += (target.scale - p.scale) * alpha;
    }
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const SlotData& s = data->slots[i];
        SlotPose target{s.attachment, s.color};
        if (const int t = anim.slotTimeline[i]; t >= 0) {
            const SlotTimeline& tl = anim.slots[static_cast<std::size_t>(t)];
            if (!tl.attachment.Empty()) target.attachment = tl.attachment.Sample(time);
            if (!tl.color.Empty()) target.color = tl.color.Sample(time);
        }
        // An attachment cannot be mixed, so it switches when the new animation has at least half
        // the weight.
        if (alpha >= 0.5f) slots[i].attachment = target.attachment;
        slots[i].color = Color::Lerp(slots[i].color, target.color, alpha);
    }
    // The animation says how much the aim may turn its bone, and that share is blended like the
    // pose.
    aimWeight += (anim.aim - aimWeight) * alpha;
    dirty = true;
    Renderable::MarkDirty();
}

// Takes a world point into the rig frame, being the inverse of the matrix Draw uses. With 100
// pixels per unit and an unturned, unscaled object at x = 2, a world x of 3 becomes 100.
Affine Rig::ObjectToRig() const {
    const float s = 1 / pixelsPerUnit;
    return (FromMatrix(GetTransform().LocalToWorld()) * Affine{s, 0, 0, s, 0, 0}).Inverse();
}

// Returns the turn, in degrees from the bone's setup rotation, that would meet the target, held
// within the rig's limits. `parent` must be the parent bone's finished frame.
float Rig::DesiredAim(const Affine& parent, const BonePose& pose) const {
    const AimData& ad = data->aim;
    // The target in the parent bone's frame, where the bone's own position and rotation are expressed.
    const Affine toParent = parent.Inverse() * ObjectToRig();
    glm::vec2 toTarget;
    if (aim.mode == AimMode::Point)
        toTarget = toParent.Apply(aim.world) - pose.position;
    else
        toTarget = toParent.ApplyVector(aim.world);
    const float distance = std::hypot(toTarget.x, toTarget.y);
    // So close to the target there is no usable direction, so the aim stays where it is.
    if (distance < 1e-4f) return aim.current;
    float angle = std::atan2(toTarget.y, toTarget.x) * Degrees;
    // The barrel runs parallel to the bone's x axis, `barrelLocal.y` beside it; turn so that line, not the
    // bone's own axis, meets a target point.
    if (aim.mode == AimMode::Point && ad.barrel >= 0) {
        const float side = ad.barrelLocal.y * pose.scale.y;
        // With the barrel 10 to the side and the target 20 away, asin(0.5) takes off 30 degrees. A
        // target nearer than the offset cannot be met by the line at all, and asin would be out of
        // its range, so the angle is left uncorrected.
        if (std::abs(side) < distance) angle -= std::asin(side / distance) * Degrees;
    }
    const float bind = data->bones[static_cast<std::size_t>(ad.bone)].rotation;
    // Wrapped before clamping, so that the limits see the short way round: an angle of 170 with a
    // setup rotation of -30 gives 200, which becomes -160.
    return std::clamp(Wrap180(angle - bind), ad.min, ad.max);
}

void Rig::EnsurePosed() {
    if (!data) return;
    const bool aiming = aim.mode != AimMode::None && data->aim.bone >= 0;
    // While aiming, the target is fixed in the world, so a changed transform can alter the angle
    // even if the pose is clean. Without an aim the matrices are relative to the object and its
    // movement does not matter.
    if (!dirty && (!aiming || posedVersion == Transform::Version())) return;
    const AimData& ad = data->aim;
    for (std::size_t i = 0; i < bones.size(); ++i) {
        const BoneData& b = data->bones[i];
        // Reads a matrix computed earlier in this loop, so a parent must stand before its children
        // in the rig's bone list.
        const Affine parent = b.parent >= 0 ? world[static_cast<std::size_t>(b.parent)] : Affine{};
        // A copy: the aim is added to it and not to the stored pose, where it would pile up with
        // each rebuild.
        BonePose p = bones[i];
        if (static_cast<int>(i) == ad.bone) {
            aim.desired = aiming ? DesiredAim(parent, p) : 0.0f;
            if (ad.turnSpeed <= 0) {
                aim.current = aim.desired;
            } else if (aim.frame != Time::FrameCount()) {
                // The frame check above lets the aim turn once a frame, however often the pose is
                // rebuilt. At a turnSpeed of 90 and a frame of 0.02 s the step is at most 1.8
                // degrees.
                const float step = ad.turnSpeed * Time::DeltaTime();
                aim.current += std::clamp(aim.desired - aim.current, -step, step);
            }
            aim.frame = Time::FrameCount();
            const float turn = aim.current * aimWeight;
            // An additive aim is laid on top of the animated rotation. Otherwise the aim replaces
            // it: at weight 1 the bone stands at its setup rotation plus the aim, at 0 as
            // animated. With no target the remaining turn is added, so it can run out smoothly.
            if (ad.additive || !aiming)
                p.rotation += turn;
            else
                p.rotation += (b.rotation + aim.current - p.rotation) * aimWeight;
        }
        world[i] = parent * Affine::Make(p.position, p.rotation, p.scale);
    }
    dirty = false;
    posedVersion = Transform::Version();
}

// An unknown bone gets the identity frame, so BonePosition answers with the object's own position
// for it. The reference points into `world`, whose contents change with the next rebuild.
const Affine& Rig::BoneRigFrame(int bone) {
    static const Affine identity;
    EnsurePosed();
    if (bone < 0 || static_cast<std::size_t>(bone) >= world.size()) return identity;
    return world[static_cast<std::size_t>(bone)];
}

glm::vec2 Rig::BonePosition(int bone) {
    const glm::vec2 rig = BoneRigFrame(bone).Origin() / pixelsPerUnit;
    return GetTransform().TransformPoint(rig);
}

// Converts the point into the parent's frame, which must be up to date first. The result is
// written to the pose, so a later ApplyAnimation or SetupPose overrides it; call this after the
// animator has ticked.
void Rig::PlaceBoneAt(int bone, glm::vec2 worldPoint) {
    if (!data || bone < 0 || static_cast<std::size_t>(bone) >= bones.size()) return;
    EnsurePosed();
    const int parent = data->bones[static_cast<std::size_t>(bone)].parent;
    const Affine parentFrame = parent >= 0 ? world[static_cast<std::size_t>(parent)] : Affine{};
    bones[static_cast<std::size_t>(bone)].position = (parentFrame.Inverse() * ObjectToRig()).Apply(worldPoint);
    dirty = true;
    Renderable::MarkDirty();
}

// Measures the bone's x axis after the object's transform, so turns and flips of the object are
// included. Its length does not affect atan2.
float Rig::BoneRotation(int bone) {
    const Affine& f = BoneRigFrame(bone);
    const glm::vec2 axis = GetTransform().TransformVector({f.a, f.b});
    return std::atan2(axis.y, axis.x) * Degrees;
}

// The point stays put in the world: the angle is worked out when the rig is next posed and follows
// the rig as it moves.
void Rig::AimAt(glm::vec2 worldPoint) {
    aim.mode = AimMode::Point;
    aim.world = worldPoint;
    dirty = true;
    Renderable::MarkDirty();
}

// Here the distance to a target plays no part; a zero direction leaves the aim as it was.
void Rig::AimToward(glm::vec2 worldDirection) {
    aim.mode = AimMode::Direction;
    aim.world = worldDirection;
    dirty = true;
    Renderable::MarkDirty();
}

// The desired turn becomes 0, and a rig with a turnSpeed swings back at that speed.
void Rig::ClearAim() {
    aim.mode = AimMode::None;
    dirty = true;
    Renderable::MarkDirty();
}

float Rig::AimAngle() {
    EnsurePosed();
    return aim.current;
}

void Rig::Awake() {
    // Under a RectTransform one rig pixel equals one unit, unless Load found an explicit scale.
    if (!scaleGiven && GetObject().GetComponent<RectTransform>()) pixelsPerUnit = 1;
}

void Rig::Update() {
    // A turning aim takes its step for this frame here, and changes the picture though nothing else moved.
    // A new target (dirty) is measured first; then the turn goes on until it arrives.
    const bool retarget = dirty && (Aiming() || aim.current != 0);
    if (data && data->aim.turnSpeed > 0 && (retarget || aim.current != aim.desired)) {
        dirty = true;
        EnsurePosed();
        // EnsurePosed has just cleared the mark. Setting it again has the pose rebuilt when next
        // needed, without a second turn, since the aim has already noted this frame.
        dirty = true;
        Renderable::MarkDirty();
    }
}

void Rig::Draw(DrawContext& ctx) {
    if (!data) return;
    EnsurePosed();
    const SkinData& sk = data->skins[static_cast<std::size_t>(skin)];
    // The regions are indexed below by slot and then by attachment, so an empty table must stop
    // here.
    if (sk.regions.empty()) return; // not resolved against any sprites
    const float s = 1 / pixelsPerUnit;
    const Affine toWorld = FromMatrix(GetTransform().LocalToWorld()) * Affine{s, 0, 0, s, 0, 0};
    const Color tint = color; // the renderer applies the group alpha

    visible.clear();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const int a = slots[i].attachment;
        if (a < 0 || slots[i].color.a * tint.a <= 0) continue;
        if (sk.regions[i][static_cast<std::size_t>(a)].sprite) visible.push_back(static_cast<int>(i));
    }
    // Neighbouring slots on one texture go out as one item, so the rig keeps its slot order in one batch.
    for (std::size_t first = 0; first < visible.size();) {
        auto regionOf = [&](std::size_t k) -> const Region& {
            const auto slot = static_cast<std::size_t>(visible[k]);
            return sk.regions[slot][static_cast<std::size_t>(slots[slot].attachment)];
        };
        const Texture* texture = regionOf(first).sprite->texture;
        std::size_t last = first + 1;
        // Only neighbours are joined, because merging across another texture would change what
        // covers what: textures A, A, B, A make three items of 2, 1 and 1 quads.
        while (last < visible.size() && regionOf(last).sprite->texture == texture)
            ++last;
        DrawVertex* out = ctx.list.AddQuads(texture, layer, order, ctx.sequence, ctx.clip, last - first);
        for (std::size_t k = first; k < last; ++k) {
            const auto slot = static_cast<std::size_t>(visible[k]);
            const Region& region = regionOf(k);
            // Corners are in the bone's frame, so they pass from bone to rig to world. Four
            // vertices are written for each quad asked of AddQuads.
            const Affine m = toWorld * world[static_cast<std::size_t>(data->slots[slot].bone)];
            const Color c = tint * slots[slot].color;
            for (int v = 0; v < 4; ++v)
                *out++ = {m.Apply(region.corners[v]), region.uvs[v], c};
        }
        first = last;
    }
}

void Rig::Load(const nlohmann::json& json, LoadContext& ctx) {
    layer = ctx.Get(json, "layer", layer);
    order = ctx.Get(json, "order", order);
    color = ctx.Get(json, "color", color);
    // Awake consults this before it picks a scale of its own.
    scaleGiven = json.contains("pixelsPerUnit");
    pixelsPerUnit = ctx.Get(json, "pixelsPerUnit", pixelsPerUnit);
    // The value is used as a divisor, so zero must not get through.
    if (pixelsPerUnit <= 0) {
        ctx.Error("pixelsPerUnit", "must be above 0");
        pixelsPerUnit = 100;
    }
    const auto name = ctx.Require<std::string>(json, "rig");
    if (!name.empty() && !SetRig(name)) ctx.Error("rig", "names no readable rig file under rigs/");
    // Read after the rig, since SetData goes back to skin 0 and names are looked up in the loaded
    // data.
    const auto skinName = ctx.Get<std::string>(json, "skin", "");
    if (!skinName.empty() && data && !SetSkin(skinName)) ctx.Error("skin", "names no skin of the rig");
}

} // namespace engine
