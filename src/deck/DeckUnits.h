#pragma once
// The unit half of the deck panel: the grid of cells (InDeckUnit) that shows the working deck, the list of
// owned units beside it (StoredUnit), and the two managers that rebuild them.
//
// Every edit changes InDeckUnitsManager::Deck, then Repaint clears the grid and places each placement in
// scan order (y, then x). A rebuild that breaks a rule (a footprint off the grid or over another unit,
// more than UnitSlots units, an army placed twice) puts back prevDeck, the last list placed without
// error. When prevDeck itself breaks a rule (a stored deck can), the placement at fault is dropped and
// the rest placed, so the fallback always ends and the player can mend the deck. Placements that name no
// owned army, or are never reached by the scan, are dropped too: a unit is never hidden from both the
// list and the grid.
//
// Cell (x, y) stands where it stands on the player's own board in battle: x from the outer edge toward
// the middle (mirrored when the player plays the right board), y upward.
#include "deck/DeckLists.h"
#include "deck/TacticsData.h"
#include "engine/rendering/Color.h"
#include "engine/text/Text.h"
#include "engine/widgets/EventSystem.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/LayoutGroup.h"
#include "engine/widgets/RectTransform.h"
#include "foundation/Localization.h"
#include "server/ArmyBalance.h"

#include <memory>
#include <optional>
#include <vector>

namespace TacticsSystem {

/// Shows a unit kind: its animated icon template, else its rig fitted into `animatedParent`, else its
/// icon sprite in `icon`.
void ShowUnitIcon(UnitBalanceManager::UnitLocalBalance* balance, engine::Object* animatedParent, engine::Image* icon);

class InDeckUnit;
class InDeckUnitsManager;
class TacticsManager;

/// Which unit covers a cell. The root is a handle: a destroyed cell counts as none.
struct Occupacy {
    bool isOccupied = false;
    engine::Handle<InDeckUnit> root;
    Occupacy() = default;
    Occupacy(bool occupied, engine::Handle<InDeckUnit> rootCell) : isOccupied(occupied), root(std::move(rootCell)) {}
};

/// A place that shows one unit: a grid cell or an owned-unit entry.
class DataContainer : public Container<Data, DataContainer> {
public:
    static constexpr const char* Noun = "Container";
    engine::Handle<engine::Object> spineIconParent;
    engine::Color defaultBGColor = engine::Color::White();

    void Setup() override;
    /// The same army shown already changes nothing.
    bool Repaint(const Data* value) override;
    void Selected() override;
    void DeSelected() override;
    void ChangeHudProperties(const Data* value) override;
    void EmptyHudProperties() override;
    /// The army's owned-record id, 0 when nothing is shown.
    std::uint32_t ShownId() const { return data ? data->army.ID : 0; }

    void Load(const nlohmann::json& json, engine::LoadContext& ctx) override;

protected:
    float DragThreshold() const override;
    engine::ScrollView* ScrollView() const override;
    void StartCarrying() override;
    InDeckUnitsManager* inDeckManager = nullptr;
    TacticsManager* tacticsManager = nullptr;
};

/// One cell of the grid.
class InDeckUnit : public engine::Named<"TacticsSystem.InDeckUnit", DataContainer>, public engine::BeginDragHandler {
public:
    Coord coord;
    /// The highlight (and selection) image.
    engine::Handle<engine::Image> bg2;
    /// What shows the unit rooted here: a plate spanning its footprint with the icon and level on it. The
    /// grid draws it above every cell.
    engine::Handle<engine::RectTransform> unitView;
    /// The cell whose highlight was shown last.
    static inline engine::Handle<InDeckUnit> HighlightedUnit;

    const TacticsSystem::Occupacy& Occupacy() const { return isOccupied; }
    void SetOccupacy(const TacticsSystem::Occupacy& value) { isOccupied = value; }
    void ChangeOccupacy(const TacticsSystem::Occupacy* value);
    /// Covered by a unit rooted at another cell.
    bool IsCoveredByOther() const;

