/*
 * Carries an ultimate from being armed, through the player's gesture, to the OnAction that sends
 * its command. Setup binds it to a unit and side and must come first, since the touch handlers ask
 * IsAlive about that unit. A clickable one acts on release; a dragable one acts on release with
 * the angles and distance of its last drag; a selectable one opens on release, then reads presses
 * in Update until OnAction answers false. Selecting also toggles the match's shared canTouch, so
 * opening and closing must stay paired.
 */
#include "battle/abilities/UltimateBases.h"

#include "battle/abilities/Targeting.h"
#include "battle/logic/Directions.h"
#include "battle/logic/MatchData.h"
#include "battle/match/GamePlayManager.h"
#include "battle/units/Aiming.h"
#include "engine/assets/LoadContext.h"
#include "engine/input/Input.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/SpriteRenderer.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "foundation/AssetManager.h"
#include "foundation/Extensions.h"
#include "foundation/GameDebug.h"
#include "foundation/GamePlayBalance.h"

#include <cmath>

namespace Visual::Ultimate {

void UltimateUnitBase::Setup(Visual::Unit& unit, int id, ::Team side) {
    VisualUnit = &unit;
    entityID = id;
    team = side;
    // Taken once, so the object must already stand in its place; AimPoint and the drag angles are
    // measured from here.
    ShootPos = GetTransform().Position();
    // The first child serves as the effect only when none was set before.
    if (!ultimateEffect)
        if (auto* first = GetObject().Child(0)) ultimateEffect = first->GetHandle();
    GameplaySystem::Data::PlayerData::OnPlayerUltimateStateChanged.Subscribe(
        subscription, [this](bool state, ::Team t) { OnPlayerUltimateChanged(state, t); });
    // Starts disarmed with the effect hidden. The call is virtual, so an override runs before
    // OnSetup has built its marker or lines.
    OnPlayerUltimateChanged(false, side);
    OnSetup();
}

void UltimateUnitBase::OnPlayerUltimateChanged(bool state, ::Team side) {
    // The event is shared by both sides, so the other side's changes are dropped here.
    if (side != team) return;
    auto* match = GamePlayManager::Instance;
    auto* pair = match ? match->GetUnitData(entityID) : nullptr;
    if (pair && pair->IsDead()) return; // a dead unit keeps what it had
    if (auto* effect = ultimateEffect.Get()) effect->SetActive(state);
    UltimateState = state;
}

void UltimateUnitBase::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    ctx.Ref(data, "ultimateEffect", ultimateEffect);
    // Each current value is passed as the fallback, so a key absent from the data keeps what was
    // there.
    launchEffect = engine::AssetRef::Parse(ctx.Get<std::string>(data, "launchEffect", launchEffect.ToString()));
    impactEffect = engine::AssetRef::Parse(ctx.Get<std::string>(data, "impactEffect", impactEffect.ToString()));
    projectileScale = ctx.Get<float>(data, "projectileScale", projectileScale);
}

bool UltimateUnitBase::IsAlive() const { return VisualUnit && !VisualUnit->IsDead(); }

void ClickableUnit::OnDeselect(const InputManager::EndTouchData& end) {
    if (IsAlive()) OnAction({end.position, end.distance});
}

float DragableUnit::DragSensitivity() const { return GamePlayBalance::Instance().DragSensitivity; }

void DragableUnit::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    UltimateUnitBase::Load(data, ctx);
    hasAimOutline = ctx.Get<bool>(data, "hasAimOutline", hasAimOutline);
    outlineDistantMultiplier = ctx.Get<float>(data, "outlineDistantMultiplier", outlineDistantMultiplier);
    ctx.RefList(data, "targets", targets);
}

void DragableUnit::OnSetup() {
    const auto offsets = LineDegrees();
    // Zeros give a release with no drag before it one angle per line.
    tempDegrees.assign(offsets.size(), 0.0f);
    aimLines = MakeAimLines(GetObject(), offsets.size(), Team(), hasAimOutline);
}

void DragableUnit::OnSelect(const InputManager::StartTouchData&) {
    if (IsAlive()) SetLine(true);
}

std::vector<float> DragableUnit::GetDegrees(const InputManager::DragData& drag) {
    tempDegrees = Aim::Degrees(ShootPos, drag.position, LineDegrees(), shootDirection);
    return tempDegrees;
}

