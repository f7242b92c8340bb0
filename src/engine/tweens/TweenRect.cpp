// Tweens of a canvas rectangle: they drive its anchoredPosition or sizeDelta field, are filed under its
// object, and die with the component.
#include "engine/tweens/TweenManager.h"
#include "engine/tweens/Tweens.h"
#include "engine/widgets/RectTransform.h"

namespace engine {

namespace {

using Property = TweenManager::Property;

Tween Make(Property property, RectTransform& target, glm::vec2* field, glm::vec2 value, float duration) {
    auto& m = TweenManager::Main();
    Tween t = m.Create(TweenManager::Kind::Value, property, field, &target.GetObject(), target.Life());
    if (auto* d = m.Find(t)) {
        d->param = {value.x, value.y, 0, 0};
        d->duration = std::max(0.0f, duration);
    }
    return t;
}

} // namespace

Tween Tweens::AnchorPos(RectTransform& r, glm::vec2 position, float duration) {
    return Make(Property::AnchorPos, r, &r.anchoredPosition, position, duration);
}
Tween Tweens::AnchorPosX(RectTransform& r, float x, float duration) {
    return Make(Property::AnchorX, r, &r.anchoredPosition, {x, 0}, duration);
}
Tween Tweens::AnchorPosY(RectTransform& r, float y, float duration) {
    return Make(Property::AnchorY, r, &r.anchoredPosition, {y, 0}, duration);
}
Tween Tweens::SizeDelta(RectTransform& r, glm::vec2 size, float duration) {
    return Make(Property::SizeDelta, r, &r.sizeDelta, size, duration);
}

} // namespace engine
