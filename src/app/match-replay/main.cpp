// match-replay FILE --player 1|2: plays a recorded match as that player's device would. The match runs in
// quick-play mode with the shipped data under the file's values; every tick of the file arrives as a
// relayed "action" event, its command runs and plays back, and the clock is stepped at 60 frames a
// second with no window. After each turn it prints one JSON line shaped like the file's `after` (health
// and shield by entity id, battery and fury as [player one, player two]) and nothing else on standard
// output. It never reads `after`. It exits with 1 when, after some turn's playback, a unit's shown health
// or shield differs from its logic half's, and with 2 when the file cannot be played.
#include "battle/abilities/Spells.h"
#include "battle/abilities/Targeting.h"
#include "battle/abilities/UltimateUnits.h"
#include "battle/logic/Bullet.h"
#include "battle/logic/MatchData.h"
#include "battle/logic/Shots.h"
#include "battle/logic/Unit.h"
#include "battle/logic/UnitKinds.h"
#include "battle/match/GamePlayManager.h"
#include "battle/match/QuickPlayMatchMode.h"
#include "battle/match/VisualUnit.h"
#include "engine/assets/Assets.h"
#include "engine/assets/LoadContext.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/device/DataDirectory.h"
#include "engine/scene/Runtime.h"
#include "engine/tasks/Scheduler.h"
#include "foundation/GamePlayBalance.h"
#include "foundation/Preferences.h"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <unistd.h>

using GameplaySystem::Modes::QuickPlayMatchMode;
using nlohmann::json;

namespace {

constexpr float FrameSeconds = 1.0f / 60.0f;
constexpr int MaxFramesPerTurn = 60 * 120;

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// A normal shot's playback as the tool shows it: every hit once, on its unit.
class ShotPlayback : public IVisualCommand {
public:
    explicit ShotPlayback(CommandSystem::UnitExecuteResult r) : result(std::move(r)) {}
    bool IsDone() const override { return done; }
    void Execute() override {
        for (const auto& bullet : result.Bullets)
            for (const auto& hit : bullet->hittedUnits)
                Abilities::ShowHit(hit);
    }
    void Tick() override { done = true; }
    void Exit() override {}

private:
    CommandSystem::UnitExecuteResult result;
    bool done = false;
};

/// A unit's normal shot read from the wire, for the kinds whose scene halves this program does not
/// register: the shot's rules run on its aim as the wire gives it.
class WireShot : public CommandSystem::UnitCommand {
public:
    explicit WireShot(std::string classType) : UnitCommand(std::move(classType), 0) {}
    json aim = json::object();

