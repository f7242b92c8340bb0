#pragma once
// What the unit half and the spell half of the deck panel share, written once for both kinds:
//
// - `Container`: a place that shows one item (a grid cell, a row slot, an owned entry), its selection
//   (one selected container per kind) and the drag that starts carrying it once the pointer has left it by
//   more than the kind's threshold; a mostly vertical drag on an unselected one scrolls its list instead.
// - `Owned`: an entry of an owned list, shown exactly while its item is not in the working deck, with the
//   localised name and the begin/end drag that decide between scrolling the list and picking the item up.
// - `OwnedList`: the owned list itself, one entry per owned army of the kind in account order.
// - `WorkingList`: the edited list and the last one shown without error, and the fallback of a rebuild
//   that broke a rule: back to the last good list, or, when that one breaks the rule itself (a stored deck
//   can), without the item at fault, so the fallback always ends.
//
// Each kind supplies its own looks and rules through a few virtuals; the mechanism above is the same.
#include "deck/TacticsData.h"
#include "engine/assets/ObjectFiles.h"
#include "engine/text/Text.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/EventSystem.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/ScrollView.h"
#include "foundation/GameDebug.h"
#include "foundation/Localization.h"
#include "server/UserManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TacticsSystem {

bool MostlyVertical(const engine::PointerEvent& e);
/// The key of a unit's or spell's localised name: its balance name in lower case.
std::string NameKey(std::string balanceName);
void DestroyChildren(engine::Object* parent);

/// `Self` is the kind's container class, so that each kind has its own selected container.
template <typename TData, typename Self>
class Container : public engine::Component, public engine::DragHandler {
public:
    engine::Handle<engine::Image> bg;
    engine::Handle<engine::Image> icon;
    engine::Handle<engine::Text> levelText;
    std::optional<TData> data;
    bool isDraggable = false;
    bool isSelected = false;
    /// The one selected container of this kind, or none.
    static inline engine::Handle<Self> SelectedContainer;

    void OnDrag(const engine::PointerEvent& e) override {
        if (isSelected) {
            const glm::vec2 pointer = engine::Canvas::ScreenToWorld(e.position);
            const glm::vec2 here = GetTransform().Position();
            const float threshold = DragThreshold();
            if (std::abs(pointer.x - here.x) > threshold || std::abs(pointer.y - here.y) > threshold) {
                GetDeSelected();
                StartCarrying();
            }
        } else if (MostlyVertical(e)) {
            if (engine::ScrollView* list = ScrollView()) list->OnDrag(e);
        }
    }
    virtual void Setup() = 0;
    /// Shows `value` (null: nothing). Always true.
    virtual bool Repaint(const TData* value) {
        if (value)
            data.emplace(*value);
        else
            data.reset();
        if (isSelected) DeSelected();
        ChangeHudProperties(value);
        return true;
    }
    virtual void Selected() { isSelected = true; }
    virtual void DeSelected() { isSelected = false; }

    virtual void ChangeHudProperties(const TData* value) = 0;
    virtual void EmptyHudProperties() = 0;

    void RefreshHudProperties() {
        if (isSelected) DeSelected();
        ChangeHudProperties(data ? &*data : nullptr);
    }
    void GetSelected() {
        if (!data) return;
        if (SelectedContainer && SelectedContainer.Get() != Me()) {
            GetDeSelected();
            return;
        }
        GameDebug::Log(std::string("Selecting ") + Self::Noun + " here ", GameDebug::Custom);
        SelectedContainer = GetHandle<Self>();
        if (!isSelected) Selected();
    }
    void GetDeSelected() {
        GameDebug::Log(std::string("Dropping the Selected ") + Self::Noun + " here", GameDebug::Custom);
        if (SelectedContainer.Get() == Me()) SelectedContainer.Reset();
        if (isSelected) DeSelected();
    }
    void ChangingSelection(bool value) {
        if (value == isSelected) return;
        if (value)
            Selected();
        else
            DeSelected();
    }

    void Load(const nlohmann::json& json, engine::LoadContext& ctx) override {
        ctx.Ref(json, "bg", bg);
        ctx.Ref(json, "icon", icon);
        ctx.Ref(json, "levelText", levelText);
    }

protected:
    /// "LVL " and the level, shown.
    void ShowLevel(std::uint32_t level) {
        if (!levelText) return;
        levelText->SetText("LVL " + std::to_string(level));
        levelText->SetEnabled(true);
    }
    /// World units the pointer must leave the selected container by to start carrying it.
    virtual float DragThreshold() const = 0;
    /// The list that a mostly vertical drag scrolls.
    virtual engine::ScrollView* ScrollView() const = 0;
    /// Takes the floating copy from this container.
    virtual void StartCarrying() = 0;

private:
    const Self* Me() const { return static_cast<const Self*>(this); }
};

/// An owned-list entry on a container of `Base`'s kind.
template <typename Base>
class Owned : public Base, public engine::BeginDragHandler, public engine::EndDragHandler {
public:
    std::unique_ptr<Localization::LocalizationObject> nameLocalizationObject;
    bool _isScrolling = false;

    bool IsDraggable() const { return this->isDraggable; }
    /// Shown and opaque, or hidden.
    void SetDraggable(bool value) {
        if (this->bg) {
            engine::Color c = this->bg->GetColor();
            c.a = value ? 1.0f : 0.0f;
            this->bg->SetColor(c);
        }
        this->GetObject().SetActive(value);
        this->isDraggable = value;
    }

