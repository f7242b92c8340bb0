/*
 * Paints units as cards and as footprints on the deck's grid, and rebuilds that grid from the
 * working list Deck. A unit belongs to one root cell, and the other cells it covers hold a handle
 * to that root, so clearing or dragging any of them is passed on to it. PlaceNewUnits scans the
 * cells, places the units, trims entries it could not use, refreshes the owned list and commits;
 * when a unit does not fit, Fallback restores a list and places again. Setup must come first, as
 * it fixes the grid's size and makes the cells.
 */
#include "deck/DeckUnits.h"

#include "deck/TacticsManager.h"
#include "engine/assets/ObjectFiles.h"
#include "engine/rendering/Sprite.h"
#include "engine/rigs/Animator.h"
#include "engine/rigs/Rig.h"
#include "engine/rigs/RigData.h"
#include "engine/widgets/Canvas.h"
#include "foundation/ColorManager.h"
#include "foundation/GameDebug.h"
#include "foundation/Icons.h"
#include "foundation/Notifications.h"
#include "foundation/Preferences.h"
#include "server/ArmyBalance.h"
#include "server/UserManager.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace TacticsSystem {

namespace {

/// The template of a rig icon for balance entries that name a rig but no icon template of their own.
constexpr const char* kRigIconTemplate = "templates/deck/unit-rig-icon.json";

/// Scales a rig icon so that its bind pose fits its parent's rectangle, standing on the rectangle's bottom
/// edge: a four-cell tank and a soldier fill their cards alike.
void FitRig(engine::Object& shown, engine::Rig& rig) {
    const engine::RigData* data = rig.Data();
    auto* box = shown.Parent() ? shown.Parent()->GetComponent<engine::RectTransform>() : nullptr;
    auto* rect = shown.GetComponent<engine::RectTransform>();
    // Each slot is measured through its bone's bind matrix, so a rig without a skin or with fewer
    // matrices than bones is left unscaled.
    if (!data || !box || !rect || data->skins.empty() || data->bindWorld.size() < data->bones.size()) return;
    // The limits start inside out, so the first corner sets both. If no slot has a sprite they
    // stay that way, the extent is negative and the function returns without touching the icon.
    glm::vec2 low{1e9f, 1e9f}, high{-1e9f, -1e9f};
    for (std::size_t i = 0; i < data->slots.size(); ++i) {
        const engine::SlotData& slot = data->slots[i];
        // A negative attachment means the slot shows nothing in the bind pose, so it must not
        // widen the box.
        if (slot.attachment < 0 || i >= data->skins[0].regions.size()) continue;
        const engine::Region& region = data->skins[0].regions[i][static_cast<std::size_t>(slot.attachment)];
        if (!region.sprite) continue;
        for (const glm::vec2 corner : region.corners) {
            const glm::vec2 p = data->bindWorld[static_cast<std::size_t>(slot.bone)].Apply(corner);
            low = glm::min(low, p);
            high = glm::max(high, p);
        }
    }
    const glm::vec2 extent = high - low;
    if (extent.x <= 0 || extent.y <= 0) return;
    const glm::vec2 room = box->GetRect().Size();
    // The smaller ratio keeps the proportions and lets neither side overflow. For bounds from (-1,
    // -1) to (3, 3) in a room of 100 by 200, the ratios are 25 and 50, so the scale is 25.
    const float scale = std::min(room.x / extent.x, room.y / extent.y);
    rig.pixelsPerUnit = 1;
    shown.transform.SetLocalScale({scale, scale});
    rect->anchorMin = rect->anchorMax = {0.5f, 0};
    // Shifts the drawing so that its middle is on the anchor, the centre of the bottom edge, and
    // its lowest point is on that edge. With the bounds from (-1, -1) to (3, 3) and scale 25 this
    // gives (-25, 25).
    rect->anchoredPosition = {-(low.x + high.x) * 0.5f * scale, -low.y * scale};
}

} // namespace

