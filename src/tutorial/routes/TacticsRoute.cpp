// "tactics-basics": deck building on the tactics panel. After a word of introduction the player drags an
// owned unit from the list onto the grid in place of the gunner, opens the spell drawer, reads a last word
// and leaves by the back button, which saves the deck. Throughout, only the objects a step names take
// touches.
//
// A move that doesn't put the taught unit into the deck (dropped back on the list, a unit moved onto
// itself, two other units swapped) repeats the lesson from the drag, so the unit taught is never a spare
// gunner. A lesson that finds nothing to teach with (no owned unit but gunners outside the deck, no gunner
// in it) ends unfinished.
#include "deck/DeckUnits.h"
#include "deck/TacticsManager.h"
#include "engine/core/Log.h"
#include "engine/tweens/Tweens.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/RectTransform.h"
#include "foundation/Tag.h"
#include "server/ArmyBalance.h"
#include "tutorial/routes/Moves.h"
#include "tutorial/routes/Routes.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

namespace tutorial_routes {

namespace {

using Step = TutorialManager::Step;
using Styles = TutorObject::TutorStyles;
using TacticsSystem::DataContainer;
using TacticsSystem::TacticsManager;
constexpr const char* kMainCanvas = "main-canvas";
constexpr std::uint32_t kGunner = 1; // the army the taught unit takes the place of
constexpr float kUnitOnFinger = 0.8f;

// What the lesson changed on the panel, so that its end, or an abort, can put it back.
struct Panel {
    std::vector<engine::Handle<engine::Object>> rayCastEnabledObjects;
    engine::Handle<TacticsManager> tactics;
    engine::SubscriptionId swaped = 0, swapedOut = 0;
    engine::Handle<engine::Button> back;
    engine::SubscriptionId backClick = 0;

    Panel() = default;
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;
    ~Panel() { Unhook(); }

