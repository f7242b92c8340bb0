#pragma once
// The signed-in account as the server last described it, kept current between replies.
//
// The server is the authority: the client only mirrors what it has already accepted (granted rewards,
// spent currency, upgrades, saved decks) and counts the held chests and the free chest down once a second.
// Owned items are matched by army id for cards (every item of that army) and by uuid for upgrades and
// decks (the one item). Counters are unsigned; callers spend only what the balance covers.
#include "engine/scene/Handle.h"
#include "engine/tasks/Event.h"
#include "foundation/Singletons.h"
#include "server/Records.h"

#include <cstdint>
#include <optional>
#include <vector>

class UserManager : public SingletonScriptableObject<UserManager, ICreationMethodLocated> {
public:
    static constexpr const char* FullName = "UserManager";
    using User = ServerConnection::User;
    using UserArmy = ServerConnection::UserArmy;

    /// Absent before sign-in.
    std::optional<User> UserData;

    engine::Event<const User&> OnUserChanged;
    engine::Event<const ServerConnection::UserDeck&> OnDeckChanged;
    engine::Event<const UserArmy&> OnUnitUpgraded;
    engine::Event<const UserArmy&> OnUltimateUpgraded;
    engine::Event<std::uint32_t> OnMedalChanged;
    engine::Event<std::uint32_t, std::uint32_t> OnXpChanged; // old, new
    engine::Event<std::uint32_t, std::uint32_t> OnHatChanged;
    engine::Event<std::uint32_t, std::uint32_t> OnFlagChanged;
    engine::Event<std::uint32_t> OnStarChanged;
    engine::Event<std::uint32_t> OnUnitCardChanged;     // army id
    engine::Event<std::uint32_t> OnUltimateCardChanged; // army id

    std::uint32_t Flag() const { return UserData ? UserData->Flag : 0; }
    void Flag(std::uint32_t value);

    void SetUser(User user);
    /// Applies each reward in order; a new unit, spell or chest that the balance doesn't know is skipped.
    void AddReward(const std::vector<ServerConnection::Reward>& rewards);
    void ConsumeCurrency(ServerConnection::PriceTypes type, std::uint32_t amount);
    void ChangeUnitCards(std::uint32_t id, std::uint32_t amount);
    void ChangeUltimateCards(std::uint32_t id, std::uint32_t amount);
    void SetUnitCards(std::uint32_t id, std::uint32_t amount);
    void SetUltimateCards(std::uint32_t id, std::uint32_t amount);
    void UpgradedUnit(const ServerConnection::UpgradeArmy& data);
    void UpgradedSpell(const ServerConnection::UpgradeArmy& data);
    void UpgradedUltimate(const ServerConnection::UpgradeArmy& data);
    void UpdateDeck();
    void ChangeDeck(ServerConnection::UserDeck deck);

    /// One second of the countdowns; the once-a-second ticker calls it.
    void OnSecondPassed();

protected:
    void OnSetup() override;

private:
    UserArmy* OwnedByUuid(const std::string& uuid);
    void ApplyReward(const ServerConnection::Reward& reward);
    /// Applies an upgrade reply to the item it names; null when the account doesn't own it.
    UserArmy* ApplyUpgrade(const ServerConnection::UpgradeArmy& data, bool ultimate);
    template <typename Apply>
    void ForArmy(std::uint32_t id, Apply apply);
    engine::LifeToken life = engine::MakeLifeToken();
};
