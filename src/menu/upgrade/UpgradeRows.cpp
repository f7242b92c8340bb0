/*
 * Drives the rows of the upgrade screen from the account's army copies and the server's balance
 * tables. Repaint stores a copy, looks up its present and next level through ReadLevels, wires the
 * buttons and the account events, and paints with ShowCurrent. Taps go through Tap, which previews
 * first and on the second tap starts Confirm; that checks the cost and awaits UpgradePanel.
 * Account events lead back through Refresh, ReadLevels and ShowCurrent, in that order, because
 * each step uses what the one before it stored. Each half keeps its own levels, preview flag and
 * timer, while both halves of a unit row share one copy.
 */
#include "menu/upgrade/UpgradeRows.h"

#include "deck/DeckUnits.h"
#include "engine/assets/LoadContext.h"
#include "engine/assets/ObjectFiles.h"
#include "engine/rendering/Sprite.h"
#include "engine/scene/Object.h"
#include "engine/tweens/Tweens.h"
#include "engine/widgets/RectTransform.h"
#include "foundation/GameDebug.h"
#include "foundation/Icons.h"
#include "foundation/Preferences.h"
#include "menu/shop/Widgets.h"
#include "menu/upgrade/UpgradePanel.h"
#include "server/ArmyBalance.h"
#include "server/UserManager.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

using ServerConnection::ArmyData;
using ServerConnection::UserArmy;

namespace {

// Looks up one level's numbers by army ID and returns them as a copy, so the result does not
// depend on the balance tables staying put. It is empty both when no entry has the ID and when the
// entry has no such level. The ultimate flag has no effect for a spell.
std::optional<ArmyData> Level(std::uint32_t armyID, std::uint32_t level, bool ultimate, bool spell) {
    const ArmyData* found = nullptr;
    if (spell) {
        for (const auto& e : SpellBalanceManager::Instance().data)
            if (e.ID() == armyID) found = e.GetServerBalance(level);
    } else {
        for (const auto& e : UnitBalanceManager::Instance().data)
            if (e.ID() == armyID) found = ultimate ? e.GetUltimateServerBalance(level) : e.GetServerBalance(level);
    }
    if (!found) return std::nullopt;
    return *found;
}

void Set(const engine::Handle<engine::Text>& text, const std::string& value) {
    if (text) text->SetText(value);
}

// The increase comes first and the value after it: Rise(100, 20) gives a green "+20" followed by
// 100. The colour tag works only on texts that Prepare has switched to markup.
std::string Rise(std::uint32_t value, std::uint32_t increase) {
    return fmt::format(fmt::runtime(UpgradeRow::nextLevelFormat), value, increase);
}

} // namespace

void UpgradeHalf::Load(const nlohmann::json& data, engine::LoadContext& ctx, const char* prefix, bool spell) {
    auto name = [prefix](const char* role) { return std::string(prefix) + role; };
    // Unit halves are "unitLevelText", "ultimatePowerText"…; the spell row's are "levelText", "powerText"…
    const std::string lower = prefix;
    // Binds one role to its handle. A unit half joins prefix and role, so "ultimate" and
    // "PowerText" read "ultimatePowerText"; a spell half takes the second name and ignores the
    // prefix.
    auto ref = [&](const char* unitRole, const char* spellRole, auto& out) {
        const std::string field = spell ? spellRole : name(unitRole);
        ctx.Ref(data, field.c_str(), out);
    };
    ref("LevelText", "levelText", levelText);
    ref("LevelTextNumber", "levelTextNumber", levelNumber);
    ref("PowerText", "powerText", powerText);
    ref("UpgradePriceText", "upgradePriceText", priceText);
    ref("UpgradeSliderText", "upgradeSliderText", sliderText);
    ref("CardSlider", "cardSlider", slider);
    ref("UpgradeButton", "upgradeButton", button);
    ref("UpgradeImage", "upgradeImage", image);
    ref("UpgradeText", "upgradeText", caption);
    // The health field has no prefix and belongs to the unit or spell half. The ultimate half
    // leaves its handle empty, which Set and Prepare skip.
    if (spell || lower == "unit") ctx.Ref(data, "healthText", healthText);
}

// ---- the shared behaviour ----

void UpgradeRow::Refresh() {
    // Matches by UUID, since several copies may share an army ID. With no signed-in user, no army
    // list or no match, the copy stays as it was.
    const auto& user = UserManager::Instance().UserData;
    if (user && user->Armies)
        for (const auto& owned : *user->Armies)
            if (owned.UUID == copy.UUID) copy = owned;
}

