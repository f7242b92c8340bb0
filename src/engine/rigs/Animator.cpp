/*
 * Turns controller JSON into a small state machine and steps it once a frame to pose the Rig on
 * the same object. Parse resolves state, trigger and flag names to indices, so that ticking works
 * on integers into vectors running parallel to the controller's lists. Bind matches states to the
 * rig's animations and enters the entry state; Tick then advances the clocks, reports the end of a
 * state that plays once, takes at most one transition through Enter and finishes with Pose.
 * Enabled animators share one static list, walked by TickAll, in which each animator knows its own
 * index.
 */
#include "engine/rigs/Animator.h"

#include "engine/assets/Assets.h"
#include "engine/assets/LoadContext.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/rigs/Rig.h"
#include "engine/scene/Object.h"
#include "engine/scene/Runtime.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <unordered_map>

namespace engine {

using nlohmann::json;

namespace {

// The -1 for a missing name is the same value that stands for "no trigger" in a transition, so
// callers test for a negative index.
int IndexOf(const std::vector<std::string>& names, std::string_view name) {
    auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

// Gives a name the index of its first appearance: "fire", "hit", "fire" yield 0, 1, 0. Names are
// appended and not moved, so indices already handed out stay right.
int Intern(std::vector<std::string>& names, const std::string& name) {
    const int found = IndexOf(names, name);
    if (found >= 0) return found;
    names.push_back(name);
    return static_cast<int>(names.size()) - 1;
}

// Holds raw pointers that are not owned. An entry may be null from the moment its animator leaves
// until TickAll next compacts the list.
std::vector<Animator*>& Ticking() {
    static std::vector<Animator*> list;
    return list;
}

} // namespace

int AnimatorController::FindState(std::string_view name) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}
int AnimatorController::FindTrigger(std::string_view name) const { return IndexOf(triggers, name); }
int AnimatorController::FindFlag(std::string_view name) const { return IndexOf(flags, name); }

// Problems are collected in `errors` and parsing goes on, so one pass reports as many as it can.
// The result has at least one state and an entry index that exists, whatever the input, and holds
// just those transitions whose two ends were found.
std::shared_ptr<AnimatorController> AnimatorController::Parse(const json& j, const std::string& file,
                                                              std::vector<std::string>& errors) {
    auto c = std::make_shared<AnimatorController>();
    auto error = [&](const std::string& field, std::string_view message) {
        errors.push_back(fmt::format("{}: {}: {}", file, field, message));
    };
    auto number = [&](const json& obj, const char* key, const std::string& at, float& out) {
        if (auto it = obj.find(key); it != obj.end()) {
            if (it->is_number())
                out = it->get<float>();
            else
                error(at + "." + key, "must be a number");
        }
    };
    if (!j.is_object()) {
        error("(root)", "must be an object");
        // The entry index stays 0, so even an unusable file must give a state at that index.
        c->states.push_back({.name = "idle", .animation = "idle", .loop = true, .speed = 1});
        return c;
    }
    // Fade times are settled in three steps: this value, then the file's own "fade", then the
    // "fade" of a single transition.
    float defaultFade = 0.1f;
    number(j, "fade", "(root)", defaultFade);

    // The conditional makes a temporary json, and binding it to a const reference keeps it alive
    // to the end of the function.
    const json& states = j.contains("states") ? j["states"] : json::object();
    // The json library keeps object keys sorted, so states are numbered alphabetically and not in
    // file order: "walk" and "idle" become 1 and 0. A value that is not an object skips the loop
    // and ends in the empty-states error below.
    for (auto it = states.begin(); states.is_object() && it != states.end(); ++it) {
        const std::string at = "states." + it.key();
        AnimatorState s;
        s.name = it.key();
        // Unless told otherwise, a state plays the animation that bears its own name.
        s.animation = it.key();
        const json& v = it.value();
        if (v.is_object()) {
            if (auto a = v.find("animation"); a != v.end()) {
                if (a->is_string())
                    s.animation = a->get<std::string>();
                else
                    error(at + ".animation", "must name an animation");
            }
            if (auto l = v.find("loop"); l != v.end()) {
                if (l->is_boolean())
                    s.loop = l->get<bool>();
                else
                    error(at + ".loop", "must be true or false");
            }
            number(v, "speed", at, s.speed);
        } else {
            // The state is still added with its defaults, so that transitions naming it do not
            // raise errors of their own.
            error(at, "must be an object");
        }
        c->states.push_back(std::move(s));
    }
    if (c->states.empty()) {
        error("states", "must hold at least one state");
        c->states.push_back({.name = "idle", .animation = "idle", .loop = true, .speed = 1});
    }
    // Must come after the states are read, since the name is looked up among them. Any failure
    // falls back to state 0.
    if (auto e = j.find("entry"); e != j.end()) {
        c->entry = e->is_string() ? c->FindState(e->get<std::string>()) : -1;
        if (c->entry < 0) {
            error("entry", "names no state");
            c->entry = 0;
        }
    } else {
        error("entry", "is missing");
    }

    const json& transitions = j.contains("transitions") ? j["transitions"] : json::array();
    if (!transitions.is_array()) error("transitions", "must be a list");
    for (std::size_t i = 0; transitions.is_array() && i < transitions.size(); ++i) {
        const json& t = transitions[i];
        const std::string at = fmt::format("transitions[{}]", i);
        if (!t.is_object()) {
            error(at, "must be an object");
            continue;
        }
        AnimatorTransition tr;
        tr.fade = defaultFade;
        // Resolves one end of a transition. A missing or non-string value becomes an empty name
        // and goes through the same lookup. "any" is caught before the lookup, so a state called
        // "any" cannot be meant by "from", though "to" can still name it.
        auto state = [&](const char* key, bool anyAllowed, int& out) {
            auto it = t.find(key);
            const std::string name = it != t.end() && it->is_string() ? it->get<std::string>() : "";
            if (anyAllowed && name == "any") return (out = -1), true;
            out = c->FindState(name);
            if (out < 0) error(at + "." + key, "names no state");
            return out >= 0;
        };
        bool ok = state("from", true, tr.from);
        // The call stands before `&& ok` so that it runs even when "from" has failed; the other
        // way round, short-circuiting would hide an error in "to".
        ok = state("to", false, tr.to) && ok;
        if (auto it = t.find("trigger"); it != t.end()) {
            // Triggers and flags are declared nowhere else: a name exists for SetTrigger or
            // SetBool because some transition mentions it. This holds even if that transition is
            // dropped below for a bad end.
            if (it->is_string())
                tr.trigger = Intern(c->triggers, it->get<std::string>());
            else
                error(at + ".trigger", "must be a name");
        }
        if (auto it = t.find("when"); it != t.end()) {
            // The type check belongs to the loop condition because key() may be called only on an
            // iterator of an object.
            for (auto f = it->begin(); it->is_object() && f != it->end(); ++f) {
                if (f->is_boolean())
                    tr.flags.emplace_back(Intern(c->flags, f.key()), f->get<bool>());
                else
                    error(at + ".when." + f.key(), "must be true or false");
            }
            if (!it->is_object()) error(at + ".when", "must map flags to true or false");
        }
        number(t, "exitTime", at, tr.exitTime);
        number(t, "fade", at, tr.fade);
        if (auto it = t.find("reenter"); it != t.end()) tr.reenter = it->is_boolean() && it->get<bool>();
        // Reported, but the transition is still kept when both its ends are valid. An exitTime of
        // 0 counts as a condition here, although it holds from the start.
        if (tr.trigger < 0 && tr.flags.empty() && tr.exitTime < 0) error(at, "has no condition, so it never waits");
        if (ok) c->transitions.push_back(tr);
    }
    return c;
}

// Controllers are shared between animators and stay cached for the life of the program. A file
// with parse errors is cached too, so its errors are logged once; a bad name or an unreadable file
// is not cached and is tried again on the next call.
std::shared_ptr<const AnimatorController> AnimatorController::Get(std::string_view name) {
    static std::unordered_map<std::string, std::shared_ptr<const AnimatorController>> cache;
    const std::string key(name);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    // The name becomes part of a file path, so it is checked before the path is built.
    if (!RigLibrary::ValidName(name)) {
        log::Error("rigs: '{}' is not a controller name", key);
        return nullptr;
    }
    const std::string file = "rigs/" + key + ".controller.json";
    auto j = Assets::LoadJson(file);
    if (!j) return nullptr;
    std::vector<std::string> errors;
    auto controller = AnimatorController::Parse(*j, file, errors);
    for (auto& e : errors)
        log::Error("{}", e);
    cache.emplace(key, controller);
    return controller;
}

// The ticking list holds a raw pointer to this object, which would dangle if it stayed there.
Animator::~Animator() { Unlist(); }

// On failure the controller already in use keeps running.
bool Animator::SetController(std::string_view name) {
    auto c = AnimatorController::Get(name);
    if (!c) return false;
    SetController(std::move(c));
    return true;
}

// Starts the machine afresh: set triggers and flags are forgotten and the end counts return to
// zero. The vectors must be sized for the new controller before Bind, which may enter a state.
void Animator::SetController(std::shared_ptr<const AnimatorController> c) {
    controller = std::move(c);
    triggers.assign(controller->triggers.size(), false);
    flags.assign(controller->flags.size(), false);
    ends.assign(controller->states.size(), 0);
    // Forgetting the rig makes Bind rebuild its tables even though the rig is the same. Clearing
    // `current` makes it enter the new entry state, and keeps Enter from using an index that
    // belonged to the old controller.
    boundRig = nullptr;
    current = -1;
    previous = -1;
    Bind();
}

// A trigger is a mark and not a counter: set twice before a transition uses it, it fires once.
void Animator::SetTrigger(std::string_view name) {
    if (const int i = controller ? controller->FindTrigger(name) : -1; i >= 0)
        triggers[static_cast<std::size_t>(i)] = true;
}

void Animator::ResetTrigger(std::string_view name) {
    if (const int i = controller ? controller->FindTrigger(name) : -1; i >= 0)
        triggers[static_cast<std::size_t>(i)] = false;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (const int i = controller ? controller->FindFlag(name) : -1; i >= 0) flags[static_cast<std::size_t>(i)] = value;
}

// An unknown name, or no controller, reads as false.
bool Animator::GetBool(std::string_view name) const {
    const int i = controller ? controller->FindFlag(name) : -1;
    return i >= 0 && flags[static_cast<std::size_t>(i)];
}

// The static empty string lets the method return a reference even when there is no state.
const std::string& Animator::CurrentState() const {
    static const std::string none;
    return controller && current >= 0 ? controller->states[static_cast<std::size_t>(current)].name : none;
}

// Remembers how often the state has ended so far and waits for that count to change. With a count
// of 2 now, the wait is over at 3. Comparing counts also catches a state that ended and was
// entered again between two looks, which a test of the current state would miss.
Task<> Animator::WhenFinished(std::string_view state) {
    const int s = controller ? controller->FindState(state) : -1;
    if (s < 0 || (s == current && finished)) return {};
    return WaitForEnd(GetHandle<Animator>(), s, ends[static_cast<std::size_t>(s)]);
}

// Static and given a handle, so that the coroutine does not depend on `this`: once the animator is
// gone the handle yields null and the wait ends.
Task<> Animator::WaitForEnd(Handle<Animator> self, int state, std::uint32_t count) {
    co_await WaitUntil([self, state, count] {
        const Animator* a = self.Get();
        return !a || a->ends[static_cast<std::size_t>(state)] != count;
    });
}

// Matches the controller's states to the rig's animations, once for each rig shown.
void Animator::Bind() {
    if (!controller) return;
    // Tried again on later calls while the handle is empty, so a Rig added after the animator is
    // still picked up.
    if (!rig)
        if (auto* found = GetObject().GetComponent<Rig>()) rig = found->GetHandle<Rig>();
    const RigData* data = rig ? rig->Data() : nullptr;
    // Tick calls this each time, so the usual case must be cheap: the tables are rebuilt only when
    // the rig shows different data.
    if (!data || data == boundRig) return;
    boundRig = data;
    stateAnimation.clear();
    stateLength.clear();
    for (auto& s : controller->states) {
        const int a = data->FindAnimation(s.animation);
        if (a < 0) log::Error("{}: the animator's state '{}' has no animation '{}'", data->File(), s.name, s.animation);
        // A state without an animation still gets an entry, -1 with length 0, because both tables
        // are indexed by state. If it does not loop, it finishes on its first tick.
        stateAnimation.push_back(a);
        stateLength.push_back(a >= 0 ? data->animations[static_cast<std::size_t>(a)].duration : 0);
    }
    // When just the rig was swapped, the state playing and its time are kept and carry on with the
    // new rig's animation.
    if (current < 0) Enter(controller->entry, 0);
    // Shows the state's pose at once, without waiting for the next tick.
    Pose();
}

// The state being left stays on as `previous` for the crossfade, with its clock still running. At
// most two states blend: a transition taken in the middle of a fade drops the older one and fades
// from the state that was coming in.
void Animator::Enter(int state, float fadeSeconds) {
    // A state that reached its end was counted by Tick already; counting it again would make one
    // play look like two ends.
    if (current >= 0 && !finished) ++ends[static_cast<std::size_t>(current)];
    if (fadeSeconds > 0 && current >= 0) {
        previous = current;
        previousTime = time;
    } else {
        previous = -1;
    }
    current = state;
    time = 0;
    finished = false;
    fade = fadeSeconds;
    faded = 0;
}

// Tests the conditions without using up the trigger, since Tick decides what is consumed once a
// transition has been chosen.
bool Animator::Holds(const AnimatorTransition& t) const {
    if (t.trigger >= 0 && !triggers[static_cast<std::size_t>(t.trigger)]) return false;
    for (auto [flag, wanted] : t.flags)
        if (flags[static_cast<std::size_t>(flag)] != wanted) return false;
    if (t.exitTime >= 0) {
        const float length = stateLength[static_cast<std::size_t>(current)];
        // `time` is not wrapped or stopped at the length, so values above 1 work too: with a
        // length of 0.8 s, an exitTime of 0.5 holds from 0.4 s and one of 2 from 1.6 s. A state of
        // no length counts as played once.
        const float played = length > 0 ? time / length : 1;
        if (played < t.exitTime) return false;
    }
    return true;
}

// For a length of 1 s, a time of 2.5 samples at 0.5 when looping and at 1 when not, which holds
// the last frame. A zero length must return early, because fmod by zero gives NaN.
float Animator::SampleTime(int state, float t) const {
    const float length = stateLength[static_cast<std::size_t>(state)];
    if (length <= 0) return 0;
    return controller->states[static_cast<std::size_t>(state)].loop ? std::fmod(t, length) : std::min(t, length);
}

// The old state is applied at full strength first, replacing the last frame's pose, and the new
// one is blended over it. At 0.05 s into a fade of 0.2 s the new state weighs 0.25.
void Animator::Pose() {
    Rig* r = rig.Get();
    if (!r || current < 0) return;
    const float mix = previous >= 0 && fade > 0 ? std::min(faded / fade, 1.0f) : 1;
    if (previous >= 0 && mix < 1)
        r->ApplyAnimation(stateAnimation[static_cast<std::size_t>(previous)], SampleTime(previous, previousTime), 1);
    const int anim = stateAnimation[static_cast<std::size_t>(current)];
    // ApplyAnimation ignores index -1, so without this a state that has no animation would keep
    // the pose of the one before it.
    if (anim < 0 && mix >= 1) r->SetupPose();
    r->ApplyAnimation(anim, SampleTime(current, time), mix);
}

// The order matters: clocks first, then the end of the state, then transitions, so that an exit
// time of 1 and a trigger set by a Finished handler can both act in the same tick.
void Animator::Tick(float seconds) {
    Bind();
    if (!controller || !boundRig || current < 0) return;
    const float step = seconds * speed;
    const auto& states = controller->states;
    time += step * states[static_cast<std::size_t>(current)].speed;
    if (previous >= 0) {
        previousTime += step * states[static_cast<std::size_t>(previous)].speed;
        // The fade follows the animator's speed but not that of either state.
        faded += step;
        if (faded >= fade) previous = -1;
    }
    const AnimatorState& playing = states[static_cast<std::size_t>(current)];
    if (!playing.loop && !finished && time >= stateLength[static_cast<std::size_t>(current)]) {
        // Set before the handlers run, so that one calling WhenFinished for this state gets a
        // completed task. The flag also keeps the end from being reported again while `time` goes
        // on growing.
        finished = true;
        ++ends[static_cast<std::size_t>(current)];
        Finished.Invoke(playing.name);
    }

    const AnimatorTransition* taken = nullptr;
    // The first any-state transition that holds wins. One that leads to the state already playing,
    // without "reenter", spends its trigger and lets the search go on.
    for (auto& t : controller->transitions) {
        if (t.from >= 0 || !Holds(t)) continue;
        if (t.to == current && !t.reenter) {
            if (t.trigger >= 0) triggers[static_cast<std::size_t>(t.trigger)] = false;
            continue;
        }
        taken = &t;
        break;
    }
    // Searched only if no any-state transition was taken; the loop stops at the first match, so
    // file order is priority.
    for (std::size_t i = 0; !taken && i < controller->transitions.size(); ++i)
        if (controller->transitions[i].from == current && Holds(controller->transitions[i]))
            taken = &controller->transitions[i];
    if (taken) {
        if (taken->from < 0)
            std::fill(triggers.begin(), triggers.end(), false); // an interruption cancels what was queued
        else if (taken->trigger >= 0)
            triggers[static_cast<std::size_t>(taken->trigger)] = false;
        Enter(taken->to, taken->fade);
    }
    // Runs after the transition, so a state entered without a fade shows in this frame, while one
    // with a fade starts at weight 0.
    Pose();
}

void Animator::TickAll() {
    auto& list = Ticking();
    const float dt = Time::DeltaTime();
    // Animators may come and go while others tick (a Finished handler); those added now start next frame.
    const std::size_t count = list.size();
    // Walks by index because a handler may enable an animator, and the push_back would invalidate
    // iterators. Null entries are animators that left.
    for (std::size_t i = 0; i < count && i < list.size(); ++i)
        if (list[i]) list[i]->Tick(dt);
    // Gaps are closed only after the walk, and the stored indices must be renewed right away,
    // since Unlist relies on them.
    std::erase(list, nullptr);
    for (std::size_t i = 0; i < list.size(); ++i)
        list[i]->listed = static_cast<int>(i);
}

void Animator::OnEnable() {
    // A static initializer runs once, so the system is registered by the first animator enabled,
    // however many follow.
    static const bool registered = [] {
        Runtime::Main().AddSystem(Runtime::Phase::AfterUpdate, &Animator::TickAll);
        return true;
    }();
    (void)registered;
    // A second entry would make this animator tick twice a frame.
    if (listed >= 0) return;
    listed = static_cast<int>(Ticking().size());
    Ticking().push_back(this);
    Bind();
}

void Animator::OnDisable() { Unlist(); }

// Clears the entry without erasing it: erasing would shift the indices the other animators hold
// and upset a walk in progress. May be called repeatedly, as OnDisable and the destructor both do.
void Animator::Unlist() {
    if (listed < 0) return;
    Ticking()[static_cast<std::size_t>(listed)] = nullptr;
    listed = -1;
}

void Animator::Load(const json& data, LoadContext& ctx) {
    speed = ctx.Get(data, "speed", speed);
    const auto name = ctx.Require<std::string>(data, "controller");
    if (!name.empty() && !SetController(name)) ctx.Error("controller", "names no readable controller under rigs/");
}

} // namespace engine