// Picks the best picture there is: the balance's own icon template, then the shared template with
// the balance's rig put in, then the plain sprite. If a template cannot be instantiated, the
// sprite is used too. Just one of animatedParent and icon is left active, so the two never
// overlap.
void ShowUnitIcon(UnitBalanceManager::UnitLocalBalance* balance, engine::Object* animatedParent, engine::Image* icon) {
    // The old animated icon goes first, even when the new unit turns out to have only a sprite.
    DestroyChildren(animatedParent);
    engine::Object* animated = nullptr;
    if (balance && animatedParent) {
        if (!balance->spineIcon.empty()) {
            animated = engine::ObjectFiles::Instantiate(balance->spineIcon, animatedParent);
        } else if (!balance->spineAsset.empty()) {
            animated = engine::ObjectFiles::Instantiate(kRigIconTemplate, animatedParent);
            if (auto* rig = animated ? animated->GetComponentInChildren<engine::Rig>(true) : nullptr) {
                rig->SetRig(balance->spineAsset);
                if (auto* animator = rig->GetObject().GetComponent<engine::Animator>())
                    animator->SetController(balance->spineAsset);
                // Fitting comes after SetRig because it measures the rig's data, and after
                // instantiation under animatedParent because it needs the parent's rectangle.
                FitRig(*animated, *rig);
            }
        }
    }
    if (animated) {
        animatedParent->SetActive(true);
        if (icon) icon->GetObject().SetActive(false);
    } else {
        if (animatedParent) animatedParent->SetActive(false);
        if (icon) {
            icon->SetSprite(balance && !balance->icon.empty() ? engine::Sprites::Find(balance->icon) : nullptr);
            icon->GetObject().SetActive(true);
        }
    }
}

// ---- DataContainer ----

void DataContainer::Setup() {
    inDeckManager = InDeckUnitsManager::Instance.Get();
    tacticsManager = TacticsManager::Instance.Get();
    // DeSelected goes back to this colour, so Setup has to run before the container is first
    // selected; a later call would store the selection colour as the default.
    if (bg) defaultBGColor = bg->GetColor();
}

// A container that already shows this army is left alone, which saves building its animated icon
// again. To force a redraw, the container must be emptied first, as InDeckUnit::Repaint does.
bool DataContainer::Repaint(const Data* value) {
    if (value && data && value->army.UUID == data->army.UUID) return true;
    return Container::Repaint(value);
}

void DataContainer::ChangeHudProperties(const Data* value) {
    if (!value) return EmptyHudProperties();
    ShowUnitIcon(UnitBalanceManager::Instance().GetBalance(ArmyId(value->army)), spineIconParent.Get(), icon.Get());
    ShowLevel(value->army.Level);
}

// Also destroys the animated icon, so an empty container keeps no rig alive.
void DataContainer::EmptyHudProperties() {
    if (icon) {
        icon->SetSprite(nullptr);
        icon->GetObject().SetActive(false);
    }
    if (spineIconParent) {
        DestroyChildren(spineIconParent.Get());
        spineIconParent->SetActive(false);
    }
    if (levelText) levelText->SetEnabled(false);
}

void DataContainer::Selected() {
    isSelected = true;
    if (bg) bg->SetColor(ColorManager::Instance().tacticsSelectedDataContainerColor);
}

void DataContainer::DeSelected() {
    if (bg) bg->SetColor(defaultBGColor);
    isSelected = false;
}

float DataContainer::DragThreshold() const {
    TacticsManager* manager = TacticsManager::Instance.Get();
    return manager ? manager->DragThreshold : 0;
}

engine::ScrollView* DataContainer::ScrollView() const {
    TacticsManager* manager = TacticsManager::Instance.Get();
    return manager ? manager->UnitScrollView.Get() : nullptr;
}

void DataContainer::StartCarrying() {
    if (TacticsManager* manager = TacticsManager::Instance.Get()) manager->MakeClone(*this);
}

void DataContainer::Load(const nlohmann::json& json, engine::LoadContext& ctx) {
    Container::Load(json, ctx);
    ctx.Ref(json, "spineIconParent", spineIconParent);
}

// ---- InDeckUnit ----

void InDeckUnit::ChangeOccupacy(const TacticsSystem::Occupacy* value) {
    isOccupied = value ? *value : TacticsSystem::Occupacy{};
}

// A cell is in one of three states: free, root of a unit (its root is itself) or covered (its root
// is another cell). Only the last gives true, so a root handles its own calls and a covered cell
// passes them on.
bool InDeckUnit::IsCoveredByOther() const {
    return isOccupied.isOccupied && isOccupied.root && isOccupied.root.Get() != this;
}

