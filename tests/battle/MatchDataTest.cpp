// Battery, fury and the ultimate state of a side.
#include "BattleFixture.h"

using MatchRecords = BattleTest;

TEST_F(MatchRecords, MaxFuryIsComputedInSinglePrecision) {
    // The expected values follow 100 x 1.15^(power / 7) with the fraction dropped: 14 gives
    // 132.25, so 132, and -7 gives 86.96, so 86. Precision matters at 7: in double 1.15 x 100
    // falls just under 115 and would drop to 114, while in float it rounds to exactly 115.
    const std::pair<int, int> cases[] = {{0, 100}, {7, 115}, {14, 132}, {21, 152}, {-7, 86}};
    for (const auto& [power, fury] : cases)
        EXPECT_EQ(PlayerData::CalculateMaxFury(power), fury) << power;
}

TEST_F(MatchRecords, BatteryAndFuryStayInTheirBoundsAndReportEveryAssignment) {
    PlayerData side(true, Team::Player, "me", 0, 7);
    std::vector<std::pair<int, int>> battery, fury;
    side.OnBatteryChanged.Subscribe([&](int a, int b) { battery.emplace_back(a, b); });
    side.OnFuryChanged.Subscribe([&](int a, int b) { fury.emplace_back(a, b); });
    side.Battery(99);
    // Assigning the same value again still raises the event, so a listener sees {4, 4} and can't
    // take a call to mean the battery changed.
    side.Battery(99);
    EXPECT_EQ(battery, (std::vector<std::pair<int, int>>{{0, 4}, {4, 4}}));
    EXPECT_TRUE(side.IsBatteryFull());
    side.Fury(-5);
    EXPECT_EQ(side.Fury(), 0);
    Logic::HitResult hit;
    // 60 + 70 would be 130; the sum stops at 115, the maximum that power 7 gives.
    hit.DamageData.FinalDamage = 60;
    side.OnUnitHitShown(hit);
    hit.DamageData.FinalDamage = 70;
    side.OnUnitHitShown(hit);
    EXPECT_EQ(side.Fury(), 115);
    EXPECT_TRUE(side.IsFuryFull());
    int used = 0;
    side.OnFuryUsed.Subscribe([&] { ++used; });
    side.ResetFury();
    EXPECT_EQ(side.Fury(), 0);
    EXPECT_EQ(used, 1);
}

TEST_F(MatchRecords, ABatteryMinimumAboveTheMaximumGivesWayToTheMaximum) {
    // With the bounds crossed, std::clamp would have undefined behaviour, so the setter needs its
    // own order of limits, in which the maximum wins.
    Balance().minBattery = 6;
    Balance().maxBattery = 4;
    PlayerData side(true, Team::Player, "me", 0, 7);
    for (int value : {-3, 0, 5, 99}) {
        side.Battery(value);
        EXPECT_EQ(side.Battery(), 4) << value;
    }
    EXPECT_TRUE(side.IsBatteryFull());
}

TEST_F(MatchRecords, ATurnChangeDisarmsTheUltimate) {
    PlayerData side(true, Team::Opponent, "me", 0, 0);
    std::vector<std::pair<bool, Team>> changes;
    // The event is static and outlives this test, while the lambda holds a reference to the local
    // vector. Without the Unsubscribe below, a later test that raises it would write to a dead
    // object.
    const auto sub =
        PlayerData::OnPlayerUltimateStateChanged.Subscribe([&](bool on, Team t) { changes.emplace_back(on, t); });
    side.UltimateState(true);
    // The turn goes to the other team, yet this side is disarmed too.
    side.OnTurnChanged({1, Team::Player});
    EXPECT_FALSE(side.UltimateState());
    side.Battery(4);
    side.UltimateState(true);
    // Spending the battery empties it and also disarms, which gives the fourth entry in the list.
    side.UseBattery();
    PlayerData::OnPlayerUltimateStateChanged.Unsubscribe(sub);
    EXPECT_EQ(side.Battery(), 0);
    EXPECT_EQ(changes,
              (std::vector<std::pair<bool, Team>>{
                  {true, Team::Opponent}, {false, Team::Opponent}, {true, Team::Opponent}, {false, Team::Opponent}}));
}

TEST_F(MatchRecords, KeysOfUnitsAndSpellsAreUnique) {
    TestMatch match;
    auto& unit = match.Add<Logic::Gunner>(Team::Player, 1, 1, 100, 10);
    EXPECT_THROW(match.player.AddUnit(std::make_unique<UniversalUnitData>(1, 1, &unit, nullptr)),
                 std::invalid_argument);
    // A null spell is accepted; the index alone is the key, so the second call fails on 0.
    match.player.AddSpell(nullptr, 0);
    EXPECT_THROW(match.player.AddSpell(nullptr, 0), std::invalid_argument);
    EXPECT_EQ(match.GetUnitData(1, 1, Team::Player)->EntityID(), unit.EntityID);
    EXPECT_EQ(match.GetUnitData(1, 1, Team::Opponent), nullptr);
    EXPECT_EQ(GameplaySystem::Data::DeckData::SpellData(18, "s-1", 2, 0).UUID, "s-1");
}
