/*
 * Turns touches into edits of the working deck. Update moves a carried copy, reads touch 0 into
 * static flags and then handles one flag: a tap selects or moves an item, a release drops the copy
 * on what lies under it. Clone takes the item out of the place it is shown in, though not out of
 * the deck list. DropOff first puts it back, then has TacticsManager edit the list and rebuild,
 * and last parks the copy, so each Clone needs a DropOff after it.
 */
#include "deck/TacticsInput.h"

#include "deck/TacticsManager.h"
#include "engine/input/Input.h"
#include "engine/rendering/Sprite.h"
#include "engine/widgets/Canvas.h"
#include "foundation/GameDebug.h"
#include "foundation/Utility.h"
#include "server/ArmyBalance.h"

namespace TacticsSystem {

namespace {

/// Where a parked copy waits, far outside every screen.
constexpr glm::vec2 kParking{2000, 2000};

glm::vec2 PointerScreen() {
    if (engine::Input::TouchCount() > 0) return engine::Input::GetTouch(0).position;
    return engine::Input::MousePosition();
}

/// Where the gesture being handled began. A drag is only known once the finger has moved, and a quick one
/// is by then over the next item: it picks up what the finger went down on.
glm::vec2 GestureStart() {
    if (engine::Input::TouchCount() > 0) return engine::Input::GetTouch(0).startPosition;
    return engine::Input::MousePosition();
}

template <typename T>
T* ContainerOf(engine::Object* hit) {
    // A hit may be a child graphic such as an icon, so the search goes up through the parents.
    return hit ? hit->GetComponentInParent<T>() : nullptr;
}

} // namespace

DataContainer* UnitContainerOf(engine::Object* hit) { return ContainerOf<DataContainer>(hit); }
SpellDataContainer* SpellContainerOf(engine::Object* hit) { return ContainerOf<SpellDataContainer>(hit); }

// ---- TacticsInputManager ----

void TacticsInputManager::Setup(CloneObject* clone, SpellCloneObject* spellClone) {
    cloneObj = clone ? clone->GetHandle<CloneObject>() : engine::Handle<CloneObject>();
    spellCloneObj = spellClone ? spellClone->GetHandle<SpellCloneObject>() : engine::Handle<SpellCloneObject>();
    tacticsManager = TacticsManager::Instance.Get();
    // The flags are static and outlast the panel, so a gesture left from the last opening is
    // dropped here.
    DragObjectBeginDrag = DragObjectEndDrag = Scrolling = false;
}

void TacticsInputManager::Update() {
    const bool unitCloning = cloneObj && cloneObj->IsCloning();
    const bool spellCloning = spellCloneObj && spellCloneObj->IsCloning();
    // The copies move first, so the cell lit and the drop target are the ones under the copy this frame.
    if (unitCloning) cloneObj->Follow();
    if (spellCloning) spellCloneObj->Follow();
    if (engine::Input::TouchCount() > 0) {
        const engine::Touch touch = engine::Input::GetTouch(0);
        if (touch.phase == engine::TouchPhase::Moved && unitCloning) {
            // The centre of the copy picks the cell, not the finger. HandleRelease drops at the
            // same point, so the lit cell is the one that takes the unit.
            const glm::vec2 at = engine::Canvas::WorldToScreen(cloneObj->GetTransform().Position());
            for (const engine::UIHit& hit : Utility::GetTouchedUI(at))
                if (auto* cell = dynamic_cast<InDeckUnit*>(UnitContainerOf(hit.object))) cell->AddHighlight();
        } else if (touch.phase == engine::TouchPhase::Ended) {
            if (unitCloning || spellCloning)
                DragObjectEndDrag = true;
            else if (!Scrolling)
                DragObjectBeginDrag = true; // a tap; the release of a scroll is none
            Scrolling = false;
            if (InDeckUnit* lit = InDeckUnit::HighlightedUnit.Get()) lit->RemoveHighlight();
            // Forgotten, so the next drag lights this cell afresh when it passes over it first.
            InDeckUnit::HighlightedUnit.Reset();
        }
    }
    // A tap or drag start goes first and returns; a release flagged in the same frame keeps its
    // flag for the next Update.
    if (DragObjectBeginDrag) {
        HandleTap();
        DragObjectBeginDrag = false;
        return;
    }
    if (DragObjectEndDrag) {
        HandleRelease();
        DragObjectEndDrag = false;
    }
}

bool TacticsInputManager::InDrawer(engine::Object* hit) const {
    TacticsManager* manager = TacticsManager::Instance.Get();
    engine::Object* drawer = manager && manager->showSpellButton ? &manager->showSpellButton->GetObject() : nullptr;
    return hit && drawer && (hit == drawer || hit->IsChildOf(*drawer));
}

void TacticsInputManager::HandleTap() {
    for (const engine::UIHit& hit : Utility::GetTouchedUI(GestureStart())) {
        if (DataContainer* container = UnitContainerOf(hit.object)) {
            // An entry that cannot be dragged has its unit in the deck already. The tap ends here
            // and leaves an earlier selection as it was.
            if (auto* entry = dynamic_cast<StoredUnit*>(container); entry && !entry->IsDraggable()) return;
            if (DataContainer* selected = DataContainer::SelectedContainer.Get()) {
                if (cloneObj) {
                    // The move runs through Clone and DropOff within this one call, so a tap
                    // follows the same rules as a drag. Taps on A and then on B drop A on B.
                    cloneObj->Clone(*selected);
                    cloneObj->DropOff(container);
                }
                selected->GetDeSelected();
            } else {
                // Any cell of a footprint picks up the unit rooted there.
                if (auto* cell = dynamic_cast<InDeckUnit*>(container); cell && cell->IsCoveredByOther())
                    container = cell->Occupacy().root.Get();
                // A tap at (3, 1) on a unit rooted at (2, 1) has been turned into its root by now,
                // the cell that holds the data to carry.
                container->GetSelected();
            }
            return;
        }
        if (SpellDataContainer* container = SpellContainerOf(hit.object)) {
            if (auto* entry = dynamic_cast<StoredSpell*>(container); entry && !entry->IsDraggable()) return;
            if (SpellDataContainer* selected = SpellDataContainer::SelectedContainer.Get()) {
                if (spellCloneObj) {
                    spellCloneObj->Clone(*selected);
                    spellCloneObj->DropOff(container);
                }
                selected->GetDeSelected();
            } else {
                container->GetSelected();
            }
            return;
        }
        if (InDrawer(hit.object)) return; // the drawer covers the owned units under it
    }
}

void TacticsInputManager::HandleRelease() {
    const bool spell = spellCloneObj && spellCloneObj->IsCloning();
    engine::Component* clone = spell ? static_cast<engine::Component*>(spellCloneObj.Get()) : cloneObj.Get();
    if (!clone) return;
    const glm::vec2 at = engine::Canvas::WorldToScreen(clone->GetTransform().Position());
    for (const engine::UIHit& hit : Utility::GetTouchedUI(at)) {
        // A copy takes only containers of its own kind: a spell released over a grid cell passes
        // it by and goes on to the next hit.
        if (spell) {
            if (SpellDataContainer* target = SpellContainerOf(hit.object)) return spellCloneObj->DropOff(target);
        } else if (DataContainer* target = UnitContainerOf(hit.object)) {
            return cloneObj->DropOff(target);
        }
        // Containers are tested before the drawer, so one lying on the drawer can take the drop.
        // Bare drawer ends the search, and the item goes back to the owned list instead of to a
        // cell hidden below.
        if (InDrawer(hit.object)) break;
    }
    if (spell)
        spellCloneObj->DropOff(nullptr);
    else
        cloneObj->DropOff(nullptr);
}

// ---- Clones ----

void CloneBase::PlaceAt(glm::vec2 world) {
    auto* rect = GetObject().GetComponent<engine::RectTransform>();
    engine::RectTransform* parent = rect ? rect->ParentRect() : nullptr;
    if (!rect || !parent) return GetTransform().SetPosition(world);
    // The layout pass writes the local position from the anchors: set the anchored position that lands there.
    const glm::vec2 local = parent->GetObject().transform.InverseTransformPoint(world);
    // The anchor point is the middle of the two anchors inside the parent. With a parent from
    // (-100, -50) of size (200, 100) and both anchors at (0, 0), it is (-100, -50), so a local
    // point (30, 20) needs the anchored position (130, 70).
    const engine::Rect area = parent->GetRect();
    const glm::vec2 anchor = area.Min() + area.Size() * (rect->anchorMin + rect->anchorMax) * 0.5f;
    rect->anchoredPosition = local - anchor;
    // Applied at once, because Update and HandleRelease read this position in the same frame.
    rect->Apply();
}

void CloneBase::Follow() { PlaceAt(engine::Canvas::ScreenToWorld(PointerScreen()) + Offset); }

void CloneBase::Update() {
    if (Carrying()) Follow();
}

void CloneBase::Park() {
    PlaceAt(kParking);
    GetObject().SetActive(false);
    // Clone turned the spell list's scrolling off. DropOff ends here on each path, so the list
    // does not stay locked after a carry.
    if (TacticsManager* manager = TacticsManager::Instance.Get(); manager && manager->SpellScrollView)
        manager->SpellScrollView->SetEnabled(true);
}

void CloneBase::Load(const nlohmann::json& json, engine::LoadContext& ctx) {
    ctx.Ref(json, "icon", icon);
    Offset = ctx.Get(json, "Offset", Offset);
}

void CloneObject::Clone(DataContainer& target) {
    GameDebug::Log(Format("Cloning {0}", reinterpret_cast<std::uintptr_t>(&target.GetObject())), GameDebug::Custom);
    // An empty container picks nothing up: clonedFrom is not set, and a DropOff that follows a tap
    // only parks the copy.
    if (!target.data) return;
    auto* balance = UnitBalanceManager::Instance().GetBalance(ArmyId(target.data->army));
    GetObject().SetActive(true);
    clonedFrom = target.GetHandle<DataContainer>();
    // Copied before the source is emptied below; DropOff paints the cell again from this copy.
    clonedData = target.data;
    PlaceAt(engine::Canvas::ScreenToWorld(PointerScreen()) + Offset);
    // The copy shows the unit as its owned entry does: the animated icon where there is one.
    ShowUnitIcon(balance, spineIconParent.Get(), icon.Get());
    TacticsManager* manager = TacticsManager::Instance.Get();
    if (manager && manager->SpellScrollView) manager->SpellScrollView->SetEnabled(false);
    if (auto* entry = dynamic_cast<StoredUnit*>(&target))
        entry->SetDraggable(false);
    else if (auto* cell = dynamic_cast<InDeckUnit*>(&target))
        cell->Repaint(nullptr);
    else
        GameDebug::LogError("This should NOT happend", GameDebug::Custom);
}

void CloneObject::DropOff(DataContainer* target) {
    DataContainer* source = clonedFrom.Get();
    TacticsManager* manager = TacticsManager::Instance.Get();
    // The source gets its unit back before any edit, because SwapTwoUnits refuses a source without
    // data. If the edit is refused, the source already shows what it did before.
    if (source) {
        if (auto* entry = dynamic_cast<StoredUnit*>(source))
            entry->SetDraggable(true);
        else if (auto* cell = dynamic_cast<InDeckUnit*>(source); cell && clonedData)
            cell->Repaint(&*clonedData);
    }
    // Both ids are read before the swap, since the rebuild changes what the two containers show.
    const std::uint32_t fromId = clonedData ? clonedData->army.ID : 0;
    if (source && manager) {
        if (target) {
            const std::uint32_t toId = target->ShownId();
            if (manager->SwapTwoUnits(source, target) && manager->SwapedUnits.Count() > 0)
                manager->SwapedUnits.Invoke(source, target, fromId, toId);
        } else if (manager->SwapOut(source) && manager->SwapedOut.Count() > 0) {
            manager->SwapedOut.Invoke(source, fromId);
        }
    }
    clonedFrom.Reset();
    clonedData.reset();
    Park();
}

void CloneObject::Load(const nlohmann::json& json, engine::LoadContext& ctx) {
    CloneBase::Load(json, ctx);
    ctx.Ref(json, "spineIconParent", spineIconParent);
}

void SpellCloneObject::Clone(SpellDataContainer& target) {
    GameDebug::Log(Format("Cloning {0}", reinterpret_cast<std::uintptr_t>(&target.GetObject())), GameDebug::Custom);
    if (!target.data) return;
    auto* balance = SpellBalanceManager::Instance().GetBalance(ArmyId(target.data->army));
    GetObject().SetActive(true);
    clonedFrom = target.GetHandle<SpellDataContainer>();
    clonedData = target.data;
    PlaceAt(engine::Canvas::ScreenToWorld(PointerScreen()) + Offset);
    // A spell without a balance or icon clears the sprite, so the icon of the last one carried
    // does not stay.
    if (icon) icon->SetSprite(balance && !balance->icon.empty() ? engine::Sprites::Find(balance->icon) : nullptr);
    TacticsManager* manager = TacticsManager::Instance.Get();
    if (manager && manager->showSpellButton) manager->showSpellButton->ForceIsOpen(true);
    if (manager && manager->SpellScrollView) manager->SpellScrollView->SetEnabled(false);
    if (auto* entry = dynamic_cast<StoredSpell*>(&target))
        entry->SetDraggable(false);
    else if (auto* slot = dynamic_cast<InDeckSpell*>(&target))
        slot->Repaint(nullptr);
    else
        GameDebug::LogError("This should NOT happend", GameDebug::Custom);
}

// Works in the order of CloneObject::DropOff, restoring before the edit, but raises no event. A
// null target sends the spell back to the owned list through SwapOut.
void SpellCloneObject::DropOff(SpellDataContainer* target) {
    SpellDataContainer* source = clonedFrom.Get();
    TacticsManager* manager = TacticsManager::Instance.Get();
    if (source) {
        if (auto* entry = dynamic_cast<StoredSpell*>(source))
            entry->SetDraggable(true);
        else if (auto* slot = dynamic_cast<InDeckSpell*>(source); slot && clonedData)
            slot->Repaint(&*clonedData);
    }
    if (source && manager) {
        if (target)
            manager->SwapTwoUnits(source, target);
        else
            manager->SwapOut(source);
    }
    clonedFrom.Reset();
    clonedData.reset();
    Park();
}

} // namespace TacticsSystem
