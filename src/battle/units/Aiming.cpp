/*
 * Turns touch records into the unit types' OnAction calls. The Aim helpers hold the geometry and
 * decisions and keep no unit state. A drag stores its latest angles in tempDegrees, and the
 * release rounds and sends those. A selectable unit arms on release and then polls for presses in
 * Update, because the match's touch handling is paused meanwhile. A turn change drops a pending
 * aim or selection, so the release or press that follows finds nothing to act on.
 */
#include "battle/units/Aiming.h"

#include "battle/logic/Directions.h"
#include "battle/logic/MatchData.h"
#include "battle/logic/Unit.h"
#include "battle/match/GamePlayManager.h"
#include "engine/assets/LoadContext.h"
#include "engine/assets/ObjectFiles.h"
#include "engine/input/Input.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/SpriteRenderer.h"
#include "engine/rigs/Animator.h"
#include "engine/scene/Object.h"
#include "foundation/AssetManager.h"
#include "foundation/Extensions.h"
#include "foundation/GameDebug.h"
#include "foundation/GamePlayBalance.h"

#include <cmath>
#include <glm/geometric.hpp>

void AimingLine::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    ctx.Ref(data, "aimLine", aimLine);
    ctx.Ref(data, "damageArea", damageArea);
}

void AimingLine::ChangeColor(const engine::Color& color) {
    if (aimLine) aimLine->SetColor(color);
    if (damageArea) damageArea->SetColor(color);
}

namespace Visual {

GameplaySystem::Data::UniversalUnitData* ClosestToTouch(glm::vec2 world, std::optional<::Team> team) {
    auto* match = GamePlayManager::Instance;
    // Without a running match the answer is null, the same as for a press that finds no unit.
    return match ? InputManager::ClosestToTouch(*match, world, team) : nullptr;
}

namespace Aim {

std::vector<float> Degrees(glm::vec2 origin, glm::vec2 finger, std::span<const int> offsets, glm::vec2& direction) {
    // Subtracting the finger from the origin gives the slingshot's reverse: origin (0, 0) and
    // finger (0, -2) make direction (0, 1), angle 90, and offsets -10, 0, 10 become 80, 90, 100.
    direction = Logic::Normalized(origin - finger);
    const float angle = Extensions::GetAngle(direction);
    std::vector<float> degrees;
    degrees.reserve(offsets.size());
    for (int offset : offsets)
        degrees.push_back(angle + static_cast<float>(offset));
    return degrees;
}

std::optional<std::vector<int>> Release(float distance, std::span<const float> degrees) {
    // The bound is inclusive: a release at exactly 0.5 sends nothing.
    if (distance <= MinimumPower) {
        GameDebug::Log("Not Enough Power", GameDebug::Visual);
        return std::nullopt;
    }
    std::vector<int> rounded;
    rounded.reserve(degrees.size());
    for (float d : degrees)
        rounded.push_back(Logic::RoundHalfEven(d));
    return rounded;
}

void TurnLines(std::span<const engine::Handle<AimingLine>> lines, std::span<const float> degrees, bool outline,
               float outlineScale) {
    // The shorter list sets the bound, since MakeAimLines skips a line it can't build and may
    // return fewer than there are angles.
    for (std::size_t i = 0; i < lines.size() && i < degrees.size(); ++i) {
        AimingLine* line = lines[i].Get();
        if (!line) continue;
        line->GetTransform().SetRotation(degrees[i]);
        if (outline && line->damageArea) line->damageArea->GetTransform().SetLocalScale({outlineScale, outlineScale});
    }
}

void MakeSelectMarker(engine::Component& owner, std::function<void(engine::Handle<engine::Object>)> placed) {
    // The lambda captures nothing on purpose: its parameters are kept in the coroutine frame,
    // while captures would die with the temporary lambda at the first suspension.
    owner.StartTask([](engine::Handle<engine::Component> self,
                       std::function<void(engine::Handle<engine::Object>)> then) -> engine::Task<> {
        if (!self) co_return;
        engine::Handle<engine::Object> marker =
            co_await AssetManager::Instance().MakeSelectObject(self->GetObject().GetHandle());
        // The component may have gone during the wait, and the callback can hold a bare pointer to
        // it, as SelectableUnit's does.
        if (self) then(marker);
    }(owner.GetHandle(), std::move(placed)));
}

Press Pressed(const GameplaySystem::Data::UniversalUnitData* found, int self, bool needsUnit, bool canSelectDead) {
    // Tested before the other rules, so a press on the selecting unit closes the selection even
    // where that unit would be a valid target.
    if (found && found->EntityID() == self) return Press::Cancel;
    if (needsUnit && (!found || (found->IsDead() && !canSelectDead))) return Press::Ignore;
    return Press::Act;
}

} // namespace Aim

// ---- Drag ----

void DragableUnit::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    SceneUnit::Load(data, ctx);
    hasAimOutline = ctx.Get<bool>(data, "hasAimOutline", hasAimOutline);
    outlineDistantMultiplier = ctx.Get<float>(data, "outlineDistantMultiplier", outlineDistantMultiplier);
}

