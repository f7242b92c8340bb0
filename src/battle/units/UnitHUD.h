#pragma once
// The little panel over a unit in a match: health and shield numbers that count to each new value, a
// shield marker while the unit has a shield, the icons of the dome's damage debuff and the electric
// tower's damage buff, and the unit's level in its team colour. It is mirrored to its unit's side so that
// it reads the right way round on both boards.
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine {
class Text;
class Object;
class SpriteRenderer;
} // namespace engine

namespace Visual {

class SceneUnit;
namespace BuffSystem {
class Buff;
}

class UnitHUD : public engine::Named<"UnitHUD"> {
public:
    engine::Handle<engine::Text> healthText;
    engine::Handle<engine::Text> shieldText;
    engine::Handle<engine::Object> shieldObject;
    engine::Handle<engine::Object> damageDebuffImage;
    engine::Handle<engine::Object> damageElectricBuffImage;
    engine::Handle<engine::SpriteRenderer> unitLevelIcon;
    engine::Handle<engine::SpriteRenderer> unitHealthIcon; // beside the health number
    engine::Handle<engine::SpriteRenderer> unitShieldIcon; // beside the shield number

    /// Before the unit's first health and shield: both numbers then count up from 0.
    void Setup(SceneUnit& unit);
    void OnHealthChange(int previous, int current);
    void OnShieldChange(int previous, int current);
    void OnBuffChange(BuffSystem::Buff& buff);
    /// Mirrors the HUD, its direct children and the shield marker for a direction of +1 or -1.
    void Flip(int direction);
    /// Paints both numbers and their icons in the unit's team colour.
    void ChangeColor();

    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

private:
    SceneUnit* unit = nullptr;
};

} // namespace Visual
