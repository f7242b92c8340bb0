// The computer opponent in the real match scene: every unit type and spell of the game's content gets
// its own model, the saved bot level reaches the bot, and a match between real units and spells plays
// itself to its end panel with one command at most in each turn, from the side on turn.
// ZELKORA_BOT_SHOTS=<dir> saves pictures of the match as it goes.
#include "ContentSides.h"
#include "ai/BotHelper.h"
#include "ai/SpellModels.h"
#include "ai/UnitModels.h"
#include "app/Boot.h"
#include "battle/abilities/SpellButtons.h"
#include "battle/abilities/Spells.h"
#include "battle/logic/Unit.h"
#include "battle/match/EndMatchPanelManager.h"
#include "battle/match/GamePlayScene.h"
#include "battle/match/LocalModes.h"
#include "battle/match/VisualUnit.h"
#include "battle/units/UnitTypes.h"
#include "engine/device/DataDirectory.h"
#include "engine/rendering/Camera.h"
#include "engine/scene/Runtime.h"
#include "engine/tasks/Scheduler.h"
#include "engine/testing/Harness.h"
#include "foundation/ColorManager.h"
#include "foundation/GamePlayBalance.h"
#include "foundation/Icons.h"
#include "foundation/LoadScreen.h"
#include "foundation/Localization.h"
#include "foundation/Preferences.h"
#include "server/ArmyBalance.h"
#include "server/UserManager.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <typeindex>
#include <unistd.h>

namespace {

using GameplaySystem::Modes::MatchMode;
using GameplaySystem::Modes::MatchModeContainer;
using GameplaySystem::Modes::TestMatchMode;
using Scripts::AI::Helpers::BotHelper;
namespace Models = Scripts::AI::Models;

using content_sides::IdOf;

/// A bot match without a server: the sandbox's decks, the bot started by the match as in a bot mode, and
/// every command kept with the turn it was sent in.
struct BotMode : TestMatchMode {
    // Copied into the helper's _testMode by Setup, so it has to be set before the match opens; a
    // later change has no effect on a match already set up.
    bool selfPlay = false;
    struct Sent {
        int turn;
        Team onTurn;
        Team sender;
        std::string classType;
    };
    // One entry per SendCommand call, in the order sent. The tests read it after the match, so
    // nothing here is cleared between turns.
    std::vector<Sent> sent;
    // Counts turn changes, so 0 is the turn the match opens with. Sent::turn copies it, which
    // gives commands of the same turn the same number.
    int turns = 0;

    bool IsBot() const override { return true; }
    // The base Setup runs first, then the additions. The turn subscription is tied to the match's
    // own life token, because the lambda keeps a pointer to this mode.
    void Setup(::GamePlayManager& match) override {
        TestMatchMode::Setup(match);
        // The helper may be absent, and then the flag is simply not passed on.
        if (auto* helper = BotHelper::Instance()) helper->_testMode = selfPlay;
        match.TurnManager.OnAfterTurnChanged.Subscribe(match.Life(), [this](const Logic::TurnData&) { ++turns; });
    }
    // Notes who sent the command and whose turn it is, then hands it to the base mode. The note
    // comes first because forwarding moves the pointer away and may itself change the turn.
    engine::Task<> SendCommand(std::shared_ptr<CommandSystem::Command> command) override {
        // A command that is neither a spell nor a unit command keeps this default and is counted
        // as the player's.
        Team sender = Team::Player;
        if (const auto* spell = dynamic_cast<const CommandSystem::SpellCommand*>(command.get()))
            sender = spell->Team;
        else if (const auto* unit = dynamic_cast<const CommandSystem::UnitCommand*>(command.get()))
            sender = GamePlayManager->GetUnitData(unit->ShooterID)->Team();
        // The turn's team and the sender are kept apart on purpose: the first comes from the turn
        // manager, the second from the command, so comparing them later can reveal a command sent
        // out of turn.
        sent.push_back({turns, GamePlayManager->TurnManager.CurrentTeam, sender, command->ClassType});
        return TestMatchMode::SendCommand(std::move(command));
    }
};

// Boots the app afresh for each test and puts the process-wide managers back afterwards, since
// they would otherwise carry state from one test into the next.
struct BotMatch : ::testing::Test {
    // The process id keeps test processes running side by side out of each other's folder. Tests
    // in the same process share the path, so it is emptied both before and after each one.
    std::filesystem::path dataDir =
        std::filesystem::temp_directory_path() / ("zelkora-bot-" + std::to_string(getpid()));
    std::unique_ptr<engine::Harness> h;
    // The content's unit and spell armies, filled in SetUp. Tests look up IDs here and keep
    // pointers to elements, so the lists must not be changed while a test runs.
    std::vector<ServerConnection::Army> units, spells;
    BotMode mode;        // outlives the match scene, which is torn down with the harness
    TestMatchMode still; // a match without a bot: the other side stays still