// Places a unit with this cell as its root. The offsets in coords are relative to the root: with
// the root at (2, 1), the offset (1, 0) claims the cell (3, 1). Cells are marked one by one, so a
// false return can leave some of them marked while `data` is still empty; ClearUnits frees those.
bool InDeckUnit::Repaint(const Data* value) {
    if (!value) return RepaintNull();
    // A covered cell refuses a new unit rather than pushing out the one that covers it.
    if (IsCoveredByOther()) return false;
    if (!RepaintNull()) return false;
    InDeckUnitsManager* grid = InDeckUnitsManager::Instance.Get();
    if (!grid) return false;
    const auto self = GetHandle<InDeckUnit>();
    for (const Coord offset : value->coords) {
        // The root's own cell is marked last, once all the others have been claimed.
        if (offset == Coord{0, 0}) continue;
        const Coord target{coord.x + offset.x, coord.y + offset.y};
        if (!grid->CheckForValidCoord(target)) {
            GameDebug::Log(Format("new coord is out of bounds {0} {1} {2} {3}", offset.x, coord.x, offset.y, coord.y),
                           GameDebug::Custom);
            return false;
        }
        InDeckUnit* cell = grid->GetInDeckUnitFromCoord(target);
        if (!cell) {
            GameDebug::Log("This should NOT happend", GameDebug::Custom);
            return false;
        }
        const auto& covering = cell->Occupacy();
        // A cell marked as occupied whose root is gone does not count as taken; it is claimed
        // again below.
        if (covering.isOccupied && covering.root && covering.root.Get() != this) {
            GameDebug::Log("There is interference", GameDebug::Custom);
            return false;
        }
        if (!covering.isOccupied || !covering.root) cell->SetOccupacy({true, self});
    }
    isOccupied = {true, self};
    FitView(*value); // first, so the icon is fitted into the whole footprint
    // RepaintNull has emptied `data` by now, so the shortcut for an unchanged army does not skip
    // the drawing.
    DataContainer::Repaint(value);
    return true;
}

// Clears the whole unit from whichever of its cells is asked. A covered cell hands the call to its
// root, and as a root points to itself, that takes a single step.
bool InDeckUnit::RepaintNull() {
    if (IsCoveredByOther()) return isOccupied.root->RepaintNull();
    // The old value is kept because its coords are needed to free the covered cells. A moved-from
    // optional still counts as filled, hence the reset that follows.
    std::optional<Data> kept = std::move(data);
    data.reset();
    isOccupied = {};
    if (unitView) unitView->GetObject().SetActive(false);
    InDeckUnitsManager* grid = InDeckUnitsManager::Instance.Get();
    if (kept && ArmyId(kept->army) != 0 && grid) {
        for (const Coord offset : kept->coords) {
            if (offset == Coord{0, 0}) continue;
            const Coord target{coord.x + offset.x, coord.y + offset.y};
            if (!grid->CheckForValidCoord(target)) {
                GameDebug::Log("new coord is out of bounds", GameDebug::Custom);
                return false;
            }
            InDeckUnit* cell = grid->GetInDeckUnitFromCoord(target);
            if (!cell || !cell->Occupacy().isOccupied) {
                GameDebug::Log("This should NOT happend", GameDebug::Custom);
                return false;
            }
            // Only cells that name this one as their root may be freed; freeing another unit's
            // cell would break that unit's footprint.
            if (cell->Occupacy().root.Get() != this) {
                GameDebug::Log("There is interference", GameDebug::Custom);
                return false;
            }
            cell->ChangeOccupacy(nullptr);
        }
    }
    if (isSelected) DeSelected();
    // Calls the painting directly, since Repaint(nullptr) would lead straight back into this
    // method.
    ChangeHudProperties(nullptr);
    return true;
}

