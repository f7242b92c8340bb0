// Online matches of two devices against one realtime server: both devices run the real quick-play mode
// over their own logic world (snipers and mortars whose playback lasts a few frames), the server's rules
// number and relay the ticks, and every event between them travels as the JSON the socket carries. The
// devices take turns within each frame, each with its own match in the globals. After every tick both
// devices' worlds must be equal, also with a connection cut for several turns, with every relayed tick
// arriving twice, and with one device five times slower; the match ends in the server's verdict.
#include "../ai/Content.h"
#include "../backend/Fixture.h"
#include "app/Units.h"
#include "backend/Realtime.h"
#include "battle/abilities/Spells.h"
#include "battle/abilities/UltimateUnits.h"
#include "battle/logic/Physics.h"
#include "battle/logic/Unit.h"
#include "battle/logic/UnitKinds.h"
#include "battle/match/BotMatchMode.h"
#include "battle/match/GamePlayManager.h"
#include "battle/match/QuickPlayMatchMode.h"
#include "battle/match/SocketMatchChannel.h"
#include "battle/units/UnitTypes.h"
#include "engine/core/Time.h"
#include "engine/device/DataDirectory.h"
#include "engine/tasks/Scheduler.h"
#include "foundation/GamePlayBalance.h"
#include "foundation/Preferences.h"
#include "server/SocketData.h"
#include "server/UserManager.h"

#include <deque>
#include <functional>
#include <unistd.h>

namespace {

using json = nlohmann::ordered_json;
using GameplaySystem::Data::PlayerData;
using GameplaySystem::Data::UniversalUnitData;
using GameplaySystem::Modes::BotMatchMode;
using GameplaySystem::Modes::EndReport;
using GameplaySystem::Modes::OnlineMatchMode;
using GameplaySystem::Modes::QuickPlayMatchMode;
using GameplaySystem::Modes::SocketMatchChannel;
using GameplaySystem::Modes::StartMatchConfig;

constexpr float Frame = 1.0f / 30;
constexpr std::uint32_t SniperID = 5, MortarID = 7, DiverID = 11;

/// Both sides' numbers in player one's terms: every unit's health and shield by entity id, then each
/// player's battery and fury.
using State = std::vector<int>;

struct OnlineMatch : backend::testing::AccountsTest {
    struct Device;

    struct Wire : backend::Realtime::Transport {
        OnlineMatch* test = nullptr;
        void Emit(std::uint64_t session, const std::string& event, const json& payload) override {
            test->Deliver(session, event, payload);
        }
    };

    struct Device : OnlineMatchMode::Channel {
        OnlineMatch& test;
        Player account;
        std::uint64_t session = 0;
        std::string token;
        Side side = Side::Left;
        bool online = true;
        bool deaf = false;               // the connection died and nobody noticed yet: everything through it is lost
        bool duplicate = false;          // every relayed tick arrives twice
        bool dropVerdicts = false;       // the server's verdicts never arrive
        int dropEnds = 0;                // the device's next end reports that never leave it
        std::vector<std::string> errors; // the server's "err" replies
        int slowness = 1;                // frames of the other device for each of this one
        bool idle = false;               // sends nothing: its turns time out
        std::deque<std::pair<std::string, json>> inbox;
        aitest::Content content;
        std::unique_ptr<OnlineMatchMode> mode;
        std::unique_ptr<GamePlayManager> match;
        std::vector<RaycastSystem::Collider*> colliders;
        std::map<std::uint32_t, State> states; // after each tick that has run
        int sent = 0;
        int endReports = 0;
        int requests = 0;           // "get-ticks"
        std::optional<Team> winner; // of the match's end on this device

        Device(OnlineMatch& t, Player p, std::uint64_t s) : test(t), account(std::move(p)), session(s) {}
        std::string UserID() const override { return std::to_string(account.id); }
        void RequestTicks(const TurnTick& tick) override {
            ++requests;
            Send("get-ticks", SocketMatchChannel::ToWire(tick));
        }
        void EmitAction(const std::string& room, const TurnTick& tick) override {
            auto relayed = SocketMatchChannel::ToWire(tick);
            relayed.RoomID = room;
            Send("action", relayed);
        }
        void EmitEndMatch(const std::string&, const EndReport& report) override {
            ++endReports;
            if (dropEnds > 0) {
                --dropEnds;
                return;
            }
            Send("end-match", ServerConnection::EndMatch{{},
                                                         static_cast<std::uint32_t>(std::stoul(report.PlayerOneID)),
                                                         static_cast<std::uint32_t>(std::stoul(report.PlayerTwoID)),
                                                         report.UserMatchUUID,
                                                         static_cast<std::uint32_t>(std::stoul(report.WinnerID))});
        }
        bool Connected() const override { return online; }
        template <typename T>
        void Send(const std::string& event, const T& record) {
            if (!online || deaf) return; // a cut connection loses what goes out too
            const auto payload = json::parse(ServerConnection::Wire::Encode(record));
            test.realtime.Event(session, event, json{{"payload", payload}, {"token", token}});
        }
        bool IsPlayerOne() const { return mode && mode->IsPlayerOne; }
    };

    Wire wire;
    backend::Realtime realtime{accounts, clock, wire, 3};
    std::vector<std::unique_ptr<Device>> devices;
    Device* active = nullptr;
    /// The deck the server's start data gives each player, by who it is ("one" or "two").
    std::function<std::vector<GameplaySystem::Modes::TinyDeckArmy>(const std::string&)> deckOf = Deck;
    std::filesystem::path dir;
    /// Seconds of the wall clock (the server's and the devices') in each frame of game time.
    double wallPerFrame = Frame;