    void SetUp() override {
        std::filesystem::remove_all(dataDir);
        engine::device::SetDataDirectory(dataDir);
        Preferences::ResetForTests();
        Localization::LocalizationManager::ResetForTests();
        LoadScreenManager::ResetForTests();
        // Each frame advances a fifteenth of a second, a coarse step that gets through a long
        // match in few frames: one minute of play is 900 of them.
        h = std::make_unique<engine::Harness>(glm::ivec2{1280, 720}, 7, 1.0f / 15);
        // A fatal failure here or at Boot makes the framework skip the test's body, but TearDown
        // still runs, so it must cope with a half-finished SetUp.
        ASSERT_TRUE(h->Ready());
        ASSERT_TRUE(app::Boot());
        h->Step(2);
        units = content_sides::Armies(false);
        spells = content_sides::Armies(true);
        // The balance managers get the very lists the tests pick IDs from, so a deck's IDs and the
        // managers' data agree.
        UnitBalanceManager::Instance().RepaintData(units);
        SpellBalanceManager::Instance().RepaintData(spells);
        // Creates the signed-in user locally, with no sign-in; the training deck test hangs its
        // decks on this record.
        auto& user = UserManager::Instance().UserData.emplace();
        user.ID = 41;
        user.Username = "Sepehr";
    }
    void TearDown() override {
        // The pointer may lead to a mode inside this fixture, which is about to be destroyed, so
        // it is cleared here.
        MatchMode::CurrentGameMode = nullptr;
        // Members are destroyed in reverse order, which would end the modes before the harness.
        // Resetting it by hand takes the scene down while the mode it used still exists.
        h.reset();
        // Tasks still queued are dropped before the managers they could touch are reset below.
        engine::Scheduler::Main().Clear();
        UserManager::ResetForTests();
        UnitBalanceManager::ResetForTests();
        SpellBalanceManager::ResetForTests();
        IconSystem::IconManager::ResetForTests();
        ColorManager::ResetForTests();
        LoadScreenManager::ResetForTests();
        Preferences::ResetForTests();
        Localization::LocalizationManager::ResetForTests();
        std::filesystem::remove_all(dataDir);
        engine::device::SetDataDirectory({});
    }
    // Usable only once Open has brought up the match scene, as it dereferences the scene's
    // instance directly.
    GamePlayManager& Match() { return *GamePlayScene::Instance()->Match(); }
    // Opens the match scene in the given mode and waits until play has begun. The mode is set
    // before the scene is opened, and it must outlive that scene because only its address is kept.
    // The return type is void because the ASSERT macros leave the function with a plain return.
    void Open(MatchMode& chosen) {
        MatchMode::CurrentGameMode = &chosen;
        LoadScreenManager::OpenScene(LoadScreenManager::SceneName::GamePlay);
        h->StepSeconds(0.5f);
        ASSERT_NE(GamePlayScene::Instance(), nullptr);
        ASSERT_TRUE(Match().IsPlaying());
    }
    void Shot(const std::string& name) {
        // Does nothing unless the variable is set, so ordinary runs spend no time on pictures.
        if (const char* dir = std::getenv("ZELKORA_BOT_SHOTS")) h->Screenshot(std::string(dir) + "/" + name + ".png");
    }
};

/// Every model a unit type or spell of the content must get.
template <typename Model>
std::type_index M() {
    return typeid(Model);
}

} // namespace