// Fills both levels from the stored copy, so it must run after the copy and armyID are set. An
// empty next marks the top level: if the table ends at level 10, a copy at 10 gets a current but
// no next, and Tap then ignores it.
void UpgradeRow::ReadLevels(UpgradeHalf& half, Kind kind) {
    const std::uint32_t level = kind == Kind::Ultimate ? copy.UltraPowerLevel : copy.Level;
    half.current = Level(armyID, level, kind == Kind::Ultimate, kind == Kind::Spell);
    half.next = Level(armyID, level + 1, kind == Kind::Ultimate, kind == Kind::Spell);
    if (kind == Kind::Spell && !half.current)
        GameDebug::Log(fmt::format("Spell Level Not Found level {}", level), GameDebug::Logic);
}

// Records the image's resting size, from which Preview counts its width and to which ClosePreview
// returns. It must therefore run while the image is at rest, not in the middle of a preview.
void UpgradeRow::Prepare(UpgradeHalf& half) {
    if (half.image)
        if (auto* rect = half.image->GetObject().GetComponent<engine::RectTransform>())
            half.defaultImageSize = rect->sizeDelta;
    half.onConfirm = false;
    for (auto* t : {half.levelText.Get(), half.healthText.Get(), half.powerText.Get()})
        if (t) t->SetMarkup(true);
}

// Paints the half at its present level, replacing any preview numbers. It reads only the stored
// copy and the levels from the last ReadLevels, so both must be fresh before the call.
void UpgradeRow::ShowCurrent(UpgradeHalf& half, Kind kind) {
    const std::uint32_t level = kind == Kind::Ultimate ? copy.UltraPowerLevel : copy.Level;
    const std::uint32_t cards = kind == Kind::Ultimate ? copy.UltraPowerCards : copy.Cards;
    if (kind == Kind::Unit) {
        const std::string caption = "level-" + std::to_string(level); // "level-1"…, the level badges' names
        // Bound to its key, so a row that outlives a change of language follows it.
        if (auto* bound = dynamic_cast<Localization::LocalizationText*>(half.levelText.Get()))
            ShowKey(*bound, caption);
        else
            Set(half.levelText, Localization::LocalizationManager::Instance().GetText(caption));
    } else
        Set(half.levelText, std::to_string(level));
    Set(half.levelNumber, std::to_string(level));
    // A level the balance lacks shows no numbers rather than wrong ones.
    auto number = [&](std::uint32_t ArmyData::* field) {
        return half.current ? std::to_string((*half.current).*field) : std::string("–");
    };
    Set(half.healthText, number(&ArmyData::Health));
    Set(half.powerText, number(&ArmyData::Damage));
    Set(half.priceText, number(&ArmyData::NeededStar));
    const std::uint32_t needed = half.current ? half.current->NeededCard : 0;
    if (half.slider) {
        engine::Slider& bar = *half.slider;
        // A slide still running is finished first, so that two tweens do not write the same bar.
        engine::Tweens::Complete(bar);
        // The maximum is kept at 1 or more, so that a level needing no cards, or one the balance
        // lacks, does not leave the bar with an empty range.
        bar.maxValue = static_cast<float>(std::max<std::uint32_t>(needed, 1));
        engine::Tweens::To(
            bar, [b = &bar] { return b->Value(); }, [b = &bar](float v) { b->SetValue(v); }, static_cast<float>(cards),
            0.5f);
    }
    // With 3 cards held of 10 needed, the text is "3 / 10", and for Persian "10 / 3".
    const bool fa = Localization::LocalizationManager::Instance().CurrentLanguage == Localization::Language::FA;
    Set(half.sliderText, fa ? fmt::format("{0} / {1}", needed, cards) : fmt::format("{0} / {1}", cards, needed));
    if (half.caption) ShowKey(*half.caption, half.next ? upgradeKey : topKey);
}