    void OnBeginDrag(const engine::PointerEvent& e) override {
        engine::ScrollView* list = this->ScrollView();
        if (MostlyVertical(e) && list) {
            list->OnBeginDrag(e);
            _isScrolling = true;
            OnScrollStarted();
        } else {
            OnPickedUp();
        }
    }
    void OnEndDrag(const engine::PointerEvent& e) override {
        if (!_isScrolling) return;
        _isScrolling = false;
        if (engine::ScrollView* list = this->ScrollView()) list->OnEndDrag(e);
    }

protected:
    /// Binds `label` to the localised name of the balance entry called `balanceName`.
    void ShowName(engine::Text* label, const std::string& balanceName) {
        if (!label) return;
        const std::string key = NameKey(balanceName);
        nameLocalizationObject = std::make_unique<Localization::LocalizationObject>(label, key);
        label->SetText(Localization::LocalizationManager::Instance().GetText(key));
    }
    virtual void OnScrollStarted() = 0;
    virtual void OnPickedUp() = 0;
};

/// The owned list of one kind: an entry for every owned army of the kind, in the account's order, made
/// from `EntryTemplate` under `EntryParent`. An entry is never removed while the panel is open; a newly
/// owned army gets its entry at the next `MakeEmpty`.
template <typename Entry, typename TData>
class OwnedList : public engine::Component {
public:
    std::vector<engine::Handle<Entry>> entries;

    void Setup() {
        entries.clear();
        auto& user = UserManager::Instance().UserData;
        if (user && user->Armies)
            for (const UserArmy& owned : *user->Armies)
                if (OfKind(owned)) MakeEntry(owned);
        MakeEmpty();
    }
    /// Makes the entries still missing, then hides every entry.
    void MakeEmpty() {
        auto& user = UserManager::Instance().UserData;
        if (user && user->Armies)
            for (const UserArmy& owned : *user->Armies)
                if (OfKind(owned) && !FindEntry(owned.UUID)) MakeEntry(owned);
        for (const auto& handle : entries)
            if (Entry* entry = handle.Get()) entry->SetDraggable(false);
    }
    /// Shows exactly the entries whose army `inDeck` doesn't name, each repainted from the account's copy
    /// of its army (an upgrade may have changed it).
    template <typename InDeck>
    void Repaint(InDeck inDeck) {
        MakeEmpty();
        for (const auto& handle : entries) {
            Entry* entry = handle.Get();
            if (!entry || !entry->data || !OfKind(entry->data->army)) continue;
            const std::string uuid = entry->data->army.UUID;
            entry->SetDraggable(!inDeck(uuid));
            const UserArmy* owned = FindOwned(uuid);
            const TData shown(owned ? *owned : entry->data->army);
            RepaintEntry(*entry, shown);
        }
    }
    Entry* FindEntry(const std::string& uuid) const {
        for (const auto& handle : entries)
            if (Entry* entry = handle.Get(); entry && entry->data && entry->data->army.UUID == uuid) return entry;
        return nullptr;
    }

protected:
    virtual bool OfKind(const UserArmy& army) const = 0;
    virtual engine::Object* EntryParent() const = 0;
    virtual std::string EntryTemplate() const = 0;
    /// Paints a new entry hidden.
    virtual void PaintNewEntry(Entry& entry, const TData& shown) = 0;
    virtual void RepaintEntry(Entry& entry, const TData& shown) = 0;

private:
    Entry* MakeEntry(const UserArmy& owned) {
        engine::Object* parent = EntryParent();
        if (!parent) return nullptr;
        const std::string path = EntryTemplate();
        engine::Object* made = engine::ObjectFiles::Instantiate(path, parent);
        auto* entry = made ? made->GetComponent<Entry>() : nullptr;
        if (!entry) {
            engine::log::Error("{}: the entry template has no {}", path, Entry::StaticTypeName());
            return nullptr;
        }
        made->SetName("Owned " + owned.UUID);
        entries.push_back(entry->template GetHandle<Entry>());
        const TData shown(owned);
        entry->Setup();
        PaintNewEntry(*entry, shown);
        return entry;
    }
};

/// The list being edited and the last list shown without error.
template <typename TDeck>
struct WorkingList {
    TDeck Deck;
    TDeck prevDeck;

    /// Both become the account deck's list (taken unchecked).
    void Reload(TDeck fromAccount) {
        prevDeck = std::move(fromAccount);
        Deck = prevDeck;
    }
    /// After a rebuild that broke a rule at item `failed`: back to the last good list, or, when the last
    /// good list was being rebuilt (`isFromBase`), that list without the item at fault. Each pass drops
    /// one item, so rebuilding again always ends.
    void Restore(bool isFromBase, std::size_t failed) {
        if (isFromBase) {
            GameDebug::LogError("ITS A LOOP", GameDebug::Custom);
            if (failed < Deck.data.size()) Deck.data.erase(Deck.data.begin() + static_cast<std::ptrdiff_t>(failed));
        } else {
            Deck = prevDeck;
        }
    }
    /// The rebuild held: the list shown is the last good one.
    void Commit() { prevDeck = Deck; }
};

} // namespace TacticsSystem