    static void SetUpTestSuite() { app::RegisterUnits(); }

    void SetUp() override {
        wire.test = this;
        dir = std::filesystem::temp_directory_path() / ("zelkora-online-" + std::to_string(getpid()));
        engine::device::SetDataDirectory(dir);
        Preferences::ResetForTests();
        GamePlayBalance::ResetForTests();
        engine::Time::Reset();
        // The devices' wall clock is the server's.
        engine::Time::SetSteadyClock([this] { return clock.Now(); });
    }
    void TearDown() override {
        for (auto& d : devices) {
            Activate(d.get());
            d->match.reset();
        }
        Activate(nullptr);
        engine::Scheduler::Main().Clear();
        engine::Time::SetSteadyClock(nullptr);
        GameplaySystem::Modes::MatchMode::CurrentGameMode = nullptr;
        Preferences::ResetForTests();
        std::filesystem::remove_all(dir);
        engine::device::SetDataDirectory({});
    }

    /// Makes the device's match the one that the globals name.
    void Activate(Device* d) {
        if (active == d) return;
        if (active) std::swap(RaycastSystem::Physics::colliders, active->colliders);
        active = d;
        if (!d) return;
        std::swap(RaycastSystem::Physics::colliders, d->colliders);
        Preferences::SetSide(d->side);
        OnlineMatchMode::Active = d->mode.get();
        GameplaySystem::Modes::MatchMode::CurrentGameMode = d->mode.get();
        if (auto* m = d->match.get()) {
            GamePlayManager::Instance = m;
            Logic::LogicSimulation::Instance = m->LogicSimulation.get();
            Visual::VisualSimulation::Instance = m->VisualSimulation.get();
            TurnManager::Instance = &m->TurnManager;
            InputManager::Instance = &m->InputManager;
        }
    }

    void Deliver(std::uint64_t session, const std::string& event, const json& payload) {
        for (auto& d : devices) {
            if (d->session != session || !d->online || d->deaf) continue;
            if (event == "err") d->errors.push_back(payload.dump());
            if (!(d->dropVerdicts && event == "end-match")) {
                d->inbox.emplace_back(event, payload);
                if (d->duplicate && event == "action") d->inbox.emplace_back(event, payload);
            }
        }
    }

    Device& Join(const std::string& name, Side side) {
        auto& d = *devices.emplace_back(
            std::make_unique<Device>(*this, Register(name, "device-" + name), 100 + devices.size()));
        d.side = side;
        Connect(d);
        return d;
    }
    void Connect(Device& d) {
        realtime.Connected(d.session, accounts.AccountOfToken(d.account.token));
        d.online = true;
        d.token.clear();
        realtime.Event(d.session, "register",
                       json{{"payload", {{"userID", d.account.id}, {"token", nullptr}}}, {"token", ""}});
        for (auto it = d.inbox.begin(); it != d.inbox.end(); ++it)
            if (it->first == "register") {
                d.token = it->second["token"];
                d.inbox.erase(it);
                break;
            }
        if (d.mode) d.mode->OnRegistered();
    }
    void Cut(Device& d) {
        d.online = false;
        realtime.Disconnected(d.session);
        d.session += 1000; // the next connection is a new session
    }

    static std::vector<GameplaySystem::Modes::TinyDeckArmy> Deck(const std::string& who) {
        // Two snipers and a mortar in different cells on each side.
        return {
            {1, SniperID, who + "-1", 1, 1, 1}, {1, SniperID, who + "-2", 1, 3, 4}, {2, MortarID, who + "-3", 1, 5, 2}};
    }

    /// Player one's deck is the usual; player two has one sniper, so player one wins.
    static std::vector<GameplaySystem::Modes::TinyDeckArmy> TwoHasOneSniper(const std::string& who) {
        return who == "one" ? Deck(who)
                            : std::vector<GameplaySystem::Modes::TinyDeckArmy>{{1, SniperID, "two-1", 1, 2, 2}};
    }