// Shows what the next level would bring. It changes only the display: Tap sets onConfirm, and
// ClosePreview followed by ShowCurrent undoes the picture.
void UpgradeRow::Preview(UpgradeHalf& half, Kind kind, float fill, float width, float captionX) {
    if (!half.current || !half.next) return;
    const auto& now = *half.current;
    const auto& then = *half.next;
    // The jump starts and ends at the same local position, which is why an unfinished one has to
    // land before that position is read.
    const auto jump = [this](engine::Text* text, const std::string& shown) {
        if (!text) return;
        engine::Object& o = text->GetObject();
        engine::Tweens::Complete(o); // a jump still running lands first, so the text rests where it belongs
        text->SetText(shown);
        engine::Tweens::LocalJump(o, o.transform.LocalPosition(), jumpPower, 1, duration);
    };
    // These differences are unsigned, so they rely on the next level's numbers being no lower than
    // the present ones.
    jump(half.levelText.Get(), Rise(now.Level, then.Level - now.Level));
    if (kind == Kind::Unit) jump(half.healthText.Get(), Rise(now.Health, then.Health - now.Health));
    // For damage rising from 50 to 60, the ultimate half shows +10 beside 60, while unit and spell
    // halves show +10 beside 50.
    const std::uint32_t shownPower = kind == Kind::Ultimate ? then.Damage : now.Damage;
    jump(half.powerText.Get(), Rise(shownPower, then.Damage - now.Damage));
    if (half.image) {
        engine::Tweens::Fill(*half.image, fill, duration);
        if (auto* rect = half.image->GetObject().GetComponent<engine::RectTransform>())
            engine::Tweens::SizeDelta(*rect, {half.defaultImageSize.x + width, half.defaultImageSize.y}, duration);
    }
    if (half.caption) {
        ShowKey(*half.caption, acceptKey);
        // The caption steps out of the shrunk button toward the row's middle: to the right when the row's
        // sides are changed for Persian and the button stands at its left end.
        const engine::Object* halfObject = half.button ? half.button->GetObject().Parent() : nullptr;
        // Only a half whose parent object carries the mirror component is flipped: there a
        // captionX of -70 becomes 70 in Persian.
        if (halfObject && halfObject->GetComponent<Localization::LocalizationMirror>() &&
            Localization::LocalizationManager::Instance().CurrentLanguage == Localization::Language::FA)
            captionX = -captionX;
        if (auto* rect = half.caption->GetObject().GetComponent<engine::RectTransform>())
            engine::Tweens::AnchorPosX(*rect, captionX, duration);
    }
}

// The half is back in its first-tap state at once, flag and caption key included; only the
// movement of caption and image waits for the delay. The level, health and power texts are left
// alone, so callers follow with ShowCurrent.
void UpgradeRow::ClosePreview(UpgradeHalf& half, float delay) {
    half.onConfirm = false;
    if (half.caption) {
        ShowKey(*half.caption, half.next ? upgradeKey : topKey);
        if (auto* rect = half.caption->GetObject().GetComponent<engine::RectTransform>())
            engine::Tweens::AnchorPosX(*rect, 0, duration).SetDelay(delay);
    }
    if (half.image) {
        engine::Tweens::Fill(*half.image, 1, duration).SetDelay(delay);
        if (auto* rect = half.image->GetObject().GetComponent<engine::RectTransform>())
            engine::Tweens::SizeDelta(*rect, half.defaultImageSize, duration).SetDelay(delay);
    }
}

// The onConfirm flag decides what a tap means: clear, it opens the preview; set, it confirms the
// purchase.
void UpgradeRow::Tap(UpgradeHalf& half, Kind kind) {
    if (!half.current || !half.next) return; // the top level: nothing to preview or buy
    if (half.onConfirm) {
        // The task gets a pointer because it goes on after this call returns. It points at a
        // member of the row, so the half must outlive the task.
        StartTask(Confirm(&half, kind));
        return;
    }
    // The widths are negative, so the image narrows: a unit button 200 wide goes to 120 with its
    // fill at 0.6, and an ultimate one goes to 140.
    Preview(half, kind, 0.6f, kind == Kind::Ultimate ? -60.0f : -80.0f, kind == Kind::Ultimate ? -50.0f : -70.0f);
    half.onConfirm = true;
    // Only unit and ultimate previews time out; a spell's stays open for the second tap.
    if (kind != Kind::Spell) {
        // Repaint clears onConfirm without stopping a countdown, and an old one left running would
        // close the new preview early.
        if (half.previewTimer) StopTask(half.previewTimer);
        half.previewTimer = StartTask(PreviewTimeout(&half, kind));
    }
}

