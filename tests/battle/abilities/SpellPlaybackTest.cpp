// Every spell cast in a real match scene, by either side, at a smooth and a crawling frame rate: its
// playback ends, shows each hit and heal exactly once, charges the hit side's fury once for what it was
// shown, and leaves every unit's shown health and shield equal to the logic's. The shots of each spell in
// flight and at impact land in test-output/spells.
#include "battle/abilities/SpellPlayback.h"

#include "battle/abilities/SpellButtons.h"
#include "battle/abilities/Spells.h"
#include "battle/match/PopupManager.h"
#include "battle/units/VisualBuffs.h"
#include "engine/assets/Assets.h"
#include "engine/rendering/Camera.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/text/Text.h"
#include "engine/text/Unicode.h"
#include "units/UnitsFixture.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

using namespace unitstest;
using GameplaySystem::Data::DeckData;

namespace {

// Built from the assets root, so the working directory plays no part. lexically_normal folds the
// ".." away, and create_directories accepts a folder that already exists, so calling this again
// for the next picture does no harm.
std::filesystem::path Out() {
    const auto out = (engine::Assets::Root() / ".." / "test-output" / "spells").lexically_normal();
    std::filesystem::create_directories(out);
    return out;
}

// The order sets the ids: SpellArmy gives 100 plus the index, so AtomicBomb is 100 and Shield 106.
// The bound of 7 in its loop has to grow with this list; a name not found gives 0.
constexpr const char* SpellKinds[] = {"AtomicBomb", "Grenade", "FireCracker", "Bomber", "Engineer", "Nurse", "Shield"};
int SpellArmy(const std::string& kind) {
    for (int i = 0; i < 7; ++i)
        if (kind == SpellKinds[i]) return 100 + i;
    return 0;
}

/// The shipped spell entries, and a button for each spell of a deck.
struct Spells {
    // Keyed by the SpellArmy id rather than by name, since a deck entry carries only the id. The
    // map owns the balances; Make hands out references into it.
    std::map<int, std::unique_ptr<SpellSystem::SpellKindBalance>> kinds;
    Spells() {
        const auto shipped = engine::Assets::LoadJson("Managers/SpellBalanceManager.json");
        for (const auto& item : shipped->at("data")) {
            const std::string key = item.at("Key");
            // The key picks the concrete balance type, and Load then fills it from the same JSON
            // entry. The values checked later, such as the shield's turns, are therefore the
            // shipped ones.
            auto kind = SpellSystem::MakeSpellBalance(key);
            engine::LoadContext ctx("SpellBalanceManager.json", nullptr);
            kind->Load(item, ctx);
            kinds[SpellArmy(key)] = std::move(kind);
        }
    }
    // Installed as the scene's catalog hook. It puts a button on a new object, gives it a spell of
    // the entry's kind and sets the spell up before the button, which reads it. The button owns
    // the spell; the caller gets a plain pointer to the component.
    SpellSystem::SpellUI* Make(const DeckData::SpellData& entry, Team team) {
        auto& button = engine::Object::Create("Spell").AddComponent<SpellSystem::SpellButton>();
        // at() throws for an id with no shipped balance, so a deck entry has to come from
        // SpellArmy with a known name.
        const auto& kind = *kinds.at(entry.ID);
        button.ownedSpell = SpellSystem::MakeSpell(kind.Key());
        const int amount = kind.Key() == "Shield" ? 50 : kind.Key() == "Engineer" || kind.Key() == "Nurse" ? 45 : 35;
        button.ownedSpell->Setup(kind, entry.ID, entry.UUID, entry.Index, team, entry.Level, amount);
        button.Setup(*button.ownedSpell);
        return &button;
    }
};

// One row of the table below. The units are listed from the caster's point of view, not the
// player's: Play swaps the two lists when the opponent casts, so one row serves both sides.
struct Cast {
    const char* spell;
    std::vector<Placed> own, enemy;
    int hits, heals, shields; // what the playback shows; hits -1: as many as the rays found, at least one
    float midFlight;          // seconds after the cast at which it is pictured in flight
};

// Enemies stand where the spells aim: the area spells at the first enemy, the cracker between three of
// them, the bomber's cells over a unit, a wreck and an empty cell. Heals go to damaged and dead units.
const Cast Casts[] = {
    {"AtomicBomb", {{"Gunner", 5, 3}}, {{"Gunner", 2, 3}, {"Tank", 2, 4}, {"Sniper", 5, 0}}, 2, 0, 0, 3.2f},
    {"Grenade", {{"Gunner", 5, 3}}, {{"Gunner", 2, 3}, {"Sniper", 5, 0}}, 1, 0, 0, 0.5f},
    {"FireCracker", {{"Gunner", 5, 3}}, {{"Gunner", 2, 1}, {"Gunner", 4, 3}, {"Tank", 2, 5}}, -1, 0, 0, 1.62f},
    {"Bomber", {{"Gunner", 5, 3}}, {{"Gunner", 2, 3}, {"Sniper", 4, 1}, {"Gunner", 0, 5}}, 1, 0, 0, 2.6f},
    {"Engineer", {{"Tank", 4, 2}, {"Jet", 2, 4}}, {{"Gunner", 2, 3}}, 0, 2, 0, 1.0f},
    {"Nurse", {{"Gunner", 5, 3}, {"Sniper", 3, 1}}, {{"Gunner", 2, 3}}, 0, 2, 0, 0.5f},
    {"Shield", {{"Tank", 4, 2}}, {{"Gunner", 2, 3}}, 0, 0, 1, 1.15f},
};

// The cast is a pointer into the static table, which outlives the case.
struct Case {
    const Cast* cast;
    Team side;
    float fps;
};

/// The command a player would send for the spell, aimed as the table says.
std::shared_ptr<CommandSystem::Command> Command(UnitsScene& scene, const Cast& cast, Team side,
                                                SpellSystem::Spell& spell) {
    using namespace SpellSystem;
    // Both lists are taken relative to the caster, so the branches below need not ask again which
    // side is casting.
    auto& own = side == Team::Player ? scene.players : scene.opponents;
    auto& enemies = side == Team::Player ? scene.opponents : scene.players;
    const std::string name = cast.spell;
    // The aim is the first enemy's position in the logic, so the order of enemies in a table row
    // matters: moving another unit to the front moves the target and changes the expected hits.
    const glm::ivec2 first = enemies.front()->LogicUnit->Position;
    // Generic over the command type: it fills in the cell and returns the same pointer, which
    // converts to the base command on return.
    auto point = [&](auto command, glm::ivec2 at) {
        command->Position = {at.x, at.y};
        return command;
    };
    if (name == "AtomicBomb")
        return point(std::make_shared<AtomicBomb::ActionCommand>(side, spell.ID, spell.Index), first);
    if (name == "Grenade") return point(std::make_shared<Grenade::ActionCommand>(side, spell.ID, spell.Index), first);
    if (name == "FireCracker") {
        // Between the three enemies, on no unit.
        const glm::ivec2 between = (enemies[0]->LogicUnit->Position + enemies[1]->LogicUnit->Position) / 2;
        // The midpoint uses integer division: enemies at (2, 1) and (4, 3) sum to (6, 4), which
        // halves to (3, 2). The rays have to find their targets from there, which is why the row
        // asks for at least one hit and no exact number.
        return point(std::make_shared<FireCracker::ActionCommand>(side, spell.ID, spell.Index), between);
    }
    if (name == "Bomber") {
        // The cells are fixed here and belong to the Bomber row: its enemies at (2, 3) and (0, 5)
        // are the first two, and Play sets the second one's health to 0. Changing the row means
        // changing these cells and the expected single hit.
        auto command = std::make_shared<Bomber::ActionCommand>(side, spell.ID, spell.Index);
        // A live unit, a wreck (no record, no bomb) and an empty cell (a bomb, no hit).
        command->datas = {{2, 3}, {0, 5}, {6, 6}};
        return command;
    }
    if (name == "Engineer" || name == "Nurse") {
        // The heals name their targets by entity id, not by cell. The caster's whole side is
        // listed, dead units included, so two units in the row mean two heals expected.
        std::vector<int> ids;
        ids.reserve(own.size());
        for (auto* unit : own)
            ids.push_back(unit->EntityID());
        if (name == "Engineer") {
            auto command = std::make_shared<Engineer::ActionCommand>(side, spell.ID, spell.Index);
            command->datas = ids;
            return command;
        }
        auto command = std::make_shared<Nurse::ActionCommand>(side, spell.ID, spell.Index);
        command->datas = ids;
        return command;
    }
    // Whatever name reaches this point is treated as Shield, so a new spell in the table needs its
    // own branch above.
    auto command = std::make_shared<Shield::ActionCommand>(side, spell.ID, spell.Index);
    command->targetID = own.front()->EntityID();
    return command;
}

/// Every popup in the scene now, with its text.
void Popups(const engine::Object& object, std::map<const PopupSystem::PopupObject*, std::string>& out) {
    if (auto* popup = object.GetComponent<PopupSystem::PopupObject>(); popup && popup->text)
        out[popup] = popup->text->GetText();
    // Children are searched whether or not the object itself is a popup, so one nested at any
    // depth is found.
    for (const auto& child : object.Children())
        Popups(*child, out);
}
std::map<const PopupSystem::PopupObject*, std::string> Popups() {
    std::map<const PopupSystem::PopupObject*, std::string> out;
    for (const auto& root : engine::Runtime::Main().ActiveScene().Roots())
        Popups(*root, out);
    return out;
}

/// Hits on each unit as the playback carries them, by entity id.
std::map<int, int> Resolved(IVisualCommand* step) {
    using namespace SpellSystem::VisualCommand;
    // A unit that takes no hit gets no entry here, just as the counters in Play gain an entry only
    // when a hit is shown. That lets the two maps be compared directly, with no zeros to filter
    // out.
    std::map<int, int> hits;
    // A bomb on an empty cell leaves nothing to count: both the hit flag and a unit are required.
    auto count = [&hits](const Logic::HitResult& hit) {
        if (hit.IsHit && hit.HittedUnit) ++hits[hit.HittedUnit->EntityID()];
    };
    // The casts are tried in turn and the ones that don't fit yield null. A heal or a shield
    // matches none of them, so the map stays empty and the comparison in Play demands that no hit
    // be shown.
    if (auto* area = dynamic_cast<AtomicBombVisualCommand*>(step))
        std::for_each(area->executeResult.HitResults.begin(), area->executeResult.HitResults.end(), count);
    if (auto* area = dynamic_cast<GrenadeVisualCommand*>(step))
        std::for_each(area->executeResult.HitResults.begin(), area->executeResult.HitResults.end(), count);
    // These spells land several times, each landing with its own list of hits. A unit struck by
    // two landings is counted twice and has to be shown two hits.
    auto landings = [&count](const SpellSystem::LandingExecuteResult& result) {
        for (const auto& landing : result.HitResults)
            std::for_each(landing.HitResults.begin(), landing.HitResults.end(), count);
    };
    if (auto* rays = dynamic_cast<FireCrackerVisualCommand*>(step)) landings(rays->executeResult);
    if (auto* bombs = dynamic_cast<BomberVisualCommand*>(step)) landings(bombs->executeResult);
    return hits;
}

// Runs one case from an empty scene to the final comparison. The order matters: the deck is filled
// before the scene opens, the units are wounded before the counters subscribe, and the counters
// subscribe before the cast. The ASSERT macros return from this function only, so the test goes on
// with its next case.
void Play(const Case& c, bool picture) {
    const Cast& cast = *c.cast;
    Preferences::ResetForTests();
    // The scene takes the length of a frame in seconds: 5 fps makes it 0.2, and the loops below
    // derive their frame counts from it.
    UnitsScene scene(1.0f / c.fps);
    ASSERT_TRUE(scene.harness.Ready());
    engine::ObjectFiles::Instantiate("templates/battle/battlefield.json", nullptr);
    Spells spells;
    scene.catalog.spells = [&spells](const DeckData::SpellData& entry, Team team) { return spells.Make(entry, team); };
    auto& casterDeck = c.side == Team::Player ? scene.mode.playerData : scene.mode.opponentData;
    casterDeck.spellData.push_back({0, SpellArmy(cast.spell), 1});
    // The second shield is cast further down, once the first has played out.
    if (std::string(cast.spell) == "Shield") casterDeck.spellData.push_back({1, SpellArmy(cast.spell), 1});
    // Open takes the player's units first, so the lists change places when the opponent is the
    // caster.
    ASSERT_TRUE(c.side == Team::Player ? scene.Open(cast.own, cast.enemy) : scene.Open(cast.enemy, cast.own));
    auto& own = c.side == Team::Player ? scene.players : scene.opponents;
    auto& enemies = c.side == Team::Player ? scene.opponents : scene.players;

    // A wreck for the bomber, and wounds and a death for the heals.
    auto hurt = [](UniversalUnitData* unit, int health) {
        // Health is set straight on the logic half, and UpdateState then brings the shown half in
        // line. Without it the two would differ before the spell is even cast.
        unit->LogicUnit->Health(health);
        UnitsScene::Scene(unit).UpdateState();
    };
    // The last enemy of the row stands on the bomber's second cell.
    if (std::string(cast.spell) == "Bomber") hurt(enemies.back(), 0);
    if (cast.heals > 0) {
        hurt(own.front(), 20);
        // The nurse's last unit is dead, so her case covers a revive as well as a heal; the
        // engineer's last unit is only hurt.
        hurt(own.back(), std::string(cast.spell) == "Nurse" ? 0 : 50);
    }
    // Frames of the game; only a pictured case draws them.
    auto step = [&scene, picture](float seconds) {
        // Rounding up means a positive time runs at least one frame: half a second at 0.2 per
        // frame is 2.5, so three frames. Passing scene.frame itself runs exactly one.
        for (int i = 0; i < static_cast<int>(std::ceil(seconds / scene.frame)); ++i)
            if (picture)
                scene.harness.Step();
            else
                engine::Runtime::Main().Frame(scene.frame);
    };
    // Time for the wounds to settle before anything is counted.
    step(0.5f);

    std::map<int, int> shownHits, shownHeals, shownShields;
    int shownDamage = 0;
    for (auto& [id, data] : scene.match->AllData) {
        auto& unit = UnitsScene::Scene(data);
        // The id is captured by value because it changes with the loop, while the counters are
        // captured by reference and shared by all units. The damage is one sum over the scene,
        // needed for the fury check.
        unit.OnGotHitAction.Subscribe([&shownHits, &shownDamage, id](const Logic::HitResult& hit) {
            ++shownHits[id];
            shownDamage += hit.DamageData.FinalDamage;
        });
        unit.OnGotHealAction.Subscribe([&shownHeals, id](const Logic::HealResult&) { ++shownHeals[id]; });
        unit.OnGotShieldAction.Subscribe([&shownShields, id](const Logic::ShieldResult&) { ++shownShields[id]; });
    }
    auto& hitSide = scene.match->GetPlayerData(c.side == Team::Player ? Team::Opponent : Team::Player);
    // Read before the cast, since only the growth is compared.
    const int furyBefore = hitSide.Fury();

    scene.TurnOf(own.front());
    auto* spell = scene.match->GetPlayerData(c.side).Spells().at(0)->GetSpell();
    scene.match->SendCommand(Command(scene, cast, c.side, *spell));
    // One frame lets the queue take up the command, so that its playback is the active one on the
    // next line.
    step(scene.frame);
    IVisualCommand* playback = scene.match->VisualSimulation->ActiveCommand();
    // The cast gives null both when nothing is active and when something other than a spell is
    // playing, so either fails here.
    ASSERT_NE(dynamic_cast<SpellSystem::VisualCommand::SpellVisualCommand*>(playback), nullptr) << "nothing is played";
    // Counted now and kept as plain numbers, because the playback is no longer the active command
    // once it has ended.
    const std::map<int, int> resolved = Resolved(playback);
    if (picture) {
        scene.harness.StepSeconds(cast.midFlight);
        EXPECT_TRUE(scene.harness.Screenshot((Out() / (std::string(cast.spell) + "-flight.png")).string()));
        // Runs on to the first hit, heal or shield shown, for at most 600 frames, or ten seconds
        // at 60 fps. The short wait after it lets the impact open before the picture is taken.
        for (int i = 0; i < 600 && scene.match->VisualSimulation->IsExecuting && shownHits.empty() &&
                        shownHeals.empty() && shownShields.empty();
             ++i)
            scene.harness.Step();
        scene.harness.StepSeconds(0.15f);
        EXPECT_TRUE(scene.harness.Screenshot((Out() / (std::string(cast.spell) + "-impact.png")).string()));
    }
    auto& queue = *scene.match->VisualSimulation;
    // Nurses leap in from the caster's side in sight of the player, from their start to their landing.
    int nursesSeen = 0;
    auto nursesInSight = [&nursesSeen] {
        const auto* camera = engine::Camera::Main();
        // The margin of 0.5 keeps a nurse's position half a unit inside the edge of the view: with
        // a half height of 5 she may be at most 4.5 from the centre.
        const glm::vec2 centre = camera->GetTransform().Position(), half = camera->HalfExtents() - 0.5f;
        for (const auto& root : engine::Runtime::Main().ActiveScene().Roots()) {
            if (root->Name() != "Nurse" || !root->ActiveInHierarchy()) continue;
            // Counts sightings, not nurses: one nurse in view for ten frames adds ten. The number
            // only has to show that the check below ran at all.
            ++nursesSeen;
            const glm::vec2 d = glm::abs(glm::vec2(root->transform.Position()) - centre);
            EXPECT_TRUE(d.x <= half.x && d.y <= half.y)
                << "a nurse out of sight at " << root->transform.Position().x << ", " << root->transform.Position().y;
        }
    };
    // Stops after 15 seconds of game time, 75 frames at 5 fps. Commands still waiting in the queue
    // are played out as well, not only the active one.
    for (int i = 0; i < static_cast<int>(15 / scene.frame) && (queue.IsExecuting || queue.Count() > 0); ++i) {
        step(scene.frame);
        nursesInSight();
    }
    ASSERT_FALSE(queue.IsExecuting) << "the playback never ends";
    // The pictured case is left out because its frames up to the impact ran above, where nurses
    // are not looked for.
    if (!picture && std::string(cast.spell) == "Nurse") EXPECT_GT(nursesSeen, 0);

    EXPECT_EQ(shownHits, resolved) << "every hit is shown exactly once";
    // The totals are checked against the table too. Comparing only with the resolved hits would
    // pass if the logic found none and the playback showed none.
    int hits = 0, heals = 0, shields = 0;
    for (auto& [id, n] : shownHits)
        hits += n;
    for (auto& [id, n] : shownHeals)
        heals += n;
    for (auto& [id, n] : shownShields)
        shields += n;
    if (cast.hits < 0)
        EXPECT_GE(hits, 1);
    else
        EXPECT_EQ(hits, cast.hits);
    EXPECT_EQ(heals, cast.heals);
    EXPECT_EQ(shields, cast.shields);
    // Units of both sides are compared, so one that the spell should have left alone is covered
    // too.
    for (auto& [id, data] : scene.match->AllData) {
        auto& unit = UnitsScene::Scene(data);
        EXPECT_EQ(unit.Health(), data->LogicUnit->Health()) << data->LogicUnit->UnitName << " " << id;
        EXPECT_EQ(unit.Shield(), data->LogicUnit->Stats.shield) << data->LogicUnit->UnitName << " " << id;
    }
    // The hit side's fury grew by the damage it was shown, once.
    EXPECT_EQ(hitSide.Fury() - furyBefore, std::min(shownDamage, hitSide.MaxFury - furyBefore));
    EXPECT_TRUE(spell->IsUsed());

    if (std::string(cast.spell) == "Shield") {
        // The shield lasts its turn changes on both halves, then neither shows it.
        auto& shielded = UnitsScene::Scene(own.front());
        // An ASSERT, because the rest of this block relies on the shield being up.
        ASSERT_NE(shielded.BuffContainer->HasBuff<SpellSystem::Shield::ShieldVisualBuff>(), nullptr);
        EXPECT_GT(shielded.Shield(), 0);
        // A second shield on the shielded unit adds nothing, and the unit shows no more than it has.
        const int had = own.front()->LogicUnit->Stats.shield;
        scene.TurnOf(own.front());
        auto* second = scene.match->GetPlayerData(c.side).Spells().at(1)->GetSpell();
        // Taken before the second cast, so that popups left over from the first are not mistaken
        // for new ones.
        const auto before = Popups();
        std::vector<const PopupSystem::PopupObject*> seen;
        std::vector<std::string> shown; // the texts of the popups the second shield makes
        scene.match->SendCommand(Command(scene, cast, c.side, *second));
        for (int i = 0; i < static_cast<int>(15 / scene.frame) && (queue.IsExecuting || queue.Count() > 0); ++i) {
            step(scene.frame);
            // Popups are looked for after each frame, as one may be gone by the end of the
            // playback. A popup is known by its address and recorded once, with the text it had
            // when first seen.
            for (const auto& [popup, text] : Popups())
                if (!before.contains(popup) && std::find(seen.begin(), seen.end(), popup) == seen.end()) {
                    seen.push_back(popup);
                    shown.push_back(text);
                }
        }
        EXPECT_EQ(own.front()->LogicUnit->Stats.shield, had);
        EXPECT_EQ(shielded.Shield(), had);
        // The shield event comes once per cast, also for the one that adds nothing: one from the
        // first cast and one from this.
        EXPECT_EQ(shownShields[own.front()->EntityID()], 2);
        // Isolated left to right, so that a Persian screen keeps the sign in front.
        EXPECT_EQ(shown, std::vector<std::string>{engine::IsolateLtr("+0")})
            << "the popup tells what the second shield added";
        // Read from the shipped balance, so a change to the shield's length needs no change here.
        const int turns = dynamic_cast<SpellSystem::Shield::Balance&>(*spells.kinds.at(SpellArmy("Shield"))).BuffTurns;
        for (int t = 0; t < turns; ++t) {
            // Each pass is one change of team, not a full round. The wait that follows lets the
            // change finish before the next begins, giving up after 240 frames.
            scene.match->TurnManager.ChangeCurrentTeam();
            for (int i = 0; i < 240 && scene.match->TurnManager.IsChanging(); ++i)
                step(scene.frame);
        }
        EXPECT_EQ(own.front()->LogicUnit->Stats.shield, 0);
        EXPECT_EQ(shielded.Shield(), 0);
        EXPECT_EQ(shielded.BuffContainer->HasBuff<SpellSystem::Shield::ShieldVisualBuff>(), nullptr);
    }
}

// One test per spell, each a handful of whole scenes, so that the table runs side by side.
struct EverySpell : ::testing::TestWithParam<std::size_t> {};

// Four scenes per spell: two sides at two frame rates. Pictures come only from the player's run at
// 60 fps, so each file is written once.
TEST_P(EverySpell, PlaysOutAndShowsEachHitAndHealOnce) {
    const Cast& cast = Casts[GetParam()];
    for (Team side : {Team::Player, Team::Opponent})
        for (float fps : {60.0f, 5.0f}) {
            // The four runs share one test name, so a failure needs this line to tell which of
            // them it came from.
            SCOPED_TRACE(std::string(cast.spell) + (side == Team::Player ? ", player, " : ", opponent, ") +
                         std::to_string(static_cast<int>(fps)) + " fps");
            Play({&cast, side, fps}, side == Team::Player && fps == 60);
        }
}

// The range excludes its end, so seven rows give the indexes 0 to 6. The spell's name becomes the
// test's name and therefore has to be unique in the table.
INSTANTIATE_TEST_SUITE_P(Spells, EverySpell, ::testing::Range<std::size_t>(0, std::size(Casts)),
                         [](const auto& info) { return std::string(Casts[info.param].spell); });

} // namespace