    void Read(const json& in) override {
        UnitCommand::Read(in);
        for (const char* field : {"Degree", "Directions", "SelectedUnitID", "targetID", "Position", "Location"})
            if (const auto* v = CommandSystem::FindMember(in, field)) aim[field] = *v;
    }
    void Write(json& out) const override {
        UnitCommand::Write(out);
        for (const auto& [field, value] : aim.items())
            out[field] = value;
    }
    void ViseVersa() override {
        const int middle = Logic::LogicSimulation::Instance->CurrentMiddleX;
        const auto point = [middle](json& p) { p["X"] = 2 * middle - p.at("X").get<int>(); };
        if (aim.contains("Degree")) aim["Degree"] = 180 - aim["Degree"].get<int>();
        if (aim.contains("Directions"))
            for (auto& d : aim["Directions"])
                d = 180 - d.get<int>();
        for (const char* field : {"Position", "Location"}) {
            if (!aim.contains(field)) continue;
            if (aim[field].is_array())
                for (auto& p : aim[field])
                    point(p);
            else
                point(aim[field]);
        }
    }
    CommandSystem::UnitExecuteResult OnExecute(Logic::IMatch& match) override {
        namespace Shots = Logic::Shots;
        const std::string kind = ClassType.substr(7, ClassType.find('+') - 7 - 4); // Visual.<Kind>Unit+...
        const auto at = [](const json& p) { return glm::ivec2(p.at("X").get<int>(), p.at("Y").get<int>()); };
        const int id = ShooterID;
        if (kind == "Gunner") return Shots::Gunner(match, id, aim.at("Degree"));
        if (kind == "ElectricTower") return Shots::ElectricTower(match, id, aim.at("Degree"));
        if (kind == "MachineGunner") return Shots::MachineGunner(match, id, aim.at("Degree"));
        if (kind == "TeslaTower") return Shots::TeslaTower(match, id, aim.at("Degree"));
        if (kind == "Helicopter") return Shots::Helicopter(match, id, aim.at("Directions").get<std::vector<int>>());
        if (kind == "Sniper") return Shots::Sniper(match, id, aim.at("SelectedUnitID"));
        if (kind == "Jet") return Shots::Jet(match, id, aim.at("SelectedUnitID"));
        if (kind == "Diver") return Shots::Diver(match, id, aim.at("targetID"));
        if (kind == "Mortar") return Shots::Mortar(match, id, at(aim.at("Position")));
        if (kind == "RPGMan") return Shots::RPGMan(match, id, at(aim.at("Position")));
        if (kind == "Tank") return Shots::Tank(match, id, at(aim.at("Position")));
        if (kind == "IronDome") return Shots::IronDome(match, id, at(aim.at("Location")));
        if (kind == "RocketLauncher") return Shots::RocketLauncher(match, id, at(aim.at("Location")));
        if (kind == "OverlordTank") {
            std::vector<glm::ivec2> points;
            for (const json& p : aim.at("Position"))
                points.push_back(at(p));
            return Shots::OverlordTank(match, id, points);
        }
        throw Failure("no shot for " + ClassType);
    }
};

void RegisterWireShots() {
    for (const char* kind : {"Gunner", "ElectricTower", "MachineGunner", "TeslaTower", "Helicopter", "Sniper", "Jet",
                             "Diver", "Mortar", "RPGMan", "Tank", "IronDome", "RocketLauncher", "OverlordTank"}) {
        const std::string name = std::string("Visual.") + kind + "Unit+ShootCommand";
        if (!CommandSystem::CommandConverter::IsRegistered(name))
            CommandSystem::CommandConverter::Register(name, [name] { return std::make_unique<WireShot>(name); });
    }
}

/// A unit's scene half: its shown numbers follow what the playback shows.
class ReplayUnit : public Visual::Unit {
public:
    int health = 0;
    int shield = 0;
    std::unique_ptr<Visual::Ultimate::UltimateUnit> ultimate;

    std::shared_ptr<IVisualCommand> GetVisual(const CommandSystem::UnitExecuteResult& result) override {
        return std::make_shared<ShotPlayback>(result);
    }
    std::shared_ptr<IVisualCommand> GetVisual(const CommandSystem::UltimateExecuteResult& result) override {
        return ultimate ? ultimate->GetVisual(result) : nullptr;
    }
    engine::Task<> GetHit(Logic::HitResult hit) override {
        if (hit.ShieldHitResult.IsHit) shield = std::max(0, shield - hit.ShieldHitResult.HitValue);
        health = hit.RemainedHealth;
        co_return;
    }
    engine::Task<> GetHeal(Logic::HealResult heal) override {
        health = heal.RemainedHealthAmount;
        co_return;
    }
    engine::Task<> GetShield(int remained, int) override {
        shield = remained;
        co_return;
    }
};

struct Button : SpellSystem::SpellUI {
    std::unique_ptr<SpellSystem::SpellBase> spell;
    SpellSystem::Spell* GetSpell() const override { return spell.get(); }
};

const json* ByKey(const json& list, const std::string& key) {
    for (const json& entry : list)
        if (entry.value("Key", "") == key) return &entry;
    return nullptr;
}

json ReadAsset(const char* path) {
    std::string error;
    auto text = engine::Assets::ReadText(path, &error);
    if (!text) throw Failure(error);
    auto parsed = engine::Assets::ParseJson(path, *text, &error);
    if (!parsed) throw Failure(error);
    return *parsed;
}

/// The match's units and spells: the shipped entries under the file's values, the file's level lists.
class ReplayCatalog : public IUnitCatalog {
public:
    explicit ReplayCatalog(const json& file) {
        const json shippedUnits = ReadAsset("Managers/UnitBalanceManager.json").value("data", json::array());
        const json shippedSpells = ReadAsset("Managers/SpellBalanceManager.json").value("data", json::array());
        for (const json& army : file.at("armies")) {
            const std::string name = army.at("name");
            const auto id = army.at("ID").get<std::uint32_t>();
            armies[id] = &army;
            engine::LoadContext ctx(name, nullptr);
            if (auto kind = Logic::MakeKindBalance(name)) {
                if (const json* shipped = ByKey(shippedUnits, name)) kind->Load(*shipped, ctx);
                if (const json* tuned = ByKey(file.at("units"), name)) kind->Load(*tuned, ctx);
                kind->ID = id;
                kinds[id] = std::move(kind);
            } else if (auto spell = SpellSystem::MakeSpellBalance(name)) {
                if (const json* shipped = ByKey(shippedSpells, name)) spell->Load(*shipped, ctx);
                if (const json* tuned = ByKey(file.at("spells"), name)) spell->Load(*tuned, ctx);
                spell->SetID(id);
                spellKinds[id] = std::move(spell);
            } else {
                throw Failure("no unit or spell kind " + name);
            }
            if (!ctx.Errors().empty()) throw Failure(name + ": " + ctx.Errors().front());
        }
    }

