// "chest-basics": the chest slots, taught on the player's tutorial chest. A locked chest is opened in
// detail, its unlock started, opened again and skipped with medals; an unlocking one starts at the skip; an
// unlocked one is only tapped and claimed. Without a tutorial chest there is nothing to teach, and the
// lesson counts as done at once.
//
// The steps finish on the tap itself, not on the server's answer, so a refused unlock or skip still ends
// the lesson. A target that isn't there or isn't showing (the chest's slot gone, the skip button hidden
// because the unlock never started) ends it unfinished instead of leaving the menu blocked.
#include "engine/core/Log.h"
#include "engine/widgets/RectTransform.h"
#include "foundation/Tag.h"
#include "menu/chests/TimeChestHolder.h"
#include "server/UserManager.h"
#include "tutorial/routes/Moves.h"
#include "tutorial/routes/Routes.h"

#include <memory>
#include <stdexcept>

namespace tutorial_routes {

namespace {

using Step = TutorialManager::Step;
using Styles = TutorObject::TutorStyles;
using ServerConnection::ChestStates;
using ServerConnection::UserChest;
constexpr const char* kMainCanvas = "main-canvas";
constexpr const char* kTutorialChest = "Tutorial_Chest";
constexpr float kPanelSettles = 1.0f; // seconds for the details panel to open or close
// Over the details panel and over the opened chest's rewards the tutor speaks from the top of the screen, over
// the panel's title, so that what the chest holds stays in view.
constexpr float kOverTheChest = 215;
// Standing there beside the skip, the tutor keeps right of the spell cards' title.
constexpr float kSkipAside = 160;

const UserChest* FindTutorialChest() {
    const auto& user = UserManager::Instance().UserData;
    if (!user) return nullptr;
    for (const auto& chest : user->Chests)
        if (chest.Chest && chest.Chest->Name == kTutorialChest) return &chest;
    return nullptr;
}

// The slot showing the chest found in the first step.
TimeChestHolder& TutorialSlot() {
    const auto chest = Step::GetData<UserChest>("chest");
    engine::Object& row = Tag::GetObject("chest-holder-panel");
    for (const auto& child : row.Children()) {
        auto* slot = child->GetComponent<TimeChestHolder>();
        if (!slot || !slot->data() || !slot->clickButton) continue;
        if (slot->data()->ID == chest.ID) return *slot;
    }
    throw std::runtime_error("the tutorial chest has no slot");
}

bool Tapped() { return Step::GetData<bool>("bool"); }

} // namespace

void MakeChestBasicRoute(TutorialManager& manager) {
    auto spot = std::make_shared<Spotlight>();
    TutorialManager::Route route;
    route.routeName = TutorialManager::CHEST_BASIC_ROUTE_ID;

    Step one(1);
    one.OnSetup = [spot](Step& s) {
        ++spot->run;
        spot->Clear();
        Step::SetData("Check", false);
        const UserChest* chest = FindTutorialChest();
        if (!chest) {
            // Nothing to teach: done for good.
            auto& tutorial = TutorialManager::Instance();
            tutorial.SetStep(TutorialManager::CHEST_BASIC_ROUTE_ID,
                             tutorial.Routes.at(TutorialManager::CHEST_BASIC_ROUTE_ID).MaxStep);
            s.nextStep = -1;
            Step::SetData("Check", true);
            return;
        }
        BlockCanvas(kMainCanvas);
        Step::SetData("chest", *chest);
        switch (chest->State) {
        case ChestStates::LOCK:
            Bubble("chest-tutor-step1", Styles::Idle, {-100, 0});
            break;
        case ChestStates::UNLOCKED:
            s.nextStep = 3;
            Step::SetData("Check", true);
            break;
        case ChestStates::UNLOCKING:
            s.nextStep = 5;
            Step::SetData("Check", true);
            break;
        }
    };
    one.OnCondition = [](Step&) { return Step::GetData<bool>("Check") || Pressed(); };
    one.OnDispose = [](Step&) {
        if (!Step::GetData<bool>("Check")) RemoveBubble();
    };
    route.AddStep(std::move(one));

    Step two(2);
    two.OnSetup = [](Step&) { Bubble("chest-tutor-step2", Styles::Idle, {-200, 0}); };
    two.OnCondition = [](Step&) { return Pressed(); };
    two.OnDispose = [](Step&) { RemoveBubble(); };
    route.AddStep(std::move(two));

    // Tap the chest: a locked one opens its details, an unlocked one is claimed and opens.
    Step three(3);
    three.OnSetup = [spot](Step& s) {
        Step::SetData("bool", false);
        TimeChestHolder& slot = TutorialSlot();
        Bubble("chest-tutor-step3", Styles::Idle).Flip();
        if (Step::GetData<UserChest>("chest").State == ChestStates::UNLOCKED) s.nextStep = 7;
        spot->PointAndWatch(*slot.clickButton);
    };
    three.OnCondition = [](Step&) { return Tapped(); };
    three.OnDispose = [](Step&) { RemoveBubble(); };
    route.AddStep(std::move(three));

    // Start the unlock in the details panel.
    Step four(4);
    four.OnSetup = [spot](Step&) {
        Step::SetData("bool", false);
        After(spot, kPanelSettles, [spot] {
            engine::Button& start = ShownButton("chest-time-unlock-button");
            Bubble("chest-tutor-step4", Styles::Idle, {-200, kOverTheChest});
            spot->PointAndWatch(start);
        });
    };
    four.OnCondition = [spot](Step&) {
        spot->ThrowIfFailed();
        return Tapped();
    };
    four.OnDispose = [](Step&) { RemoveBubble(); };
    route.AddStep(std::move(four));

    // Open the unlocking chest again...
    Step five(5);
    five.OnSetup = [spot](Step&) {
        BlockCanvas(kMainCanvas);
        Step::SetData("bool", false);
        After(spot, kPanelSettles, [spot] {
            TimeChestHolder& slot = TutorialSlot();
            Bubble("chest-tutor-step5", Styles::Idle, {100, 0}).Flip();
            spot->PointAndWatch(*slot.clickButton);
        });
    };
    five.OnCondition = [spot](Step&) {
        spot->ThrowIfFailed();
        return Tapped();
    };
    route.AddStep(std::move(five)); // the bubble stays up through the skip

    // ...and skip the rest of its time with medals.
    Step six(6);
    six.OnSetup = [spot](Step&) {
        Step::SetData("bool", false);
        After(spot, kPanelSettles, [spot] {
            engine::Button& skip = ShownButton("chest-gem-unlock-button");
            // The tutor of the last step stays and steps up, clear of the panel's contents.
            if (Tag::HasTag("tutor"))
                if (auto* rect = Tag::GetObject<engine::RectTransform>("tutor"))
                    rect->anchoredPosition = {kSkipAside, kOverTheChest};
            spot->PointAndWatch(skip);
        });
    };
    six.OnCondition = [spot](Step&) {
        spot->ThrowIfFailed();
        return Tapped();
    };
    six.OnDispose = [](Step&) { RemoveBubble(); };
    route.AddStep(std::move(six));

    Step seven(7);
    seven.OnSetup = [spot](Step& s) {
        Step::SetData("bool", false);
        s.nextStep = -1;
        After(spot, kPanelSettles, [] {
            Bubble("chest-tutor-step6", Styles::Idle, {-200, kOverTheChest});
            Step::SetData("bool", true);
        });
    };
    seven.OnCondition = [spot](Step&) {
        spot->ThrowIfFailed();
        return Tapped() && Pressed();
    };
    seven.OnDispose = [](Step&) {
        GiveMenuTouchesBack();
        RemoveBubble();
    };
    route.AddStep(std::move(seven));

    route.OnAbort = [spot] {
        ++spot->run; // a wait still pending does nothing
        spot->Clear();
        RemoveBubble();
        RemoveFinger();
        if (Tag::HasTag(kMainCanvas)) GiveMenuTouchesBack();
    };
    manager.AddRoute(std::move(route));
}

} // namespace tutorial_routes