// Stretches the unit's view over all of its cells. The limits start at 0, so the root's own cell
// is included whatever the offsets are.
void InDeckUnit::FitView(const Data& value) {
    InDeckUnitsManager* grid = InDeckUnitsManager::Instance.Get();
    if (!unitView || !grid) return;
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (const Coord offset : value.coords) {
        minX = std::min(minX, offset.x);
        maxX = std::max(maxX, offset.x);
        minY = std::min(minY, offset.y);
        maxY = std::max(maxY, offset.y);
    }
    // The view spans the footprint's box; its centre is the mean of the two far corners' cells.
    const glm::vec2 low = grid->CellPosition({coord.x + minX, coord.y + minY});
    const glm::vec2 high = grid->CellPosition({coord.x + maxX, coord.y + maxY});
    const glm::vec2 cell = grid->CellPitch();
    // CellPosition measures from the top left corner, so the view is anchored there too.
    unitView->anchorMin = unitView->anchorMax = {0, 1};
    unitView->anchoredPosition = (low + high) * 0.5f;
    // abs is needed because x can run leftwards, which makes high - low negative. One pitch is
    // added since the difference goes from centre to centre: for two cells side by side with a
    // pitch of 110 it is 110, and the view becomes 220 wide.
    unitView->sizeDelta = glm::abs(high - low) + cell;
    unitView->GetObject().SetActive(true);
}

// Moves the highlight here and takes it from the cell that had it before, unless that one is
// selected: bg2 marks both highlight and selection, and a selected cell has to keep it.
void InDeckUnit::AddHighlight() {
    if (HighlightedUnit.Get() == this) return;
    if (bg2) bg2->GetObject().SetActive(true);
    if (auto* previous = HighlightedUnit.Get(); previous && previous->bg2 && !previous->isSelected)
        previous->bg2->GetObject().SetActive(false);
    HighlightedUnit = GetHandle<InDeckUnit>();
}

void InDeckUnit::RemoveHighlight() {
    if (bg2 && !isSelected) bg2->GetObject().SetActive(false);
}

void InDeckUnit::Selected() {
    DataContainer::Selected();
    if (bg2) bg2->GetObject().SetActive(true);
}

// The base call clears isSelected first; then bg2 goes off, whether or not the cell is
// highlighted.
void InDeckUnit::DeSelected() {
    DataContainer::DeSelected();
    if (bg2) bg2->GetObject().SetActive(false);
}

void InDeckUnit::OnDrag(const engine::PointerEvent& e) {
    // A unit can be picked up by any cell of its footprint.
    if (IsCoveredByOther()) return isOccupied.root->OnDrag(e);
    DataContainer::OnDrag(e);
}

void InDeckUnit::OnBeginDrag(const engine::PointerEvent&) { TacticsInputManager::DragObjectBeginDrag = true; }

void InDeckUnit::OnDestroy() {
    // The view and the highlight stand in the grid's layers, outside this cell.
    if (unitView) engine::Object::Destroy(&unitView->GetObject());
    if (bg2) engine::Object::Destroy(&bg2->GetObject());
}

void InDeckUnit::Load(const nlohmann::json& json, engine::LoadContext& ctx) {
    DataContainer::Load(json, ctx);
    ctx.Ref(json, "bg2", bg2);
    ctx.Ref(json, "unitView", unitView);
}

// ---- StoredUnit ----

bool StoredUnit::Repaint(const Data* value) {
    // Name, power level and badge are written before the base call, so they are refreshed even
    // when the base finds the same army and returns early.
    if (value) {
        if (auto* balance = UnitBalanceManager::Instance().GetBalance(ArmyId(value->army)))
            ShowName(UnitName.Get(), balance->GetName());
        if (UltimateLevelText) UltimateLevelText->SetText("SP LVL " + std::to_string(value->army.UltraPowerLevel));
        // The callback holds a copy of the handle instead of `this`, so it does not depend on this
        // entry still being there when the icon arrives.
        auto badge = Badge;
        IconSystem::IconManager::Instance().GetLevelIcon(static_cast<int>(value->army.Level),
                                                         [badge](const engine::Sprite* sprite) {
                                                             if (badge && sprite) badge->SetSprite(sprite);
                                                         });
    }
    return DataContainer::Repaint(value);
}

bool StoredUnit::Repaint(const Data* value, bool draggable) {
    SetDraggable(draggable);
    return Repaint(value);
}

void StoredUnit::OnScrollStarted() { TacticsInputManager::Scrolling = true; }

void StoredUnit::OnPickedUp() { TacticsInputManager::DragObjectBeginDrag = true; }