    bool Repaint(const Data* value) override;
    bool RepaintNull();
    void AddHighlight();
    void RemoveHighlight();
    void Selected() override;
    void DeSelected() override;

    void OnDrag(const engine::PointerEvent& e) override;
    void OnBeginDrag(const engine::PointerEvent& e) override;
    void OnDestroy() override;
    void Load(const nlohmann::json& json, engine::LoadContext& ctx) override;

private:
    /// Sizes the unit view to the footprint's box, in cells of the grid's pitch.
    void FitView(const Data& value);
    TacticsSystem::Occupacy isOccupied;
};

/// One owned unit in the list beside the grid; shown exactly when the unit is not in the working deck.
class StoredUnit : public engine::Named<"TacticsSystem.StoredUnit", Owned<DataContainer>> {
public:
    engine::Handle<engine::Object> VisualUnitParent;
    engine::Handle<engine::Text> UnitName;
    engine::Handle<engine::Image> Badge;
    engine::Handle<engine::Text> UltimateLevelText;

    bool Repaint(const Data* value) override;
    bool Repaint(const Data* value, bool draggable);
    void Load(const nlohmann::json& json, engine::LoadContext& ctx) override;

protected:
    void OnScrollStarted() override;
    void OnPickedUp() override;
};

class InDeckUnitsManager : public engine::Named<"TacticsSystem.InDeckUnitsManager">,
                           public WorkingList<TacticDeckData> {
public:
    static inline engine::Handle<InDeckUnitsManager> Instance;

    /// The cells at which a unit is rooted, in scan order.
    std::vector<engine::Handle<InDeckUnit>> Units;
    /// [x][y]
    std::vector<std::vector<engine::Handle<InDeckUnit>>> AllInDeckUnits;
    int row = 0, col = 0;

    /// The layers drawn above the cells, with the cells' rectangle.
    engine::Handle<engine::RectTransform> unitsLayer;
    engine::Handle<engine::RectTransform> highlightLayer;

    void Setup();
    void RefreshDeck();
    void MakeEmptyUnits();
    bool Repaint(bool isFromBase);
    void ClearUnits();
    bool PlaceNewUnits(bool isFromBase);
    bool CheckForValidCoord(Coord c) const { return c.x >= 0 && c.x < row && c.y >= 0 && c.y < col; }
    InDeckUnit* GetInDeckUnitFromCoord(Coord c) const;
    /// Where the centre of cell (x, y) stands in the grid's rectangle, from its upper-left corner (y up).
    glm::vec2 CellPosition(Coord c) const;
    /// Reference pixels from one cell's centre to the next.
    glm::vec2 CellPitch() const;

    void Awake() override;
    void Load(const nlohmann::json& json, engine::LoadContext& ctx) override;

private:
    bool Fallback(bool isFromBase, std::size_t failed);
    engine::GridLayout* Layout() const;
    /// Sets the grid's columns and start corner so that it lays the cells out as the player's board.
    void ShapeGrid();
    TacticsManager* tacticsManager = nullptr;
};

class StoredUnitsManager : public engine::Named<"TacticsSystem.StoredUnitsManager", OwnedList<StoredUnit, Data>> {
public:
    static inline engine::Handle<StoredUnitsManager> Instance;
    std::vector<engine::Handle<StoredUnit>>& StoredUnits = entries;

    void Setup();
    void Repaint(const TacticDeckData& deck);

    void Awake() override;

protected:
    bool OfKind(const UserArmy& army) const override { return !IsSpell(army); }
    engine::Object* EntryParent() const override;
    std::string EntryTemplate() const override;
    void PaintNewEntry(StoredUnit& entry, const Data& shown) override;
    void RepaintEntry(StoredUnit& entry, const Data& shown) override { entry.Repaint(&shown); }
};

} // namespace TacticsSystem