    /// Both devices search, the server pairs them, and each sets up its match of the server's room (the
    /// second only when `beginTwo`; else Begin(two) later).
    void StartQuickMatch(Device& one, Device& two, bool beginTwo = true) {
        for (Device* d : {&one, &two})
            d->Send("find-match", ServerConnection::Messages::Socket::FindMatch{{}, d->account.id, "normal"});
        json start;
        for (Device* d : {&one, &two})
            for (auto it = d->inbox.begin(); it != d->inbox.end(); ++it)
                if (it->first == "find-match") {
                    start = it->second;
                    d->inbox.erase(it);
                    break;
                }
        ASSERT_TRUE(start.is_object());
        auto decoded =
            ServerConnection::Wire::FromJson<ServerConnection::StartMatchResponde>(nlohmann::json::parse(start.dump()));
        ASSERT_TRUE(decoded);
        StartMatchConfig config = SocketMatchChannel::ToStartConfig(*decoded);
        // The same decks for every test: the server's are whatever the accounts own.
        config.PlayerOne.Deck = deckOf("one");
        config.PlayerTwo.Deck = deckOf("two");
        QuickPlayMatchMode::startMatchConfig = config;
        for (Device* d : {&one, &two}) {
            d->mode = std::make_unique<QuickPlayMatchMode>(*d);
            if (d == &one || beginTwo) Begin(*d);
        }
    }
    /// Sets the device's match up and starts it; `setUp` runs in between.
    void Begin(Device& d, const std::function<void()>& setUp = {}) {
        Activate(nullptr);
        Activate(&d);
        d.match = std::make_unique<GamePlayManager>(d.content);
        ASSERT_TRUE(d.match->Setup());
        if (setUp) setUp();
        Device* self = &d;
        d.match->TurnManager.OnAfterTurnChanged.Subscribe(d.match->Life(),
                                                          [this, self](const Logic::TurnData&) { Record(*self); });
        d.match->OnMatchEnded.Subscribe(d.match->Life(), [this, self](const GameplaySystem::Data::EndMatchData& end) {
            self->winner = end.Winner;
            Record(*self);
        });
        Activate(nullptr);
        Activate(&d);
        d.match->StartMatch();
    }
    void Record(Device& d) {
        auto* quick = dynamic_cast<QuickPlayMatchMode*>(d.mode.get());
        if (quick) d.states[quick->AppliedTurn()] = StateOf(d);
    }
    static State StateOf(const Device& d) {
        State s;
        for (const auto& [id, pair] : d.match->AllData) {
            s.push_back(pair->LogicUnit->Health());
            s.push_back(pair->LogicUnit->Stats.shield);
        }
        const auto& one = d.IsPlayerOne() ? *d.match->PlayerData : *d.match->OpponentData;
        const auto& two = d.IsPlayerOne() ? *d.match->OpponentData : *d.match->PlayerData;
        s.insert(s.end(), {one.Battery(), one.Fury(), two.Battery(), two.Fury()});
        return s;
    }

    /// The local player's shot on its turn.
    void Act(Device& d) {
        auto& m = *d.match;
        if (d.idle || !m.IsPlaying() || !m.InputManager.canTouch || m.TurnManager.CurrentTeam != Team::Player) return;
        Shoot(d, *m.PlayerData, *m.OpponentData);
    }
    /// A shot of `from`'s units in turn: a sniper at the first living enemy, or the mortar at its cell.
    void Shoot(Device& d, const PlayerData& from, const PlayerData& at) {
        Activate(&d);
        const UniversalUnitData* target = nullptr;
        std::vector<const UniversalUnitData*> units;
        for (const auto* u : from.Deck())
            if (!u->IsDead()) units.push_back(u);
        for (const auto* u : at.Deck())
            if (!u->IsDead() && !target) target = u;
        if (units.empty() || !target) return;
        const auto* shooter = units[static_cast<std::size_t>(d.sent++) % units.size()];
        std::shared_ptr<CommandSystem::Command> command;
        if (shooter->UnitID() == SniperID) {
            auto shot = std::make_shared<Visual::SniperUnit::ShootCommand>(shooter->EntityID());
            shot->SelectedUnitID = target->EntityID();
            command = shot;
        } else if (shooter->UnitID() == DiverID) {
            auto shot = std::make_shared<Visual::DiverUnit::ShootCommand>(shooter->EntityID());
            shot->targetID = target->EntityID();
            command = shot;
        } else {
            auto shot = std::make_shared<Visual::MortarUnit::ShootCommand>(shooter->EntityID());
            shot->Position = SerializeVector2Int(target->LogicUnit->Position);
            command = shot;
        }
        d.match->SendCommand(std::move(command));
    }

    void DeliverInbox(Device& d) {
        while (!d.inbox.empty()) {
            auto [event, payload] = std::move(d.inbox.front());
            d.inbox.pop_front();
            const auto args = nlohmann::json::array({nlohmann::json::parse(payload.dump())});
            if (!d.mode) continue;
            if (event == "action") {
                if (auto tick = Utility::GetSocketData<ServerConnection::Tick>(args))
                    d.mode->OnActionRecieved(SocketMatchChannel::FromWire(*tick));
            } else if (event == "get-ticks") {
                if (auto ticks = Utility::GetSocketData<std::vector<ServerConnection::Tick>>(args)) {
                    std::vector<TurnTick> turns;
                    for (const auto& t : *ticks)
                        turns.push_back(SocketMatchChannel::FromWire(t));
                    d.mode->OnGetTicks(std::move(turns));
                }
            } else if (event == "end-match") {
                if (auto verdict = Utility::GetSocketData<ServerConnection::Messages::Socket::EndMatchResponse>(args))
                    d.mode->OnEndMatchRespond(*verdict);
            }
        }
    }