engine::Task<> UpgradeRow::PreviewTimeout(UpgradeHalf* half, Kind kind) {
    co_await engine::WaitForSeconds(3);
    // The id is cleared before anything else, so later code does not try to stop a task that has
    // already run its course.
    half->previewTimer = 0;
    if (!half->onConfirm) co_return;
    // For a unit tapped at 0 s, the texts return at 3 s, but the image and caption start moving
    // back only at 6 s and, with the default duration, settle at 6.3 s.
    ClosePreview(*half, kind == Kind::Unit ? 3.0f : 0.0f);
    ShowCurrent(*half, kind);
}

// Handles the second tap: stars are checked first, then cards, and only then is the upgrade sent.
// A refusal shakes the number that fell short and still closes the preview at the end.
engine::Task<> UpgradeRow::Confirm(UpgradeHalf* half, Kind kind) {
    // The countdown is stopped first, or it could close the preview while the reply is awaited.
    if (half->previewTimer) StopTask(half->previewTimer);
    half->previewTimer = 0;
    if (!half->current) co_return; // a row whose level went away while the question was open
    const auto& user = UserManager::Instance().UserData;
    // Without a user the balance counts as 0 stars, so any price above zero is refused.
    const std::uint32_t stars = user ? user->Star : 0;
    const std::uint32_t cards = kind == Kind::Ultimate ? copy.UltraPowerCards : copy.Cards;
    // Taken as a local, since an account event may replace half->current while the upgrade is
    // awaited.
    const auto price = half->current->NeededStar;
    const float delay = kind == Kind::Unit ? 3.0f : 0.0f;
    // Holding exactly the price is enough: 100 stars pay for 100, while 99 are refused.
    if (stars < price) {
        if (half->priceText) NotEnoughStar(*half->priceText);
    } else if (cards < half->current->NeededCard) {
        if (half->sliderText) NotEnoughStar(*half->sliderText);
    } else if (kind == Kind::Ultimate) {
        // The ultimate half closes before it asks; the other two keep their preview until the reply.
        ClosePreview(*half, delay);
        ShowCurrent(*half, kind);
        co_await UpgradePanel::UpgradeUltimate(copy, price);
        co_return;
    } else if (kind == Kind::Unit) {
        co_await UpgradePanel::UpgradeUnit(copy, price);
    } else {
        co_await UpgradePanel::UpgradeSpell(copy, price);
    }
    // An upgrade event may have refreshed the copy and levels during the wait, so the repaint uses
    // whatever they hold now.
    ClosePreview(*half, delay);
    ShowCurrent(*half, kind);
}

// Serves for missing cards as well as stars. The parent jumps while the text turns red and back,
// each colour change taking half the duration, 0.15 s by default.
void UpgradeRow::NotEnoughStar(engine::Text& text) {
    engine::Object* parent = text.GetObject().Parent();
    // A shake still running ends first: it lands, and the text gets its own colour back before it turns red.
    if (parent) engine::Tweens::Complete(*parent);
    engine::Tweens::Complete(text);
    if (parent) engine::Tweens::LocalJump(*parent, parent->transform.LocalPosition(), jumpPower, 1, duration);
    const engine::Color was = text.GetColor();
    auto red = engine::Tweens::ToColor(text, engine::Color{1, 0, 0, 1}, duration / 2);
    // The callback holds a handle and a copied duration instead of the row, so a text destroyed
    // before the red phase ends is simply skipped.
    red.OnComplete([handle = text.GetHandle<engine::Text>(), was, d = duration] {
        if (handle) engine::Tweens::ToColor(*handle, was, d / 2);
    });
}

// ---- unit rows ----

