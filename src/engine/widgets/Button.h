#pragma once
// A pressable element. It tints (and optionally swaps the sprite of) its target image while pressed and while not
// interactable, and raises onClick when a touch goes down and up on it without dragging away.
#include "engine/rendering/Color.h"
#include "engine/tasks/Event.h"
#include "engine/widgets/EventSystem.h"

namespace engine {

struct Sprite;

class Button : public Named<"Button">, public PointerDownHandler, public PointerUpHandler, public PointerClickHandler {
public:
    /// The image that shows the state; by default the Image on the button's own object.
    Handle<Image> targetImage;
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    /// Optional sprites for the states; null keeps the normal sprite.
    const Sprite* pressedSprite = nullptr;
    const Sprite* disabledSprite = nullptr;

    Event<> onClick;

    bool Interactable() const { return interactable; }
    void SetInteractable(bool value);
    bool Pressed() const { return pressed; }

    void Awake() override;
    void OnDisable() override;
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnPointerClick(const PointerEvent& e) override;
    void Load(const nlohmann::json& data, LoadContext& ctx) override;

private:
    void Show();
    bool interactable = true;
    bool pressed = false;
    bool swapped = false;
    const Sprite* normalSprite = nullptr; // the image's own sprite while a state sprite is shown
};

} // namespace engine
