/*
 * Drives the opening and closing of menu panels, and implements three independent components: a
 * doubled text, a self-sizing frame and a delayed destroyer. A panel joins the static list of live
 * panels in Awake and leaves both static lists in OnDestroy, which matters because they hold raw
 * pointers. Open and Close update the flag and the open list before they call the derived class's
 * hook, so the hook sees the new state. The frame keeps nothing between frames that it relies on:
 * each LateUpdate gathers the rectangles again, picks the outermost four and resizes from them.
 */
#include "foundation/Panel.h"

#include "engine/assets/LoadContext.h"
#include "engine/input/Input.h"
#include "engine/scene/Object.h"
#include "foundation/Localization.h"
#include "foundation/Utility.h"

#include <algorithm>

namespace PanelSystem {

void Panel::Open() {
    if (isOpen) return;
    // Stacking panels count towards the limit too: with one ordinary and one stacking panel open,
    // another ordinary one is refused. The refusal is silent and OnOpen does not run, so a caller
    // that depends on the result has to check IsOpen.
    if (OpenPanel.size() >= MaxOrdinaryOpen && !CanBeOpenedOnTopOfOtherPanels()) return;
    isOpen = true;
    OpenPanel.push_back(this);
    OnOpen();
}

void Panel::Close() {
    // Unlike Open, this has no early return: OnClose runs even if the panel was not open, so
    // implementations must tolerate that.
    isOpen = false;
    std::erase(OpenPanel, this);
    OnClose();
}

void Panel::Awake() {
    Panels.push_back(this);
    // A border given in the scene data takes precedence over the image on the panel's own object.
    // With neither, Update ignores touches.
    if (!borderObject)
        if (auto* image = GetObject().GetComponent<engine::Image>()) borderObject = image->GetHandle<engine::Image>();
}

void Panel::OnDestroy() {
    // Destroying an open panel does not run OnClose; it only removes the pointers that would
    // otherwise dangle.
    std::erase(Panels, this);
    std::erase(OpenPanel, this);
}

void Panel::Update() {
    // The mouse is touch 0 while its button is down, so one rule serves fingers and the desktop.
    if (engine::Input::TouchCount() == 0) return;
    const engine::Touch touch = engine::Input::GetTouch(0);
    if (touch.phase != engine::TouchPhase::Began) return;
    if (!engine::EventSystem::IsPointerOverUI(touch.fingerId)) return;
    raycastResults = Utility::GetTouchedUI(); // the pointer form: it writes nothing to the log
    if (raycastResults.empty() || !borderObject) return;
    // Only the frontmost hit counts, so a touch on content drawn over the border leaves the panel
    // open.
    if (raycastResults.front().object == &borderObject->GetObject() && CanBeClosedByOutsideTouching()) {
        engine::log::Info("{}", raycastResults.front().object->Name());
        Close();
    }
}

void Panel::Load(const nlohmann::json& data, engine::LoadContext& ctx) { ctx.Ref(data, "borderObject", borderObject); }

} // namespace PanelSystem

std::string MainTextController::Key() const { return _textController ? _textController->key : std::string(); }

// Either half may be missing. The getters read the main text alone, so a value written only to a
// shadow cannot be read back through them.
void MainTextController::SetText(const std::string& value) {
    if (shadowText) shadowText->SetText(value);
    if (mainText) mainText->SetText(value);
}
void MainTextController::SetFont(const engine::Font* font) {
    if (shadowText) shadowText->SetFont(font);
    if (mainText) mainText->SetFont(font);
}
void MainTextController::SetFontSize(float size) {
    if (shadowText) shadowText->SetFontSize(size);
    if (mainText) mainText->SetFontSize(size);
}
void MainTextController::SetColor(const engine::Color& color) {
    if (shadowText) shadowText->SetColor(color);
    if (mainText) mainText->SetColor(color);
}

void MainTextController::Start() {
    // The controller is optional; without one, Key returns an empty string.
    if (auto* c = GetObject().GetComponent<Localization::LocalizationTextController>())
        _textController = c->GetHandle<Localization::LocalizationTextController>();
}

void MainTextController::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    ctx.Ref(data, "mainText", mainText);
    ctx.Ref(data, "shadowText", shadowText);
}

