/*
 * Builds the lesson routes, decides whether one is to be shown, and runs it as a coroutine.
 * Control goes from HasTutorial through ShowRoute to Run, which walks the route's steps and
 * updates its running, abandoned and progress fields. Run holds raw pointers into Routes, so the
 * map must not be rebuilt during a run. OnSetup has to build the routes before GetTutorialState
 * copies progress, because that fills in only the routes it finds.
 */
#include "tutorial/runner/TutorialManager.h"

#include "engine/assets/LoadContext.h"
#include "engine/assets/ObjectFiles.h"
#include "engine/core/Log.h"
#include "engine/tasks/Scheduler.h"
#include "engine/tweens/Tweens.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/RectTransform.h"
#include "foundation/Format.h"
#include "foundation/GlobalData.h"
#include "foundation/LoadScreen.h"
#include "foundation/Tag.h"
#include "server/RestfulManager.h"
#include "server/UserManager.h"
#include "tutorial/runner/TutorObject.h"

#include <exception>

// By default step 3 leads to step 4; a nextStep of -1 ends the route. Constructing a step also
// empties the scratch store that all steps share, so one built during a run would drop what that
// run had stored.
TutorialManager::Step::Step(int stepID) : StepID(stepID), nextStep(stepID + 1), builtStepID(stepID) {
    builtNextStep = nextStep;
    tempData.clear();
}

// Matches the current StepID, which a branch may have changed, and the first match wins. The
// pointer goes into the steps vector, so adding a step can invalidate it.
TutorialManager::Step* TutorialManager::Route::GetStepByID(int id) {
    for (auto& step : steps)
        if (step.StepID == id) return &step;
    return nullptr;
}

void TutorialManager::Route::AddStep(Step step) {
    // What the builder set is what every run starts from.
    step.builtStepID = step.StepID;
    // Only a nextStep set before this call becomes the baseline. One set inside OnSetup, like the
    // -1 of the upgrade route's step 5, lasts until Rewind puts back 6, and the next run's set-up
    // must set it again.
    step.builtNextStep = step.nextStep;
    // The highest id, not the number of steps, is what IsFinished compares with. A route without
    // steps keeps 0 and so counts as finished from the start.
    if (step.StepID > MaxStep) MaxStep = step.StepID;
    steps.push_back(std::move(step));
}

void TutorialManager::OnSetup() {
    // The build's switches, as its pre-build step would have copied them into this asset.
    const auto& build = GlobalData::Instance().BuildConfig;
    // A switch counts as on if either the asset or the build turns it on; the build can't turn one
    // off. The build's test route is used only when the asset names none.
    IsTesting = IsTesting || build.TutorialIsTesting;
    IsFullUnlocked = IsFullUnlocked || build.TutorialIsFullUnlocked;
    if (testRoute.empty()) testRoute = build.TutorialTestingPath;
    Routes.clear();
    for (const auto& builder : routeBuilders)
        builder(*this);
}

TutorialManager::Route& TutorialManager::AddRoute(Route route) {
    // The name is copied out first because the route itself is moved in the next call. A second
    // route with the same name replaces the first.
    std::string name = route.routeName;
    return Routes.insert_or_assign(std::move(name), std::move(route)).first->second;
}

engine::Task<> TutorialManager::GetTutorialState() {
    const auto& user = UserManager::Instance().UserData;
    // Without a user or saved entries the routes keep the progress they have, and saved ids that
    // match no route are skipped.
    if (user && user->Tutorial && user->Tutorial->Datas)
        for (const auto& entry : *user->Tutorial->Datas)
            if (auto it = Routes.find(entry.ID); it != Routes.end()) it->second.PlayerReachedStep = entry.Step;
    co_return;
}

bool TutorialManager::HasTutorial(const std::string& routeID) {
    // Test mode shows its one route whatever its progress; otherwise a finished or abandoned one isn't offered.
    if (IsTesting ? testRoute.empty() || testRoute != routeID : IsFullUnlocked) return false;
    auto it = Routes.find(routeID);
    if (it == Routes.end()) {
        engine::log::Error("TUTORIAL: no route found with name {}", routeID);
        return false;
    }
    // With a MaxStep of 5, a saved step of 4 still shows the route, from its first step, and a
    // saved step of 5 doesn't.
    if (!IsTesting && (it->second.abandoned || it->second.IsFinished())) return false;
    ShowRoute(it->second); // a route already running goes on as it is
    return true;
}

