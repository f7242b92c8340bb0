/*
 * Lays out UI trees and converts between screen and world points. Run collects the root canvases
 * and fits each to the camera's view, then Place walks down from it, giving renderables the
 * canvas's layer and applying rectangles parents first. Waking a Canvas installs both this pass
 * and the event system, whose hit tests use the same Roots and ScreenToWorld.
 */
#include "engine/widgets/Canvas.h"

#include "engine/assets/LoadContext.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/Renderable.h"
#include "engine/scene/Object.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/EventSystem.h"
#include "engine/widgets/LayoutGroup.h"
#include "engine/widgets/RectTransform.h"

#include <algorithm>

namespace engine {

namespace {
// Stops at the first enabled canvas on each path, so a canvas nested below it is no root and is
// placed as part of the outer one, on the outer layer. An inactive object hides its whole subtree;
// a disabled canvas is passed over and the search goes on below it.
void FindRoots(Object& o, std::vector<Canvas*>& out) {
    if (!o.ActiveSelf()) return;
    if (auto* c = o.GetComponent<Canvas>(); c && c->Enabled()) {
        out.push_back(c);
        return;
    }
    for (auto& child : o.Children())
        FindRoots(*child, out);
}

void Place(Object& o, std::int32_t layer) {
    // Runs for every object under a canvas each frame, so it copies no component list.
    o.ForEachComponent<Renderable>([layer](Renderable* r) { r->layer = layer; });
    // Groups arrange before the loop below applies the children, so rectangles they change count
    // in this same pass.
    o.ForEachComponent<LayoutGroup>([](LayoutGroup* group) {
        if (group->IsActiveAndEnabled()) group->Arrange();
    });
    for (auto& child : o.Children()) {
        if (!child->ActiveSelf()) continue;
        if (auto* rect = child->GetComponent<RectTransform>()) rect->Apply();
        Place(*child, layer);
    }
}
} // namespace

glm::vec2 Canvas::ScreenToWorld(glm::vec2 screen) {
    if (const Camera* camera = Camera::Main()) return camera->ScreenToWorld(screen);
    const glm::vec2 pixels = Camera::ScreenSize();
    const glm::vec2 half = Camera::HalfExtents(Camera::DefaultSize, pixels);
    // Screen y runs down and world y up, hence the flipped sign. At 1280x720, (640, 360) gives (0,
    // 0) and (0, 0) gives the top left corner, (-half.x, half.y).
    return {-half.x + screen.x / pixels.x * 2 * half.x, half.y - screen.y / pixels.y * 2 * half.y};
}

glm::vec2 Canvas::WorldToScreen(glm::vec2 world) {
    if (const Camera* camera = Camera::Main()) return camera->WorldToScreen(world);
    const glm::vec2 pixels = Camera::ScreenSize();
    const glm::vec2 half = Camera::HalfExtents(Camera::DefaultSize, pixels);
    return {(world.x + half.x) / (2 * half.x) * pixels.x, (half.y - world.y) / (2 * half.y) * pixels.y};
}

glm::vec2 Canvas::SizeFor(glm::vec2 pixels) {
    // A screen without area would divide by zero below.
    if (pixels.x <= 0 || pixels.y <= 0) return ReferenceSize;
    const float aspect = pixels.x / pixels.y;
    const float reference = ReferenceSize.x / ReferenceSize.y;
    // One side keeps its reference length and the other grows: 1600x720 gives 1600x720, and
    // 960x720, narrower than 16:9, gives 1280x960.
    if (aspect >= reference) return {ReferenceSize.y * aspect, ReferenceSize.y};
    return {ReferenceSize.x, ReferenceSize.x / aspect};
}

void Canvas::Roots(std::vector<Canvas*>& out) {
    out.clear();
    for (Scene* scene : {&Runtime::Main().ActiveScene(), &Runtime::Main().PersistentScene()})
        for (auto& root : scene->Roots())
            FindRoots(*root, out);
}

void Canvas::Awake() {
    if (!GetObject().GetComponent<RectTransform>()) GetObject().AddComponent<RectTransform>();
    Layout::Install();
    EventSystem::Install();
}

void Canvas::Load(const nlohmann::json& data, LoadContext& ctx) {
    sortingLayer = ctx.Get(data, "sortingLayer", sortingLayer);
    if (sortingLayer < 100) ctx.Error("sortingLayer", "must be 100 or more: lower layers belong to the world");
}

void RectMask::LocalRect(glm::vec2& outMin, glm::vec2& outSize) const {
    if (const auto* rect = GetObject().GetComponent<RectTransform>()) {
        const Rect r = rect->GetRect();
        outMin = r.Min();
        outSize = r.Size();
    } else {
        ClipRegion::LocalRect(outMin, outSize);
    }
}

namespace Layout {

void Install() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    Runtime::Main().AddSystem(Runtime::Phase::AfterLate, Run);
}

void Run() {
    const glm::vec2 screen = Camera::ScreenSize();
    const Camera* camera = Camera::Main();
    const glm::vec2 centre = camera ? camera->GetTransform().Position() : glm::vec2(0, 0);
    const glm::vec2 half = camera ? camera->HalfExtents() : Camera::HalfExtents(Camera::DefaultSize, screen);
    const glm::vec2 size = Canvas::SizeFor(screen);
    // World units per reference pixel: a view 10 units high over 720 reference pixels gives about
    // 0.0139.
    const float scale = 2 * half.y / size.y;
    static std::vector<Canvas*> roots;
    Canvas::Roots(roots);
    for (Canvas* canvas : roots) {
        Object& o = canvas->GetObject();
        auto* rect = o.GetComponent<RectTransform>();
        // Written again on each pass, so changes made elsewhere to a root's anchors, size or
        // placement last only until the next one. The code counts on the RectTransform that Awake
        // adds when there is none.
        rect->anchorMin = rect->anchorMax = {0.5f, 0.5f};
        rect->sizeDelta = size;
        o.transform.SetPosition(centre);
        o.transform.SetRotation(0);
        o.transform.SetLocalScale({scale, scale});
        Place(o, canvas->sortingLayer);
    }
}

} // namespace Layout
} // namespace engine
