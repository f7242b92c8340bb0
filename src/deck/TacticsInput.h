#pragma once
// Tap and drag editing. A tap selects an item, and a tap on a second item moves the selected one onto it.
// A drag first selects the item under the pointer; once the pointer is farther than the drag threshold a
// floating copy (the clone) takes over, the item leaves its place and the cell under the copy lights up;
// the release moves the item onto what lies under the copy, or back to the owned list over nothing.
//
// The engine's drag callbacks and the per-frame look at touch 0 (the mouse counts as touch 0 while its
// button is held, so a mouse edits as a finger does) set two flags that the next Update handles.
#include "deck/DeckSpells.h"
#include "deck/DeckUnits.h"

namespace TacticsSystem {

class TacticsInputManager : public engine::Named<"TacticsSystem.TacticsInputManager"> {
public:
    /// A tap, or the start of a drag, waits to be handled.
    static inline bool DragObjectBeginDrag = false;
    /// The release of a clone waits to be handled.
    static inline bool DragObjectEndDrag = false;
    /// The touch in progress scrolls an owned list; its release is not a tap.
    static inline bool Scrolling = false;

    void Setup(class CloneObject* clone, class SpellCloneObject* spellClone);
    void Update() override;

private:
    void HandleTap();
    void HandleRelease();
    /// Whether an interface hit is on the spell drawer, which hides what lies under it.
    bool InDrawer(engine::Object* hit) const;
    TacticsManager* tacticsManager = nullptr;
    engine::Handle<CloneObject> cloneObj;
    engine::Handle<SpellCloneObject> spellCloneObj;
};

/// Follows the pointer while an item is carried; parked out of sight otherwise.
class CloneBase : public engine::Component {
public:
    engine::Handle<engine::Image> icon;
    /// World units from the pointer to the copy, so the finger doesn't hide it.
    glm::vec2 Offset{0, 0};

    /// An item is being carried.
    virtual bool Carrying() const = 0;
    void Update() override;
    /// Puts the copy at the pointer, lifted by Offset.
    void Follow();
    /// Puts the copy's centre at a world point.
    void PlaceAt(glm::vec2 world);
    void Park();
    void Load(const nlohmann::json& json, engine::LoadContext& ctx) override;
};

class CloneObject : public engine::Named<"TacticsSystem.CloneObject", CloneBase> {
public:
    engine::Handle<engine::Object> spineIconParent;
    engine::Handle<DataContainer> clonedFrom;
    std::optional<Data> clonedData;

    bool IsCloning() const { return static_cast<bool>(clonedFrom); }
    bool Carrying() const override { return IsCloning(); }
    void Clone(DataContainer& target);
    void DropOff(DataContainer* target);

    void Load(const nlohmann::json& json, engine::LoadContext& ctx) override;
};

class SpellCloneObject : public engine::Named<"TacticsSystem.SpellCloneObject", CloneBase> {
public:
    engine::Handle<SpellDataContainer> clonedFrom;
    std::optional<SpellData> clonedData;

    bool IsCloning() const { return static_cast<bool>(clonedFrom); }
    bool Carrying() const override { return IsCloning(); }
    void Clone(SpellDataContainer& target);
    void DropOff(SpellDataContainer* target);
};

/// The unit container (cell or owned entry) an interface hit belongs to, or null.
DataContainer* UnitContainerOf(engine::Object* hit);
SpellDataContainer* SpellContainerOf(engine::Object* hit);

} // namespace TacticsSystem
