/*
 * Turns a rig file's JSON into flat lists of bones, slots, animations and skins that refer to one
 * another by index, and samples their keys. Parse fills the lists in dependency order, since each
 * section looks up names from earlier ones, and collects errors instead of stopping at the first.
 * ComputeBind then chains the bones' local values into rig-space frames. Resolve comes last, once
 * sprites can be looked up: it places bones that take their position from a drawn part, runs
 * ComputeBind again, and stores each picture's corners in the space of its slot's bone, so those
 * corners depend on the final bind frames.
 */
#include "engine/rigs/RigData.h"

#include "engine/rendering/Sprite.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace engine {

using nlohmann::json;

// Builds the frame that scales first, then rotates counterclockwise, then moves. (a, b) is the
// image of the x axis, (c, d) that of the y axis, and (x, y) the origin. With position (10, 0), 90
// degrees and scale (2, 1), the point (1, 0) lands on (10, 2).
Affine Affine::Make(glm::vec2 position, float degrees, glm::vec2 scale) {
    const float r = degrees * 0.017453292519943295f;
    const float cs = std::cos(r), sn = std::sin(r);
    return {cs * scale.x, sn * scale.x, -sn * scale.y, cs * scale.y, position.x, position.y};
}

// Undoes a frame, so that a point in the outer space can be expressed in the frame's own space.
Affine Affine::Inverse() const {
    const float det = a * d - b * c;
    // A bone scaled to zero on an axis has no inverse. The default Affine stands in, the same
    // value ComputeBind uses as the parent of a root bone, which avoids a division by zero.
    if (det == 0) return {};
    const float id = 1 / det;
    Affine r{d * id, -b * id, -c * id, a * id, 0, 0};
    // The translation has to go back through the inverted axes, not just be negated, so these two
    // lines need r.a to r.d already filled in.
    r.x = -(r.a * x + r.c * y);
    r.y = -(r.b * x + r.d * y);
    return r;
}

// The right operand acts first: (l * r) takes a point through r and then through l. Bone frames
// are therefore written parent * local, and swapping the operands gives a different frame as soon
// as rotation or scale is involved.
Affine operator*(const Affine& l, const Affine& r) {
    return {l.a * r.a + l.c * r.b, l.b * r.a + l.d * r.b,       l.a * r.c + l.c * r.d,
            l.b * r.c + l.d * r.d, l.a * r.x + l.c * r.y + l.x, l.b * r.x + l.d * r.y + l.y};
}

// Shapes a fraction t in 0..1 between two keys. Each curve except Stepped runs from 0 at t = 0 to
// 1 at t = 1, so neighbouring segments meet without a jump. At t = 0.25, Ease gives 0.15625,
// EaseIn 0.0625 and EaseOut 0.4375.
float ApplyCurve(KeyCurve curve, float t) {
    switch (curve) {
    case KeyCurve::Linear:
        return t;
    case KeyCurve::Stepped:
        // A fraction of 0 keeps the segment's first key showing until the next key's time is
        // reached.
        return 0;
    case KeyCurve::Ease:
        return t * t * (3 - 2 * t);
    case KeyCurve::EaseIn:
        return t * t;
    case KeyCurve::EaseOut:
        return t * (2 - t);
    }
    return t;
}

namespace {

// The segment that holds `time`: the index of its first key and the shaped fraction into it. Before the first
// key and after the last, the end key holds.
template <typename Keys>
std::size_t Segment(const Keys& keys, float time, const std::vector<KeyCurve>* curves, float& fraction) {
    const auto& t = keys.times;
    fraction = 0;
    // These two exits also protect the search below: past them, time lies strictly between the
    // first and last key, so both i and i + 1 are valid indices. The key list must not be empty.
    if (time <= t.front()) return 0;
    if (time >= t.back()) return t.size() - 1;
    // upper_bound finds the first key later than time, and the one before it opens the segment.
    // For times {0, 1, 3} and time 1.5 it finds index 2, so i = 1 and f = 0.5 / 2 = 0.25. When
    // keys inside the list share a time, the last of them wins at that time, which allows an
    // instant jump.
    const auto i = static_cast<std::size_t>(std::upper_bound(t.begin(), t.end(), time) - t.begin()) - 1;
    const float span = t[i + 1] - t[i];
    const float f = span > 0 ? (time - t[i]) / span : 1;
    // The curve belongs to the key that opens the segment and shapes the way to the next one.
    // Without curves the fraction stays 0 and the opening key holds.
    fraction = curves ? ApplyCurve((*curves)[i], f) : 0;
    return i;
}

} // namespace