// Puts the whole content into one training deck, then compares the dynamic type of every model the
// bot built with a table keyed by content name.
TEST_F(BotMatch, EveryUnitTypeAndSpellOfATrainingDeckGetsItsModelAndTheLevelItIsGiven) {
    using namespace Visual;
    using namespace SpellSystem;
    // The value type has no default constructor, so entries are read with at(), never with the
    // index operator. Trench and Shield stand out: their models take no command type, matching the
    // CanAct check at the end.
    const std::map<std::string, std::type_index> expected{
        {"Gunner", M<Models::Gunner<GunnerUnit::ShootCommand>>()},
        {"Sniper", M<Models::Sniper<SniperUnit::ShootCommand>>()},
        {"MachineGunner", M<Models::MachineGunner<MachineGunnerUnit::ShootCommand>>()},
        {"Tank", M<Models::Tank<TankUnit::ShootCommand>>()},
        {"OverlordTank", M<Models::OverlordTank<OverlordTankUnit::ShootCommand>>()},
        {"RPGMan", M<Models::RpgMan<RPGManUnit::ShootCommand>>()},
        {"Diver", M<Models::Diver<DiverUnit::ShootCommand>>()},
        {"TeslaTower", M<Models::TeslaTower<TeslaTowerUnit::ShootCommand>>()},
        {"IronDome", M<Models::IronDome<IronDomeUnit::ShootCommand>>()},
        {"ElectricTower", M<Models::ElectricTower<ElectricTowerUnit::ShootCommand>>()},
        {"Mortar", M<Models::Mortar<MortarUnit::ShootCommand>>()},
        {"RocketLauncher", M<Models::RocketLauncher<RocketLauncherUnit::ShootCommand>>()},
        {"Helicopter", M<Models::Helicopter<HelicopterUnit::ShootCommand>>()},
        {"Trench", M<Models::Trench>()},
        {"Jet", M<Models::Jet<JetUnit::ShootCommand>>()},
        {"AtomicBomb", M<Models::PointSpell<AtomicBomb::ActionCommand, AreaExecuteResult>>()},
        {"Grenade", M<Models::PointSpell<Grenade::ActionCommand, AreaExecuteResult>>()},
        {"FireCracker", M<Models::PointSpell<FireCracker::ActionCommand, LandingExecuteResult, true>>()},
        {"Bomber", M<Models::Bomber<Bomber::ActionCommand, LandingExecuteResult>>()},
        {"Engineer", M<Models::HealSpell<Engineer::ActionCommand, HealExecuteResult, Logic::UnitType::Equipment>>()},
        {"Nurse", M<Models::HealSpell<Nurse::ActionCommand, HealExecuteResult, Logic::UnitType::Human>>()},
        {"Shield", M<Models::Spell>()},
    };
    // All fifteen types on one board, each on cells of its own, and the seven spells.
    const std::vector<std::tuple<const char*, int, int>> cells{
        {"Gunner", 0, 0},     {"RocketLauncher", 1, 0}, {"Helicopter", 2, 0}, {"Sniper", 3, 0},
        {"Trench", 4, 0},     {"MachineGunner", 5, 0},  {"RPGMan", 6, 0},     {"Diver", 0, 2},
        {"Mortar", 1, 2},     {"Tank", 2, 2},           {"Jet", 4, 2},        {"OverlordTank", 0, 4},
        {"TeslaTower", 2, 4}, {"ElectricTower", 3, 4},  {"IronDome", 4, 4}};
    std::vector<ServerConnection::DeckArmy> deck;
    // Wraps a content army as one the user owns, at level 1.
    const auto owned = [](const ServerConnection::Army& army) {
        ServerConnection::UserArmy item;
        item.ID = army.ID;
        item.Army = army;
        item.Level = 1;
        return item;
    };
    // Matches by name, so a type missing from the content adds nothing here and shows up in the
    // size check below.
    for (const auto& [name, x, y] : cells)
        for (const auto& army : units)
            if (army.Name == name) deck.emplace_back(x, y, owned(army));
    for (const auto& army : spells)
        deck.emplace_back(0, 0, owned(army));
    // Fifteen units and seven spells. It is checked before the deck is moved into the user's
    // record, after which the vector can't be relied on.
    ASSERT_EQ(deck.size(), 22u);
    UserManager::Instance().UserData->Decks = std::vector{ServerConnection::UserDeck(7, 0, std::move(deck), true)};
    Open(*MatchModeContainer::Instance().trainMatchMode);

    // A training match starts no bot; the tutorial's practice fight starts it itself.
    auto* helper = BotHelper::Instance();
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->Controller(), nullptr);
    // The levels go up and then down, from 5 to 2, so a Setup that kept the first or the highest
    // level would fail.
    for (int level : {0, 5, 2}) {
        helper->Setup(level);
        EXPECT_EQ(helper->_config.BotLevel, level);
    }
    // Fetched after the last Setup rather than before the loop, where it was still null.
    auto* bot = helper->Controller();
    ASSERT_NE(bot, nullptr);
    for (const Models::List* side : {&bot->PlayerUnits(), &bot->BotUnits(), &bot->PlayerSpells(), &bot->BotSpells()}) {
        // The four lists share one type, so the address tells whether this is a unit list or a
        // spell list.
        const bool unitSide = side == &bot->PlayerUnits() || side == &bot->BotUnits();
        EXPECT_EQ(side->size(), unitSide ? 15u : 7u);
        for (const Models::IUnit* model : *side) {
            const std::string& name = model->GetBlackboard().Name;
            // Fatal, because at() on the next line would throw for a name the table lacks.
            ASSERT_TRUE(expected.contains(name)) << name << " has no blackboard of its own";
            // Compares the exact dynamic type; a model merely derived from the expected one would
            // not pass.
            EXPECT_EQ(std::type_index(typeid(*model)), expected.at(name)) << name;
            EXPECT_EQ(model->CanAct(), name != "Trench" && name != "Shield") << name;
        }
    }
}

