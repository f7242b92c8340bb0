/*
 * Keeps each side's state during a match and finds units by entity id or cell. Battery, fury and
 * ultimate state change through setters that store the value, the two charges clamped, and then
 * raise an event, so listeners read the new value. The turn and hit hooks, like the use and reset
 * methods, go through those setters. The IMatch lookups at the end scan the deck of the team asked
 * for.
 */
#include "battle/logic/MatchData.h"

#include "battle/logic/Records.h"
#include "battle/logic/Unit.h"
#include "foundation/GamePlayBalance.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

namespace GameplaySystem::Data {

// These accessors read through LogicUnit on each call, so the logic half must be alive whenever
// one is used.
int UniversalUnitData::EntityID() const { return LogicUnit->EntityID; }
std::uint32_t UniversalUnitData::UnitID() const { return LogicUnit->UnitID; }
const std::string& UniversalUnitData::UUID() const { return LogicUnit->UUID.str(); }
std::uint32_t UniversalUnitData::Level() const { return LogicUnit->Level; }
::Team UniversalUnitData::Team() const { return LogicUnit->Team; }
Logic::UnitType UniversalUnitData::UnitType() const { return LogicUnit->UnitType; }
bool UniversalUnitData::IsDead() const { return LogicUnit->Health() <= 0; }

PlayerData::PlayerData(bool isLocal, ::Team team, std::string username, std::uint32_t flag, int deckPower)
    : Team(team), Username(std::move(username)), IsLocal(isLocal), MaxFury(CalculateMaxFury(deckPower)), Flag(flag) {}

// Grows by 15% for each 7 points of deck power: 0 gives 100, 14 gives 132 (132.25 floored).
int PlayerData::CalculateMaxFury(int deckPower) {
    const float exponent = static_cast<float>(deckPower) / 7.0f;
    // The power is taken in double and rounded once to float: that is the correctly rounded float power,
    // which no device's own single-precision library is guaranteed to give.
    const float power = static_cast<float>(std::pow(static_cast<double>(1.15f), static_cast<double>(exponent)));
    const float value = power * 100.0f;
    // Converting a float outside int's range is undefined, so this test must precede the cast.
    // 2147483648 is the first value past the largest int. With INT_MIN as the maximum, Fury stays
    // at 0.
    if (!std::isfinite(value) || value >= 2147483648.0f) return INT_MIN;
    return static_cast<int>(std::floor(value));
}

UniversalUnitData* PlayerData::FindUnit(int entityID) const {
    for (auto* unit : deck)
        if (unit->EntityID() == entityID) return unit;
    return nullptr;
}

void PlayerData::Battery(int value) {
    const GamePlayBalance& balance = GamePlayBalance::Instance();
    const int previous = battery;
    // A minimum set above the maximum gives way to the maximum: the battery never passes what fills it.
    const int most = balance.maxBattery;
    // std::clamp requires its low bound not to exceed the high one. A minimum of 10 with a maximum
    // of 8 gives 8 for both.
    const int least = std::min(static_cast<int>(balance.minBattery), most);
    battery = std::clamp(value, least, most);
    OnBatteryChanged.Invoke(previous, battery);
}

bool PlayerData::IsBatteryFull() const { return battery >= GamePlayBalance::Instance().maxBattery; }

void PlayerData::Fury(int value) {
    const int previous = fury;
    // The outer max keeps fury at 0 or more even if MaxFury is negative. With MaxFury 115, a hit
    // of 30 at fury 100 stops at 115.
    fury = std::max(0, std::min(value, MaxFury));
    OnFuryChanged.Invoke(previous, fury);
}

void PlayerData::UltimateState(bool value) {
    ultimateState = value;
    OnPlayerUltimateStateChanged.Invoke(value, Team);
}

// Listeners of OnBatteryUsed find the ultimate disarmed and the battery emptied. The 0 passes
// through the clamp, so a positive minimum is what remains.
void PlayerData::UseBattery() {
    UltimateState(false);
    Battery(0);
    OnBatteryUsed.Invoke();
}

// Unlike UseBattery, leaves the ultimate state as it is.
void PlayerData::ResetBattery() {
    Battery(0);
    OnBatteryUsed.Invoke();
}

void PlayerData::ResetFury() {
    Fury(0);
    OnFuryUsed.Invoke();
}

// The duplicate test comes before either list changes, so a throw leaves the deck as it was. owned
// frees the pairs while deck gives out plain pointers, which stay valid as both vectors grow
// because each pair has its own allocation.
UniversalUnitData& PlayerData::AddUnit(std::unique_ptr<UniversalUnitData> unit) {
    if (FindUnit(unit->EntityID())) throw std::invalid_argument("a unit with this entity id is already in the deck");
    deck.push_back(unit.get());
    owned.push_back(std::move(unit));
    return *owned.back();
}

void PlayerData::AddSpell(SpellSystem::SpellUI* spell, int index) {
    // emplace never overwrites, so on a duplicate index the first button stays in place.
    if (!spells.emplace(index, spell).second)
        throw std::invalid_argument("a spell with this index is already in the deck");
}

// Raises the state event even when the ultimate was not armed.
void PlayerData::OnTurnChanged(const Logic::TurnData&) { UltimateState(false); }

void PlayerData::OnUnitHitShown(const Logic::HitResult& hit) { Fury(Fury() + hit.DamageData.FinalDamage); }

} // namespace GameplaySystem::Data

namespace Logic {

GameplaySystem::Data::PlayerData& IMatch::GetOpposidePlayerData(::Team team) {
    return GetPlayerData(team == ::Team::Player ? ::Team::Opponent : ::Team::Player);
}

// Units are not taken out of a deck when they die, so the result can be a dead one; callers that
// care test IsDead.
GameplaySystem::Data::UniversalUnitData* IMatch::GetUnitData(int x, int y, ::Team team) {
    for (auto* unit : GetPlayerData(team).Deck())
        if (unit->X == x && unit->Y == y) return unit;
    return nullptr;
}

std::vector<GameplaySystem::Data::UniversalUnitData*>
IMatch::GetAroundData(int x, int y, ::Team team, std::span<const std::pair<int, int>> offsets) {
    std::vector<GameplaySystem::Data::UniversalUnitData*> found;
    // Offsets that fall off the board match no unit and are skipped without a range check.
    for (const auto& [dx, dy] : offsets)
        if (auto* unit = GetUnitData(x + dx, y + dy, team)) found.push_back(unit);
    return found;
}

} // namespace Logic