void UnitDetail::Repaint(const UserArmy& unit) {
    copy = unit;
    armyID = ArmyIdOf(unit);
    // Stays null when the local balance has no such unit; the name is then left untouched.
    UnitBalanceManager::UnitLocalBalance* entry = nullptr;
    for (auto& e : UnitBalanceManager::Instance().data)
        if (e.ID() == armyID) entry = &e;
    ReadLevels(unitHalf, Kind::Unit);
    ReadLevels(ultimateHalf, Kind::Ultimate);
    Prepare(unitHalf);
    Prepare(ultimateHalf);
    TacticsSystem::ShowUnitIcon(entry, spineIconParent.Get(), icon.Get());
    if (nameText && entry) ShowKey(*nameText, entry->GetName());
    if (unitHalf.button) unitHalf.button->onClick.Subscribe(Life(), [this] { OnUnitUpgradeButtonClicked(); });
    if (ultimateHalf.button)
        ultimateHalf.button->onClick.Subscribe(Life(), [this] { OnUltimateUpgradeButtonClicked(); });

    auto& users = UserManager::Instance();
    // Compares with the copy held when the event arrives, and by UUID, so another copy of the same
    // unit does not trigger this row.
    auto mine = [this](const UserArmy& changed) { return changed.UUID == copy.UUID; };
    users.OnUnitUpgraded.Subscribe(Life(), [this, mine](const UserArmy& changed) {
        if (!mine(changed)) return;
        Refresh();
        ReadLevels(unitHalf, Kind::Unit);
        ShowBoth();
    });
    users.OnUltimateUpgraded.Subscribe(Life(), [this, mine](const UserArmy& changed) {
        if (!mine(changed)) return;
        Refresh();
        ReadLevels(ultimateHalf, Kind::Ultimate);
        ShowBoth();
    });
    // Card events carry an army ID, not a UUID, so every unit row of that kind reacts. Refresh
    // brings both card counts, and the repaint covers both halves.
    auto cardsChanged = [this](std::uint32_t id) {
        if (id != armyID) return;
        Refresh();
        ReadLevels(ultimateHalf, Kind::Ultimate);
        ShowBoth();
    };
    users.OnUnitCardChanged.Subscribe(Life(), cardsChanged);
    users.OnUltimateCardChanged.Subscribe(Life(), cardsChanged);
    ShowBoth();
}

void UnitDetail::ShowBoth() {
    // The callback captures the image handle rather than the row, and tests it, so it does no harm
    // if the image is gone when the sprite arrives. The icon follows the unit's level, not the
    // ultimate's.
    const auto rankImage = rank;
    IconSystem::IconManager::Instance().GetUpgradeLevelIcon(static_cast<int>(copy.Level),
                                                            [rankImage](const engine::Sprite* s) {
                                                                if (rankImage) rankImage->SetSprite(s);
                                                            });
    ShowCurrent(unitHalf, Kind::Unit);
    ShowCurrent(ultimateHalf, Kind::Ultimate);
}

void UnitDetail::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    ctx.Ref(data, "nameText", nameText);
    ctx.Ref(data, "icon", icon);
    ctx.Ref(data, "rank", rank);
    ctx.Ref(data, "spineIconParent", spineIconParent);
    unitHalf.Load(data, ctx, "unit", false);
    ultimateHalf.Load(data, ctx, "ultimate", false);
    // The present values, 0.3 and 12 unless changed before, are handed in as the fallback for data
    // that lacks these fields.
    duration = ctx.Get(data, "duration", duration);
    jumpPower = ctx.Get(data, "jumpPower", jumpPower);
}

// ---- spell rows ----

void SpellDetail::Repaint(const UserArmy& spell) {
    // The copy and armyID come first, because ReadLevels looks the levels up by them.
    copy = spell;
    armyID = ArmyIdOf(spell);
    ReadLevels(half, Kind::Spell);
    Prepare(half);
    for (const auto& e : SpellBalanceManager::Instance().data)
        if (e.ID() == armyID) {
            if (icon) icon->SetSprite(engine::Sprites::Find(e.icon));
            if (nameText) ShowKey(*nameText, e.GetName());
        }
    if (half.button) half.button->onClick.Subscribe(Life(), [this] { OnUpgradeButtonClicked(); });
    // Spells share the units' upgrade event; the UUID test picks out this row's copy.
    UserManager::Instance().OnUnitUpgraded.Subscribe(Life(), [this](const UserArmy& changed) {
        if (changed.UUID != copy.UUID) return;
        Refresh();
        ReadLevels(half, Kind::Spell);
        ShowCurrent(half, Kind::Spell);
    });
    const auto rankImage = rank;
    IconSystem::IconManager::Instance().GetUpgradeLevelIcon(static_cast<int>(copy.Level),
                                                            [rankImage](const engine::Sprite* s) {
                                                                if (rankImage) rankImage->SetSprite(s);
                                                            });
    ShowCurrent(half, Kind::Spell);
}

void SpellDetail::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    ctx.Ref(data, "nameText", nameText);
    ctx.Ref(data, "icon", icon);
    ctx.Ref(data, "rank", rank);
    // The prefix is empty because the spell flag makes Load use the plain field names.
    half.Load(data, ctx, "", true);
    duration = ctx.Get(data, "duration", duration);
    jumpPower = ctx.Get(data, "jumpPower", jumpPower);
}
