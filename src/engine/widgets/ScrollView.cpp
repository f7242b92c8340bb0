/*
 * Moves a content rectangle under a fixed view, by drag, by spring or by remaining speed. Drags
 * set the position directly from where the finger went down; LateUpdate measures the speed
 * meanwhile and takes over the movement once the drag ends. Both compare the content's bounds with
 * the view's in the view's local units and write through SetContentPosition, which applies the
 * change at once so that the next measurement is right. Listeners are told from LateUpdate, at
 * most once a frame, whatever caused the move.
 */
#include "engine/widgets/ScrollView.h"

#include "engine/assets/LoadContext.h"
#include "engine/core/Time.h"
#include "engine/scene/Object.h"

#include <cmath>

namespace engine {

namespace {
/// A critically damped spring towards `target` that takes about `smoothTime` seconds; updates `speed`.
float SmoothDamp(float current, float target, float& speed, float smoothTime, float dt) {
    const float omega = 2 / std::max(smoothTime, 1e-4f);
    const float x = omega * dt;
    const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (speed + omega * change) * dt;
    speed = (speed - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // Going from 0 to 10, a result of 10.5 makes both sides true; going down past the target makes
    // both false. Either way it stops there.
    if ((target - current > 0) == (out > target)) { // never past the target
        out = target;
        speed = 0;
    }
    return out;
}

/// How far the content goes for a finger pulling it `overshoot` past its end: less and less.
float RubberDelta(float overshoot, float viewSize) {
    if (viewSize <= 0) return 0;
    // In a view of 400, a pull of 100 gives about 48; however far the pull, the result stays below
    // the view's size.
    return (1 - 1 / (std::abs(overshoot) * 0.55f / viewSize + 1)) * viewSize * (overshoot < 0 ? -1.0f : 1.0f);
}
} // namespace

RectTransform* ScrollView::View() const {
    return viewport ? viewport.Get() : GetObject().GetComponent<RectTransform>();
}

// The view stays put while the content moves, so differences between two such points are the
// finger's travel alone.
glm::vec2 ScrollView::ViewPoint(glm::vec2 screen) const {
    RectTransform* view = View();
    return view ? view->GetTransform().InverseTransformPoint(PointerEvent::World(screen)) : glm::vec2(0, 0);
}

// The caller must have checked `content` and View(). All four corners are taken, so rotated
// content still gets an upright box.
void ScrollView::Bounds(glm::vec2& contentMin, glm::vec2& contentMax, glm::vec2& viewMin, glm::vec2& viewMax) {
    RectTransform* view = View();
    const Rect v = view->GetRect();
    viewMin = v.Min();
    viewMax = v.Min() + v.Size();
    glm::vec2 corners[4];
    content->WorldCorners(corners);
    contentMin = contentMax = view->GetTransform().InverseTransformPoint(corners[0]);
    for (auto& c : corners) {
        const glm::vec2 p = view->GetTransform().InverseTransformPoint(c);
        contentMin = glm::min(contentMin, p);
        contentMax = glm::max(contentMax, p);
    }
}

glm::vec2 ScrollView::Overshoot() {
    if (!content || !View()) return {0, 0};
    glm::vec2 cMin, cMax, vMin, vMax;
    Bounds(cMin, cMax, vMin, vMax);
    glm::vec2 out{0, 0};
    for (int a = 0; a < 2; ++a) {
        if (!(a == 0 ? horizontal : vertical)) continue;
        // Content smaller than the view rests at the end its pivot points to.
        const float excess = (vMax[a] - vMin[a]) - (cMax[a] - cMin[a]);
        // A content 200 tall in a view of 300 with pivot 1 is treated as 300 tall, extended
        // downwards, so it rests at the top.
        if (excess > 0) {
            cMin[a] -= excess * content->pivot[a];
            cMax[a] += excess * (1 - content->pivot[a]);
        }
        if (cMin[a] > vMin[a])
            out[a] = vMin[a] - cMin[a];
        else if (cMax[a] < vMax[a])
            out[a] = vMax[a] - cMax[a];
        if (std::abs(out[a]) < 1e-3f) out[a] = 0; // rounding through world units, not an overshoot
    }
    return out;
}

void ScrollView::SetContentPosition(glm::vec2 p) {
    if (!horizontal) p.x = content->anchoredPosition.x;
    if (!vertical) p.y = content->anchoredPosition.y;
    content->anchoredPosition = p;
    content->Apply(); // so the bounds read below are current
}

glm::vec2 ScrollView::NormalizedPosition() {
    if (!content || !View()) return {0, 0};
    glm::vec2 cMin, cMax, vMin, vMax;
    Bounds(cMin, cMax, vMin, vMax);
    glm::vec2 n{0, 0};
    for (int a = 0; a < 2; ++a) {
        // The part that does not fit: content 1000 in a view of 400 hides 600, and with 150 of it
        // below the view the result is 0.25. An axis with nothing hidden reports 0.
        const float hidden = (cMax[a] - cMin[a]) - (vMax[a] - vMin[a]);
        if (hidden > 0) n[a] = (vMin[a] - cMin[a]) / hidden;
    }
    return n;
}

void ScrollView::SetNormalizedPosition(glm::vec2 n) {
    if (!content || !View()) return;
    glm::vec2 cMin, cMax, vMin, vMax;
    Bounds(cMin, cMax, vMin, vMax);
    glm::vec2 p = content->anchoredPosition;
    for (int a = 0; a < 2; ++a) {
        const float hidden = (cMax[a] - cMin[a]) - (vMax[a] - vMin[a]);
        // Shifts by the difference between the wanted and the present lower edge.
        if (hidden > 0) p[a] += (vMin[a] - n[a] * hidden) - cMin[a];
    }
    SetContentPosition(p);
    velocity = {0, 0};
}

void ScrollView::OnBeginDrag(const PointerEvent& e) {
    if (!IsActiveAndEnabled() || !content || !View()) return;
    dragging = true;
    velocity = {0, 0};
    pointerStart = ViewPoint(e.position);
    // Each drag event starts again from contentStart, so the rubber effect does not build up from
    // event to event.
    contentStart = previous = content->anchoredPosition;
}

void ScrollView::OnDrag(const PointerEvent& e) {
    if (!dragging || !IsActiveAndEnabled() || !content) return;
    glm::vec2 p = contentStart + (ViewPoint(e.position) - pointerStart);
    SetContentPosition(p);
    const glm::vec2 over = Overshoot();
    // First back to the end, then out again by the reduced amount. `over` points back inside,
    // hence the minus below: a pull of 100 past the end leaves the content about 48 out.
    p = content->anchoredPosition + over;
    if (elastic) {
        const glm::vec2 viewSize = View()->GetRect().Size();
        for (int a = 0; a < 2; ++a)
            if (over[a] != 0) p[a] -= RubberDelta(over[a], viewSize[a]);
    }
    SetContentPosition(p);
}

void ScrollView::OnEndDrag(const PointerEvent&) { dragging = false; }

// Keeps the first LateUpdate from reporting a position that has not changed.
void ScrollView::Start() { lastNotified = NormalizedPosition(); }

void ScrollView::OnDisable() {
    dragging = false;
    velocity = {0, 0};
}

void ScrollView::LateUpdate() {
    const float dt = Time::UnscaledDeltaTime();
    if (!content || !View() || dt <= 0) return;
    glm::vec2 p = content->anchoredPosition;
    if (!dragging) {
        const glm::vec2 over = Overshoot();
        for (int a = 0; a < 2; ++a) {
            if (elastic && over[a] != 0) {
                p[a] = SmoothDamp(p[a], p[a] + over[a], velocity[a], elasticity, dt);
            } else if (inertia) {
                // The power of dt makes the slowdown independent of the frame rate: at 0.135, half
                // a second leaves about 37% of the speed.
                velocity[a] *= std::pow(decelerationRate, dt);
                if (std::abs(velocity[a]) < 1) velocity[a] = 0;
                p[a] += velocity[a] * dt;
            } else {
                velocity[a] = 0;
            }
        }
        if (p != content->anchoredPosition) {
            SetContentPosition(p);
            // Without the spring, a step past the end is undone in the same frame.
            if (!elastic) SetContentPosition(p + Overshoot());
            p = content->anchoredPosition;
        }
    } else if (inertia) {
        const glm::vec2 measured = (p - previous) / dt;
        // Blends in the newest speed, about 16% in a 16 ms frame, so one uneven frame does not
        // decide the speed at release.
        velocity += (measured - velocity) * std::min(1.0f, dt * 10);
    }
    previous = p;
    const glm::vec2 n = NormalizedPosition();
    if (n != lastNotified) {
        lastNotified = n;
        onValueChanged.Invoke(n);
    }
}

void ScrollView::Load(const nlohmann::json& data, LoadContext& ctx) {
    ctx.Ref(data, "content", content);
    ctx.Ref(data, "viewport", viewport);
    horizontal = ctx.Get(data, "horizontal", horizontal);
    vertical = ctx.Get(data, "vertical", vertical);
    elastic = ctx.Get(data, "elastic", elastic);
    elasticity = ctx.Get(data, "elasticity", elasticity);
    inertia = ctx.Get(data, "inertia", inertia);
    decelerationRate = ctx.Get(data, "decelerationRate", decelerationRate);
}

} // namespace engine
