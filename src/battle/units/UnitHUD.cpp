/*
 * Keeps a unit's panel in step with its unit through events. Setup binds the panel to one owner
 * and subscribes to its health, shield and buff changes; from then on the handlers do the updating
 * and nothing here polls. The handles filled by Load may be empty, so each use checks its handle
 * first and a template can leave parts out.
 */
#include "battle/units/UnitHUD.h"

#include "battle/logic/Unit.h"
#include "battle/units/Unit.h"
#include "battle/units/UnitTypes.h"
#include "battle/units/VisualBuffs.h"
#include "engine/assets/LoadContext.h"
#include "engine/rendering/SpriteRenderer.h"
#include "engine/scene/Object.h"
#include "engine/text/Text.h"
#include "foundation/Extensions.h"
#include "foundation/Icons.h"
#include "foundation/Utility.h"

namespace Visual {

void UnitHUD::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    ctx.Ref(data, "healthText", healthText);
    ctx.Ref(data, "shieldText", shieldText);
    ctx.Ref(data, "shieldObject", shieldObject);
    ctx.Ref(data, "damageDebuffImage", damageDebuffImage);
    ctx.Ref(data, "damageElectricBuffImage", damageElectricBuffImage);
    ctx.Ref(data, "unitLevelIcon", unitLevelIcon);
    ctx.Ref(data, "unitHealthIcon", unitHealthIcon);
    ctx.Ref(data, "unitShieldIcon", unitShieldIcon);
}

// Call once per HUD: a second call would subscribe the handlers again and, for direction -1,
// mirror the panel back. The owner's BuffContainer must already exist, because its events are
// hooked here.
void UnitHUD::Setup(SceneUnit& owner) {
    unit = &owner;
    owner.onHealthChanged.Subscribe(Life(), [this](int previous, int current) { OnHealthChange(previous, current); });
    owner.onShieldChanged.Subscribe(Life(), [this](int previous, int current) { OnShieldChange(previous, current); });
    owner.BuffContainer->OnBuffAdd.Subscribe(Life(), [this](BuffSystem::Buff& buff) { OnBuffChange(buff); });
    owner.BuffContainer->OnBuffRemove.Subscribe(Life(), [this](BuffSystem::Buff& buff) { OnBuffChange(buff); });
    for (auto* hidden : {shieldObject.Get(), damageDebuffImage.Get(), damageElectricBuffImage.Get()})
        if (hidden) hidden->SetActive(false);
    if (owner.LogicUnit && unitLevelIcon) {
        // The callback captures a handle and the colour instead of this, so a sprite that arrives
        // after the icon is gone finds an empty handle and is dropped.
        engine::Handle<engine::SpriteRenderer> icon = unitLevelIcon;
        const engine::Color color = Extensions::GetColor(owner.Team());
        IconSystem::IconManager::Instance().GetLevelIcon(static_cast<int>(owner.LogicUnit->Level),
                                                         [icon, color](const engine::Sprite* sprite) {
                                                             if (!icon || !sprite) return;
                                                             icon->SetSprite(sprite);
                                                             icon->SetColor(color);
                                                         });
    }
    Flip(Extensions::GetDirection(owner.Team()));
}

void UnitHUD::OnHealthChange(int previous, int current) {
    if (healthText) Utility::TextTween(previous, current, *healthText);
}

void UnitHUD::OnShieldChange(int previous, int current) {
    if (shieldText) Utility::TextTween(previous, current, *shieldText);
    if (shieldObject) shieldObject->SetActive(current > 0);
}

// Ignores which buff changed and asks the container about both types again, so adding and removing
// share one handler. The container must already reflect the change when it raises the event.
void UnitHUD::OnBuffChange(BuffSystem::Buff&) {
    if (!unit || !unit->BuffContainer) return;
    if (damageDebuffImage)
        damageDebuffImage->SetActive(unit->BuffContainer->HasBuff<IronDomeUnit::DamageDebuff>() != nullptr);
    if (damageElectricBuffImage)
        damageElectricBuffImage->SetActive(unit->BuffContainer->HasBuff<ElectricTowerUnit::DamageBuff>() != nullptr);
}

void UnitHUD::Flip(int direction) {
    const auto flip = [direction](engine::Object& object) {
        auto scale = object.transform.LocalScale();
        scale.x *= static_cast<float>(direction);
        object.transform.SetLocalScale(scale);
    };
    // Mirroring the root also swaps the places of its children; mirroring each child again cancels
    // that for the child itself (-1 x -1 = 1), so it changes side but still reads forwards. Scales
    // are multiplied, not set.
    flip(GetObject());
    for (const auto& child : GetObject().Children())
        flip(*child);
    if (shieldObject) flip(*shieldObject);
}

void UnitHUD::ChangeColor() {
    if (!unit) return;
    const engine::Color color = Extensions::GetColor(unit->Team());
    for (auto* text : {healthText.Get(), shieldText.Get()})
        if (text) text->SetColor(color);
    for (auto* icon : {unitHealthIcon.Get(), unitShieldIcon.Get()})
        if (icon) icon->SetColor(color);
}

} // namespace Visual