    // Only the given objects take touches afterwards. One kept from the last step keeps its own touches.
    void RemoveAllRayCastsExceptThese(std::vector<engine::Object*> objects) {
        BlockCanvas(kMainCanvas);
        for (auto& handle : rayCastEnabledObjects)
            if (handle && std::find(objects.begin(), objects.end(), handle.Get()) == objects.end())
                TutorialManager::RemoveVisibleOutOfBlack(*handle);
        rayCastEnabledObjects.clear();
        for (engine::Object* object : objects) {
            LetTouch(*object);
            rayCastEnabledObjects.push_back(object->GetHandle());
        }
    }
    void EnableDefaultRayCasts() {
        for (auto& handle : rayCastEnabledObjects)
            if (handle) TutorialManager::RemoveVisibleOutOfBlack(*handle);
        rayCastEnabledObjects.clear();
        if (Tag::HasTag(kMainCanvas)) GiveMenuTouchesBack();
    }
    void Unhook() {
        if (tactics) {
            tactics->SwapedUnits.Unsubscribe(swaped);
            tactics->SwapedOut.Unsubscribe(swapedOut);
        }
        tactics = {};
        swaped = swapedOut = 0;
        if (back && backClick) back->onClick.Unsubscribe(backClick);
        back = {};
        backClick = 0;
    }
};

void Retag(const std::string& name, engine::Object& object) {
    Tag::RemoveTag(name);
    Tag::AddTag(name, object);
}

TacticsManager& Tactics() {
    auto* tactics = Tag::GetObject<TacticsManager>("TacticsManager");
    if (!tactics) throw std::runtime_error("TacticsManager names no tactics panel");
    return *tactics;
}

// An entry of the owned list with the unit it shows.
struct Shown {
    TacticsSystem::StoredUnit& entry;
    const TacticsSystem::UserArmy& army;
};

// The first owned unit outside the deck that isn't a gunner. A gunner dropped onto the gunner is a move of a
// unit onto its own kind, which repeats the drag: taught a spare gunner, the player could never pass it.
Shown FirstUnitOutside(TacticsManager& tactics) {
    if (tactics.storedUnitsManager)
        for (auto& handle : tactics.storedUnitsManager->StoredUnits) {
            TacticsSystem::StoredUnit* entry = handle.Get();
            if (!entry || !entry->GetObject().ActiveInHierarchy() || !entry->data) continue;
            const TacticsSystem::UserArmy& army = entry->data->army;
            if (TacticsSystem::ArmyId(army) != kGunner) return {*entry, army};
        }
    throw std::runtime_error("every owned unit but the gunners is in the deck");
}

TacticsSystem::InDeckUnit& GunnerCell(TacticsManager& tactics) {
    if (tactics.inDeckUnitsManager)
        for (auto& handle : tactics.inDeckUnitsManager->Units)
            if (TacticsSystem::InDeckUnit* cell = handle.Get();
                cell && cell->data && TacticsSystem::ArmyId(cell->data->army) == kGunner)
                return *cell;
    throw std::runtime_error("the deck has no gunner");
}

// The anchored position that puts a rectangle's pivot at a world point, as the layout places it.
glm::vec2 Anchored(engine::RectTransform& rect, glm::vec2 world) {
    engine::Object& object = rect.GetObject();
    auto* parent = object.Parent() ? object.Parent()->GetComponent<engine::RectTransform>() : nullptr;
    if (!parent) return world;
    const glm::vec2 local = object.Parent()->transform.InverseTransformPoint(world);
    const engine::Rect area = parent->GetRect();
    return local - (area.Min() + area.Size() * (rect.anchorMin + rect.anchorMax) * 0.5f);
}

// Where a press lands on the object: the middle of its rectangle, wherever its pivot stands.
glm::vec2 Middle(const engine::Object& object) {
    auto* rect = object.GetComponent<engine::RectTransform>();
    if (!rect) return object.transform.Position();
    glm::vec2 corners[4];
    rect->WorldCorners(corners);
    return (corners[0] + corners[2]) / 2.0f;
}

// The finger carries the unit from its entry a little aside and on to the cell, then starts over.
void CarryingFinger(const Shown& taught, engine::Object& cell) {
    TacticsSystem::StoredUnit& entry = taught.entry;
    const glm::vec2 from = Middle(entry.GetObject());
    const glm::vec2 to = Middle(cell);
    const glm::vec2 fromScreen = engine::Canvas::WorldToScreen(from), toScreen = engine::Canvas::WorldToScreen(to);
    engine::log::Info("tutorial: a drag hint from {} {} to {} {} on the screen", std::lround(fromScreen.x),
                      std::lround(fromScreen.y), std::lround(toScreen.x), std::lround(toScreen.y));
    TutorialFinger* finger = TutorialManager::Instance().MakeFinger(from, from, 0.5f);
    engine::Tweens::Kill(*finger); // its tapping in place gives way to the carrying below
    auto* rect = finger->GetObject().GetComponent<engine::RectTransform>();
    if (!rect) return;
    engine::Object& unit = engine::Object::Create("Unit", &finger->GetObject());
    auto& unitRect = unit.AddComponent<engine::RectTransform>();
    if (entry.spineIconParent)
        if (auto* shown = entry.spineIconParent->GetComponent<engine::RectTransform>())
            unitRect.sizeDelta = shown->GetRect().Size();
    unit.transform.SetLocalScale({kUnitOnFinger, kUnitOnFinger});
    unit.SetAsFirstSibling();
    TacticsSystem::ShowUnitIcon(UnitBalanceManager::Instance().GetBalance(TacticsSystem::ArmyId(taught.army)), &unit,
                                nullptr);
    const glm::vec2 start = Anchored(*rect, from), aside = Anchored(*rect, from - glm::vec2{2, 0}),
                    end = Anchored(*rect, to);
    auto handle = rect->GetHandle<engine::RectTransform>();
    engine::Tweens::NewSequence(*finger)
        .Append(engine::Tweens::AnchorPos(*rect, aside, 0.75f))
        .Append(engine::Tweens::AnchorPos(*rect, end, 1.5f))
        .AppendCallback([handle, start] {
            if (handle) handle->anchoredPosition = start;
        })
        .SetLoops(-1);
}

} // namespace

void MakeTacticsBasicRoute(TutorialManager& manager) {
    auto panel = std::make_shared<Panel>();
    TutorialManager::Route route;
    route.routeName = TutorialManager::TACTICS_BASIC_ROUTE_ID;

    Step one(1);
    one.OnSetup = [panel](Step&) {
        panel->Unhook();
        panel->RemoveAllRayCastsExceptThese({});
        Bubble("intruduction-to-tactic-scene1", Styles::Idle);
    };
    one.OnCondition = [](Step&) { return Pressed(); };
    one.OnDispose = [](Step&) { RemoveBubble(); };
    route.AddStep(std::move(one));

    // Drag an owned unit out of the list.
    Step two(2);
    two.OnSetup = [panel](Step&) {
        TacticsManager& tactics = Tactics();
        const Shown taught = FirstUnitOutside(tactics);
        TacticsSystem::InDeckUnit& target = GunnerCell(tactics);
        Retag("unit", taught.entry.GetObject());
        Bubble("intruduction-to-tactic-scene2", Styles::Pointing, {-150, 0});
        CarryingFinger(taught, target.GetObject());
        Step::SetData<std::uint32_t>("unit-id", taught.army.ID);
        panel->RemoveAllRayCastsExceptThese({&taught.entry.GetObject()});
    };
    two.OnCondition = [](Step&) { return !Tag::GetObject("unit").ActiveSelf(); };
    two.OnDispose = [](Step&) {
        RemoveBubble();
        RemoveFinger();
    };
    route.AddStep(std::move(two));

    // ...and drop it on the gunner.
    Step three(3);
    three.OnSetup = [panel](Step& s) {
        s.nextStep = 4;
        Step::SetData("swaped-units", false);
        TacticsManager& tactics = Tactics();
        TacticsSystem::InDeckUnit& gunner = GunnerCell(tactics);
        panel->Unhook();
        panel->tactics = tactics.GetHandle<TacticsManager>();
        Step* self = &s;
        panel->swaped = tactics.SwapedUnits.Subscribe(
            [self](DataContainer*, DataContainer*, std::uint32_t fromId, std::uint32_t toId) {
                const auto taught = Step::GetData<std::uint32_t>("unit-id");
                engine::log::Info("comparing {} and {} and {}", taught, fromId, toId);
                if (fromId == toId || (fromId != taught && toId != taught)) {
                    engine::log::Info("reverting step");
                    self->nextStep = 2;
                }
                Step::SetData("swaped-units", true);
            });
        panel->swapedOut = tactics.SwapedOut.Subscribe([self](DataContainer*, std::uint32_t) {
            engine::log::Info("reverting step");
            self->nextStep = 2;
            Step::SetData("swaped-units", true);
        });
        Retag("from-unit", gunner.GetObject());
        const glm::vec2 at = Middle(gunner.GetObject());
        TutorialManager::Instance().MakeFinger(at, at, 0.5f);
        panel->RemoveAllRayCastsExceptThese({&Tag::GetObject("unit"), &gunner.GetObject()});
    };
    three.OnCondition = [](Step&) { return Step::GetData<bool>("swaped-units"); };
    three.OnDispose = [panel](Step&) {
        Tag::RemoveTag("from-unit");
        RemoveFinger();
        Tag::RemoveTag("unit");
        panel->Unhook();
    };
    route.AddStep(std::move(three));

    // Open the spell drawer.
    Step four(4);
    four.OnSetup = [panel](Step&) {
        Bubble("intruduction-to-tactic-scene3", Styles::Idle).Flip();
        engine::Object& drawer = Tag::GetObject("ShowSpellButtonBehaviour");
        Retag("spellSlider", drawer);
        // The finger presses on the drawer's tab, the one part of it that shows while it is shut.
        auto* slider = drawer.GetComponent<TacticsSystem::ShowSpellButtonBehaviour>();
        const glm::vec2 at = Middle(slider && slider->spellsButton ? slider->spellsButton->GetObject() : drawer);
        TutorialManager::Instance().MakeFinger(at, at, 0.75f)->Flip();
        panel->RemoveAllRayCastsExceptThese({&drawer});
    };
    four.OnCondition = [](Step&) {
        auto* drawer = Tag::GetObject<TacticsSystem::ShowSpellButtonBehaviour>("ShowSpellButtonBehaviour");
        return drawer && drawer->isOpen;
    };
    four.OnDispose = [](Step&) {
        RemoveBubble();
        RemoveFinger();
        Tag::RemoveTag("spellSlider");
    };
    route.AddStep(std::move(four));

    Step five(5);
    five.OnSetup = [](Step&) { Bubble("intruduction-to-tactic-scene4", Styles::Idle); };
    five.OnCondition = [](Step&) { return Pressed(); };
    five.OnDispose = [](Step&) { RemoveBubble(); };
    route.AddStep(std::move(five));

    // Leave by the back button, which saves the deck.
    Step six(6);
    six.OnSetup = [panel](Step& s) {
        Step::SetData("bool", false);
        engine::Button& back = ShownButton("exit-strategy-scene-button");
        Bubble("intruduction-to-tactic-scene5", Styles::Idle);
        const glm::vec2 at = Middle(back.GetObject());
        TutorialManager::Instance().MakeFinger(at, at, 0.75f);
        Step* self = &s;
        Panel* watching = panel.get(); // which takes this hook away before it goes
        panel->back = back.GetHandle<engine::Button>();
        panel->backClick = back.onClick.Subscribe([watching, self] {
            self->nextStep = -1;
            if (watching->back && watching->backClick) watching->back->onClick.Unsubscribe(watching->backClick);
            watching->back = {};
            watching->backClick = 0;
            Step::SetData("bool", true);
        });
        panel->RemoveAllRayCastsExceptThese({&back.GetObject()});
    };
    six.OnCondition = [](Step&) { return Step::GetData<bool>("bool"); };
    six.OnDispose = [panel](Step&) {
        RemoveBubble();
        panel->RemoveAllRayCastsExceptThese({});
        RemoveFinger();
        // The currency panel stands on the main canvas, whose touches come back here.
        panel->EnableDefaultRayCasts();
    };
    route.AddStep(std::move(six));

    route.OnAbort = [panel] {
        panel->Unhook();
        RemoveBubble();
        RemoveFinger();
        for (const char* name : {"unit", "from-unit", "spellSlider"})
            Tag::RemoveTag(name);
        panel->EnableDefaultRayCasts();
    };
    manager.AddRoute(std::move(route));
}

} // namespace tutorial_routes