// ---- A heal reaches its unit in any state ----

namespace {

/// What the healed unit is going through as the heal is cast. The rest of its side is hurt, alive.
enum class Healed { Wounded, Unhurt, Dead, Dying, LastAlive };

// A plain pair handed to the test as its parameter; the two fields joined also make the test's
// name.
struct HealCase {
    const char* spell;
    Healed state;
};

// The suffix for the test name: Nurse with Dying gives "NurseDying". The last return only serves a
// value outside the enum.
const char* Name(Healed state) {
    switch (state) {
    case Healed::Wounded:
        return "Wounded";
    case Healed::Unhurt:
        return "Unhurt";
    case Healed::Dead:
        return "Dead";
    case Healed::Dying:
        return "Dying";
    case Healed::LastAlive:
        return "LastAlive";
    }
    return "";
}

// Heals a whole side while its first unit is in the given state, then compares shown and logic
// health. Unlike Play it counts no events: the concern is that the playback ends and leaves the
// right health, whatever the unit was doing when the helper arrived.
void Heal(const HealCase& c, Team side, float fps) {
    Preferences::ResetForTests();
    UnitsScene scene(1.0f / fps);
    ASSERT_TRUE(scene.harness.Ready());
    Spells spells;
    scene.catalog.spells = [&spells](const DeckData::SpellData& entry, Team team) { return spells.Make(entry, team); };
    const bool nurse = std::string(c.spell) == "Nurse";
    // The first unit is the one whose state is varied; the other two form the rest of the side.
    const std::vector<Placed> own = nurse ? std::vector<Placed>{{"Gunner", 5, 3}, {"Sniper", 3, 1}, {"Gunner", 1, 5}}
                                          : std::vector<Placed>{{"Tank", 4, 2}, {"Jet", 2, 4}, {"Mortar", 1, 0}};
    const std::vector<Placed> enemy{{"Gunner", 2, 3}};
    auto& casterDeck = side == Team::Player ? scene.mode.playerData : scene.mode.opponentData;
    casterDeck.spellData.push_back({0, SpellArmy(c.spell), 1});
    ASSERT_TRUE(side == Team::Player ? scene.Open(own, enemy) : scene.Open(enemy, own));
    auto& units = side == Team::Player ? scene.players : scene.opponents;
    UniversalUnitData* healed = units.front();
    auto set = [](UniversalUnitData* unit, int health) {
        unit->LogicUnit->Health(health);
        UnitsScene::Scene(unit).UpdateState();
    };
    // The others are set to half health, or to 0 for LastAlive, which leaves the first unit alone
    // on its side.
    for (auto* unit : units)
        if (unit != healed) set(unit, c.state == Healed::LastAlive ? 0 : unit->LogicUnit->MaxHealth() / 2);
    scene.harness.StepSeconds(0.2f);
    // The turn is given while the first unit still has its health; the switch below may take it
    // away.
    scene.TurnOf(healed);
    switch (c.state) {
    case Healed::Wounded:
    case Healed::LastAlive:
        set(healed, 20);
        break;
    case Healed::Unhurt:
        break;
    case Healed::Dead:
        set(healed, 0);
        break;
    case Healed::Dying: {
        // The shot that kills it is still being shown when the helper sets off.
        const int had = healed->LogicUnit->Health();
        // The killing hit deals exactly the health the unit had left, so its numbers agree with
        // the drop to 0 made on the logic half.
        Logic::DamageData damage;
        damage.FinalDamage = had;
        healed->LogicUnit->Health(0);
        auto& shown = UnitsScene::Scene(healed);
        // The hit reaction is started directly on the shown unit and not waited for. No frame runs
        // between this and the command, so the death is still in progress when the heal is sent.
        shown.StartTask(shown.GetHit(Logic::HitResult(true, healed->LogicUnit->Position, healed, Logic::HitTypes::Body,
                                                      damage, had, 0, Logic::BulletType::Ground, {})));
        break;
    }
    }
    auto* spell = scene.match->GetPlayerData(side).Spells().at(0)->GetSpell();
    // Dead and unhurt units are listed as well, so the helper is sent to units in whatever state
    // the case put them.
    std::vector<int> ids;
    ids.reserve(units.size());
    for (auto* unit : units)
        ids.push_back(unit->EntityID());
    std::shared_ptr<CommandSystem::Command> command;
    if (nurse) {
        auto heal = std::make_shared<SpellSystem::Nurse::ActionCommand>(side, spell->ID, spell->Index);
        heal->datas = ids;
        command = heal;
    } else {
        auto heal = std::make_shared<SpellSystem::Engineer::ActionCommand>(side, spell->ID, spell->Index);
        heal->datas = ids;
        command = heal;
    }
    scene.match->SendCommand(command);
    // A helper waiting for a reaction that never finishes would run into this limit of 15 seconds.
    ASSERT_TRUE(scene.PlayOut(15)) << "the heal's playback never ends";
    scene.harness.StepSeconds(2); // a death still shown ends too
    for (auto* unit : units)
        EXPECT_EQ(UnitsScene::Scene(unit).Health(), unit->LogicUnit->Health()) << unit->LogicUnit->UnitName;
}

struct EveryHealedState : ::testing::TestWithParam<HealCase> {};

TEST_P(EveryHealedState, HealPlaybackEndsAndShowsTheHealthTheLogicGave) {
    // The same four combinations as for the spells: a crawling frame rate makes steps of 0.2
    // seconds, in which short phases of a reaction can pass within one frame.
    for (Team side : {Team::Player, Team::Opponent})
        for (float fps : {60.0f, 5.0f}) {
            SCOPED_TRACE(std::string(side == Team::Player ? "player, " : "opponent, ") +
                         std::to_string(static_cast<int>(fps)) + " fps");
            Heal(GetParam(), side, fps);
        }
}

// Eight cases of four scenes each. The engineer is run for three of the five states, the nurse for
// all of them.
INSTANTIATE_TEST_SUITE_P(Heals, EveryHealedState,
                         ::testing::ValuesIn(std::vector<HealCase>{{"Nurse", Healed::Wounded},
                                                                   {"Nurse", Healed::Unhurt},
                                                                   {"Nurse", Healed::Dead},
                                                                   {"Nurse", Healed::Dying},
                                                                   {"Nurse", Healed::LastAlive},
                                                                   {"Engineer", Healed::Wounded},
                                                                   {"Engineer", Healed::Dead},
                                                                   {"Engineer", Healed::Dying}}),
                         [](const auto& info) { return std::string(info.param.spell) + Name(info.param.state); });

} // namespace