void TutorialManager::ShowRoute(Route& route) {
    if (route.running) return;
    // Set before the coroutine starts, so a second call in the same frame returns early instead of
    // starting a second run.
    route.running = true;
    engine::Scheduler::Main().Start(Run(this, &route, life), life);
}

namespace {
// Runs one of a step's actions; false, with the error in the log, when it threw.
template <typename F>
bool Guarded(const std::string& route, int step, F&& action) {
    // An exception that got out of here would end Run before it cleared the running flag and
    // called OnAbort, leaving the route marked as running.
    try {
        action();
        return true;
    } catch (const std::exception& e) {
        engine::log::Error("Tutorial {} step {}: {}", route, step, e.what());
    } catch (...) {
        engine::log::Error("Tutorial {} step {}: an unknown error", route, step);
    }
    return false;
}
} // namespace

engine::Task<> TutorialManager::Run(TutorialManager* self, Route* route, engine::WeakLife alive) {
    // Comes before FirstStep is read, since the starting id must be the built one and not a number
    // left by an earlier run's branch.
    for (auto& step : route->steps)
        step.Rewind();
    bool failed = false;
    Step* first = route->FirstStep();
    int id = first ? first->StepID : -1;
    while (id != -1) {
        Step* step = route->GetStepByID(id);
        if (!step) {
            engine::log::Error("{}", Format("Tutorial {0} has no stepID {1}", route->routeName, id));
            failed = true;
            break;
        }
        if (!step->OnCondition) {
            engine::log::Error("Tutorial {} step {}: no condition", route->routeName, id);
            failed = true;
            break;
        }
        engine::log::Info("tutorial {}: step {}", route->routeName, id);
        if (step->OnSetup && !Guarded(route->routeName, id, [&] { step->OnSetup(*step); })) {
            failed = true;
            break;
        }
        bool done = false;
        // The first check follows the set-up in the same frame, so a condition that already holds
        // costs no wait. If the condition throws, done is still false and the run counts as
        // failed. The step's OnDispose is then skipped, so OnAbort has to undo what the set-up
        // did.
        for (;;) {
            if (!Guarded(route->routeName, id, [&] { done = step->OnCondition(*step); })) break;
            if (done) break;
            co_await engine::NextFrame();
        }
        if (!done || (step->OnDispose && !Guarded(route->routeName, id, [&] { step->OnDispose(*step); }))) {
            failed = true;
            break;
        }
        engine::log::Info("tutorial {}: step {} done", route->routeName, id);
        co_await engine::WaitForSecondsRealtime(0.1f);
        // The manager may have gone during the wait, and the route and its steps with it, so
        // nothing of theirs may be read before this check.
        if (alive.expired()) co_return;
        // Read after all three actions, so any of them can choose the branch.
        const int next = step->nextStep;
        // Replaying a finished route doesn't overwrite its progress with a lower step. The step's
        // current StepID is saved, not the id it was found by, so a step that renumbers itself
        // records the new number.
        if (!self->IsTesting && !route->IsFinished()) self->SetStep(route->routeName, step->StepID);
        id = next;
    }
    route->running = false;
    if (failed) {
        // HasTutorial checks this outside test mode; ShowRoute doesn't, so a direct call can still
        // run the route.
        route->abandoned = true;
        if (route->OnAbort) Guarded(route->routeName, id, [&] { route->OnAbort(); });
    }
}

void TutorialManager::SetStep(const std::string& routeID, int step) {
    // Memory is updated before the request goes out, so IsFinished counts the step without waiting
    // for the server.
    if (auto it = Routes.find(routeID); it != Routes.end()) it->second.PlayerReachedStep = step;
    ServerConnection::Messages::Command::SetTutorial body;
    body.ID = routeID;
    body.Step = step;
    ServerConnection::Restful::RestfulManager::Instance().SetTutorial(body, {}, {}, true);
}