void StoredUnit::Load(const nlohmann::json& json, engine::LoadContext& ctx) {
    DataContainer::Load(json, ctx);
    ctx.Ref(json, "VisualUnitParent", VisualUnitParent);
    ctx.Ref(json, "UnitName", UnitName);
    ctx.Ref(json, "Badge", Badge);
    ctx.Ref(json, "UltimateLevelText", UltimateLevelText);
}

// ---- InDeckUnitsManager ----

void InDeckUnitsManager::Awake() { Instance = GetHandle<InDeckUnitsManager>(); }

// The sizes are read before MakeEmptyUnits, which builds the grid from them. `row` is the number
// of x positions and `col` the number of y positions; the loops and the cell table below all
// follow that.
void InDeckUnitsManager::Setup() {
    Instance = GetHandle<InDeckUnitsManager>();
    tacticsManager = TacticsManager::Instance.Get();
    row = tacticsManager ? tacticsManager->Rows : 0;
    col = tacticsManager ? tacticsManager->Cols : 0;
    Units.clear();
    RefreshDeck();
    MakeEmptyUnits();
}

void InDeckUnitsManager::RefreshDeck() {
    Reload(tacticsManager && tacticsManager->ActiveDeck ? TacticDeckData(*tacticsManager->ActiveDeck)
                                                        : TacticDeckData());
}

engine::GridLayout* InDeckUnitsManager::Layout() const { return tacticsManager ? tacticsManager->grid.Get() : nullptr; }

// The distance between the centres of neighbouring cells, gap included: a cell of 100 with a
// spacing of 10 gives 110.
glm::vec2 InDeckUnitsManager::CellPitch() const {
    engine::GridLayout* grid = Layout();
    return grid ? grid->cellSize + grid->spacing : glm::vec2{0, 0};
}

// Gives a cell's centre as an offset from the grid's top left corner. With row = 4, cell (1, 2) is
// child 2 * 4 + 1 = 9. If its top left is at (110, 220) and cells are 100 wide and high, the
// result is (160, -270); y is negated because the layout counts downwards and anchored positions
// upwards.
glm::vec2 InDeckUnitsManager::CellPosition(Coord c) const {
    engine::GridLayout* grid = Layout();
    if (!grid) return {0, 0};
    // Cells are laid out in creation order (y, then x), so cell (x, y) is child y * row + x.
    const glm::vec2 topLeft = grid->CellTopLeft(c.y * row + c.x, row * col);
    return {topLeft.x + grid->cellSize.x * 0.5f, -(topLeft.y + grid->cellSize.y * 0.5f)};
}

void InDeckUnitsManager::ShapeGrid() {
    engine::GridLayout* grid = Layout();
    if (!grid) return;
    // Row y of the board is a row of the layout, filled from the bottom. Column 0 is the board's outer
    // column: the left one for the left board, the right one otherwise.
    grid->columns = std::max(row, 1);
    grid->startCorner = Preferences::Side() == ::Side::Right ? engine::GridLayout::Corner::LowerRight
                                                             : engine::GridLayout::Corner::LowerLeft;
}

