/*
 * Turns two flags, pressed and interactable, into what the target image shows. Pointer calls,
 * SetInteractable and OnDisable change the flags and then call Show, which works out tint and
 * sprite afresh from them. Load only fills in fields, so loaded colours and sprites appear at the
 * next Show, such as the one in Awake.
 */
#include "engine/widgets/Button.h"

#include "engine/assets/LoadContext.h"
#include "engine/widgets/Image.h"

namespace engine {

void Button::Awake() {
    if (!targetImage)
        if (auto* image = GetObject().GetComponent<Image>()) targetImage = image->GetHandle<Image>();
    Show();
}

void Button::SetInteractable(bool value) {
    if (value == interactable) return;
    interactable = value;
    // Ends the press too, so a button switched back on under the same finger shows its normal
    // look, not the pressed one.
    if (!interactable) pressed = false;
    Show();
}

void Button::OnDisable() {
    pressed = false;
    Show();
}

void Button::Show() {
    Image* image = targetImage.Get();
    if (!image) return;
    const bool down = pressed && interactable;
    image->SetTint(!interactable ? disabledColor : down ? pressedColor : normalColor);
    // A state sprite stands in for the image's own until the state ends; the game may change that one.
    if (const Sprite* s = !interactable ? disabledSprite : down ? pressedSprite : nullptr) {
        // Saved on the first swap only. Going from pressed straight to disabled swaps twice, and a
        // second save would store the pressed sprite as the normal one.
        if (!swapped) normalSprite = image->sprite;
        swapped = true;
        image->SetSprite(s);
    } else if (swapped) {
        swapped = false;
        image->SetSprite(normalSprite);
    }
}

void Button::OnPointerDown(const PointerEvent&) {
    if (!interactable) return;
    pressed = true;
    Show();
}

void Button::OnPointerUp(const PointerEvent&) {
    pressed = false;
    Show();
}

void Button::OnPointerClick(const PointerEvent&) {
    if (interactable) onClick.Invoke();
}

void Button::Load(const nlohmann::json& data, LoadContext& ctx) {
    interactable = ctx.Get(data, "interactable", interactable);
    normalColor = ctx.Get(data, "normalColor", normalColor);
    pressedColor = ctx.Get(data, "pressedColor", pressedColor);
    disabledColor = ctx.Get(data, "disabledColor", disabledColor);
    for (auto [field, out] : {std::pair{"pressedSprite", &pressedSprite}, std::pair{"disabledSprite", &disabledSprite}})
        if (auto name = ctx.Get<std::string>(data, field, ""); !name.empty()) {
            *out = Sprites::Find(name);
            // An unknown name leaves null here, so that state changes the tint alone.
            if (!*out) ctx.Error(field, "names no sprite: '" + name + "'");
        }
    ctx.Ref(data, "targetImage", targetImage);
}

} // namespace engine
