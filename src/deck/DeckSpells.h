#pragma once
// The spell half of the deck panel: the row of spell slots (InDeckSpell), the owned spells not in the deck
// (StoredSpell) in a drawer that slides out (ShowSpellButtonBehaviour), and their two managers.
//
// Spells fill the row from its first slot in list order, each taking its balance's room; the total may
// not pass SpellMaxCapacity. Like the grid, the row is rebuilt whole after every edit and falls back to
// the last good list; a stored list that is itself too large loses the spell at fault, so the fallback
// ends.
#include "deck/DeckLists.h"
#include "deck/TacticsData.h"
#include "engine/text/Text.h"
#include "engine/tweens/Tween.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/EventSystem.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"
#include "foundation/Localization.h"

#include <memory>
#include <optional>
#include <vector>

namespace TacticsSystem {

class InDeckSpellsManager;
class TacticsManager;

class SpellDataContainer : public Container<SpellData, SpellDataContainer> {
public:
    static constexpr const char* Noun = "SpellContainer";

    void Setup() override;
    void ChangeHudProperties(const SpellData* value) override;
    void EmptyHudProperties() override;

protected:
    float DragThreshold() const override;
    engine::ScrollView* ScrollView() const override;
    void StartCarrying() override;
    InDeckSpellsManager* inDeckManager = nullptr;
    TacticsManager* tacticsManager = nullptr;
};

/// One slot of the deck's spell row.
class InDeckSpell : public engine::Named<"TacticsSystem.InDeckSpell", SpellDataContainer>,
                    public engine::BeginDragHandler {
public:
    bool RepaintNull() { return Repaint(nullptr); }
    void OnBeginDrag(const engine::PointerEvent& e) override;
};

/// One owned spell in the drawer; shown exactly when it is not in the working spell deck.
class StoredSpell : public engine::Named<"TacticsSystem.StoredSpell", Owned<SpellDataContainer>> {
public:
    engine::Handle<engine::Text> SpellName;

    bool Repaint(const SpellData* value, bool draggable);
    using SpellDataContainer::Repaint;
    void Load(const nlohmann::json& json, engine::LoadContext& ctx) override;

protected:
    void OnScrollStarted() override;
    void OnPickedUp() override;
};

class InDeckSpellsManager : public engine::Named<"TacticsSystem.InDeckSpellsManager">,
                            public WorkingList<TacticDeckSpellData> {
public:
    static inline engine::Handle<InDeckSpellsManager> Instance;
    std::vector<engine::Handle<InDeckSpell>> Spells;

    void Setup();
    void RefreshDeck();
    void MakeEmptySpells();
    void MakeEmpty();
    bool Repaint(bool isFromBase);

    void Awake() override;

private:
    bool Fallback(bool isFromBase, std::size_t failed);
    TacticsManager* tacticsManager = nullptr;
};

class StoredSpellsManager
    : public engine::Named<"TacticsSystem.StoredSpellsManager", OwnedList<TacticsSystem::StoredSpell, SpellData>> {
public:
    static inline engine::Handle<StoredSpellsManager> Instance;
    std::vector<engine::Handle<TacticsSystem::StoredSpell>>& StoredSpell = entries;

    void Setup();
    void Repaint(const TacticDeckSpellData& deck);

    void Awake() override;

protected:
    bool OfKind(const UserArmy& army) const override { return IsSpell(army); }
    engine::Object* EntryParent() const override;
    std::string EntryTemplate() const override;
    void PaintNewEntry(TacticsSystem::StoredSpell& entry, const SpellData& shown) override {
        entry.Repaint(&shown, false);
    }
    void RepaintEntry(TacticsSystem::StoredSpell& entry, const SpellData& shown) override {
        entry.Repaint(&shown, entry.IsDraggable());
    }
};

/// The drawer of owned spells: its button slides it between where it was placed and `openPos` in 1 s.
class ShowSpellButtonBehaviour : public engine::Named<"TacticsSystem.ShowSpellButtonBehaviour"> {
public:
    engine::Handle<engine::Button> spellsButton;
    engine::Handle<engine::RectTransform> openPos;
    engine::Handle<engine::Object> HoverImage;
    engine::Handle<engine::Object> HoverText;
    bool isOpen = false;
    float duration = 1;

    void ChangeStatus();
    void ForceIsOpen(bool value);

    void Start() override;
    void Load(const nlohmann::json& json, engine::LoadContext& ctx) override;

private:
    glm::vec2 defaultPos{0, 0};
    glm::vec2 goToPos{0, 0};
    std::optional<engine::Tween> currentSequence;
    bool started = false;
};

} // namespace TacticsSystem