float DragableUnit::DragSensitivity() const { return GamePlayBalance::Instance().DragSensitivity; }

std::vector<engine::Handle<AimingLine>> MakeAimLines(engine::Object& parent, std::size_t count, ::Team team,
                                                     bool outline) {
    std::vector<engine::Handle<AimingLine>> lines;
    const engine::AssetRef& line = GamePlayBalance::Instance().aimingLine;
    for (std::size_t i = 0; i < count && !line.Empty(); ++i) {
        engine::Object* made = engine::ObjectFiles::Instantiate(line.path, &parent);
        auto* component = made ? made->GetComponent<AimingLine>() : nullptr;
        if (!component) {
            // An object without an AimingLine is destroyed again, so that no stray child stays
            // under the parent.
            if (made) engine::Object::Destroy(made);
            continue;
        }
        component->ChangeColor(Extensions::GetColor(team));
        made->transform.SetLocalPosition({0, 0});
        // Switched on its own, inside a line that is still hidden; it shows once SetLine activates
        // the line's object.
        if (component->damageArea) component->damageArea->GetObject().SetActive(outline);
        made->SetActive(false);
        lines.push_back(component->GetHandle<AimingLine>());
    }
    return lines;
}

void DragableUnit::OnSetup() {
    const auto offsets = LineDegrees();
    // Sized to one angle per line before the first drag.
    tempDegrees.assign(offsets.size(), 0.0f);
    aimLines = MakeAimLines(GetObject(), offsets.size(), Team(), hasAimOutline);
}

void DragableUnit::SetLine(bool active) {
    for (auto& line : aimLines)
        if (line) line->GetObject().SetActive(active);
    if (Animator) Animator->SetBool("Aiming", active);
}

std::vector<float> DragableUnit::GetDegrees(const InputManager::DragData& drag) {
    const auto offsets = LineDegrees();
    // Also updates shootDirection through the reference. The stored angles are what OnDeselect
    // later releases, so an override that doesn't set tempDegrees leaves the release with older
    // ones.
    tempDegrees = Aim::Degrees(ShootPos, drag.position, offsets, shootDirection);
    return tempDegrees;
}

void DragableUnit::OnSelect(const InputManager::StartTouchData&) {
    if (Health() <= 0) return;
    aiming = true;
    SetLine(true);
}

void DragableUnit::OnDrag(const InputManager::DragData& drag) {
    // The aiming flag rejects drags from a touch whose aim a turn change has already dropped,
    // although the finger is still down.
    if (Health() <= 0 || !aiming) return;
    const auto degrees = GetDegrees(drag);
    // With a sensitivity of 1 and the default multiplier 0.4, a pull of 3 units scales the damage
    // area to 1.2.
    Aim::TurnLines(aimLines, degrees, hasAimOutline, drag.distance * DragSensitivity() * outlineDistantMultiplier);
    // Aims at a point five units along the shot. With the finger exactly on ShootPos the direction
    // is zero, and the last target is kept.
    if (length(shootDirection) > 0) SetIKTarget(Position() + shootDirection * 5.0f);
}

