/*
 * Turns the pointer frames the scene reads into gestures on one selected touchable. Update stores
 * the frame, then handles press, hold and release in that order, so a quick tap on a unit can be
 * selected, dragged and deselected in a single call. Setup must run before presses have an effect,
 * since CanTouch is false without a match. The hook it installs drops a held touch when the turn
 * changes.
 */
#include "battle/match/InputManager.h"

#include "battle/logic/MatchData.h"
#include "battle/match/GamePlayManager.h"
#include "battle/match/VisualUnit.h"

#include <glm/geometric.hpp>

using GameplaySystem::Data::UniversalUnitData;

InputManager::~InputManager() {
    // A later match may already have put its own input here, so only the current owner clears the
    // pointer.
    if (Instance == this) Instance = nullptr;
}

bool InputManager::CanTouch() const { return canTouch && match && match->IsPlaying(); }

void InputManager::Setup(GamePlayManager& owner) {
    Instance = this;
    match = &owner;
    selectedObject = nullptr;
    held = false;
    startTouchData = {};
    dragData = {};
    endTouchData = {};
    // First of the turn hooks, so that the touch is let go before any hook opens input for the next side.
    match->TurnManager.SubscribeTurnChangedAtOnce(life, [this](const Logic::TurnData&) { CancelHeldTouch(); });
}

void InputManager::CancelHeldTouch() {
    // Uses the held flag of the last Update. During a release DeSelectUnit has already cleared
    // selectedObject, so a turn change caused by Deselect cancels nothing.
    if (!selectedObject || !held) return;
    InputSystem::ITouchable* object = selectedObject;
    selectedObject = nullptr;
    object->CancelTouch();
}

void InputManager::Press(InputSystem::ITouchable& object) {
    selectedObject = &object;
    startTouchData.position = touchPos;
    startTouchData.distance = glm::distance(touchPos, object.Position());
    object.Select(startTouchData);
}

void InputManager::Update(const PointerFrame& frame) {
    pointer = frame.world;
    held = frame.held;
    if (frame.down && CanTouch()) {
        if (frame.uiTouchable && frame.uiTouchable->CanSelect()) {
            touchPos = pointer;
            Press(*frame.uiTouchable);
            return; // its first drag comes with the next frame
        }
        // Unlike a UI touchable, a unit pressed here goes on to its first Drag in this same frame
        // if the pointer is held.
        if (auto* unit = CheckClosestToTouch(match->TurnManager.CurrentTeam);
            unit && unit->VisualUnit && unit->VisualUnit->CanSelect())
            Press(*unit->VisualUnit);
    }
    if (selectedObject && frame.held) {
        touchPos = pointer;
        dragData.position = touchPos;
        dragData.distance = glm::distance(touchPos, selectedObject->Position());
        selectedObject->Drag(dragData);
    }
    if (frame.up && CanTouch()) DeSelectUnit();
}

void InputManager::DeSelectUnit() {
    if (!selectedObject) return;
    InputSystem::ITouchable* object = selectedObject;
    touchPos = pointer;
    endTouchData.position = touchPos;
    endTouchData.distance = glm::distance(touchPos, object->Position());
    selectedObject = nullptr; // before the call, which may select again or end the match
    object->Deselect(endTouchData);
}

UniversalUnitData* InputManager::ClosestToTouch(const GamePlayManager& match, glm::vec2 world,
                                                std::optional<::Team> team) {
    // The first hit wins: with units 0.4 and 0.1 away, the one that comes earlier in AllData is
    // returned. At exactly 0.5 there is no hit.
    for (const auto& [id, unit] : match.AllData)
        if (unit && (!team || unit->Team() == *team) && glm::distance(unit->Position(), world) < TouchRadius)
            return unit;
    return nullptr;
}

UniversalUnitData* InputManager::CheckClosestToTouch(::Team team) {
    touchPos = pointer;
    return match ? ClosestToTouch(*match, touchPos, team) : nullptr;
}

UniversalUnitData* InputManager::CheckClosestToTouch() { return CheckClosestToTouch(pointer); }

UniversalUnitData* InputManager::CheckClosestToTouch(glm::vec2 position) {
    touchPos = position;
    return match ? ClosestToTouch(*match, touchPos) : nullptr;
}