// The table gets its full size before the early return, filled with empty handles, so later
// lookups and loops stay in range even if no cell can be made.
void InDeckUnitsManager::MakeEmptyUnits() {
    AllInDeckUnits.assign(static_cast<std::size_t>(std::max(row, 0)),
                          std::vector<engine::Handle<InDeckUnit>>(static_cast<std::size_t>(std::max(col, 0))));
    if (!tacticsManager || !tacticsManager->InDeckUnitsParent) return;
    // Must precede the loop, because CellPosition asks the layout for places that depend on its
    // columns and start corner.
    ShapeGrid();
    for (int y = 0; y < col; ++y)
        for (int x = 0; x < row; ++x) {
            engine::Object* made = engine::ObjectFiles::Instantiate(tacticsManager->InDeckUnitPrefab,
                                                                    tacticsManager->InDeckUnitsParent.Get());
            auto* cell = made ? made->GetComponent<InDeckUnit>() : nullptr;
            if (!cell) {
                engine::log::Error("{}: the cell template has no InDeckUnit", tacticsManager->InDeckUnitPrefab);
                // The place in the table keeps an empty handle, which is why the users of the
                // table check what they get.
                continue;
            }
            made->SetName("Cell " + std::to_string(x) + "," + std::to_string(y));
            // The unit's view and the highlight draw above all cells, so a footprint is never covered. Their
            // layers have the cells' rectangle and stand where the grid puts the cell.
            auto lift = [&](engine::Object* part, engine::RectTransform* layer) {
                if (!part || !layer) return;
                part->SetParent(&layer->GetObject());
                if (auto* rect = part->GetComponent<engine::RectTransform>()) {
                    rect->anchorMin = rect->anchorMax = {0, 1};
                    rect->anchoredPosition = CellPosition({x, y});
                }
            };
            lift(cell->unitView ? &cell->unitView->GetObject() : nullptr, unitsLayer.Get());
            lift(cell->bg2 ? &cell->bg2->GetObject() : nullptr, highlightLayer.Get());
            cell->Setup();
            cell->ChangeOccupacy(nullptr);
            cell->Repaint(nullptr);
            if (cell->bg2) cell->bg2->GetObject().SetActive(false);
            // Repaint and FitView work out the footprint from coord, so it must match the cell's
            // place in the table.
            cell->coord = {x, y};
            AllInDeckUnits[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = cell->GetHandle<InDeckUnit>();
        }
}

// Returns null for a place off the board or a cell that was not made. The extra test on x covers a
// call before MakeEmptyUnits, when the table is still empty.
InDeckUnit* InDeckUnitsManager::GetInDeckUnitFromCoord(Coord c) const {
    if (!CheckForValidCoord(c) || static_cast<std::size_t>(c.x) >= AllInDeckUnits.size()) return nullptr;
    return AllInDeckUnits[static_cast<std::size_t>(c.x)][static_cast<std::size_t>(c.y)].Get();
}

bool InDeckUnitsManager::Repaint(bool isFromBase) {
    ClearUnits();
    if (tacticsManager) tacticsManager->DeckUnitUsedCapacity = 0;
    return PlaceNewUnits(isFromBase);
}

// Clears in two passes, and their order matters. RepaintNull walks a unit's footprint and stops at
// a cell that is not marked, so the marks have to be intact during the first pass; only then may
// the second wipe them all.
void InDeckUnitsManager::ClearUnits() {
    Units.clear();
    for (auto& column : AllInDeckUnits)
        for (auto& handle : column)
            if (InDeckUnit* cell = handle.Get()) cell->RepaintNull();
    // A failed placement may have marked cells that no root owns any more: free them whatever happened.
    for (auto& column : AllInDeckUnits)
        for (auto& handle : column)
            if (InDeckUnit* cell = handle.Get()) {
                cell->ChangeOccupacy(nullptr);
                if (cell->data) cell->Repaint(nullptr);
            }
}

// Places the units in scan order, y first and then x, whatever their order in Deck. Expects a
// cleared grid and a used count of 0, as Repaint and Fallback provide. Deck is not changed during
// the scan, so `index` still points at the right entry when it goes to Fallback.
bool InDeckUnitsManager::PlaceNewUnits(bool isFromBase) {
    TacticsManager* manager = tacticsManager ? tacticsManager : TacticsManager::Instance.Get();
    if (!manager) return false;
    std::vector<bool> placed(Deck.data.size(), false);
    std::set<std::string> uuids;
    for (int y = 0; y < col; ++y)
        for (int x = 0; x < row; ++x) {
            // Takes the first entry at this cell; another one with the same coordinates is not
            // looked at and stays unplaced.
            const auto it = std::find_if(Deck.data.begin(), Deck.data.end(), [&](const UnitCoords& e) {
                return e.X == static_cast<std::uint32_t>(x) && e.Y == static_cast<std::uint32_t>(y);
            });
            if (it == Deck.data.end()) continue;
            const auto index = static_cast<std::size_t>(it - Deck.data.begin());
            const UserArmy* owned = FindOwned(it->UUID);
            if (!owned) {
                GameDebug::Log("The deck names an army the account does not own: " + it->UUID, GameDebug::Custom);
                continue; // dropped below, so the save never sends it
            }
            InDeckUnit* cell = GetInDeckUnitFromCoord({x, y});
            const Data shown(*owned);
            // A UUID that was placed before makes the whole placement fail, unlike an army that is
            // not owned, which is only skipped.
            const bool twice = !uuids.insert(it->UUID).second;
            const bool ok = !twice && cell && cell->Repaint(&shown);
            // Each unit counts as one, however many cells it covers. The count is tested before
            // `ok`, so a unit that is both too many and badly placed still leads to the toast.
            // With UnitSlots at 7, the eighth owned unit found brings the count to 8 and fails.
            manager->DeckUnitUsedCapacity += 1;
            if (manager->DeckUnitUsedCapacity > manager->UnitSlots) {
                // Only for the player's own edit: the fallback's rebuild of the last good deck (isFromBase)
                // can meet the count again when that deck came stored with too many units, and one edit
                // shows one toast.
                if (!isFromBase)
                    if (auto* toast = ToastNotificationManager::Instance().MakeToast())
                        toast
                            ->SetText(Localization::LocalizationManager::Instance().GetText(
                                "You need exactly 7 units in your deck!"))
                            .Show();
                GameDebug::Log("You cant have this much units ", GameDebug::Custom);
                return Fallback(isFromBase, index);
            }
            if (!ok) return Fallback(isFromBase, index);
            // `ok` guarantees that `cell` is not null here.
            Units.push_back(cell->GetHandle<InDeckUnit>());
            placed[index] = true;
        }
    // Placements the scan never reached (off the grid, a second one at a cell) or that name no owned army
    // leave the deck, so each of those units shows in the owned list again.
    TacticDeckData kept;
    for (std::size_t i = 0; i < Deck.data.size(); ++i)
        if (placed[i]) kept.data.push_back(Deck.data[i]);
    Deck = std::move(kept);
    // The owned list is refreshed and the deck committed only after Deck was trimmed, so both see
    // just the units that stand on the grid.
    if (auto* stored = StoredUnitsManager::Instance.Get()) stored->Repaint(Deck);
    Commit();
    manager->DeckChanged = true;
    manager->ShowCounts();
    GameDebug::Log("Repainted the deck", GameDebug::Custom);
    return true;
}

// Wipes what the failed attempt had placed and builds again from the restored list. The result is
// false in any case, because it answers for the list that was refused. Passing true keeps the
// second attempt from showing another toast.
bool InDeckUnitsManager::Fallback(bool isFromBase, std::size_t failed) {
    GameDebug::Log("cannot repaint the deck", GameDebug::Custom);
    // Restore comes first because PlaceNewUnits reads Deck; the count is reset as well, since the
    // failed attempt has already added to it.
    Restore(isFromBase, failed);
    ClearUnits();
    if (tacticsManager) tacticsManager->DeckUnitUsedCapacity = 0;
    PlaceNewUnits(true);
    return false;
}

void InDeckUnitsManager::Load(const nlohmann::json& json, engine::LoadContext& ctx) {
    ctx.Ref(json, "unitsLayer", unitsLayer);
    ctx.Ref(json, "highlightLayer", highlightLayer);
}

// ---- StoredUnitsManager ----

void StoredUnitsManager::Awake() { Instance = GetHandle<StoredUnitsManager>(); }

engine::Object* StoredUnitsManager::EntryParent() const {
    TacticsManager* manager = TacticsManager::Instance.Get();
    return manager ? manager->StoredUnitsParent.Get() : nullptr;
}

std::string StoredUnitsManager::EntryTemplate() const {
    TacticsManager* manager = TacticsManager::Instance.Get();
    return manager ? manager->StoredUnitPrefab : std::string();
}

void StoredUnitsManager::PaintNewEntry(StoredUnit& entry, const Data& shown) {
    // The base draws animated icons under spineIconParent, so it has to point at this entry's own
    // parent before the first Repaint.
    entry.spineIconParent = entry.VisualUnitParent;
    entry.SetDraggable(false);
    entry.Repaint(&shown);
}

void StoredUnitsManager::Setup() {
    Instance = GetHandle<StoredUnitsManager>();
    OwnedList::Setup();
}

// The predicate tells OwnedList whether a unit with this UUID stands in the given deck.
void StoredUnitsManager::Repaint(const TacticDeckData& deck) {
    OwnedList::Repaint([&deck](const std::string& uuid) {
        return std::any_of(deck.data.begin(), deck.data.end(), [&](const UnitCoords& c) { return c.UUID == uuid; });
    });
}

} // namespace TacticsSystem