void DragableUnit::OnDeselect(const InputManager::EndTouchData& end) {
    if (Health() <= 0 || !aiming) return;
    // Ended before the power test, so a release that is too weak closes the aim as well.
    aiming = false;
    SetLine(false);
    auto degrees = Aim::Release(end.distance, tempDegrees);
    if (!degrees) {
        OnNotEnoughPower();
        return;
    }
    OnAction(std::move(*degrees));
}

void DragableUnit::OnTurnChanged() {
    if (!aiming) return;
    aiming = false; // the release of a pull begun in the last turn sends nothing
    SetLine(false);
}

// ---- Select then target ----

void SelectableUnit::OnSetup() {
    Aim::MakeSelectMarker(*this, [this](const engine::Handle<engine::Object>& marker) {
        selectObject = marker;
        // The marker is made asynchronously and the unit may be armed before it exists, so it
        // takes the state of this moment.
        ShowMarker(isSelected);
    });
}

void SelectableUnit::ShowMarker(bool value) {
    if (selectObject) selectObject->SetActive(value);
}

void SelectableUnit::IsSelected(bool value) {
    // Written on a real change only: disarming a unit that isn't armed must not reopen input that
    // was closed for another reason.
    if (value != isSelected)
        if (auto* match = GamePlayManager::Instance) match->InputManager.canTouch = !value;
    ShowMarker(value);
    // Stored before OnIsSelectedChanged, so the unit type reads the new value there. That call
    // comes even when the value is the same as before.
    isSelected = value;
    if (Animator) Animator->SetBool("Aiming", value);
    OnIsSelectedChanged(value);
}

void SelectableUnit::OnDeselect(const InputManager::EndTouchData& end) {
    if (Health() <= 0) return;
    // Arming happens on release, so the button press of this same tap is already past and Update
    // doesn't take it for the pick.
    IsSelected(true);
    OnGetSelected({end.position, 0});
}

void SelectableUnit::Update() {
    // The primary pointer only, the one the match's own touch handling reads: a second finger that lands
    // while the unit is armed picks nothing.
    if (!isSelected || !engine::Input::GetMouseButtonDown(0)) return;
    if (auto* camera = Extensions::Camera()) Press(camera->ScreenToWorld(engine::Input::MousePosition()));
}

void SelectableUnit::Press(glm::vec2 world) {
    if (!isSelected) return;
    // No team is given, so units of either side can be found.
    auto* found = ClosestToTouch(world);
    switch (Aim::Pressed(found, ID(), SelectType() == SelectTypes::Unit, CanSelectDead())) {
    case Aim::Press::Cancel:
        IsSelected(false);
        return;
    case Aim::Press::Ignore:
        return;
    case Aim::Press::Act:
        // OnAction's answer becomes the armed state: true keeps touch input paused for another
        // press, false disarms and gives it back. The distance is measured from the unit's
        // position, not from where the arming tap ended.
        IsSelected(OnAction({world, glm::length(world - Position()), found}));
        return;
    }
}

void SelectableUnit::OnTurnChanged() {
    if (!isSelected) return;
    // Disarmed without reopening touch input: the match decides that for the new turn.
    ShowMarker(false);
    isSelected = false;
    if (Animator) Animator->SetBool("Aiming", false);
    // The unit type still hears of the disarming, as it would through IsSelected(false).
    OnIsSelectedChanged(false);
}

// ---- Tap ----

void ClickableUnit::OnDeselect(const InputManager::EndTouchData& end) {
    if (Health() <= 0) return;
    // A tap may end right on the unit, so MinimumPower is not applied here and a distance of 0
    // acts too.
    OnAction({end.position, end.distance});
}

} // namespace Visual
