/*
 * Shows a shield as a bubble on the buffed unit and takes both away when the buff ends. Adding the
 * buff makes a hidden bubble and listens to the unit's shield value; turns count down to removal,
 * which clears the shield and destroys the bubble.
 */
#include "battle/abilities/Spells.h"
#include "battle/units/Unit.h"
#include "engine/assets/ObjectFiles.h"
#include "engine/scene/Object.h"
#include "engine/tweens/Tweens.h"
#include "foundation/GameDebug.h"

namespace SpellSystem {

namespace {
constexpr const char* BubbleTemplate = "templates/spells/shield-bubble.json";
} // namespace

void Shield::ShieldVisualBuff::OnAdd(Visual::SceneUnit*, Visual::SceneUnit* buffedUnit) {
    Refresh();
    if (!buffedUnit) return;
    if (engine::Object* made = engine::ObjectFiles::Instantiate(BubbleTemplate, &buffedUnit->GetObject())) {
        made->transform.SetPosition(buffedUnit->Position());
        made->SetActive(false); // until the playback shows the shield
        bubble = made->GetHandle();
    }
    // The bubble is up exactly while the unit shows a shield: the playback raises it, hits wear it away.
    buffedUnit->onShieldChanged.Subscribe(watch, [this](int previous, int current) {
        if (!bubble) return;
        if (current > 0 && previous <= 0) {
            bubble->SetActive(true);
            // Earlier tweens are stopped before the scale is reset, or they would work against the
            // new growth from 0.2 to 1.
            engine::Tweens::Kill(*bubble);
            bubble->transform.SetLocalScale({0.2f, 0.2f});
            engine::Tweens::Scale(*bubble, 1, 0.35f).SetEase(engine::Ease::OutBack);
        } else if (current <= 0) {
            bubble->SetActive(false);
        } else if (current < previous) {
            engine::Tweens::Complete(*bubble);
            engine::Tweens::PunchScale(*bubble, {0.12f, 0.12f}, 0.3f, 8, 1);
        }
    });
}

engine::Task<> Shield::ShieldVisualBuff::OnTurn(Logic::TurnData) {
    // With turn at 2, the first call leaves 1 and the second reaches 0 and removes the buff.
    if (--turn <= 0 && BuffedUnit && BuffedUnit->BuffContainer) BuffedUnit->BuffContainer->RemoveBuff(this, BufferUnit);
    co_return;
}

void Shield::ShieldVisualBuff::OnRemove(Visual::SceneUnit*) {
    // The subscription's token is replaced before Shield(0), so that the handler is let go before
    // the value changes.
    watch = engine::MakeLifeToken();
    if (BuffedUnit) BuffedUnit->Shield(0);
    if (bubble) engine::Object::Destroy(bubble.Get());
    if (GameDebug::HasTag(GameDebug::Buff)) GameDebug::Log("ShieldVisual Buff Removed", GameDebug::Buff);
}

} // namespace SpellSystem
