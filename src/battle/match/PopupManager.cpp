/*
 * Builds the floating battle texts and runs them from start to removal. Make instantiates the
 * template, resets its transform and colours the text; the caller then chains setters on the
 * returned popup and starts it. Starting lifts the popup, runs the rise, and chains a delayed
 * shrink to the rise's completion, which ends by destroying the object. Position and destroy time
 * must be set before the rise is first asked for, because the default rise is computed from both.
 */
#include "battle/match/PopupManager.h"

#include "engine/assets/LoadContext.h"
#include "engine/assets/ObjectFiles.h"
#include "engine/core/Log.h"
#include "engine/text/Text.h"
#include "engine/tweens/Tweens.h"
#include "foundation/ColorManager.h"

namespace PopupSystem {

void PopupObject::Load(const nlohmann::json& json, engine::LoadContext& ctx) {
    ctx.Ref(json, "text", text);
    destroyTime = ctx.Get(json, "destroyTime", destroyTime);
}

PopupObject& PopupObject::SetText(const std::string& value) {
    if (text) text->SetText(value);
    return *this;
}

PopupObject& PopupObject::SetPosition(glm::vec2 world) {
    GetTransform().SetPosition(world);
    return *this;
}

PopupObject& PopupObject::SetScale(glm::vec2 scale) {
    if (text) text->GetTransform().SetLocalScale(scale);
    return *this;
}

// Factors compound: 1.5 applied twice to a scale of 1 gives 2.25. This scales the text, while the
// closing shrink scales the popup's own object.
PopupObject& PopupObject::SetScale(float factor) {
    if (text) text->GetTransform().SetLocalScale(text->GetTransform().LocalScale() * factor);
    return *this;
}

PopupObject& PopupObject::SetTextColor(const engine::Color& color) {
    if (text) text->SetColor(color);
    return *this;
}

PopupObject& PopupObject::SetTextFont(const engine::Font* font) {
    if (text) text->SetFont(font);
    return *this;
}

PopupObject& PopupObject::SetTextFontSize(float size) {
    if (text) text->SetFontSize(size);
    return *this;
}

PopupObject& PopupObject::SetDestroyTime(float seconds) {
    destroyTime = seconds;
    return *this;
}

PopupObject& PopupObject::SetTween(engine::Tween tween) {
    _tween = tween;
    return *this;
}

PopupObject& PopupObject::SetEase(engine::Ease ease) {
    _ease = ease;
    return *this;
}

// The tween is created on first use and kept, so a position or destroy time set afterwards no
// longer changes a default rise.
engine::Tween PopupObject::MoveTween() {
    if (!_tween) _tween = CreateDefaultTween();
    return *_tween;
}

engine::Tween PopupObject::CreateDefaultTween() {
    return engine::Tweens::LocalMoveY(GetObject(), GetTransform().LocalPosition().y + 1, destroyTime / 3);
}

void PopupObject::Play(float lift) {
    glm::vec2 at = GetTransform().LocalPosition();
    // The lift must precede MoveTween, since a default rise starts from the current height: from y
    // 0 with a lift of 1 it ends at 2.
    at.y += lift;
    GetTransform().SetLocalPosition(at);
    engine::Object* self = &GetObject();
    // Copied, like the ease, so the callbacks don't read this component later. With destroyTime 2
    // the shrink waits about 0.67 s after the rise and lasts as long; the ease shapes the shrink,
    // not the rise.
    const float third = destroyTime / 3;
    const engine::Ease ease = _ease;
    MoveTween().OnComplete([self, third, ease] {
        engine::Tweens::Scale(*self, 0.0f, third).SetDelay(third).SetEase(ease).OnComplete([self] {
            engine::Object::Destroy(self);
        });
    });
}

} // namespace PopupSystem

void PopupManager::Load(const nlohmann::json& json, engine::LoadContext& ctx) { popup = ctx.Get(json, "popup", popup); }

PopupSystem::PopupObject* PopupManager::Make(PopupType type) {
    engine::Object* object = engine::ObjectFiles::Instantiate(popup, nullptr);
    auto* made = object ? object->GetComponent<PopupSystem::PopupObject>() : nullptr;
    if (!made) {
        engine::log::Error("no popup could be made from {}", popup);
        // An instance without the component is of no use to the caller, so it is removed rather
        // than left behind.
        if (object) engine::Object::Destroy(object);
        return nullptr;
    }
    object->transform.SetPosition({0, 0});
    object->transform.SetLocalScale({1, 1});
    const auto& colors = ColorManager::Instance();
    switch (type) {
    case PopupType::Damage:
        made->SetTextColor(colors.damageColor);
        break;
    case PopupType::Heal:
        made->SetTextColor(colors.healColor);
        break;
    case PopupType::Revive:
        made->SetTextColor(colors.resColor);
        break;
    case PopupType::Shield:
        made->SetTextColor(colors.shieldColor);
        break;
    }
    return made;
}
