/*
 * Runs a match against a server: decks and players come from the start configuration, and the
 * result comes from the server's verdict. Setup resets the per-match state, listens for kills and
 * starts Watch. MayRun judges a tick against the current board. At the end OnEndMatch stores and
 * sends a report, OnEndMatchRespond parks the verdict, and Watch applies it once the match is no
 * longer busy, or leaves when the verdict or the connection stays away too long.
 */
#include "battle/match/OnlineMatchMode.h"

#include "battle/logic/Unit.h"
#include "battle/match/Commands.h"
#include "battle/match/EndMatchPanelManager.h"
#include "battle/match/GamePlayManager.h"
#include "battle/match/GamePlayScene.h"
#include "battle/match/Spell.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/tasks/Scheduler.h"
#include "foundation/GameDebug.h"
#include "foundation/LoadScreen.h"
#include "foundation/Localization.h"
#include "foundation/Notifications.h"
#include "server/UserManager.h"

#include <algorithm>

namespace GameplaySystem::Modes {

namespace {

Data::DeckData DeckOf(const TinyUser& user) {
    Data::DeckData deck;
    // Numbers spells by their place among the spells, not among the deck items: types 3, 1, 3 give
    // spell indexes 0 and 1.
    int spellIndex = 0;
    for (const auto& item : user.Deck) {
        if (item.Type == 1 || item.Type == 2)
            deck.Units.emplace_back(item.ArmyID, item.UUID, item.Level, item.X, item.Y);
        else if (item.Type == 3)
            deck.Spells.emplace_back(static_cast<int>(item.ArmyID), item.UUID, static_cast<int>(item.Level),
                                     spellIndex++);
    }
    return deck;
}

/// Whether a command class belongs to this kind: "Visual.GunnerUnit+…" or "Visual.Ultimate.GunnerUltimateUnit+…".
bool ClassOfKind(const std::string& classType, const std::string& key, bool ultimate) {
    // The dot and the suffix pin the whole name: for key "Gunner" the plain search is
    // ".GunnerUnit+", which matches neither ".GunnerUltimateUnit+" nor a longer name that merely
    // ends in the key.
    return classType.find("." + key + (ultimate ? "UltimateUnit+" : "Unit+")) != std::string::npos;
}

} // namespace

OnlineMatchMode::OnlineMatchMode(Channel& c)
    // An online match has its clock but no exit, and shows the server's verdict, not its own end panel.
    : MatchMode(Modes::MatchLocalConfig{true, false, false, false}), channel(c) {}

void OnlineMatchMode::Setup(::GamePlayManager& gamePlayManager) {
    MatchMode::Setup(gamePlayManager);
    const StartMatchConfig& start = StartConfig();
    RoomID = start.RoomID;
    IsPlayerOne = start.PlayerOne.ID == channel.UserID();
    playerUser = IsPlayerOne ? start.PlayerOne : start.PlayerTwo;
    opponentUser = IsPlayerOne ? start.PlayerTwo : start.PlayerOne;
    // The mode object serves one match after another, so a report, verdict or flag left from the
    // last one would otherwise end or block this one.
    endReport.reset();
    resendEnd = false;
    verdictShown = false;
    left = false;
    pendingVerdict.reset();
    // OnUnitDied is a static event and not part of the match, so the handler gets a token of its
    // own that Dispose can end; a new token also releases the handler of the previous match.
    killLife = engine::MakeLifeToken();
    Logic::Unit::OnUnitDied.Subscribe(killLife, [this](const Logic::HitResult& hit) { OnUnitKilled(hit); });
    Active = this;
    engine::Scheduler::Main().Start(Watch(), gamePlayManager.Life());
}

MatchMode::Players OnlineMatchMode::CreatePlayerData() {
    Players players;
    players.Player =
        std::make_unique<Data::PlayerData>(true, ::Team::Player, playerUser.Username, playerUser.Flag, playerUser.Mmp);
    players.Opponent = std::make_unique<Data::PlayerData>(false, ::Team::Opponent, opponentUser.Username,
                                                          opponentUser.Flag, opponentUser.Mmp);
    return players;
}

Data::MatchData OnlineMatchMode::GetMatchData() {
    GameDebug::Log("Add Spell to the Decks in QuickPlay", GameDebug::TODO);
    GameDebug::LogFormat("playerUser ID {0} Username {1} units Count {2} Opponent ID {3} Username {4} units Count {5}",
                         GameDebug::Match, playerUser.ID, playerUser.Username, playerUser.Deck.size(), opponentUser.ID,
                         opponentUser.Username, opponentUser.Deck.size());
    return {DeckOf(playerUser), DeckOf(opponentUser)};
}

void OnlineMatchMode::CreateUnits(const Data::MatchData& matchData) {
    // Player one's units first on both devices: the entity ids agree.
    if (IsPlayerOne) {
        MatchMode::CreateUnits(matchData);
        return;
    }
    const auto make = [this](const Data::DeckData& deck, ::Team team) {
        for (const auto& unit : deck.Units)
            if (!GamePlayManager->MakeUnit(unit, team))
                throw DeckError("unit " + std::to_string(unit.UnitID) + " cannot be placed");
    };
    // On player two's device the opponent is player one. If player one has two units and player
    // two has one, both devices make player one's two first and then the single one.
    make(matchData.OpponentDeck, GamePlayManager->OpponentData->Team);
    make(matchData.PlayerDeck, GamePlayManager->PlayerData->Team);
}

void OnlineMatchMode::OnEndMatch(const Data::EndMatchData& data) {
    if (endReport || verdictShown) return; // ended by the verdict, or reported already
    const StartMatchConfig& start = StartConfig();
    endReport = EndReport{start.PlayerOne.ID, start.PlayerTwo.ID, start.UserMatchUUID,
                          data.Winner == ::Team::Player ? playerUser.ID : opponentUser.ID};
    // Watch measures the wait for a verdict from this moment; sending the report again does not
    // move it.
    endedAt = engine::Time::SteadyNow();
    SendEnd();
}

void OnlineMatchMode::SendEnd() {
    if (endReport) channel.EmitEndMatch(RoomID, *endReport);
}

void OnlineMatchMode::OnRegistered() {
    // Sent from the next frame: a verdict the server kept for us follows its answer to the registration,
    // and once the verdict is in, the server has closed the match and would only refuse the report.
    resendEnd = endReport.has_value();
    if (endReport || verdictShown || !GamePlayManager || !GamePlayManager->IsPlaying()) return;
    // Still playing here: what went into a connection that died unnoticed (the last ticks, the verdict of a
    // match the server has closed) is asked for again.
    TurnTick tick;
    // Clamped before the cast, since a negative turn would wrap: -1 would become 4294967295.
    tick.TurnNumber = static_cast<std::uint32_t>(std::max(0, GamePlayManager->TurnManager.CurrentTurn()));
    tick.RoomID = RoomID;
    tick.UserID = playerUser.ID;
    channel.RequestTicks(tick);
}

void OnlineMatchMode::Dispose() {
    killLife.reset();
    if (Active == this) Active = nullptr;
}

::Team OnlineMatchMode::SenderTeam(const TurnTick& tick) const {
    return tick.UserID == playerUser.ID ? ::Team::Player : ::Team::Opponent;
}

// Decides whether a tick may run on this board. The tests go from the general to the specific: a
// readable command and a match, then the actor, its owner and its state, and last the command's
// own Implausible check, which returns a reason or null. Each refusal is logged with its reason
// and yields false.
bool OnlineMatchMode::MayRun(const TurnTick& tick) const {
    const auto refuse = [&](const char* why) {
        engine::log::Error("tick {} from {} refused: {}", tick.TurnNumber, tick.UserID, why);
        return false;
    };
    if (!tick.Command) return refuse("no command that can be read");
    if (!GamePlayManager || !GamePlayManager->PlayerData) return refuse("no match");
    const ::Team sender = SenderTeam(tick);
    const auto* command = tick.Command.get();
    const auto plausible = [&] {
        const char* why = command->Implausible(*GamePlayManager);
        return why ? refuse(why) : true;
    };
    const auto unitOf = [&](int id) -> const Data::UniversalUnitData* {
        const auto it = GamePlayManager->AllData.find(id);
        return it == GamePlayManager->AllData.end() ? nullptr : it->second;
    };
    if (const auto* shot = dynamic_cast<const CommandSystem::UnitCommand*>(command)) {
        const auto* unit = unitOf(shot->ShooterID);
        // Kind is tested here because its Key is read below to match the command's class.
        if (!unit || !unit->LogicUnit->Kind()) return refuse("no such unit");
        if (unit->Team() != sender) return refuse("not the sender's unit");
        if (unit->IsDead()) return refuse("the unit is dead");
        if (!ClassOfKind(shot->ClassType, unit->LogicUnit->Kind()->Key, false)) return refuse("not the unit's shot");
        return plausible();
    }
    if (const auto* ultimate = dynamic_cast<const CommandSystem::UltimateUnitCommand*>(command)) {
        const auto* unit = unitOf(ultimate->ShooterID);
        if (!unit || !unit->LogicUnit->Kind()) return refuse("no such unit");
        if (unit->Team() != sender) return refuse("not the sender's unit");
        if (unit->IsDead()) return refuse("the unit is dead");
        if (!ClassOfKind(ultimate->ClassType, unit->LogicUnit->Kind()->Key, true))
            return refuse("not the unit's ultimate");
        // The same tests as for a shot, plus the sender's battery, which is read from this
        // device's own record and not from the tick.
        if (!GamePlayManager->GetPlayerData(sender).IsBatteryFull()) return refuse("the battery is not full");
        return plausible();
    }
    if (const auto* cast = dynamic_cast<const CommandSystem::SpellCommand*>(command)) {
        if (cast->Team != sender) return refuse("not the sender's spell");
        const auto& side = GamePlayManager->GetPlayerData(sender);
        // Looked up by index, then confirmed by ID, so a cast that names a filled slot but a
        // different spell is refused. An empty slot or one without a spell counts as not found.
        const auto it = side.Spells().find(cast->Index);
        const SpellSystem::Spell* spell = it == side.Spells().end() || !it->second ? nullptr : it->second->GetSpell();
        if (!spell || spell->ID != cast->ID) return refuse("no such spell");
        if (spell->IsUsed()) return refuse("the spell is used");
        if (!side.IsFuryFull()) return refuse("the fury is not full");
        return plausible();
    }
    return refuse("not a command of a unit or a spell");
}

void OnlineMatchMode::OnUnitKilled(const Logic::HitResult& hit) {
    // Kills in a dry run are not reported to the server, and a hit without a unit has no team to
    // judge by.
    if (!GamePlayManager || Logic::LogicSimulation::DryRun() || !hit.HittedUnit) return;
    const auto& damage = hit.DamageData;
    const auto armyOf = [this](int entity) -> std::uint32_t {
        const auto it = GamePlayManager->AllData.find(entity);
        return it == GamePlayManager->AllData.end() ? 0 : it->second->UnitID();
    };
    KillReport kill;
    kill.UserID = playerUser.ID;
    // For a spell the damager id is used as the army id directly; for a unit it is an entity id
    // and has to be looked up.
    kill.OriginArmyID = damage.DamagerType == Logic::UnitType::Spell ? static_cast<std::uint32_t>(damage.DamagerID)
                                                                     : armyOf(damage.DamagerID);
    kill.TargetArmyID = armyOf(damage.TargetID);
    kill.OriginUUID = damage.DamagerUUID.str();
    kill.TargetUUID = damage.TargetUUID.str();
    const bool bot = StartConfig().IsBot;
    // The dead unit's team decides: an opponent's loss is sent from here in both kinds of match, a
    // loss of our own only when the other side is a bot.
    if (hit.HittedUnit->Team() == ::Team::Opponent) {
        kill.IsTargetBot = bot;
        channel.EmitKill(kill);
    } else if (bot) {
        // Against a person each device reports only the kills of its own player.
        kill.IsOriginBot = true;
        channel.EmitKill(kill);
    }
}

void OnlineMatchMode::OnEndMatchRespond(const ServerConnection::Messages::Socket::EndMatchResponse& verdict) {
    if (verdictShown || pendingVerdict || verdict.UUID != StartConfig().UserMatchUUID || !GamePlayManager) {
        engine::log::Info("a verdict for another match ({}) is dropped", verdict.UUID);
        return;
    }
    pendingVerdict = verdict; // applied once the ticks already received have played
}

void OnlineMatchMode::ApplyVerdict(const ServerConnection::Messages::Socket::EndMatchResponse& verdict) {
    // Set before EndMatch below, because OnEndMatch returns early on it and so sends no report of
    // our own.
    verdictShown = true;
    endReport.reset();
    const std::string winner = std::to_string(verdict.WinnerID);
    if (GamePlayManager->IsPlaying()) {
        // The server ended the match (a forfeit, a concession): it ends here without a report of ours.
        const ::Team won = winner == playerUser.ID ? ::Team::Player : ::Team::Opponent;
        GamePlayManager->EndMatch({true, won, won == ::Team::Player ? ::Team::Opponent : ::Team::Player});
    }
    OnVerdict(verdict);
    auto& users = UserManager::Instance();
    // Only the signed-in user's own account takes the rating and the rewards.
    const bool signedIn = users.UserData && std::to_string(users.UserData->ID) == playerUser.ID;
    int flag = 0;
    if (verdict.Flags) {
        const auto mine = std::find_if(verdict.Flags->begin(), verdict.Flags->end(), [&](const auto& entry) {
            return std::to_string(entry.UserID) == playerUser.ID;
        });
        if (mine != verdict.Flags->end()) {
            flag = mine->Flag;
        }
        if (mine != verdict.Flags->end() && signedIn) {
            // Added in a signed wide type because the change may be negative: 10 with a change of
            // -25 gives -15 and is stored as 0 instead of wrapping.
            const long long rating = static_cast<long long>(users.Flag()) + flag;
            users.Flag(static_cast<std::uint32_t>(std::max(0LL, rating)));
        }
    }
    const auto& rewards = verdict.WinnerID == 0     ? verdict.DrawRewards
                          : winner == playerUser.ID ? verdict.WinRewards
                                                    : verdict.LoseRewards;
    if (rewards && signedIn) users.AddReward(*rewards);
    auto* scene = GamePlayScene::Instance();
    if (scene && scene->endMatchPanelManager) {
        // The panel names the winner by account: ours is a victory, another a defeat, 0 a draw.
        const std::uint32_t self = users.UserData ? users.UserData->ID : 0;
        // self + 1 is just an id other than ours: for account 42 the panel gets 42 after a win, 43
        // after a defeat and 0 after a draw.
        const std::uint32_t shownWinner = verdict.WinnerID == 0 ? 0 : winner == playerUser.ID ? self : self + 1;
        scene->endMatchPanelManager->Setup(shownWinner, flag, rewards);
    }
}

void OnlineMatchMode::LeaveMatch() {
    left = true;
    engine::log::Error("the online match is left: no verdict or no connection");
    if (auto* toast = ToastNotificationManager::Instance().MakeToast())
        toast->SetText(Localization::LocalizationManager::Instance().GetText("online-match-lost")).Show();
    LoadScreenManager::OpenScene(LoadScreenManager::SceneName::MainMenu);
}

// Makes one pass per frame and decides how the online match closes: it resends a requested report,
// applies a parked verdict, or gives up after a wait. It ends after applying or leaving, so one
// run does not do both.
engine::Task<> OnlineMatchMode::Watch() {
    // Both waits are kept with the server, whose own waits (a lone claim, a turn) run on the wall clock: in
    // frame time a device whose frames outrun the wall clock would give up before the server has decided.
    std::optional<double> offlineSince;
    while (true) {
        co_await engine::NextFrame();
        if (!GamePlayManager || verdictShown) co_return;
        if (resendEnd && !pendingVerdict) SendEnd();
        // Cleared whether or not the report went out, so one registration causes at most one
        // resend.
        resendEnd = false;
        if (pendingVerdict && !Busy()) {
            const auto verdict = std::move(*pendingVerdict);
            pendingVerdict.reset();
            ApplyVerdict(verdict);
            co_return;
        }
        const double now = engine::Time::SteadyNow();
        // Keeps the start of the current outage only: 10 seconds offline, a reconnect and 5 more
        // seconds offline count as 5.
        if (channel.Connected())
            offlineSince.reset();
        else if (!offlineSince)
            offlineSince = now;
        // Counts only after a report has been made, so a match still being played is not left for
        // want of a verdict.
        const bool noVerdict = endReport && now - endedAt >= verdictWaitSeconds;
        if (noVerdict || (offlineSince && now - *offlineSince >= connectionWaitSeconds)) {
            LeaveMatch();
            co_return;
        }
    }
}

} // namespace GameplaySystem::Modes