// Mixes the two keys around time. Keys of width 1, such as rotate, carry their value in x and
// leave y at 0.
glm::vec2 FloatKeys::Sample(float time) const {
    float f;
    const std::size_t i = Segment(*this, time, &curves, f);
    // On the last key there is no next value to read, so this test must come before the mix. A
    // fraction of 0 returns the key's value exactly, which also covers stepped segments.
    if (i + 1 >= values.size() || f == 0) return values[i];
    return values[i] + (values[i + 1] - values[i]) * f;
}

// Follows the same path as FloatKeys::Sample, with the mix left to Color::Lerp.
Color ColorKeys::Sample(float time) const {
    float f;
    const std::size_t i = Segment(*this, time, &curves, f);
    if (i + 1 >= values.size() || f == 0) return values[i];
    return Color::Lerp(values[i], values[i + 1], f);
}

// Attachment values are list indices, or -1 for none, and can't be mixed. Passing no curves makes
// each key hold until the next one's time.
int AttachmentKeys::Sample(float time) const {
    float f;
    return values[Segment(*this, time, nullptr, f)];
}

namespace {

// Reads the rig file and reports every bad field as "file: path: message".
struct Reader {
    const std::string& file;
    std::vector<std::string>& errors;

    void Error(const std::string& path, std::string_view message) {
        errors.push_back(fmt::format("{}: {}: {}", file, path, message));
    }
    bool Number(const json& j, const std::string& path, float& out) {
        if (!j.is_number()) {
            Error(path, "must be a number");
            return false;
        }
        out = j.get<float>();
        return true;
    }
    bool Vec(const json& j, const std::string& path, glm::vec2& out) {
        if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) {
            Error(path, "must be [x, y]");
            return false;
        }
        out = {j[0].get<float>(), j[1].get<float>()};
        return true;
    }
    bool ColorOf(const json& j, const std::string& path, Color& out) {
        // A value that is not a string becomes an empty optional, so it ends in the same error as
        // text that FromHex can't read.
        auto c = j.is_string() ? Color::FromHex(j.get<std::string>()) : std::nullopt;
        if (!c) {
            Error(path, "must be a colour \"#rrggbb\" or \"#rrggbbaa\"");
            return false;
        }
        out = *c;
        return true;
    }
    bool CurveOf(const json& j, const std::string& path, KeyCurve& out) {
        static constexpr std::pair<std::string_view, KeyCurve> names[] = {{"linear", KeyCurve::Linear},
                                                                          {"stepped", KeyCurve::Stepped},
                                                                          {"ease", KeyCurve::Ease},
                                                                          {"easeIn", KeyCurve::EaseIn},
                                                                          {"easeOut", KeyCurve::EaseOut}};
        if (j.is_string())
            for (auto& [name, curve] : names)
                if (j.get<std::string>() == name) {
                    out = curve;
                    return true;
                }
        Error(path, "must be linear, stepped, ease, easeIn or easeOut");
        return false;
    }

    // A key is [time, value..., curve?]; `width` values follow the time. Answers false and reports when the
    // key is malformed or out of order.
    bool KeyHead(const json& key, const std::string& path, std::size_t width, std::vector<float>& times,
                 std::size_t& curveAt) {
        // With width 2 a key has 3 items, or 4 with a curve. This check also makes the later reads
        // of key[0] to key[width] valid.
        if (!key.is_array() || key.size() < 1 + width || key.size() > 2 + width) {
            Error(path, fmt::format("must be [time, {} value(s), curve?]", width));
            return false;
        }
        float t;
        if (!Number(key[0], path + "[0]", t)) return false;
        // Equal times pass, so two keys may share a moment. Times must not decrease, because
        // Segment finds its place by binary search. The first key can't lie before 0.
        if (t < 0 || (!times.empty() && t < times.back())) {
            Error(path, "time goes backwards");
            return false;
        }
        // The time is stored only after all checks have passed. From here the caller must add
        // exactly one value, and one curve where the keys have curves, or the parallel lists no
        // longer match by index.
        times.push_back(t);
        // Index 0 holds the time, so 0 is free to mean that the key has no curve. For [0.5, 10,
        // 20, "ease"] with width 2 the size is 4 and curveAt becomes 3.
        curveAt = key.size() == 2 + width ? 1 + width : 0;
        return true;
    }
    KeyCurve CurveAtKey(const json& key, const std::string& path, std::size_t curveAt) {
        // Linear applies both when the curve is left out and when its name is unknown; the second
        // case is also reported.
        KeyCurve c = KeyCurve::Linear;
        if (curveAt) CurveOf(key[curveAt], path + fmt::format("[{}]", curveAt), c);
        return c;
    }