TutorialFinger* TutorialManager::MakeFinger(glm::vec2 start, glm::vec2 end, float duration) {
    LoadScreenManager* screen = LoadScreenManager::Instance();
    if (!screen || !screen->Canvas) throw std::runtime_error("no persistent canvas to show the finger on");
    // Inside this class the plain name TutorialFinger is the asset reference; the component type
    // needs the leading `::`.
    engine::Object* object = engine::ObjectFiles::Instantiate(TutorialFinger.path, &screen->Canvas->GetObject());
    auto* finger = object ? object->GetComponent<::TutorialFinger>() : nullptr;
    if (!finger) {
        // Otherwise the wrong template's object would stay on the persistent canvas after the
        // throw.
        if (object) engine::Object::Destroy(object);
        throw std::runtime_error(TutorialFinger.path + " holds no TutorialFinger");
    }
    Tag::AddTag("finger", *object);
    finger->ShowDown(true);
    auto handle = finger->GetHandle<::TutorialFinger>();
    // On the canvas the layout places the finger by its anchored position, which the points become: a world
    // position set directly would be undone by the next layout pass.
    auto* rect = object->GetComponent<engine::RectTransform>();
    auto* parentRect = object->Parent() ? object->Parent()->GetComponent<engine::RectTransform>() : nullptr;
    const auto anchored = [&](glm::vec2 world) {
        const glm::vec2 local = object->Parent()->transform.InverseTransformPoint(world);
        const engine::Rect area = parentRect->GetRect();
        // The midpoint of the anchors in the parent's local space. With area.x -400, width 800 and
        // both x anchors 0 it lies at -400, so a point at local x 100 gets an anchored x of 500.
        const glm::vec2 anchor{area.x + area.width * (rect->anchorMin.x + rect->anchorMax.x) / 2,
                               area.y + area.height * (rect->anchorMin.y + rect->anchorMax.y) / 2};
        return local - anchor;
    };
    auto move = [&](glm::vec2 world) {
        return rect && parentRect ? engine::Tweens::AnchorPos(*rect, anchored(world), duration)
                                  : engine::Tweens::Move(*object, world, duration);
    };
    if (rect && parentRect)
        rect->anchoredPosition = anchored(start);
    else
        object->transform.SetPosition(start);
    // One loop moves to the end pressed and back lifted, then presses again for the next, so a
    // duration of 0.5 makes a loop of one second. The targets are worked out now and don't follow
    // a later change of the parent's size. The callbacks test a handle because the finger can be
    // destroyed while the loop is endless.
    engine::Tweens::NewSequence(*finger)
        .Append(move(end))
        .AppendCallback([handle] {
            if (handle) handle->ShowDown(false);
        })
        .Append(move(start))
        .AppendCallback([handle] {
            if (handle) handle->ShowDown(true);
        })
        .SetLoops(-1);
    return finger;
}

void TutorialManager::MakeVisibleOutOfBlack(engine::Object& object) {
    // An object that already has a raycaster keeps it and gets no second one.
    if (!object.GetComponent<engine::Raycaster>()) object.AddComponent<engine::Raycaster>();
}

void TutorialManager::RemoveVisibleOutOfBlack(engine::Object& object) {
    // Our canvases need no canvas of their own for this, so only the raycaster goes; it stops taking touches
    // now, and the object goes with it at the end of the frame.
    if (auto* raycaster = object.GetComponent<engine::Raycaster>()) {
        raycaster->SetEnabled(false);
        engine::Object::Destroy(raycaster);
    }
}

void TutorialManager::Load(const nlohmann::json& json, engine::LoadContext& ctx) {
    tutorObject = ctx.Require(json, "tutorObject", engine::AssetRef{});
    TutorialFinger = ctx.Require(json, "TutorialFinger", engine::AssetRef{});
    IsFullUnlocked = ctx.Get(json, "IsFullUnlocked", false);
    IsTesting = ctx.Get(json, "IsTesting", false);
    testRoute = ctx.Get<std::string>(json, "testRoute", "");
}