// A revive still playing when the match scene goes (the player quits): the unit's reaction ends with it and
// never touches the gone unit.
TEST(HealPlayback, AReviveStillPlayingEndsWithItsUnit) {
    // The first unit is killed, a nurse is sent to it alone, and the units are destroyed as soon
    // as the revive has begun. Nothing is checked after that: the test passes by getting through
    // the remaining frames.
    Preferences::ResetForTests();
    UnitsScene scene;
    ASSERT_TRUE(scene.harness.Ready());
    Spells spells;
    scene.catalog.spells = [&spells](const DeckData::SpellData& entry, Team team) { return spells.Make(entry, team); };
    scene.mode.playerData.spellData.push_back({0, SpellArmy("Nurse"), 1});
    ASSERT_TRUE(scene.Open({{"Gunner", 5, 3}, {"Sniper", 3, 1}}, {{"Gunner", 2, 3}}));
    UniversalUnitData* healed = scene.players.front();
    healed->LogicUnit->Health(0);
    UnitsScene::Scene(healed).UpdateState();
    // The turn goes to the second unit, since the first is already dead.
    scene.TurnOf(scene.players.back());
    auto* spell = scene.match->GetPlayerData(Team::Player).Spells().at(0)->GetSpell();
    auto command = std::make_shared<SpellSystem::Nurse::ActionCommand>(Team::Player, spell->ID, spell->Index);
    command->datas = {healed->EntityID()};
    bool reviving = false;
    // The event marks the start of the revive on the shown unit, which is the moment the loop
    // below has to stop at.
    UnitsScene::Scene(healed).OnGotReviveAction.Subscribe([&reviving](const Logic::HealResult&) { reviving = true; });
    scene.match->SendCommand(command);
    // Frames are run one by one so that the loop ends right after the frame in which the revive
    // began. Playing the command out would finish the revive and leave nothing to interrupt.
    for (int i = 0; i < 600 && !reviving; ++i)
        engine::Runtime::Main().Frame(scene.frame);
    ASSERT_TRUE(reviving) << "the nurse arrived";
    // The units of both sides go, as they would with their scene, while the match and its playback
    // are still there.
    for (auto& [id, unit] : scene.match->AllData)
        engine::Object::Destroy(&UnitsScene::Scene(unit).GetObject());
    // More frames, so that whatever is left of the revive or of the nurse's playback gets its
    // chance to run with the units gone.
    for (int i = 0; i < 180; ++i)
        engine::Runtime::Main().Frame(scene.frame);
}