    // Reads rotate, translate and scale keys into three parallel lists of times, values and
    // curves.
    void Floats(const json& keys, const std::string& path, std::size_t width, FloatKeys& out) {
        if (!keys.is_array() || keys.empty()) return Error(path, "must be a list of keys");
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const std::string at = fmt::format("{}[{}]", path, i);
            std::size_t curveAt;
            // A malformed key is dropped whole, and the next one is compared with the last time
            // accepted.
            if (!KeyHead(keys[i], at, width, out.times, curveAt)) continue;
            // A component that isn't a number is reported and stays 0, but the key is still added,
            // since KeyHead has already stored its time.
            glm::vec2 v{0, 0};
            for (std::size_t k = 0; k < width; ++k)
                Number(keys[i][1 + k], fmt::format("{}[{}]", at, 1 + k), v[static_cast<int>(k)]);
            out.values.push_back(v);
            out.curves.push_back(CurveAtKey(keys[i], at, curveAt));
        }
    }
    void Colors(const json& keys, const std::string& path, ColorKeys& out) {
        if (!keys.is_array() || keys.empty()) return Error(path, "must be a list of keys");
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const std::string at = fmt::format("{}[{}]", path, i);
            std::size_t curveAt;
            if (!KeyHead(keys[i], at, 1, out.times, curveAt)) continue;
            Color c;
            // A bad colour leaves the default in c, and the key is still added to stay in step
            // with its time.
            ColorOf(keys[i][1], at + "[1]", c);
            out.values.push_back(c);
            out.curves.push_back(CurveAtKey(keys[i], at, curveAt));
        }
    }
};

// Finds a name in the slot's list or appends it. Names are only ever added at the end, so indices
// already stored in the slot, in animation keys and in skins stay valid while the list grows.
int AttachmentIndex(SlotData& slot, const std::string& name) {
    auto it = std::find(slot.attachments.begin(), slot.attachments.end(), name);
    if (it != slot.attachments.end()) return static_cast<int>(it - slot.attachments.begin());
    slot.attachments.push_back(name);
    return static_cast<int>(slot.attachments.size()) - 1;
}

// Key times don't decrease, so the last one is the latest. A channel without keys counts as 0 and
// doesn't lengthen the animation.
float KeysEnd(const std::vector<float>& times) { return times.empty() ? 0 : times.back(); }

} // namespace

