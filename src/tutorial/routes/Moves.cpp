/*
 * Puts the tutor's bubble and the finger on the screen, controls which canvases and objects take
 * touches, and runs the menu lessons' highlighted target. The bubble and finger are found again
 * through their tags, so callers need not keep them. Spotlight ties a target, its click
 * subscription and the finger together, and signals a press through the step data "bool". After
 * delays a set-up; its error is stored in the spotlight and thrown later by ThrowIfFailed, when a
 * step's condition calls it.
 */
#include "tutorial/routes/Moves.h"

#include "engine/assets/ObjectFiles.h"
#include "engine/input/Input.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/RectTransform.h"
#include "foundation/LoadScreen.h"
#include "foundation/Tag.h"
#include "tutorial/runner/TutorialManager.h"

#include <stdexcept>

namespace tutorial_routes {

namespace {
void DestroyTagged(const std::string& name) {
    if (!Tag::HasTag(name)) return;
    engine::Object& object = Tag::GetObject(name);
    // The name is freed at once, so a new bubble or finger can take it in the same frame.
    Tag::RemoveTag(name);
    object.SetActive(false); // gone from this frame on, though destroyed at its end
    engine::Object::Destroy(&object);
}
} // namespace

TutorObject& Bubble(const std::string& key, TutorObject::TutorStyles style, glm::vec2 offset) {
    LoadScreenManager* screen = LoadScreenManager::Instance();
    if (!screen || !screen->Canvas) throw std::runtime_error("no persistent canvas to show the tutor on");
    const std::string& path = TutorialManager::Instance().tutorObject.path;
    engine::Object* object = engine::ObjectFiles::Instantiate(path, &screen->Canvas->GetObject());
    auto* tutor = object ? object->GetComponent<TutorObject>() : nullptr;
    if (!tutor) {
        // The instance already hangs on the canvas, so it is removed before throwing.
        if (object) engine::Object::Destroy(object);
        throw std::runtime_error(path + " holds no TutorObject");
    }
    // Added to the position the object file gives the bubble, not set in its place.
    if (auto* rect = object->GetComponent<engine::RectTransform>()) rect->anchoredPosition += offset;
    tutor->SetKey(key).SetZ(0).SetStyle(style);
    Tag::AddTag("tutor", *object);
    return *tutor;
}

void RemoveBubble() { DestroyTagged("tutor"); }

void TapHint(const engine::Object& target) {
    const glm::vec2 at = target.transform.Position();
    TutorialManager::Instance().MakeFinger(at, at, 0.5f);
}

void RemoveFinger() { DestroyTagged("finger"); }

bool Pressed() { return engine::Input::GetMouseButtonDown(0); }

void BlockCanvas(const std::string& tag) {
    if (auto* raycaster = Tag::GetObject<engine::Raycaster>(tag)) {
        // Destruction waits for the frame's end, so disabling is what stops touches now. It also
        // marks the raycaster as gone for UnblockCanvas and LetTouch, which accept only enabled
        // ones.
        raycaster->SetEnabled(false);
        engine::Object::Destroy(raycaster);
    }
}

engine::Raycaster* UnblockCanvas(const std::string& tag) {
    engine::Object& canvas = Tag::GetObject(tag);
    for (auto* raycaster : canvas.GetComponents<engine::Raycaster>())
        if (raycaster->Enabled()) return raycaster;
    return &canvas.AddComponent<engine::Raycaster>();
}

void TapHintOnRect(const engine::Object& control, bool mirrored) {
    glm::vec2 at = control.transform.Position();
    if (const auto* rect = control.GetComponent<engine::RectTransform>()) {
        glm::vec2 corners[4];
        rect->WorldCorners(corners);
        // Opposite corners average to the middle: 10, 20 and 110, 60 give 60, 40.
        at = (corners[0] + corners[2]) / 2.0f;
    }
    ::TutorialFinger* finger = TutorialManager::Instance().MakeFinger(at, at, 0.5f);
    if (mirrored && finger) finger->Flip();
}

glm::vec2 OffsetOnCanvas(glm::vec2 canvasWorld) {
    LoadScreenManager* screen = LoadScreenManager::Instance();
    if (!screen || !screen->Canvas) throw std::runtime_error("no persistent canvas to place on");
    engine::Object& canvas = screen->Canvas->GetObject();
    const glm::vec2 local = canvas.transform.InverseTransformPoint(canvasWorld);
    auto* rect = canvas.GetComponent<engine::RectTransform>();
    if (!rect) return local;
    const engine::Rect area = rect->GetRect();
    // The rectangle's origin depends on the pivot, so its centre is worked out. With an area from
    // 0, 0 sized 1920 by 1080, the local point 1000, 600 becomes 40, 60.
    return local - glm::vec2(area.x + area.width / 2, area.y + area.height / 2);
}

} // namespace tutorial_routes