    /// One frame of the fastest device; a slower one takes its frame every `slowness` of them.
    void Step(int frame) {
        for (auto& d : devices) {
            if (!d->match || frame % d->slowness != 0) continue;
            Activate(d.get());
            DeliverInbox(*d);
            d->match->Tick(Frame * static_cast<float>(d->slowness));
            Act(*d);
        }
        engine::Time::Advance(Frame);
        engine::Scheduler::Main().Tick();
        clock.Advance(wallPerFrame);
        realtime.Tick();
    }
    bool Both(const std::function<bool(Device&)>& test) {
        for (auto& d : devices)
            if (!test(*d)) return false;
        return true;
    }
    /// Steps until every device has the verdict, or at most `frames` frames; runs `each` before each frame.
    int PlayToVerdict(int frames, const std::function<void(int)>& each = {}) {
        int f = 0;
        for (; f < frames && !Both([](Device& d) { return d.mode->HasVerdict(); }); ++f) {
            if (each) each(f);
            Step(f);
        }
        return f;
    }
    static std::string Numbers(const Device& d) {
        std::string out;
        for (const auto& [turn, state] : d.states)
            out += std::to_string(turn) + " ";
        return out;
    }
    void ExpectSameWorlds(Device& one, Device& two) {
        ASSERT_FALSE(one.states.empty());
        int compared = 0;
        for (const auto& [turn, state] : one.states) {
            const auto other = two.states.find(turn);
            if (other == two.states.end()) continue;
            EXPECT_EQ(state, other->second) << "after tick " << turn;
            ++compared;
        }
        EXPECT_GE(compared, static_cast<int>(one.states.size()) - 1) << Numbers(one) << " / " << Numbers(two);
        EXPECT_EQ(StateOf(one), StateOf(two)) << "at the end";
    }
};

TEST_F(OnlineMatch, TwoDevicesPlayToTheVerdictOnEveryPairingOfBoardSides) {
    const std::pair<Side, Side> pairings[] = {
        {Side::Left, Side::Left}, {Side::Left, Side::Right}, {Side::Right, Side::Left}, {Side::Right, Side::Right}};
    int round = 0;
    for (auto [first, second] : pairings) {
        SCOPED_TRACE(static_cast<int>(first) * 2 + static_cast<int>(second));
        devices.clear();
        const std::string suffix(1, static_cast<char>('a' + round));
        auto& a = Join("Arman" + suffix, first);
        auto& b = Join("Bahar" + suffix, second);
        ++round;
        StartQuickMatch(a, b);
        ASSERT_LT(PlayToVerdict(30 * 600), 30 * 600);
        EXPECT_EQ(a.match->State, GamePlayManager::GameState::Ended);
        ExpectSameWorlds(a, b);
        // One side has no living unit and both devices name the same winner.
        const bool aWon = std::any_of(a.match->PlayerData->Deck().begin(), a.match->PlayerData->Deck().end(),
                                      [](const UniversalUnitData* u) { return !u->IsDead(); });
        const bool bWon = std::any_of(b.match->PlayerData->Deck().begin(), b.match->PlayerData->Deck().end(),
                                      [](const UniversalUnitData* u) { return !u->IsDead(); });
        EXPECT_NE(aWon, bWon);
        EXPECT_EQ(realtime.OpenMatches(), 0u);
        for (auto& d : devices) {
            Activate(d.get());
            d->match.reset();
        }
        Activate(nullptr);
    }
}

TEST_F(OnlineMatch, ACutConnectionDuplicatesAndASlowDeviceLeaveBothWorldsEqual) {
    enum class Trouble { Cut, CutAcrossTimeUps, CutWhileABombTicks, Duplicates, Slow };
    for (Trouble trouble :
         {Trouble::Cut, Trouble::CutAcrossTimeUps, Trouble::CutWhileABombTicks, Trouble::Duplicates, Trouble::Slow}) {
        SCOPED_TRACE(static_cast<int>(trouble));
        for (auto& d : devices) {
            Activate(d.get());
            d->match.reset();
        }
        Activate(nullptr);
        devices.clear();
        const std::string n(1, static_cast<char>('a' + static_cast<int>(trouble)));
        const bool cut =
            trouble == Trouble::Cut || trouble == Trouble::CutAcrossTimeUps || trouble == Trouble::CutWhileABombTicks;
        // A diver's bomb ticks at every turn change and goes off a few turns later.
        deckOf = trouble != Trouble::CutWhileABombTicks ? Deck : [](const std::string& who) {
            return std::vector<GameplaySystem::Modes::TinyDeckArmy>{{1, DiverID, who + "-1", 1, 1, 1},
                                                                    {1, SniperID, who + "-2", 1, 3, 4},
                                                                    {2, MortarID, who + "-3", 1, 5, 2}};
        };
        const auto bombTicks = [](const Device& d) {
            for (const auto& [id, pair] : d.match->AllData)
                for (const auto& buff : pair->LogicUnit->BuffContainer->buffs)
                    if (dynamic_cast<const Logic::Diver::DiverBombBuff*>(buff.get())) return true;
            return false;
        };
        auto& a = Join("Cyrus" + n, Side::Left);
        auto& b = Join("Darya" + n, Side::Left);
        StartQuickMatch(a, b);
        if (trouble == Trouble::Duplicates) a.duplicate = b.duplicate = true;
        if (trouble == Trouble::Slow) b.slowness = 5;
        int cutAt = -1;
        const int frames = PlayToVerdict(30 * 900, [&](int f) {
            if (!cut) return;
            // Cut b while a's third shot plays (or as soon as a bomb ticks), keep it away for a few of a's
            // turns (or for time-ups, while nobody plays), then let it register again.
            const bool now = trouble == Trouble::CutWhileABombTicks ? bombTicks(a) : a.sent == 3;
            if (cutAt < 0 && now && b.online) {
                cutAt = f;
                Cut(b);
                if (trouble == Trouble::CutAcrossTimeUps) a.idle = true;
            }
            const int away = trouble == Trouble::CutAcrossTimeUps ? 30 * 60 : 30 * 12;
            if (cutAt >= 0 && !b.online && f == cutAt + away) {
                a.idle = false;
                Connect(b);
            }
        });
        ASSERT_LT(frames, 30 * 900);
        if (cut) {
            ASSERT_GE(cutAt, 0);
            // b missed ticks and caught up on them: it recorded states for numbers it never saw live.
            EXPECT_GT(b.states.size(), 3u);
        }
        ExpectSameWorlds(a, b);
    }
}

TEST_F(OnlineMatch, TicksThatComeWhileTheMatchSceneLoadsRunAfterItsFirstTurn) {
    auto& a = Join("Parisa", Side::Left);
    auto& b = Join("Reza", Side::Right);
    StartQuickMatch(a, b, false); // b's match scene is still loading
    // a (player one) fires at once: its tick reaches b before b's mode exists, and the channel keeps it.
    SocketMatchChannel channel;
    channel.Expect(a.mode->RoomID);
    int f = 0;
    for (; f < 30 * 60 && b.inbox.empty(); ++f)
        Step(f);
    ASSERT_EQ(a.sent, 1);
    Activate(nullptr);
    OnlineMatchMode::Active = nullptr;
    for (auto& [event, payload] : b.inbox)
        if (event == "action") channel.OnAction(nlohmann::json::array({nlohmann::json::parse(payload.dump())}));
    b.inbox.clear();
    Begin(b, [&] { channel.OnModeReady(*b.mode); });
    auto* quick = dynamic_cast<QuickPlayMatchMode*>(b.mode.get());
    // The first turn (player one's), then the tick, then its turn change to b.
    for (int n = 0; n < 30 * 5 && b.match->TurnManager.CurrentTeam != Team::Player; ++n)
        Step(f++);
    EXPECT_EQ(b.match->TurnManager.CurrentTeam, Team::Player);
    EXPECT_EQ(quick->AppliedTurn(), 1u);
    EXPECT_EQ(b.requests, 0) << "the tick was kept, not asked for again";
    ASSERT_LT(PlayToVerdict(30 * 600), 30 * 600);
    ExpectSameWorlds(a, b);
}

TEST_F(OnlineMatch, ForeignTicksAndVerdictsAreDroppedAndTheServersVerdictEndsAMatchStillOn) {
    auto& a = Join("Elham", Side::Left);
    auto& b = Join("Farid", Side::Right);
    StartQuickMatch(a, b);
    a.idle = b.idle = true;
    for (int f = 0; f < 30; ++f)
        Step(f);
    auto& quick = dynamic_cast<QuickPlayMatchMode&>(*a.mode);
    Activate(&a);
    // A tick of another room, and a verdict of another match, change nothing.
    TurnTick foreign;
    foreign.RoomID = "room-other";
    foreign.TurnNumber = 1;
    a.mode->OnActionRecieved(foreign);
    EXPECT_EQ(quick.Waiting(), 0u);
    ServerConnection::Messages::Socket::EndMatchResponse other;
    other.UUID = "another-match";
    a.mode->OnEndMatchRespond(other);
    for (int f = 0; f < 5; ++f)
        Step(30 + f);
    EXPECT_FALSE(a.mode->HasVerdict());
    EXPECT_TRUE(a.match->IsPlaying());

    // b is the signed-in user with one flag. It starts a new search, which concedes: both devices end on
    // the verdict, neither reports an end of its own, and b's rating does not go below zero.
    ServerConnection::User user;
    user.ID = b.account.id;
    user.Flag = 1;
    UserManager::Instance().SetUser(user);
    b.Send("find-match", ServerConnection::Messages::Socket::FindMatch{{}, b.account.id, "normal"});
    std::erase_if(b.inbox, [](const auto& e) { return e.first == "find-match"; });
    ASSERT_LT(PlayToVerdict(30 * 5), 30 * 5);
    for (Device* d : {&a, &b}) {
        EXPECT_EQ(d->match->State, GamePlayManager::GameState::Ended);
        EXPECT_EQ(d->endReports, 0);
    }
    EXPECT_EQ(a.winner, Team::Player);
    EXPECT_EQ(b.winner, Team::Opponent);
    EXPECT_LE(UserManager::Instance().Flag(), 1u);
    UserManager::ResetForTests();
}

TEST_F(OnlineMatch, ABotMatchReportsBothSidesAndPassesTheTurnOnceForATimeUpThatCrossesAShot) {
    auto& a = Join("Golnar", Side::Right);
    a.Send("find-bot", ServerConnection::Messages::Socket::FindMatch{{}, a.account.id, "normal"});
    json start;
    for (auto& [event, payload] : a.inbox)
        if (event == "find-match") start = payload;
    std::erase_if(a.inbox, [](const auto& e) { return e.first == "find-match"; });
    auto decoded =
        ServerConnection::Wire::FromJson<ServerConnection::StartMatchResponde>(nlohmann::json::parse(start.dump()));
    ASSERT_TRUE(decoded && decoded->UserMatch && decoded->UserMatch->IsBot);
    BotMatchMode::startMatchConfig = SocketMatchChannel::ToStartConfig(*decoded);
    BotMatchMode::startMatchConfig.PlayerOne.Deck = Deck("one");
    BotMatchMode::startMatchConfig.PlayerTwo.Deck = Deck("bot");
    a.mode = std::make_unique<BotMatchMode>(a);
    Begin(a);
    int changes = 0;
    a.match->TurnManager.OnAfterTurnChanged.Subscribe(a.match->Life(), [&](const Logic::TurnData&) { ++changes; });
    const auto settle = [&](int frames) {
        for (int f = 0; f < frames; ++f)
            Step(f);
    };
    settle(2);
    ASSERT_EQ(changes, 0); // the first turn was given at the start
    EXPECT_EQ(a.match->TurnManager.CurrentTeam, Team::Player);

    // Our shot is reported, runs at once, and passes the turn after its playback; its echo changes nothing.
    a.idle = true;
    Shoot(a, *a.match->PlayerData, *a.match->OpponentData);
    settle(20);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(a.match->TurnManager.CurrentTeam, Team::Opponent);

    // The computer's shot meets a time-up the server sent before it saw the shot: one turn change only.
    const int turn = a.match->TurnManager.CurrentTurn();
    Shoot(a, *a.match->OpponentData, *a.match->PlayerData);
    TurnTick crossing;
    crossing.RoomID = a.mode->RoomID;
    crossing.Type = CommandSystem::CommandType::TimeUp;
    crossing.TurnNumber = static_cast<std::uint32_t>(turn + 1);
    a.mode->OnActionRecieved(crossing);
    settle(20);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(a.match->TurnManager.CurrentTeam, Team::Player);
    // The player's turn has its whole clock from the end of the computer's playback.
    const float turnTime = static_cast<float>(GamePlayBalance::Instance().turnTime);
    EXPECT_TRUE(a.match->TurnManager.IsCounting());
    EXPECT_GT(a.match->TurnManager.RemainingTime, turnTime - 21 * Frame);

    // A later time-up that comes while the player's clock still runs waits for it, then passes the turn.
    crossing.TurnNumber = static_cast<std::uint32_t>(a.match->TurnManager.CurrentTurn() + 1);
    Activate(&a);
    a.mode->OnActionRecieved(crossing);
    settle(2);
    EXPECT_EQ(changes, 2) << "the player's turn is not cut short";
    int waited = 0;
    while (changes == 2 && waited < 30 * 120) {
        settle(1);
        ++waited;
    }
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(a.match->TurnManager.CurrentTeam, Team::Opponent);
    EXPECT_GT(waited, static_cast<int>((turnTime - 1) * 30)) << "the time-up waited for the clock";

    // The computer wins: the verdict lowers the bot level by one.
    const int level = Preferences::BotWins();
    while (a.match->IsPlaying()) {
        Activate(&a);
        if (a.match->TurnManager.CurrentTeam == Team::Opponent && !a.match->VisualSimulation->IsExecuting &&
            !a.match->TurnManager.IsChanging())
            Shoot(a, *a.match->OpponentData, *a.match->PlayerData);
        settle(5);
        if (a.match->TurnManager.CurrentTeam == Team::Player && a.match->IsPlaying() &&
            !a.match->VisualSimulation->IsExecuting && !a.match->TurnManager.IsChanging()) {
            TurnTick up = crossing;
            up.TurnNumber = static_cast<std::uint32_t>(a.match->TurnManager.CurrentTurn() + 1);
            a.mode->OnActionRecieved(up);
        }
    }
    ASSERT_LT(PlayToVerdict(30 * 5), 30 * 5);
    EXPECT_EQ(a.winner, Team::Opponent);
    EXPECT_EQ(Preferences::BotWins(), std::max(0, level - 1));
}

TEST_F(OnlineMatch, WithoutAVerdictOrAConnectionForAMinuteTheMatchIsLeft) {
    enum class Silence { NoVerdict, NoConnection };
    for (Silence silence : {Silence::NoVerdict, Silence::NoConnection}) {
        SCOPED_TRACE(static_cast<int>(silence));
        for (auto& d : devices) {
            Activate(d.get());
            d->match.reset();
        }
        Activate(nullptr);
        devices.clear();
        const std::string n(1, static_cast<char>('a' + static_cast<int>(silence)));
        auto& a = Join("Hamid" + n, Side::Left);
        auto& b = Join("Iraj" + n, Side::Right);
        StartQuickMatch(a, b);
        if (silence == Silence::NoVerdict) {
            // The server's verdict never reaches a: it keeps its end report standing and waits.
            a.dropVerdicts = true;
            for (int f = 0; f < 30 * 600 && a.match->IsPlaying(); ++f)
                Step(f);
            ASSERT_FALSE(a.match->IsPlaying());
        } else {
            for (int f = 0; f < 30; ++f)
                Step(f);
            Cut(a);
        }
        auto* mode = a.mode.get();
        for (int f = 0; f < 30 * 59; ++f)
            Step(f);
        EXPECT_FALSE(mode->HasLeft());
        for (int f = 0; f < 30 * 2; ++f)
            Step(f);
        EXPECT_TRUE(mode->HasLeft());
        EXPECT_FALSE(mode->HasVerdict());
    }
}

TEST_F(OnlineMatch, ADeviceWhoseFramesOutrunTheWallClockWaitsForTheServersVerdict) {
    // Player two has one sniper and loses; its report is lost, so the server lets player one's claim stand
    // after its wait of 30 s. Frames come four to a frame's worth of the wall clock: a minute of game time
    // passes in 15 s of the server's.
    deckOf = TwoHasOneSniper;
    auto& a = Join("Nasrin", Side::Left);
    auto& b = Join("Omid", Side::Right);
    StartQuickMatch(a, b);
    b.dropEnds = 1;
    wallPerFrame = Frame / 4;
    for (int f = 0; f < 30 * 900 && !(a.mode->HasVerdict() && b.mode->HasVerdict()) && !a.mode->HasLeft(); ++f)
        Step(f);
    EXPECT_EQ(a.winner, Team::Player);
    EXPECT_FALSE(a.mode->HasLeft()) << "gave up before the server had decided";
    EXPECT_TRUE(a.mode->HasVerdict());
    EXPECT_TRUE(b.mode->HasVerdict());
}

TEST_F(OnlineMatch, ADeviceWhoseConnectionDiedUnnoticedGetsTheVerdictWhenItRegistersAgain) {
    auto& a = Join("Shirin", Side::Left);
    auto& b = Join("Taher", Side::Right);
    StartQuickMatch(a, b);
    // b's connection dies and neither end notices: the ticks and the verdict of the match, which the server
    // forfeits to a after b's turns time out, go into it and are lost.
    int f = 0;
    for (; f < 30 * 60 && a.sent == 0; ++f)
        Step(f);
    b.deaf = true;
    for (; f < 30 * 900 && !a.mode->HasVerdict(); ++f)
        Step(f);
    ASSERT_TRUE(a.mode->HasVerdict());
    ASSERT_TRUE(b.match->IsPlaying());
    // b notices at last and registers on a new connection.
    b.deaf = false;
    b.session += 1000;
    Connect(b);
    for (int n = 0; n < 30 && !b.mode->HasVerdict(); ++n)
        Step(f + n);
    EXPECT_TRUE(b.mode->HasVerdict());
    EXPECT_EQ(b.winner, a.winner == Team::Player ? Team::Opponent : Team::Player);
    EXPECT_FALSE(b.mode->HasLeft());
}

TEST_F(OnlineMatch, ACommandNoDeviceBuildsIsRefusedAlikeOnBothDevicesAndPassesTheTurn) {
    deckOf = [](const std::string& who) {
        return std::vector<GameplaySystem::Modes::TinyDeckArmy>{
            {1, 1, who + "-gunner", 1, 0, 0},        {2, 3, who + "-helicopter", 1, 2, 0},
            {2, 6, who + "-trench", 1, 4, 0},        {2, 15, who + "-overlord", 1, 0, 4},
            {1, SniperID, who + "-sniper", 1, 5, 5}, {3, 18, who + "-bomber", 1, 0, 0},
            {3, 21, who + "-nurse", 1, 0, 0}};
    };
    auto& a = Join("Jaleh", Side::Left);
    auto& b = Join("Kamran", Side::Right);
    StartQuickMatch(a, b);
    a.idle = b.idle = true;
    for (int f = 0; f < 3; ++f)
        Step(f);
    ASSERT_TRUE(a.IsPlayerOne());
    // a's units and spells, by army id: the same entity ids on both devices.
    std::map<std::uint32_t, UniversalUnitData*> unit;
    for (auto* u : a.match->PlayerData->Deck())
        unit[u->UnitID()] = u;
    const auto kind = [](const SpellSystem::Spell& spell) {
        return static_cast<const SpellSystem::SpellBase&>(spell).kind;
    };
    const SpellSystem::Spell *bomber = nullptr, *nurse = nullptr;
    int bomberIndex = 0, nurseIndex = 0;
    for (const auto& [index, button] : a.match->PlayerData->Spells())
        if (auto* spell = button ? button->GetSpell() : nullptr) {
            (spell->ID == 18 ? bomber : nurse) = spell;
            (spell->ID == 18 ? bomberIndex : nurseIndex) = index;
        }
    ASSERT_TRUE(bomber && nurse);
    const int targets = dynamic_cast<Logic::Gunner&>(*unit[1]->LogicUnit).Constants().UltimateBulletCount;
    const int cells = dynamic_cast<const SpellSystem::Bomber::Balance&>(*kind(*bomber)).Count;
    const int heals = dynamic_cast<const SpellSystem::HealSpell::Balance&>(*kind(*nurse)).HealCount;
    const auto heal = Visual::Ultimate::TrenchUltimateUnit::HealAmount(*a.match, unit[6]->EntityID());
    ASSERT_TRUE(heal);
    for (Device* d : {&a, &b}) {
        auto& mine = d == &a ? *d->match->PlayerData : *d->match->OpponentData;
        mine.Battery(GamePlayBalance::Instance().maxBattery);
        mine.Fury(mine.MaxFury);
    }

    using Make = std::function<std::shared_ptr<CommandSystem::Command>(int)>;
    const auto id = [&](std::uint32_t army) { return unit[army]->EntityID(); };
    const auto ints = [](int n) { return std::vector<int>(static_cast<std::size_t>(n), 90); };
    const auto points = [](int n) {
        return std::vector<SerializeVector2Int>(static_cast<std::size_t>(n), {20000, 20000});
    };
    // Each with the most it can hold; one more is what no device sends.
    const std::vector<std::tuple<const char*, int, Make>> rows{
        {"helicopter shot", 3,
         [&](int n) {
             auto c = std::make_shared<Visual::HelicopterUnit::ShootCommand>(id(3));
             c->Directions = ints(n);
             return c;
         }},
        {"overlord shot", 2,
         [&](int n) {
             auto c = std::make_shared<Visual::OverlordTankUnit::ShootCommand>(id(15));
             c->Position = points(n);
             return c;
         }},
        {"gunner ultimate", targets,
         [&](int n) {
             auto c = std::make_shared<Visual::Ultimate::GunnerUltimateUnit::UltimateCommand>(id(1));
             c->ultIDs = ints(n);
             return c;
         }},
        {"helicopter ultimate", 3,
         [&](int n) {
             auto c = std::make_shared<Visual::Ultimate::HelicopterUltimateUnit::ShootCommand>(id(3));
             c->Directions = ints(n);
             return c;
         }},
        {"overlord ultimate", 2,
         [&](int n) {
             auto c = std::make_shared<Visual::Ultimate::OverlordTankUltimateUnit::ShootCommand>(id(15));
             c->points = points(n);
             return c;
         }},
        {"trench ultimate", static_cast<int>(*heal),
         [&](int n) {
             auto c = std::make_shared<Visual::Ultimate::TrenchUltimateUnit::UltimateCommand>(id(6));
             c->healAmount = static_cast<std::uint32_t>(n);
             return c;
         }},
        {"bomber", cells,
         [&](int n) {
             auto c = std::make_shared<SpellSystem::Bomber::ActionCommand>(Team::Player, 18, bomberIndex);
             c->datas.assign(static_cast<std::size_t>(n), {1, 1});
             return c;
         }},
        {"nurse", heals,
         [&](int n) {
             auto c = std::make_shared<SpellSystem::Nurse::ActionCommand>(Team::Player, 21, nurseIndex);
             c->datas = ints(n);
             return c;
         }},
    };
    const auto decide = [&](Device& d, std::shared_ptr<CommandSystem::Command> command) {
        Activate(&d);
        TurnTick tick;
        tick.TurnNumber = 1;
        tick.RoomID = d.mode->RoomID;
        tick.UserID = a.UserID();
        tick.Type = CommandSystem::CommandType::UnitAction;
        if (auto* spell = dynamic_cast<CommandSystem::SpellCommand*>(command.get()); spell && &d == &b)
            spell->TeamViseVersa(); // as b mirrors it
        tick.Command = std::move(command);
        return d.mode->MayRun(tick);
    };
    for (const auto& [name, n, make] : rows) {
        SCOPED_TRACE(name);
        for (Device* d : {&a, &b}) {
            EXPECT_TRUE(decide(*d, make(n))) << "as many as it sends, on " << d->UserID();
            EXPECT_FALSE(decide(*d, make(n + 1))) << "one more, on " << d->UserID();
        }
    }

    // Sent for real, the refused ultimate passes the turn on both devices and leaves the battery full.
    Activate(&a);
    a.match->SendCommand(std::get<2>(rows[2])(targets + 1));
    int f = 0;
    for (; f < 300 && !Both([](Device& d) { return dynamic_cast<QuickPlayMatchMode&>(*d.mode).AppliedTurn() == 1; });
         ++f)
        Step(f);
    for (int settle = 0; settle < 5; ++settle)
        Step(f + settle);
    EXPECT_EQ(a.match->TurnManager.CurrentTeam, Team::Opponent);
    EXPECT_EQ(b.match->TurnManager.CurrentTeam, Team::Player);
    EXPECT_TRUE(a.match->PlayerData->IsBatteryFull());
    EXPECT_EQ(StateOf(a), StateOf(b));
}

TEST_F(OnlineMatch, ACommandWithTheOtherSidesUnitIsNeverSent) {
    auto& a = Join("Laleh", Side::Left);
    auto& b = Join("Mehran", Side::Right);
    StartQuickMatch(a, b);
    a.idle = b.idle = true;
    for (int f = 0; f < 3; ++f)
        Step(f);
    ASSERT_TRUE(a.IsPlayerOne());
    // On a's turn, a shot with one of b's units: the server would relay it as a's tick, and both devices
    // would refuse it and pass a's turn.
    Activate(&a);
    a.match->SendCommand(
        std::make_shared<Visual::HelicopterUnit::ShootCommand>(a.match->OpponentData->Deck().front()->EntityID()));
    for (int f = 3; f < 63; ++f)
        Step(f);
    for (Device* d : {&a, &b})
        EXPECT_EQ(dynamic_cast<QuickPlayMatchMode&>(*d->mode).AppliedTurn(), 0u) << d->UserID();
    EXPECT_EQ(a.match->TurnManager.CurrentTeam, Team::Player);
    EXPECT_TRUE(a.match->InputManager.canTouch);
}

TEST_F(OnlineMatch, AVerdictKeptWhileAwayComesBeforeTheEndIsReportedAgain) {
    // Player two has one sniper: player one wins, and its report waits for the other's or the claim's time.
    deckOf = TwoHasOneSniper;
    auto& a = Join("Laleh", Side::Left);
    auto& b = Join("Mehdi", Side::Left);
    StartQuickMatch(a, b);
    // b's report is lost, and b goes away as its match ends: the server's verdict is kept for it.
    b.dropEnds = 1;
    int f = 0;
    for (; f < 30 * 600 && !a.mode->HasVerdict(); ++f) {
        if (b.online && b.winner) Cut(b);
        Step(f);
    }
    ASSERT_TRUE(a.mode->HasVerdict());
    ASSERT_EQ(a.winner, Team::Player);
    ASSERT_FALSE(b.online);
    EXPECT_EQ(b.endReports, 1);

    Connect(b);
    for (int n = 0; n < 30 && !b.mode->HasVerdict(); ++n)
        Step(f + n);
    EXPECT_TRUE(b.mode->HasVerdict());
    EXPECT_EQ(b.endReports, 1) << "no report after the verdict came";
    EXPECT_TRUE(b.errors.empty()) << b.errors.front();
}

} // namespace