// Reads the sections in the order bones, slots, animations, skins, aim. A rig comes back even when
// fields were bad, so the caller has to look at `errors` to learn whether the file was sound.
std::shared_ptr<RigData> RigData::Parse(const json& j, std::string file, std::vector<std::string>& errors) {
    auto rig = std::make_shared<RigData>();
    rig->file = std::move(file);
    // The reader keeps a reference to the name, so it is bound to rig->file, which has taken over
    // the text, and not to the moved-from parameter.
    Reader r{rig->file, errors};
    if (!j.is_object()) {
        r.Error("(root)", "must be an object");
        return rig;
    }

    if (auto it = j.find("sprites"); it != j.end() && it->is_string())
        rig->spritePattern = it->get<std::string>();
    else if (it != j.end())
        r.Error("sprites", "must be a name pattern such as \"units/gunner/{part}@{skin}\"");
    if (auto it = j.find("origin"); it != j.end()) r.Vec(*it, "origin", rig->origin);

    // Bones, parents first.
    const json& bones = j.contains("bones") ? j["bones"] : json::array();
    if (!bones.is_array() || bones.empty()) r.Error("bones", "must list at least one bone");
    for (std::size_t i = 0; bones.is_array() && i < bones.size(); ++i) {
        const json& b = bones[i];
        const std::string at = fmt::format("bones[{}]", i);
        BoneData bone;
        if (!b.is_object() || !b.contains("name") || !b["name"].is_string()) {
            r.Error(at, "must be an object with a name");
            continue;
        }
        bone.name = b["name"].get<std::string>();
        // A repeated bone is reported but still added. FindBone answers the first match, so later
        // references by that name go to the earlier bone.
        if (rig->FindBone(bone.name) >= 0) r.Error(at + ".name", "repeats the bone '" + bone.name + "'");
        if (auto p = b.find("parent"); p != b.end()) {
            // The bone itself is added at the end of the loop, so the search sees only earlier
            // bones. A bone that names itself or a later one is reported and gets parent -1. This
            // order lets ComputeBind work in a single forward pass and rules out cycles.
            bone.parent = p->is_string() ? rig->FindBone(p->get<std::string>()) : -1;
            if (bone.parent < 0) r.Error(at + ".parent", "names no earlier bone");
        } else if (!rig->bones.empty()) {
            bone.parent = 0; // the first bone is the root of every other
        }
        if (auto p = b.find("position"); p != b.end()) r.Vec(*p, at + ".position", bone.position);
        if (auto p = b.find("rotation"); p != b.end()) r.Number(*p, at + ".rotation", bone.rotation);
        if (auto p = b.find("scale"); p != b.end()) r.Vec(*p, at + ".scale", bone.scale);
        // `at` is a point in rig space, while `position` is relative to the parent. When both are
        // given, ComputeBind overwrites position from `at`. hasAt is set only if the pair could be
        // read.
        if (auto p = b.find("at"); p != b.end()) bone.hasAt = r.Vec(*p, at + ".at", bone.at);
        if (auto p = b.find("part"); p != b.end()) {
            if (p->is_string())
                bone.part = p->get<std::string>();
            else
                r.Error(at + ".part", "must name a part of the drawing");
        }
        rig->bones.push_back(std::move(bone));
    }
    // Guarantees that bone 0 exists, which the slots below fall back on.
    if (rig->bones.empty()) rig->bones.push_back(BoneData{});

    // Slots, back to front.
    const json& slots = j.contains("slots") ? j["slots"] : json::array();
    if (!slots.is_array()) r.Error("slots", "must be a list");
    for (std::size_t i = 0; slots.is_array() && i < slots.size(); ++i) {
        const json& s = slots[i];
        const std::string at = fmt::format("slots[{}]", i);
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) {
            r.Error(at, "must be an object with a name");
            continue;
        }
        SlotData slot;
        slot.name = s["name"].get<std::string>();
        if (rig->FindSlot(slot.name) >= 0) r.Error(at + ".name", "repeats the slot '" + slot.name + "'");
        auto bone = s.find("bone");
        slot.bone = bone != s.end() && bone->is_string() ? rig->FindBone(bone->get<std::string>()) : -1;
        if (slot.bone < 0) {
            r.Error(at + ".bone", "names no bone");
            // The slot stays in the list with a valid bone index, because ComputeBind's frames are
            // looked up by it without a check.
            slot.bone = 0;
        }
        // Three cases: left out, the slot shows the part that shares its name, so a slot "arm"
        // shows "arm"; a string names another part; null adds no part and leaves the slot's
        // default.
        auto att = s.find("attachment");
        if (att == s.end())
            slot.attachment = AttachmentIndex(slot, slot.name);
        else if (att->is_string())
            slot.attachment = AttachmentIndex(slot, att->get<std::string>());
        else if (!att->is_null())
            r.Error(at + ".attachment", "must name a part, or be null for none");
        if (auto c = s.find("color"); c != s.end()) r.ColorOf(*c, at + ".color", slot.color);
        rig->slots.push_back(std::move(slot));
    }

    // Animations. Attachment names met here join their slot's list.
    const json& anims = j.contains("animations") ? j["animations"] : json::object();
    if (!anims.is_object()) r.Error("animations", "must map names to animations");
    for (auto it = anims.begin(); anims.is_object() && it != anims.end(); ++it) {
        const std::string at = "animations." + it.key();
        Animation anim;
        anim.name = it.key();
        // Maps a bone index to its timeline's place in anim.bones, with -1 for a bone this
        // animation doesn't key. With three bones and keys only for the last, it becomes {-1, -1,
        // 0}. The size is fixed here, so the bone and slot lists must be complete by now.
        anim.boneTimeline.assign(rig->bones.size(), -1);
        anim.slotTimeline.assign(rig->slots.size(), -1);
        const json& a = it.value();
        if (!a.is_object()) {
            r.Error(at, "must be an object");
            continue;
        }
        float end = 0;
        if (auto bs = a.find("bones"); bs != a.end()) {
            for (auto b = bs->begin(); bs->is_object() && b != bs->end(); ++b) {
                const std::string bat = at + ".bones." + b.key();
                const int bone = rig->FindBone(b.key());
                if (bone < 0 || !b->is_object()) {
                    r.Error(bat, bone < 0 ? "names no bone" : "must be an object");
                    continue;
                }
                BoneTimeline tl;
                for (auto ch = b->begin(); ch != b->end(); ++ch) {
                    if (ch.key() == "rotate")
                        r.Floats(*ch, bat + ".rotate", 1, tl.rotate);
                    else if (ch.key() == "translate")
                        r.Floats(*ch, bat + ".translate", 2, tl.translate);
                    else if (ch.key() == "scale")
                        r.Floats(*ch, bat + ".scale", 2, tl.scale);
                    else
                        r.Error(bat + "." + ch.key(), "is not rotate, translate or scale");
                }
                // `end` grows to the latest key time over all bones and, further down, all slots.
                end = std::max({end, KeysEnd(tl.rotate.times), KeysEnd(tl.translate.times), KeysEnd(tl.scale.times)});
                // The index is taken before push_back, when the list's size is exactly the place
                // the new timeline will get.
                anim.boneTimeline[static_cast<std::size_t>(bone)] = static_cast<int>(anim.bones.size());
                anim.bones.push_back(std::move(tl));
            }
        }
        if (auto ss = a.find("slots"); ss != a.end()) {
            for (auto s = ss->begin(); ss->is_object() && s != ss->end(); ++s) {
                const std::string sat = at + ".slots." + s.key();
                const int slot = rig->FindSlot(s.key());
                if (slot < 0 || !s->is_object()) {
                    r.Error(sat, slot < 0 ? "names no slot" : "must be an object");
                    continue;
                }
                SlotTimeline tl;
                for (auto ch = s->begin(); ch != s->end(); ++ch) {
                    if (ch.key() == "color") {
                        r.Colors(*ch, sat + ".color", tl.color);
                    } else if (ch.key() == "attachment" && ch->is_array() && !ch->empty()) {
                        for (std::size_t k = 0; k < ch->size(); ++k) {
                            const json& key = (*ch)[k];
                            const std::string kat = fmt::format("{}.attachment[{}]", sat, k);
                            std::size_t curveAt;
                            if (!r.KeyHead(key, kat, 1, tl.attachment.times, curveAt)) continue;
                            // Each of the three branches adds one value, -1 for null and for a bad
                            // entry, to match the time KeyHead has just stored.
                            if (key[1].is_string())
                                tl.attachment.values.push_back(
                                    AttachmentIndex(rig->slots[static_cast<std::size_t>(slot)], key[1]));
                            else if (key[1].is_null())
                                tl.attachment.values.push_back(-1);
                            else {
                                r.Error(kat + "[1]", "must name a part, or be null for none");
                                tl.attachment.values.push_back(-1);
                            }
                        }
                    } else {
                        r.Error(sat + "." + ch.key(), "is not a list of attachment or color keys");
                    }
                }
                end = std::max({end, KeysEnd(tl.attachment.times), KeysEnd(tl.color.times)});
                anim.slotTimeline[static_cast<std::size_t>(slot)] = static_cast<int>(anim.slots.size());
                anim.slots.push_back(std::move(tl));
            }
        }
        // The last key sets the length unless the file gives one. If rotation ends at 0.8 and a
        // colour at 1.2, the duration is 1.2; a "duration" of 2 would hold the end keys for the
        // remaining 0.8 seconds.
        anim.duration = end;
        if (auto d = a.find("duration"); d != a.end()) r.Number(*d, at + ".duration", anim.duration);
        if (auto w = a.find("aim"); w != a.end()) {
            r.Number(*w, at + ".aim", anim.aim);
            if (anim.aim < 0 || anim.aim > 1) r.Error(at + ".aim", "must lie in 0..1");
        }
        rig->animations.push_back(std::move(anim));
    }

    // Skins: names, or objects with per-slot overrides {"slot": {"attachment": "sprite name"}}.
    const json& skins = j.contains("skins") ? j["skins"] : json::array({"default"});
    if (!skins.is_array() || skins.empty()) r.Error("skins", "must list at least one skin");
    for (std::size_t i = 0; skins.is_array() && i < skins.size(); ++i) {
        const json& s = skins[i];
        const std::string at = fmt::format("skins[{}]", i);
        SkinData skin;
        // Overrides are indexed by slot and then by attachment; an empty entry means that the
        // sprite name comes from the pattern.
        skin.overrides.resize(rig->slots.size());
        if (s.is_string()) {
            skin.name = s.get<std::string>();
        } else if (s.is_object() && s.contains("name") && s["name"].is_string()) {
            skin.name = s["name"].get<std::string>();
            const json& over = s.contains("attachments") ? s["attachments"] : json::object();
            for (auto sl = over.begin(); over.is_object() && sl != over.end(); ++sl) {
                const int slot = rig->FindSlot(sl.key());
                if (slot < 0 || !sl->is_object()) {
                    r.Error(at + ".attachments." + sl.key(), "names no slot");
                    continue;
                }
                auto& names = skin.overrides[static_cast<std::size_t>(slot)];
                for (auto a = sl->begin(); a != sl->end(); ++a) {
                    // A skin may name an attachment that nothing has used yet, which lengthens the
                    // slot's list for all skins. The list in this skin grows just far enough to
                    // hold the index, and shorter lists in other skins are filled up after the
                    // loop.
                    const int index = AttachmentIndex(rig->slots[static_cast<std::size_t>(slot)], a.key());
                    if (names.size() <= static_cast<std::size_t>(index))
                        names.resize(static_cast<std::size_t>(index) + 1);
                    if (a->is_string())
                        names[static_cast<std::size_t>(index)] = a->get<std::string>();
                    else
                        r.Error(at + ".attachments." + sl.key() + "." + a.key(), "must be a sprite name");
                }
            }
        } else {
            r.Error(at, "must be a name or an object with a name");
            continue;
        }
        // FindSkin ignores case, so "Blue" after "blue" counts as a repeat. The skin is added
        // anyway, and a search by name finds the earlier one.
        if (rig->FindSkin(skin.name) >= 0) r.Error(at, "repeats the skin '" + skin.name + "'");
        rig->skins.push_back(std::move(skin));
    }
    if (rig->skins.empty()) rig->skins.push_back(SkinData{"default", {}, {}});
    for (auto& skin : rig->skins)
        for (std::size_t s = 0; s < rig->slots.size(); ++s)
            skin.overrides[s].resize(rig->slots[s].attachments.size());
    for (auto& slot : rig->slots)
        if (rig->spritePattern.empty() && !slot.attachments.empty())
            r.Error("sprites", "is missing, and the slots show parts");

    if (auto a = j.find("aim"); a != j.end()) {
        const json& aim = *a;
        auto bone = aim.find("bone");
        // A missing or unknown bone gives -1, and ComputeBind then skips the barrel offset.
        rig->aim.bone = bone != aim.end() && bone->is_string() ? rig->FindBone(bone->get<std::string>()) : -1;
        if (rig->aim.bone < 0) r.Error("aim.bone", "names no bone");
        if (auto b = aim.find("barrel"); b != aim.end()) {
            // The barrel is optional, so leaving it out is no error, while a name that matches no
            // bone is.
            rig->aim.barrel = b->is_string() ? rig->FindBone(b->get<std::string>()) : -1;
            if (rig->aim.barrel < 0) r.Error("aim.barrel", "names no bone");
        }
        if (auto v = aim.find("min"); v != aim.end()) r.Number(*v, "aim.min", rig->aim.min);
        if (auto v = aim.find("max"); v != aim.end()) r.Number(*v, "aim.max", rig->aim.max);
        if (rig->aim.min > rig->aim.max) r.Error("aim", "min is above max");
        if (auto v = aim.find("turnSpeed"); v != aim.end()) r.Number(*v, "aim.turnSpeed", rig->aim.turnSpeed);
        if (auto v = aim.find("mode"); v != aim.end()) {
            if (*v == "add" || *v == "override")
                rig->aim.additive = *v == "add";
            else
                r.Error("aim.mode", "must be add or override");
        }
    }

    // Gives the rig usable bind frames without any sprites. Bones placed by a part get their final
    // position in Resolve.
    rig->ComputeBind();
    return rig;
}