// Lets both sides play by themselves in a bot mode, then checks the log of commands kept by
// BotMode rather than the course of the fight, which is left open.
TEST_F(BotMatch, ARealMatchPlaysItselfToItsEndPanelWithOneCommandInATurnFromTheSideOnTurn) {
    // Must come before the match opens. SetUp has reset the preferences, so the result is 3 + 2 =
    // 5, the level checked after Open.
    Preferences::ChangeBotWins(2); // a new install's 3, raised by two wins
    mode.selfPlay = true;
    mode.isInfiniteFury = true; // every spell is cast early, then the units fight
    const auto spawn = [&](const std::vector<content_sides::Placed>& placed,
                           const std::vector<std::string_view>& cast) {
        return content_sides::Side(units, spells, placed, cast);
    };
    // Two units a side keep the match short on a loaded machine.
    mode.playerData = spawn({{"Gunner", 1, 1}, {"Tank", 3, 4}}, {"Grenade", "Nurse", "Shield"});
    mode.opponentData = spawn({{"Sniper", 2, 2}, {"TeslaTower", 5, 1}}, {"AtomicBomb", "Bomber"});
    Open(mode);
    auto* helper = BotHelper::Instance();
    ASSERT_NE(helper, nullptr);
    ASSERT_NE(helper->Controller(), nullptr) << "a bot mode's match starts the bot";
    EXPECT_EQ(helper->_config.BotLevel, 5);
    Shot("bot-start");

    // A picture of each of the first six commands' playback, a moment after it was sent.
    std::size_t pictured = 0;
    // Negative means no picture is pending. Otherwise it counts down the checks left before the
    // next one.
    int wait = -1;
    const bool ended = h->StepUntil(
        [&] {
            // Starts a countdown only when none is running and a sent command still lacks its
            // picture, so commands sent close together are pictured one after another. From 10 the
            // picture falls on the eleventh check, counting this one.
            if (wait < 0 && pictured < std::min<std::size_t>(6, mode.sent.size())) wait = 10;
            if (wait >= 0) {
                const bool due = wait == 0;
                --wait;
                if (due) Shot("bot-turn-" + std::to_string(++pictured));
            }
            // The only way to stop early; the picture counting above never ends the match or the
            // wait.
            return Match().State == GamePlayManager::GameState::Ended;
        },
        15 * 60 * 10);
    ASSERT_TRUE(ended) << "after " << mode.turns << " turns and " << mode.sent.size() << " commands";
    h->StepSeconds(2);
    Shot("bot-end");

    // Commands per turn number. A new key starts at 0, so the first command of a turn makes it 1
    // and a second makes it 2, which fails the check.
    std::map<int, int> perTurn;
    int spellsCast = 0;
    for (const auto& command : mode.sent) {
        EXPECT_EQ(command.sender, command.onTurn) << command.classType << " in turn " << command.turn;
        EXPECT_EQ(++perTurn[command.turn], 1) << "a second command in turn " << command.turn;
        // Adds 1 for a class type with the spell prefix, else 0. Of the five spells dealt,
        // Grenade, AtomicBomb and Bomber are the three attacks behind the lower bound of 3; Nurse
        // may go uncast.
        spellsCast += command.classType.starts_with("SpellSystem.");
    }
    // Each side casts its attack spells; the shield has no model and is never cast.
    EXPECT_GE(spellsCast, 3);
    for (const auto& command : mode.sent)
        EXPECT_EQ(command.classType.find("Shield"), std::string::npos);
    // Whole-number halving: 9 turns ask for at least 4 commands. The slack allows for turns that
    // pass without one.
    EXPECT_GE(mode.sent.size(), static_cast<std::size_t>(mode.turns) / 2) << "most turns end in a shot";
    auto& panel = *GamePlayScene::Instance()->endMatchPanelManager;
    EXPECT_TRUE(panel.GetObject().ActiveInHierarchy()) << "the end panel opens";
}