namespace Scripts::Utilities {

namespace {
void Collect(engine::Object& o, std::vector<engine::RectTransform*>& out) {
    // The object itself comes before its children. One without a rectangle adds nothing, but its
    // children are still visited.
    if (auto* r = o.GetComponent<engine::RectTransform>()) out.push_back(r);
    for (auto& child : o.Children())
        Collect(*child, out);
}
} // namespace

// Centres are compared in the fitter's parent's space, reference pixels like the sizes they are added to.
glm::vec2 SizeFitter::Where(const engine::RectTransform& r) const {
    glm::vec2 c[4];
    r.WorldCorners(c);
    // The mean of two opposite corners is the centre wherever the pivot lies.
    const glm::vec2 world = (c[0] + c[2]) * 0.5f;
    engine::Object* frame = GetObject().Parent();
    return frame ? frame->transform.InverseTransformPoint(world) : world;
}

void SizeFitter::Initialize() {
    _rectTransform = GetObject().GetComponent<engine::RectTransform>();
    // Rebuilt from scratch so that children added or destroyed since the last frame leave no stale
    // pointers.
    _childs.clear();
    if (_target) Collect(_target->GetObject(), _childs);
}

engine::RectTransform* SizeFitter::SelectRectTransform(Side side) const {
    engine::RectTransform* best = nullptr;
    for (auto* r : _childs) {
        // The frame may lie inside its own target's tree; measuring it would feed its size back
        // into the next result.
        if (r == _rectTransform) continue;
        if (!best) {
            best = r;
            continue;
        }
        const glm::vec2 p = Where(*r), b = Where(*best);
        // Centres decide, not edges, and on a tie the rectangle later in tree order wins.
        const bool better = side == Side::Left    ? p.x <= b.x
                            : side == Side::Right ? p.x >= b.x
                            : side == Side::Top   ? p.y >= b.y
                                                  : p.y <= b.y;
        if (better) best = r;
    }
    return best;
}

glm::vec2 SizeFitter::CalculateSize(engine::RectTransform& left, engine::RectTransform& right,
                                    engine::RectTransform& top, engine::RectTransform& bottom) const {
    // Half sizes extend the distance between centres to the outer edges. With centres at -100 and
    // 150, widths 40 and 60 and an offset of 10, the width is 250 + 30 + 20 + 10 = 310.
    const float width = Where(right).x - Where(left).x + right.sizeDelta.x * 0.5f + left.sizeDelta.x * 0.5f + _offset.x;
    const float height =
        Where(top).y - Where(bottom).y + bottom.sizeDelta.y * 0.5f + top.sizeDelta.y * 0.5f + _offset.y;
    return {width, height};
}

glm::vec2 SizeFitter::Center(engine::RectTransform& left, engine::RectTransform& right, engine::RectTransform& top,
                             engine::RectTransform& bottom) const {
    const float halfWidth = (right.anchoredPosition.x - left.anchoredPosition.x) * 0.5f;
    engine::log::Info("left: {}{} {}", left.GetObject().Name(), halfWidth, left.anchoredPosition.x);
    return {halfWidth + left.anchoredPosition.x,
            bottom.anchoredPosition.y + (top.anchoredPosition.y - bottom.anchoredPosition.y) * 0.5f};
}

void SizeFitter::LateUpdate() {
    Initialize();
    auto* left = SelectRectTransform(Side::Left);
    // One test covers all four sides: if a left rectangle exists, the same list yields the others.
    // It also implies that `_target` is set, which the last line relies on.
    if (!left || !_rectTransform) return;
    auto* right = SelectRectTransform(Side::Right);
    auto* top = SelectRectTransform(Side::Top);
    auto* bottom = SelectRectTransform(Side::Bottom);
    _rectTransform->sizeDelta = CalculateSize(*left, *right, *top, *bottom);
    _rectTransform->anchoredPosition = _target->anchoredPosition;
}

void SizeFitter::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    _offset = ctx.Get(data, "offset", _offset);
    ctx.Ref(data, "target", _target);
}

} // namespace Scripts::Utilities

namespace {
engine::Task<> DestroyLater(engine::Handle<Destroyer> self, float delay) {
    co_await engine::WaitForSeconds(delay);
    // The component may be gone when the wait ends, hence a handle tested here instead of `this`.
    if (self) self->DestroyTarget();
}
} // namespace

void Destroyer::Start() {
    // Settled before the timer starts, since DestroyTarget does nothing with an empty target.
    if (!target) target = GetObject().GetHandle();
    if (delay > 0) StartTask(DestroyLater(GetHandle<Destroyer>(), delay));
}

void Destroyer::DestroyTarget() {
    if (target) engine::Object::Destroy(target.Get());
}

void Destroyer::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    ctx.Ref(data, "target", target);
    delay = ctx.Get(data, "delay", delay);
}