// Walks the bones once, relying on every parent standing before its children. It can be run again
// after a bone's `at` has changed, and must be, since the frames of that bone's children change
// with it.
void RigData::ComputeBind() {
    bindWorld.resize(bones.size());
    for (std::size_t i = 0; i < bones.size(); ++i) {
        BoneData& b = bones[i];
        const Affine parent = b.parent >= 0 ? bindWorld[static_cast<std::size_t>(b.parent)] : Affine{};
        // Brings the rig-space point into the parent's frame. With the parent at (10, 0) turned by
        // 90 degrees, an `at` of (10, 5) becomes the local position (5, 0). It is worked out anew
        // on each run, so the bone stays on its point even if the parent has moved.
        if (b.hasAt) b.position = parent.Inverse().Apply(b.at);
        bindWorld[i] = parent * Affine::Make(b.position, b.rotation, b.scale);
    }
    // Stores the barrel's origin as seen from the aiming bone, measured in the bind pose. The loop
    // above must be finished, because either bone may come later in the list.
    if (aim.bone >= 0 && aim.barrel >= 0)
        aim.barrelLocal = bindWorld[static_cast<std::size_t>(aim.bone)].Inverse().Apply(
            bindWorld[static_cast<std::size_t>(aim.barrel)].Origin());
}