// ---- Menu lessons: one target at a time, and set-ups that go on after a wait ----
#include "engine/tasks/Scheduler.h"
#include "menu/MainMenuManager.h"

namespace tutorial_routes {

void LetTouch(engine::Object& object) {
    for (auto* raycaster : object.GetComponents<engine::Raycaster>())
        if (raycaster->Enabled()) return;
    object.AddComponent<engine::Raycaster>();
}

void GiveMenuTouchesBack() {
    engine::Raycaster* raycaster = UnblockCanvas("main-canvas");
    // The menu's handle may still refer to the raycaster BlockCanvas destroyed, so it is renewed.
    if (auto* menu = MainMenuManager::Instance()) menu->graphicRaycaster = raycaster->GetHandle<engine::Raycaster>();
}

void Spotlight::Highlight(engine::Object& object) {
    if (highlighted.Get() != &object) Unhighlight();
    LetTouch(object);
    highlighted = object.GetHandle();
}

void Spotlight::Unhighlight() {
    if (highlighted) TutorialManager::RemoveVisibleOutOfBlack(*highlighted);
    highlighted = {};
}

void Spotlight::PointAndWatch(engine::Button& button) {
    // Ends any earlier watch first, so one spotlight never holds two subscriptions.
    Unwatch();
    Highlight(button.GetObject());
    TapHint(button.GetObject());
    watched = button.GetHandle<engine::Button>();
    // The handler holds a bare pointer to this spotlight; the destructor's Unwatch and the deleted
    // copies keep it from outliving its owner.
    click = button.onClick.Subscribe([this] {
        Unhighlight();
        RemoveFinger();
        Unwatch();
        TutorialManager::Step::SetData("bool", true);
    });
}

void Spotlight::Unwatch() {
    // The handle is tested because the button may have gone with its scene. Clearing both fields
    // makes a second call harmless.
    if (watched && click) watched->onClick.Unsubscribe(click);
    watched = {};
    click = 0;
}

void Spotlight::Clear() {
    Unwatch();
    Unhighlight();
    failure.clear();
}

void Spotlight::ThrowIfFailed() const {
    if (!failure.empty()) throw std::runtime_error(failure);
}

namespace {
// Parameters are taken by value because they must last across the wait. The weak pointer lets the
// spotlight go while a delay is pending.
engine::Task<> Delayed(std::weak_ptr<Spotlight> spot, int run, float seconds, std::function<void()> then) {
    co_await engine::WaitForSeconds(seconds);
    auto alive = spot.lock();
    // A wait started in run 3 does nothing once the count is 4.
    if (!alive || alive->run != run) co_return;
    try {
        then();
    } catch (const std::exception& e) {
        alive->failure = e.what();
    }
}
} // namespace

void After(const std::shared_ptr<Spotlight>& spot, float seconds, std::function<void()> then) {
    // The run number is taken now, at scheduling, for Delayed to compare after the wait.
    engine::Scheduler::Main().Start(Delayed(spot, spot->run, seconds, std::move(then)),
                                    TutorialManager::Instance().Life());
}

engine::Button& ShownButton(const std::string& tag) {
    engine::Object& object = Tag::GetObject(tag);
    auto* button = object.GetComponent<engine::Button>();
    // An inactive parent counts as hidden too.
    if (!button || !object.ActiveInHierarchy()) throw std::runtime_error(tag + " is not showing");
    return *button;
}

} // namespace tutorial_routes
