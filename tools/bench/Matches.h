#pragma once
// What the match benchmarks share: two full line-ups built from the content, an account in place, and a
// mode in which the computer plays both sides.
#include "battle/match/LocalModes.h"
#include "server/Records.h"

#include <vector>

namespace bench {

/// Seven units a side, every spell on both, and endless fury for both.
void LineUp(GameplaySystem::Modes::TestMatchMode& mode, const std::vector<ServerConnection::Army>& units,
            const std::vector<ServerConnection::Army>& spells);

/// The computer plays both sides.
struct SelfPlay : GameplaySystem::Modes::TestMatchMode {
    bool IsBot() const override { return true; }
    void Setup(::GamePlayManager& match) override;
};

/// Puts the balance and a signed-in user in place, as the start-up would.
void InstallAccount(const std::vector<ServerConnection::Army>& units,
                    const std::vector<ServerConnection::Army>& spells);

/// Resident memory of this process, in MiB.
double ResidentMiB();

} // namespace bench