// A skin's own sprite name wins over the pattern. The indices must be valid; in particular -1, the
// value for no attachment, must be filtered out by the caller, because it would be used as an
// index below.
std::string RigData::SpriteName(int skin, int slot, int attachment) const {
    const auto& over = skins[static_cast<std::size_t>(skin)].overrides[static_cast<std::size_t>(slot)];
    if (static_cast<std::size_t>(attachment) < over.size() && !over[static_cast<std::size_t>(attachment)].empty())
        return over[static_cast<std::size_t>(attachment)];
    return PatternName(slots[static_cast<std::size_t>(slot)].attachments[static_cast<std::size_t>(attachment)],
                       skins[static_cast<std::size_t>(skin)].name);
}

std::string RigData::PatternName(std::string_view part, std::string_view skin) const {
    std::string name = spritePattern;
    // Replaces every occurrence of both placeholders, {part} first. "units/gunner/{part}@{skin}"
    // with "arm" and "blue" gives "units/gunner/arm@blue". The search resumes behind the inserted
    // text, so a value that contains its own placeholder can't cause an endless loop.
    for (auto [key, value] : {std::pair<std::string_view, std::string_view>{"{part}", part}, {"{skin}", skin}})
        for (auto at = name.find(key); at != std::string::npos; at = name.find(key, at + value.size()))
            name.replace(at, key.size(), value);
    return name;
}