// Wounds a trench, then tries the ultimate button with an empty battery, out of turn, when allowed
// and once spent, so that each refusal has a single cause.
TEST_F(BotMatch, TheTrenchsUltimateFromTheHudButtonHealsByItsUltimateDamageOfTheContent) {
    const ServerConnection::Army* found = nullptr;
    for (const auto& army : units)
        if (army.Name == "Trench") found = &army;
    ASSERT_NE(found, nullptr);
    const auto& trenchArmy = *found;
    // The unit is placed at level 1 and the first entry of the list is read. The cast drops any
    // fraction, as health is compared in whole numbers.
    const int heal = static_cast<int>(trenchArmy.UltraPowerData->at(0).Damage);
    // Were the two values equal, healing by the ordinary damage would pass unnoticed.
    ASSERT_NE(heal, static_cast<int>(trenchArmy.Data->at(0).Damage)) << "the content no longer tells them apart";
    TestMatchMode::SpawnData mine, theirs;
    // Pushed first because the trench is later taken from the front of the deck; the Key check
    // there confirms it.
    mine.unitData.push_back({1, 1, trenchArmy.ID, 1});
    mine.unitData.push_back({3, 3, IdOf(units, "Gunner"), 1});
    theirs.unitData.push_back({2, 2, IdOf(units, "Gunner"), 1});
    still.playerData = mine;
    still.opponentData = theirs;
    Open(still);
    auto& side = *Match().PlayerData;
    auto& trench = *side.Deck().front();
    ASSERT_EQ(trench.LogicUnit->Kind()->Key, "Trench");
    const int full = trench.LogicUnit->Health();
    Logic::DamageData hit(-1, trench.EntityID(), Logic::UnitType::Spell, Logic::HitTypes::Body, 50, {},
                          trench.LogicUnit->UUID);
    // The hit is given directly to the unit instead of being fired, so it costs no turn and takes
    // exactly 50.
    trench.LogicUnit->GetHit(
        Logic::HitRequest(nullptr, &trench, hit, trench.LogicUnit->Position, Logic::BulletType::Ground));
    ASSERT_EQ(trench.LogicUnit->Health(), full - 50);
    const glm::vec2 at = engine::Camera::Main()->WorldToScreen(trench.VisualUnit->Position());

    // An empty battery leaves the button unable to arm.
    h->Tap("HUDCanvas/LeftHUD/Ultimate");
    EXPECT_FALSE(side.UltimateState());

    // Filled before the turn is handed over, so the next refusal can't be blamed on the battery.
    side.Battery(GamePlayBalance::Instance().maxBattery);
    Match().TurnManager.ChangeCurrentTeam(Team::Opponent);
    // A frame passes after each change of turn before the button is tapped, so the screen can
    // catch up with it.
    h->Step();
    h->Tap("HUDCanvas/LeftHUD/Ultimate"); // not this side's turn
    EXPECT_FALSE(side.UltimateState());
    Match().TurnManager.ChangeCurrentTeam(Team::Player);
    h->Step();
    ASSERT_TRUE(h->Tap("HUDCanvas/LeftHUD/Ultimate"));
    ASSERT_TRUE(side.UltimateState());
    // Arming alone heals nothing; the tap on the trench picks the target and spends the battery.
    h->TapAt(at);
    h->StepSeconds(1);
    EXPECT_EQ(trench.LogicUnit->Health(), full - 50 + heal);
    EXPECT_EQ(side.Battery(), 0);
    EXPECT_FALSE(side.UltimateState());
    // Used: the button no longer arms it.
    Match().TurnManager.ChangeCurrentTeam(Team::Player);
    h->Step();
    // The turn was handed back to the player just before, so it is the spent battery, not the
    // turn, that can refuse this tap.
    h->Tap("HUDCanvas/LeftHUD/Ultimate");
    EXPECT_FALSE(side.UltimateState());
}

