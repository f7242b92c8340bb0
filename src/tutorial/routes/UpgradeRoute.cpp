// "upgrade-basics": with the rest of the main menu blocked, the tutor points at the first unit card, then
// twice at the first row's upgrade button (once to see the next level, once to confirm), waits for the
// server to confirm an upgrade, and gives the menu its touches back.
#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "engine/widgets/ScrollView.h"
#include "foundation/Tag.h"
#include "menu/MainMenuManager.h"
#include "menu/upgrade/UpgradePanel.h"
#include "menu/upgrade/UpgradeRows.h"
#include "server/UserManager.h"
#include "tutorial/routes/Moves.h"
#include "tutorial/routes/Routes.h"

#include <memory>
#include <stdexcept>

namespace tutorial_routes {

namespace {

using Step = TutorialManager::Step;
using Styles = TutorObject::TutorStyles;
constexpr const char* kMainCanvas = "main-canvas";
constexpr glm::vec2 kBesideTheRows{200, 0};

// What the route changed on the screen, so that its end, or an abort, can put it back.
struct Screen {
    engine::Handle<engine::ScrollView> frozenList;
    engine::Handle<engine::Object> highlighted;
    engine::Handle<engine::Button> watchedButton;
    engine::SubscriptionId click = 0, upgraded = 0;