    std::map<int, ReplayUnit*> shown;

    const Logic::UnitKindBalance* GetBalance(std::uint32_t unitID) override {
        auto it = kinds.find(unitID);
        return it == kinds.end() ? nullptr : it->second.get();
    }
    const Logic::UnitBalance* GetServerBalance(std::uint32_t unitID, std::uint32_t level) override {
        return Level(unitID, level, false);
    }
    const Logic::UnitBalance* GetUltimateServerBalance(std::uint32_t unitID, std::uint32_t level) override {
        return Level(unitID, level, true);
    }
    Visual::Unit* MakeVisual(Logic::Unit& logicUnit, glm::vec2) override {
        auto half = std::make_unique<ReplayUnit>();
        half->ultimate = Visual::Ultimate::MakeUltimateUnit(logicUnit.Kind() ? logicUnit.Kind()->Key : "");
        halves.push_back(std::move(half));
        pending.push_back({&logicUnit, halves.back().get()});
        return halves.back().get();
    }
    SpellSystem::SpellUI* MakeSpell(const GameplaySystem::Data::DeckData::SpellData& entry, ::Team team) override {
        auto kind = spellKinds.find(static_cast<std::uint32_t>(entry.ID));
        auto army = armies.find(static_cast<std::uint32_t>(entry.ID));
        if (kind == spellKinds.end() || army == armies.end()) return nullptr;
        const json* numbers = LevelRecord(army->second->at("data"), static_cast<std::uint32_t>(entry.Level));
        if (!numbers) return nullptr;
        auto button = std::make_unique<Button>();
        button->spell = SpellSystem::MakeSpell(kind->second->Key());
        button->spell->Setup(*kind->second, entry.ID, entry.UUID, entry.Index, team, entry.Level,
                             numbers->at("damage").get<int>());
        buttons.push_back(std::move(button));
        return buttons.back().get();
    }

    /// The scene halves start with their units' numbers once the units are set up.
    void ShowStartingNumbers() {
        for (auto [logic, half] : pending) {
            half->health = logic->Health();
            half->shield = logic->Stats.shield;
            shown[logic->EntityID] = half;
        }
        pending.clear();
    }

private:
    static const json* LevelRecord(const json& list, std::uint32_t level) {
        for (const json& record : list)
            if (record.value("level", -1) == static_cast<int>(level)) return &record;
        return nullptr;
    }
    const Logic::UnitBalance* Level(std::uint32_t unitID, std::uint32_t level, bool ultimate) {
        auto army = armies.find(unitID);
        if (army == armies.end()) return nullptr;
        const json* numbers = LevelRecord(army->second->at("data"), level);
        const json* special = LevelRecord(army->second->at("ultraPowerData"), level);
        if (!numbers || !special) return nullptr;
        // As the game's catalog: the ultimate's lookup answers the unit's numbers, its ultimate damage beside them.
        auto& slot = (ultimate ? ultimateLevels : levels)[{unitID, level}];
        slot = {
            numbers->at("damage").get<int>(), special->at("damage").get<int>(), numbers->at("health").get<int>(), {}};
        return &slot;
    }

