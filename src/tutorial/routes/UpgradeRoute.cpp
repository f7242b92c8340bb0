// "upgrade-basics": with the rest of the main menu blocked, the tutor points at the first unit card, then
// twice at the first row's upgrade button (once to see the next level, once to confirm), waits for the
// server to confirm an upgrade, and gives the menu its touches back.
#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "engine/widgets/ScrollView.h"
#include "foundation/Tag.h"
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
// Beside the rows and below the first, whose upgrade button the finger points at.
constexpr glm::vec2 kBesideTheRows{200, -215};

// What the route changed on the screen beside its spotlight, so that its end, or an abort, can put it back.
struct Screen {
    Spotlight spot;
    engine::Handle<engine::ScrollView> frozenList;
    engine::SubscriptionId upgraded = 0;

    void Unwatch() {
        spot.Unwatch();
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

// The first card, frozen in its list while the finger points into it.
engine::Button& FirstCard(Screen& screen) {
    SelectionsManager& units = UnitSection();
    SelectionCard* card = units.unitSelection.empty() ? nullptr : units.unitSelection.front().Get();
    if (!card || !card->clickButton) throw std::runtime_error("the upgrade screen has no unit card");
    if (units.cardParent && units.cardParent->Parent())
        if (auto* list = units.cardParent->Parent()->GetComponent<engine::ScrollView>()) {
            list->SetEnabled(false);
            screen.frozenList = list->GetHandle<engine::ScrollView>();
        }
    return *card->clickButton;
}

// The first row's upgrade button, once its next level is within the player's stars and cards: a lesson that
// pointed at an upgrade that can't go through would wait for it for ever, with the menu blocked.
engine::Button& UpgradeButton(Screen&) {
    engine::Button& button = FirstUpgradeButton();
    const auto* row = dynamic_cast<const UnitDetail*>(UnitSection().detailList.front().Get());
    const UpgradeHalf& half = row->unitHalf;
    if (!half.current || !half.next) throw std::runtime_error("the first unit is at its top level");
    const auto& user = UserManager::Instance().UserData;
    if (!user || user->Star < half.current->NeededStar || row->Copy().Cards < half.current->NeededCard)
        throw std::runtime_error("the first unit's upgrade can't be paid for");
    return button;
}

// A step that points at a button and is done at its press, whatever the press does (the card lists its
// rows; the first press of the upgrade button only shows the next level, and the row itself turns the
// button into its confirmation).
Step PressStep(int id, const std::shared_ptr<Screen>& screen, const std::string& key, Styles style, glm::vec2 at,
               bool flip, engine::Button& (*target)(Screen&)) {
    Step step(id);
    step.OnSetup = [=](Step&) {
        Step::SetData("bool", false);
        TutorObject& bubble = Bubble(key, style, at);
        if (flip) bubble.Flip();
        screen->spot.PointAndWatch(target(*screen));
    };
    step.OnCondition = [](Step&) { return Step::GetData<bool>("bool"); };
    step.OnDispose = [screen](Step&) {
        RemoveBubble();
        RemoveFinger();
        screen->ThawList();
    };
    return step;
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

    route.AddStep(PressStep(2, screen, "upgrade-tutor-step2", Styles::Pointing, {0, 0}, true, FirstCard));
    route.AddStep(PressStep(3, screen, "upgrade-tutor-step3", Styles::Idle, kBesideTheRows, false, UpgradeButton));

    Step four(4);
    four.OnSetup = [screen](Step&) {
        Step::SetData("bool", false);
        Bubble("upgrade-tutor-step4", Styles::Idle, kBesideTheRows);
        engine::Button& button = FirstUpgradeButton();
        screen->spot.Highlight(button.GetObject());
        TapHint(button.GetObject());
        // Done when the server confirms an upgrade; a refused one leaves the button there for another try.
        screen->upgraded =
            UserManager::Instance().OnUnitUpgraded.Subscribe([screen](const ServerConnection::UserArmy&) {
                screen->spot.Unhighlight();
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
        GiveMenuTouchesBack();
        engine::log::Info("upgrade tutorial ended");
    };
    route.AddStep(std::move(five));

    route.OnAbort = [screen] {
        screen->Unwatch();
        screen->spot.Clear();
        screen->ThawList();
        RemoveBubble();
        RemoveFinger();
        if (Tag::HasTag(kMainCanvas)) GiveMenuTouchesBack();
    };
    manager.AddRoute(std::move(route));
}

} // namespace tutorial_routes