void DragableUnit::OnDrag(const InputManager::DragData& drag) {
    if (!IsAlive()) return;
    // Stored before the markers are placed, because AimPoint reads it, both here and later from
    // OnAction.
    distance = drag.distance;
    const auto degrees = GetDegrees(drag);
    Aim::TurnLines(aimLines, degrees, hasAimOutline, drag.distance * outlineDistantMultiplier);
    // The shorter list sets the limit, so there may be fewer markers than lines.
    for (std::size_t i = 0; i < targets.size() && i < degrees.size(); ++i)
        if (targets[i]) targets[i]->GetTransform().SetPosition(AimPoint(degrees[i]));
}

void DragableUnit::OnDeselect(const InputManager::EndTouchData& end) {
    if (!IsAlive()) return;
    SetLine(false);
    // The shells land where the last drag aimed them; the release only lets go.
    const auto degrees = Aim::Release(end.distance, tempDegrees);
    // No angles means the pull was too short: the lines are already hidden and no command is sent.
    if (!degrees) {
        OnNotEnoughPower();
        return;
    }
    OnAction(*degrees);
}

void DragableUnit::SetLine(bool visible) {
    for (auto& marker : targets)
        if (marker) {
            marker->SetColor(Extensions::GetColor(Team()));
            marker->GetObject().SetActive(visible);
        }
    for (auto& line : aimLines)
        if (line) line->GetObject().SetActive(visible);
}

glm::vec2 DragableUnit::AimPoint(float degree) const {
    // A distance of 2 with a sensitivity of 1.5 scales the direction by 3 before it is added to
    // ShootPos.
    return ShootPos + Extensions::DegreeToVector2(degree) * distance * DragSensitivity();
}

void SelectableUnit::OnSetup() {
    Aim::MakeSelectMarker(*this, [this](const engine::Handle<engine::Object>& marker) {
        // The marker arrives through a callback, so it takes on the selection state of that
        // moment.
        selectObject = marker;
        if (marker) marker->SetActive(_isSelected);
    });
}

void SelectableUnit::IsSelected(bool value) {
    // Touch changes only when the state does, so repeating a value cannot hand touch back while a
    // command runs.
    if (value != _isSelected && GamePlayManager::Instance) GamePlayManager::Instance->InputManager.canTouch = !value;
    _isSelected = value;
    if (auto* marker = selectObject.Get()) marker->SetActive(value);
    OnIsSelectedChanged(value);
}

void SelectableUnit::OnPlayerUltimateChanged(bool state, ::Team side) {
    UltimateUnitBase::OnPlayerUltimateChanged(state, side);
    // Disarming closes an open selection, even for a dead unit whose state the base left as it
    // was. It does not go through IsSelected(false), which would give touch back unconditionally.
    if (state || side != Team() || !_isSelected) return;
    _isSelected = false;
    if (auto* marker = selectObject.Get()) marker->SetActive(false);
    OnIsSelectedChanged(false);
    auto* match = GamePlayManager::Instance;
    // Touch returns only on this side's turn, with no turn change under way and no playback
    // executing.
    if (match && match->TurnManager.CurrentTeam == Team() && !match->TurnManager.IsChanging() &&
        !(match->VisualSimulation && match->VisualSimulation->IsExecuting))
        match->InputManager.canTouch = true;
}

void SelectableUnit::OnDeselect(const InputManager::EndTouchData& end) {
    if (!IsAlive()) return;
    IsSelected(true);
    OnGetSelected({end.position, 0});
}

void SelectableUnit::OnPress(glm::vec2 worldPoint, GameplaySystem::Data::UniversalUnitData* unit) {
    // Aim::Pressed sorts the press using the unit hit, this unit's id, whether units are the
    // target and whether dead ones qualify.
    switch (Aim::Pressed(unit, ID(), SelectType() == SelectTypes::Unit, CanSelectDead())) {
    case Aim::Press::Cancel:
        IsSelected(false);
        return; // the ultimate stays armed
    case Aim::Press::Ignore:
        return;
    case Aim::Press::Act:
        break;
    }
    const glm::vec2 d = GetTransform().Position() - worldPoint;
    // OnAction's answer becomes the new state, so a rejected press leaves the selection open.
    IsSelected(OnAction({worldPoint, std::sqrt(d.x * d.x + d.y * d.y), unit}));
}

void SelectableUnit::Update() {
    // Opening a selection turns canTouch off, so presses are read from engine::Input directly
    // while it lasts.
    if (!_isSelected || !engine::Input::GetMouseButtonDown(0)) return;
    auto* camera = Extensions::Camera();
    auto* match = GamePlayManager::Instance;
    if (!camera || !match) return;
    const glm::vec2 world = camera->ScreenToWorld(engine::Input::MousePosition());
    OnPress(world, InputManager::ClosestToTouch(*match, world));
}

} // namespace Visual::Ultimate
