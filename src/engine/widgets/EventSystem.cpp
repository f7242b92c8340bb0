/*
 * Turns touches into calls on UI components. Process keeps one Pointer per finger from Began to
 * its end: Press picks the objects that will get the press and the drag, Track starts and feeds
 * the drag, and Release sends up, click and end drag. Targets come from RaycastAll, which walks
 * the root canvases, and FindHandler, which climbs from the hit to a listener. Handlers may
 * destroy objects, so targets are kept as handles and resolved again for each send.
 */
#include "engine/widgets/EventSystem.h"

#include "engine/input/Input.h"
#include "engine/rendering/Camera.h"
#include "engine/scene/Runtime.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Image.h"

#include <algorithm>

namespace engine {

namespace {

struct Pointer {
    int id = 0;
    Handle<Object> press; // gets up, and click when released over it
    Handle<Object> drag;  // would take a drag
    glm::vec2 pressPosition{0, 0};
    glm::vec2 last{0, 0};
    bool dragging = false;
    bool clickable = true;
};
std::vector<Pointer> pointers;

/// The clip below `o`, narrowed exactly as the renderer narrows it.
ClipRect ClipBelow(const Object& o, ClipRect clip) {
    static DrawList unused;
    for (auto& c : o.Components())
        if (auto* region = dynamic_cast<const ClipRegion*>(c.get()); region && region->Enabled()) {
            // Each region starts from the clip the one before it left, so several on one object
            // narrow it in turn. The draw list is there because the context takes one; only the
            // clip is read back.
            DrawContext ctx{unused, 0, clip};
            region->Apply(ctx);
            clip = ctx.clip;
        }
    return clip;
}

// Adds hits in drawing order, an object before its children, which the caller reverses. The
// nearest Raycaster decides for its subtree either way: a disabled one switches off what an outer
// one allowed, and an enabled one below it switches hits on again.
void Collect(Object& o, glm::vec2 world, ClipRect clip, bool live, std::vector<UIHit>& out) {
    if (auto* r = o.GetComponent<Raycaster>()) live = r->IsActiveAndEnabled();
    clip = ClipBelow(o, clip);
    const bool inside = !clip.Active() || (world.x >= clip.x && world.y >= clip.y && world.x <= clip.x + clip.w &&
                                           world.y <= clip.y + clip.h);
    if (live && inside)
        for (auto* image : o.GetComponents<Image>())
            if (image->raycastTarget && image->IsActiveAndEnabled() && image->Contains(world))
                out.push_back({&o, image});
    for (auto& child : o.Children())
        if (child->ActiveSelf()) Collect(*child, world, clip, live, out);
}

/// Calls `f` on every active, enabled component of `o` that implements T. Safe if a handler destroys `o`.
template <typename T, typename F>
void Send(const Handle<Object>& target, F&& f) {
    Object* o = target.Get();
    if (!o) return;
    // Listeners are gathered first, as a handler may change the component list during the loop.
    // Each is then looked up and tested again, so one destroyed or disabled by an earlier handler
    // is skipped.
    std::vector<Handle<Component>> listeners;
    for (auto& c : o->Components())
        if (dynamic_cast<T*>(c.get()) && c->IsActiveAndEnabled()) listeners.push_back(c->GetHandle());
    for (auto& h : listeners)
        if (Component* c = h.Get(); c && c->IsActiveAndEnabled()) f(*dynamic_cast<T*>(c));
}

Object* Topmost(glm::vec2 screen) {
    static std::vector<UIHit> hits;
    EventSystem::RaycastAll(screen, hits);
    return hits.empty() ? nullptr : hits.front().object;
}

float ThresholdPixels() {
    const glm::vec2 screen = Camera::ScreenSize();
    // Reference pixels to screen pixels: at 2560x1440 the canvas is 720 high, so 10 becomes 10 *
    // 1440 / 720 = 20.
    return EventSystem::dragThreshold * screen.y / Canvas::SizeFor(screen).y;
}

void Release(Pointer& p, glm::vec2 at, bool canceled) {
    const PointerEvent e{p.id, at, {0, 0}, p.pressPosition};
    Send<PointerUpHandler>(p.press, [&](PointerUpHandler& h) { h.OnPointerUp(e); });
    // The press is checked after the up call, whose handlers may have destroyed it. A click needs
    // the listener under the release point to be the pressed object, so sliding off and back can
    // still click.
    if (!canceled && p.clickable && p.press) {
        if (Object* top = Topmost(at); top && EventSystem::FindHandler<PointerClickHandler>(top) == p.press.Get())
            Send<PointerClickHandler>(p.press, [&](PointerClickHandler& h) { h.OnPointerClick(e); });
    }
    if (p.dragging) Send<EndDragHandler>(p.drag, [&](EndDragHandler& h) { h.OnEndDrag(e); });
}

void Press(Pointer& p, glm::vec2 at) {
    p.pressPosition = p.last = at;
    Object* top = Topmost(at);
    Object* press = EventSystem::FindHandler<PointerDownHandler>(top);
    // Tried only when nothing up the tree listens for down, so a farther down listener wins over a
    // nearer click listener.
    if (!press) press = EventSystem::FindHandler<PointerClickHandler>(top);
    p.press = press ? press->GetHandle() : Handle<Object>();
    Object* drag = EventSystem::FindHandler<BeginDragHandler>(top);
    if (!drag) drag = EventSystem::FindHandler<DragHandler>(top);
    p.drag = drag ? drag->GetHandle() : Handle<Object>();
    const PointerEvent e{p.id, at, {0, 0}, at};
    Send<PointerDownHandler>(p.press, [&](PointerDownHandler& h) { h.OnPointerDown(e); });
}

void Track(Pointer& p, glm::vec2 at) {
    // Distance counts from the press, but deltas from the last position. With a threshold of 10,
    // two moves of 6 in one direction begin the drag at 12 with a delta of 6, and OnDrag follows
    // at once with the same delta.
    if (!p.dragging && p.drag && glm::length(at - p.pressPosition) >= ThresholdPixels()) {
        p.dragging = true;
        const PointerEvent e{p.id, at, at - p.last, p.pressPosition};
        Send<BeginDragHandler>(p.drag, [&](BeginDragHandler& h) { h.OnBeginDrag(e); });
        // When one object takes both, it keeps its press and can still be clicked after the drag.
        if (p.press != p.drag) {
            // Another element takes the gesture: the pressed one is let go without a click.
            Send<PointerUpHandler>(p.press, [&](PointerUpHandler& h) { h.OnPointerUp(e); });
            p.press.Reset();
            p.clickable = false;
        }
    }
    if (p.dragging && at != p.last) {
        const PointerEvent e{p.id, at, at - p.last, p.pressPosition};
        Send<DragHandler>(p.drag, [&](DragHandler& h) { h.OnDrag(e); });
    }
    p.last = at;
}

} // namespace

glm::vec2 PointerEvent::World(glm::vec2 screen) { return Canvas::ScreenToWorld(screen); }

void EventSystem::RaycastAll(glm::vec2 screen, std::vector<UIHit>& out) {
    out.clear();
    const glm::vec2 world = Canvas::ScreenToWorld(screen);
    // Higher layers are on top; on one layer, the one drawn later.
    std::vector<Canvas*> all;
    Canvas::Roots(all);
    // Pairs sort by layer, then by index, and are walked backwards: layers 100, 100, 200 give
    // canvases 2, 1, 0.
    std::vector<std::pair<std::int32_t, std::size_t>> roots;
    roots.reserve(all.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        roots.emplace_back(all[i]->sortingLayer, i);
    std::sort(roots.begin(), roots.end());
    std::vector<UIHit> one;
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
        one.clear();
        Collect(all[it->second]->GetObject(), world, {}, false, one);
        out.insert(out.end(), one.rbegin(), one.rend());
    }
}

bool EventSystem::IsPointerOverUI(int pointerId) {
    const Touch* t = Input::FindTouch(pointerId);
    static std::vector<UIHit> hits;
    RaycastAll(t ? t->position : Input::MousePosition(), hits);
    return !hits.empty();
}

void EventSystem::Process() {
    for (int i = 0; i < Input::TouchCount(); ++i) {
        const Touch t = Input::GetTouch(i);
        auto it = std::find_if(pointers.begin(), pointers.end(), [&](const Pointer& p) { return p.id == t.fingerId; });
        if (t.phase == TouchPhase::Began) {
            if (it != pointers.end()) {
                // Its end was never seen: finish that gesture before the new one.
                Release(*it, it->last, true);
                pointers.erase(it);
            }
            pointers.emplace_back().id = t.fingerId;
            Press(pointers.back(), t.position);
            continue;
        }
        // A touch whose start was not seen, for instance after Reset, gets no calls.
        if (it == pointers.end()) continue;
        Track(*it, t.position);
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
            // Copied out and erased first, so handlers called by Release meet a list without this
            // gesture.
            Pointer p = *it;
            pointers.erase(it);
            Release(p, t.position, t.phase == TouchPhase::Canceled);
        }
    }
    // Gestures whose touch vanished without an end (the input was reset) are dropped.
    std::erase_if(pointers, [](const Pointer& p) { return !Input::FindTouch(p.id); });
}

void EventSystem::Install() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    Runtime::Main().AddSystem(Runtime::Phase::BeforeUpdate, Process);
}

// No up or end drag calls are sent.
void EventSystem::Reset() { pointers.clear(); }

} // namespace engine