    void Unhighlight() {
        if (highlighted) TutorialManager::RemoveVisibleOutOfBlack(*highlighted);
        highlighted = {};
    }
    void Highlight(engine::Object& object) {
        Unhighlight();
        TutorialManager::MakeVisibleOutOfBlack(object);
        highlighted = object.GetHandle();
    }
    void Unwatch() {
        if (watchedButton && click) watchedButton->onClick.Unsubscribe(click);
        watchedButton = {};
        click = 0;
        if (upgraded) UserManager::Instance().OnUnitUpgraded.Unsubscribe(upgraded);
        upgraded = 0;
    }
    void ThawList() {
        if (frozenList) frozenList->SetEnabled(true);
        frozenList = {};
    }
};

// The upgrade screen that is showing.
SelectionsManager& UnitSection() {
    std::vector<UpgradePanel*> panels;
    for (const auto& root : engine::Runtime::Main().ActiveScene().Roots())
        root->GetComponentsInChildren(panels);
    for (UpgradePanel* panel : panels)
        if (panel->GetObject().ActiveInHierarchy() && panel->unitSelectionsManager)
            return *panel->unitSelectionsManager;
    throw std::runtime_error("no upgrade screen with unit cards is showing");
}

engine::Button& FirstUpgradeButton() {
    SelectionsManager& units = UnitSection();
    auto* row = units.detailList.empty() ? nullptr : dynamic_cast<UnitDetail*>(units.detailList.front().Get());
    engine::Button* button = row ? row->unitUpgradeButton() : nullptr;
    if (!button) throw std::runtime_error("the first unit has no upgrade row");
    return *button;
}

// The menu's input comes back through a new raycaster, which the menu's lock must reach from now on.
void GiveTheMenuItsTouches() {
    engine::Raycaster* raycaster = UnblockCanvas(kMainCanvas);
    if (auto* menu = MainMenuManager::Instance()) menu->graphicRaycaster = raycaster->GetHandle<engine::Raycaster>();
}

} // namespace

void MakeBasicUpgradeRoute(TutorialManager& manager) {
    auto screen = std::make_shared<Screen>();
    TutorialManager::Route route;
    route.routeName = TutorialManager::UPGRADE_BASIC_ROUTE_ID;

    Step one(1);
    one.OnSetup = [](Step&) {
        BlockCanvas(kMainCanvas);
        Bubble("upgrade-tutor-step1", Styles::Idle);
    };
    one.OnCondition = [](Step&) { return Pressed(); };
    one.OnDispose = [](Step&) { RemoveBubble(); };
    route.AddStep(std::move(one));

    Step two(2);
    two.OnSetup = [screen](Step&) {
        Step::SetData("bool", false);
        Bubble("upgrade-tutor-step2", Styles::Pointing).Flip();
        SelectionsManager& units = UnitSection();
        SelectionCard* card = units.unitSelection.empty() ? nullptr : units.unitSelection.front().Get();
        if (!card || !card->clickButton) throw std::runtime_error("the upgrade screen has no unit card");
        // The list stays put while the finger points into it.
        if (units.cardParent && units.cardParent->Parent())
            if (auto* list = units.cardParent->Parent()->GetComponent<engine::ScrollView>()) {
                list->SetEnabled(false);
                screen->frozenList = list->GetHandle<engine::ScrollView>();
            }
        engine::Button& button = *card->clickButton;
        screen->Highlight(button.GetObject());
        TapHint(button.GetObject());
        screen->watchedButton = button.GetHandle<engine::Button>();
        screen->click = button.onClick.Subscribe([screen] {
            screen->Unhighlight();
            screen->Unwatch();
            Step::SetData("bool", true);
        });
    };
    two.OnCondition = [](Step&) { return Step::GetData<bool>("bool"); };
    two.OnDispose = [screen](Step&) {
        RemoveBubble();
        RemoveFinger();
        screen->ThawList();
    };
    route.AddStep(std::move(two));

    Step three(3);
    three.OnSetup = [screen](Step&) {
        Step::SetData("bool", false);
        Bubble("upgrade-tutor-step3", Styles::Idle, kBesideTheRows);
        engine::Button& button = FirstUpgradeButton();
        screen->Highlight(button.GetObject());
        TapHint(button.GetObject());
        // This press only shows the next level; the row itself turns the button into its confirmation.
        screen->watchedButton = button.GetHandle<engine::Button>();
        screen->click = button.onClick.Subscribe([screen] {
            screen->Unhighlight();
            screen->Unwatch();
            Step::SetData("bool", true);
        });
    };
    three.OnCondition = [](Step&) { return Step::GetData<bool>("bool"); };
    three.OnDispose = [](Step&) {
        RemoveBubble();
        RemoveFinger();
    };
    route.AddStep(std::move(three));

    Step four(4);
    four.OnSetup = [screen](Step&) {
        Step::SetData("bool", false);
        Bubble("upgrade-tutor-step4", Styles::Idle, kBesideTheRows);
        engine::Button& button = FirstUpgradeButton();
        screen->Highlight(button.GetObject());
        TapHint(button.GetObject());
        // Done when the server confirms an upgrade; a refused one leaves the button there for another try.
        screen->upgraded =
            UserManager::Instance().OnUnitUpgraded.Subscribe([screen](const ServerConnection::UserArmy&) {
                screen->Unhighlight();
                screen->Unwatch();
                Step::SetData("bool", true);
            });
    };
    four.OnCondition = [](Step&) { return Step::GetData<bool>("bool"); };
    four.OnDispose = [](Step&) {
        RemoveBubble();
        RemoveFinger();
    };
    route.AddStep(std::move(four));

    Step five(5);
    five.OnSetup = [](Step& s) {
        Bubble("upgrade-tutor-step5", Styles::Idle);
        s.nextStep = -1;
    };
    five.OnCondition = [](Step&) { return Pressed(); };
    five.OnDispose = [](Step&) {
        RemoveBubble();
        GiveTheMenuItsTouches();
        engine::log::Info("upgrade tutorial ended");
    };
    route.AddStep(std::move(five));

    route.OnAbort = [screen] {
        screen->Unwatch();
        screen->Unhighlight();
        screen->ThawList();
        RemoveBubble();
        RemoveFinger();
        if (Tag::HasTag(kMainCanvas)) GiveTheMenuItsTouches();
    };
    manager.AddRoute(std::move(route));
}

} // namespace tutorial_routes