// Needs a parsed rig with at least one skin. Missing sprites are added to `errors` and the work
// goes on, so one run lists them all.
void RigData::Resolve(SpriteLookup lookup, std::vector<std::string>& errors) {
    // A part's pivot in rig space: where the artist drew it, relative to the rig's origin.
    auto pivotOf = [&](const std::string& part) -> const Sprite* {
        // Looks for the first slot that has the part and asks for its name through skin 0, so that
        // skin's overrides count. Bones are shared by all skins, hence one skin has to decide
        // where they sit.
        for (std::size_t s = 0; s < slots.size(); ++s)
            for (std::size_t a = 0; a < slots[s].attachments.size(); ++a)
                if (slots[s].attachments[a] == part)
                    return lookup(SpriteName(0, static_cast<int>(s), static_cast<int>(a)));
        return lookup(PatternName(part, skins[0].name)); // a part that no slot shows
    };
    for (std::size_t i = 0; i < bones.size(); ++i) {
        BoneData& b = bones[i];
        // A point written in the file takes precedence over the part's pivot. Since hasAt is set
        // below, a second run also keeps the position found in the first.
        if (b.part.empty() || b.hasAt) continue;
        const Sprite* sprite = pivotOf(b.part);
        if (!sprite) {
            errors.push_back(fmt::format("{}: bones[{}].part: no sprite for the part '{}'", file, i, b.part));
            // Without a sprite the bone keeps the position it was parsed with.
            continue;
        }
        // Both points are measured in the source drawing, so their difference is the pivot in rig
        // space: sourceOrigin (120, 80) with origin (100, 20) gives (20, 60).
        b.at = sprite->sourceOrigin - origin;
        b.hasAt = true;
    }
    // Must run between the two halves: the corners below are measured against bindWorld, which has
    // to include the positions just set.
    ComputeBind();

    for (std::size_t k = 0; k < skins.size(); ++k) {
        SkinData& skin = skins[k];
        // Starts from empty lists, so that a repeated run replaces the regions instead of adding
        // to them.
        skin.regions.assign(slots.size(), {});
        for (std::size_t s = 0; s < slots.size(); ++s) {
            // Leads from rig space into the frame the slot's bone has in the bind pose.
            const Affine toBone = bindWorld[static_cast<std::size_t>(slots[s].bone)].Inverse();
            for (std::size_t a = 0; a < slots[s].attachments.size(); ++a) {
                Region region;
                const std::string name = SpriteName(static_cast<int>(k), static_cast<int>(s), static_cast<int>(a));
                region.sprite = lookup(name);
                if (!region.sprite) {
                    errors.push_back(
                        fmt::format("{}: slots[{}]: skin '{}' has no sprite '{}'", file, s, skin.name, name));
                } else {
                    const Sprite& sp = *region.sprite;
                    // The pivot is a fraction of the size, so this steps back from the pivot to
                    // the picture's low corner. With sourceOrigin (120, 80), pivot (0.5, 0.5),
                    // size (40, 20) and origin (100, 20), min is (0, 50) and the opposite corner
                    // (40, 70).
                    const glm::vec2 min = sp.sourceOrigin - sp.pivot * sp.size - origin;
                    const glm::vec2 rig[4] = {min, min + glm::vec2(sp.size.x, 0), min + sp.size,
                                              min + glm::vec2(0, sp.size.y)};
                    // Stored relative to the bone, the corners follow it when multiplied by its
                    // posed frame, and in the bind pose they land exactly where the picture was
                    // drawn.
                    for (int c = 0; c < 4; ++c)
                        region.corners[c] = toBone.Apply(rig[c]);
                    // The pairs follow the corner order: low left, low right, high right, high
                    // left, with y up. The two low corners share uv.w and the two high ones uv.y;
                    // changing one order without the other would flip or twist the picture.
                    region.uvs[0] = {sp.uv.x, sp.uv.w};
                    region.uvs[1] = {sp.uv.z, sp.uv.w};
                    region.uvs[2] = {sp.uv.z, sp.uv.y};
                    region.uvs[3] = {sp.uv.x, sp.uv.y};
                }
                // Added even when the sprite is missing, with a null sprite, so that a region's
                // place in the list equals its attachment index.
                skin.regions[s].push_back(region);
            }
        }
    }
}

// Compares names exactly, case included, and answers the first match or -1. Parse calls it while
// the list is still growing and relies on it seeing only the bones added so far.
int RigData::FindBone(std::string_view name) const {
    for (std::size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == name) return static_cast<int>(i);
    return -1;
}

int RigData::FindSlot(std::string_view name) const {
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (slots[i].name == name) return static_cast<int>(i);
    return -1;
}

int RigData::FindSkin(std::string_view name) const {
    // Folds only the letters A to Z, independent of the locale; other characters must match
    // exactly. Comparing with both end iterators makes names of different length unequal, so
    // "blue" doesn't match "blue2".
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < skins.size(); ++i)
        if (std::equal(skins[i].name.begin(), skins[i].name.end(), name.begin(), name.end(),
                       [&](char x, char y) { return lower(x) == lower(y); }))
            return static_cast<int>(i);
    return -1;
}

// Unlike skins, animations are matched with case. The index is the animation's place in the list.
int RigData::FindAnimation(std::string_view name) const {
    for (std::size_t i = 0; i < animations.size(); ++i)
        if (animations[i].name == name) return static_cast<int>(i);
    return -1;
}

} // namespace engine