    std::map<std::uint32_t, const json*> armies;
    std::map<std::uint32_t, std::unique_ptr<Logic::UnitKindBalance>> kinds;
    std::map<std::uint32_t, std::unique_ptr<SpellSystem::SpellKindBalance>> spellKinds;
    std::map<std::pair<std::uint32_t, std::uint32_t>, Logic::UnitBalance> levels, ultimateLevels;
    std::vector<std::unique_ptr<ReplayUnit>> halves;
    std::vector<std::unique_ptr<Button>> buttons;
    std::vector<std::pair<Logic::Unit*, ReplayUnit*>> pending;
};

/// The realtime connection as the file plays it: the ticks arrive from the file, nothing leaves.
class ReplayChannel : public QuickPlayMatchMode::Channel {
public:
    explicit ReplayChannel(std::string user) : user(std::move(user)) {}
    std::function<void(const TurnTick&)> onRequest;
    std::string UserID() const override { return user; }
    void RequestTicks(const TurnTick& tick) override {
        if (onRequest) onRequest(tick);
    }
    void EmitAction(const std::string&, const TurnTick&) override {}
    void EmitEndMatch(const std::string&, const GameplaySystem::Modes::EndReport&) override {}

private:
    std::string user;
};

/// The quick-play mode with a check at the end of every playback, before the end check and the turn
/// change (bombs going off, shields running out): what the playback showed must be what the logic holds.
class CheckedMode : public QuickPlayMatchMode {
public:
    CheckedMode(Channel& channel, ReplayCatalog& catalog) : QuickPlayMatchMode(channel), catalog(catalog) {}
    std::vector<std::string> mismatches;
    void OnVisualSimulationEnded() override {
        Check();
        QuickPlayMatchMode::OnVisualSimulationEnded();
    }
    void Check() {
        for (auto [id, half] : catalog.shown) {
            auto* pair = GamePlayManager ? GamePlayManager->GetUnitData(id) : nullptr;
            if (!pair) continue;
            const auto& unit = *pair->LogicUnit;
            if (half->health != unit.Health() || half->shield != unit.Stats.shield)
                mismatches.push_back("unit " + std::to_string(id) + " shows " + std::to_string(half->health) + "/" +
                                     std::to_string(half->shield) + ", holds " + std::to_string(unit.Health()) + "/" +
                                     std::to_string(unit.Stats.shield));
        }
    }
    /// The turn change's own effects reach the scene halves as the units pull their numbers.
    void PullNumbers() {
        for (auto [id, half] : catalog.shown)
            if (auto* pair = GamePlayManager->GetUnitData(id)) {
                half->health = pair->LogicUnit->Health();
                half->shield = pair->LogicUnit->Stats.shield;
            }
    }

private:
    ReplayCatalog& catalog;
};

GameplaySystem::Modes::TinyUser UserOf(const json& who) {
    GameplaySystem::Modes::TinyUser user;
    user.ID = std::to_string(who.at("ID").get<long long>());
    user.Username = who.value("username", "");
    user.Mmp = who.value("mmp", 0);
    for (const json& item : who.at("deck"))
        user.Deck.push_back({item.at("type").get<int>(), item.at("armyID").get<std::uint32_t>(),
                             item.at("uuid").get<std::string>(), item.at("level").get<std::uint32_t>(),
                             item.at("x").get<int>(), item.at("y").get<int>()});
    return user;
}

void Overlay(const json& values) {
    auto& balance = GamePlayBalance::Instance();
    if (values.contains("GridSize"))
        balance.GridSize = {values["GridSize"].at("x").get<int>(), values["GridSize"].at("y").get<int>()};
    balance.logicGridSize = values.value("logicGridSize", balance.logicGridSize);
    balance.logicGridBetweenSize = values.value("logicGridBetweenSize", balance.logicGridBetweenSize);
    balance.minBattery = values.value("minBattery", balance.minBattery);
    balance.maxBattery = values.value("maxBattery", balance.maxBattery);
    balance.explotionRadius = values.value("explotionRadius", balance.explotionRadius);
    balance.outOfDistanceRange = values.value("outOfDistanceRange", balance.outOfDistanceRange);
}

void Step(GamePlayManager& match) {
    // A whole engine frame: the spells' objects fly on tweens.
    engine::Runtime::Main().Frame(FrameSeconds);
    match.Tick(FrameSeconds);
}

bool Settled(GamePlayManager& match) { return !match.VisualSimulation->IsExecuting && !match.TurnManager.IsChanging(); }

json After(GamePlayManager& match, bool playerOne) {
    json health = json::array(), shield = json::array();
    for (const auto& [id, pair] : match.AllData) {
        health.push_back(pair->LogicUnit->Health());
        shield.push_back(pair->LogicUnit->Stats.shield);
    }
    const auto& mine = *match.PlayerData;
    const auto& theirs = *match.OpponentData;
    const auto& one = playerOne ? mine : theirs;
    const auto& two = playerOne ? theirs : mine;
    return {{"health", health},
            {"shield", shield},
            {"battery", {one.Battery(), two.Battery()}},
            {"fury", {one.Fury(), two.Fury()}}};
}

int Replay(const std::filesystem::path& path, int player) {
    std::ifstream in(path);
    if (!in) throw Failure("cannot read " + path.string());
    const json file = json::parse(in);
    const json& me = file.at(player == 1 ? "playerOne" : "playerTwo");

    Preferences::SetSide(me.value("side", 0) ? Side::Right : Side::Left);
    Overlay(file.at("GamePlayBalance"));
    Visual::Ultimate::RegisterUltimateCommands();
    SpellSystem::RegisterSpellCommands();
    RegisterWireShots();

    ReplayCatalog catalog(file);
    QuickPlayMatchMode::startMatchConfig = {"replay", UserOf(file.at("playerOne")), UserOf(file.at("playerTwo")),
                                            "replay", false};
    ReplayChannel channel(UserOf(me).ID);
    CheckedMode mode(channel, catalog);
    GameplaySystem::Modes::MatchMode::CurrentGameMode = &mode;

    const json& turns = file.at("turns");
    std::vector<TurnTick> log;
    for (std::size_t i = 0; i < turns.size(); ++i) {
        TurnTick tick;
        tick.TurnNumber = static_cast<std::uint32_t>(i + 1);
        tick.UserID = UserOf(file.at(i % 2 == 0 ? "playerOne" : "playerTwo")).ID;
        tick.Command = CommandSystem::CommandConverter::Read(turns[i].at("Command"));
        tick.Type = tick.Command ? tick.Command->Type() : CommandSystem::CommandType::TimeUp;
        log.push_back(std::move(tick));
    }
    // The server's log as "get-ticks" answers it: every tick up to the one that revealed the gap.
    channel.onRequest = [&](const TurnTick& asked) {
        std::vector<TurnTick> answer;
        for (const auto& t : log)
            if (t.TurnNumber <= asked.TurnNumber) answer.push_back(t);
        mode.OnGetTicks(std::move(answer));
    };

    GamePlayManager match(catalog);
    if (!match.Setup()) throw Failure("the match cannot be set up");
    catalog.ShowStartingNumbers();
    match.StartMatch();
    for (int f = 0; f < MaxFramesPerTurn && !Settled(match); ++f)
        Step(match);

    int status = 0;
    for (std::size_t i = 0; i < log.size(); ++i) {
        TurnTick tick = log[i];
        // Each tick is read again from the wire: the log keeps the one it admitted.
        tick.Command = CommandSystem::CommandConverter::Read(turns[i].at("Command"));
        mode.OnActionRecieved(std::move(tick));
        int frame = 0;
        for (Step(match); frame < MaxFramesPerTurn && !Settled(match); ++frame)
            Step(match);
        if (frame >= MaxFramesPerTurn) throw Failure("turn " + std::to_string(i + 1) + " never settles");
        for (const auto& line : mode.mismatches)
            std::cerr << path.filename().string() << " turn " << i + 1 << ": " << line << "\n";
        if (!mode.mismatches.empty()) status = 1;
        mode.mismatches.clear();
        mode.PullNumbers();
        std::cout << After(match, player == 1).dump() << "\n";
        if (match.State == GamePlayManager::GameState::Ended) break;
    }
    std::cout.flush();
    return status;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Plays a recorded match as one player's device and prints the state after every turn"};
    std::string file;
    int player = 1;
    cli.add_option("FILE", file, "the recorded match")->required();
    cli.add_option("--player", player, "whose device: 1 or 2")->required()->check(CLI::IsMember({1, 2}));
    CLI11_PARSE(cli, argc, argv);

    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const auto data = std::filesystem::temp_directory_path() / ("zelkora-match-replay-" + std::to_string(getpid()));
    engine::device::SetDataDirectory(data);
    int status = 2;
    try {
        status = Replay(file, player);
    } catch (const std::exception& e) {
        std::cerr << "match-replay: " << e.what() << "\n";
    }
    std::filesystem::remove_all(data);
    return status;
}