// Taps the same point twice, once to arm the spell and once to disarm it, and checks that board
// input returns and the turn stays put.
TEST_F(BotMatch, AnArmedSpellIsDisarmedByATapOnItsOwnButtonWithoutACast) {
    TestMatchMode::SpawnData mine, theirs;
    mine.unitData.push_back({1, 1, IdOf(units, "Gunner"), 1});
    mine.spellData.push_back({0, static_cast<int>(IdOf(spells, "Grenade")), 1});
    theirs.unitData.push_back({2, 2, IdOf(units, "Gunner"), 1});
    still.playerData = mine;
    still.opponentData = theirs;
    // Keeps the cost of a spell from standing in the way of arming it.
    still.isInfiniteFury = true;
    Open(still);
    auto* drawerObject = GamePlayScene::Instance()->SpellDrawerOf(Team::Player);
    ASSERT_NE(drawerObject, nullptr);
    auto* drawer = drawerObject->GetComponent<SpellSystem::SpellContainer>();
    ASSERT_NE(drawer, nullptr);
    ASSERT_EQ(drawer->spells.size(), 1u);
    drawer->Open();
    // Lets the drawer finish opening before the button's screen point is read, as that point is
    // used for both taps.
    h->StepSeconds(1);
    SpellSystem::SpellButton& button = *drawer->spells.front();
    // Only a selectable spell can be armed and disarmed, so the cast doubles as a check that the
    // grenade is one.
    auto* grenade = dynamic_cast<SpellSystem::SelectableSpell*>(button.GetSpell());
    ASSERT_NE(grenade, nullptr);
    const glm::vec2 at = h->ScreenPoint(button.GetObject());

    h->TapAt(at);
    ASSERT_TRUE(grenade->IsSelected());
    // While the spell is armed, touch input to the match is switched off; disarming must switch it
    // on again or the player could no longer shoot.
    EXPECT_FALSE(Match().InputManager.canTouch);
    h->TapAt(at);
    h->Step();
    EXPECT_FALSE(grenade->IsSelected());
    EXPECT_TRUE(Match().InputManager.canTouch);
    // Unselected alone would also fit a spell that had been cast, so the used flag and the
    // unchanged turn rule that out.
    EXPECT_FALSE(grenade->IsUsed());
    EXPECT_EQ(Match().TurnManager.CurrentTeam, Team::Player) << "nothing was cast";
}
