/*
 * Joins the army list with the two balance files by name and serves the result to a match as its
 * unit catalog, keyed by army id. The match asks it for balances, a scene half for each unit and a
 * button for each spell, and gets raw pointers to things the Content owns, so the Content must
 * outlive the match. Registering the models is a separate static step that has to run before a
 * controller chooses them, because it ties the C++ types of the scene halves and quiet spells to
 * model factories. Playback is reduced to a step that reports its hits when it starts and then
 * counts down a few ticks.
 */
#pragma once
// The game's fifteen unit kinds and seven spells for whole matches without a scene: their editor entries
// with the content's numbers at level 1, scene halves and spells whose playback lasts a few frames and
// shows its hits (which charge the fury of the side hit), and the AI's models chosen by logic kind
// (ShotCommands.h) and by spell.
#include "ShotCommands.h"
#include "ai/RobotController.h"
#include "ai/SpellModels.h"
#include "battle/abilities/Spells.h"
#include "battle/match/GamePlayManager.h"
#include "engine/assets/Assets.h"

#include <map>
#include <memory>
#include <vector>

namespace aitest {

/// A few frames of playback; each hit it shows charges the fury of the hit unit's side.
struct Step : Visual::VisualCommandItem {
    // With 3, the first two ticks leave 2 and 1, and the third reaches 0 and marks the step done.
    int frames = 3;
    std::vector<Logic::HitResult> hits;
    Step() = default;
    explicit Step(std::vector<Logic::HitResult> shown) : hits(std::move(shown)) {}
    // Hits are reported here and not in Tick, so the length of the playback does not multiply the
    // fury. Misses and hits without a unit are passed over, since the unit is dereferenced to find
    // its match and team.
    void OnExecute() override {
        for (const auto& hit : hits)
            if (hit.IsHit && hit.HittedUnit)
                hit.HittedUnit->LogicUnit->Match().GetPlayerData(hit.HittedUnit->Team()).OnUnitHitShown(hit);
    }
    void Tick() override {
        if (--frames <= 0) SetDone(true);
    }
    void OnExit() override {}
};

/// A scene half whose playback lasts a few frames.
struct Half : Visual::Unit {
    // The records of all the bullets are gathered into one step, in bullet order; an empty bullet
    // pointer is skipped.
    std::shared_ptr<IVisualCommand> GetVisual(const CommandSystem::UnitExecuteResult& result) override {
        std::vector<Logic::HitResult> hits;
        for (const auto& bullet : result.Bullets)
            if (bullet) hits.insert(hits.end(), bullet->hittedUnits.begin(), bullet->hittedUnits.end());
        return std::make_shared<Step>(std::move(hits));
    }
    // The step is made without hits, so showing an ultimate reports none through OnUnitHitShown.
    std::shared_ptr<IVisualCommand> GetVisual(const CommandSystem::UltimateExecuteResult&) override {
        return std::make_shared<Step>();
    }
};

/// A spell of the game whose playback lasts a few frames.
template <typename S>
struct QuietSpell : S {
    // Only the playback is replaced; everything else comes from S. An area result has one list of
    // hits, while a landing result has one list for each place, which are joined here. A result of
    // any other type, such as a heal's, gives a step without hits.
    std::shared_ptr<IVisualCommand> GetVisual(const SpellSystem::SpellExecuteResult& result) override {
        std::vector<Logic::HitResult> hits;
        if (const auto* area = dynamic_cast<const SpellSystem::AreaExecuteResult*>(&result)) hits = area->HitResults;
        if (const auto* landing = dynamic_cast<const SpellSystem::LandingExecuteResult*>(&result))
            for (const auto& place : landing->HitResults)
                hits.insert(hits.end(), place.HitResults.begin(), place.HitResults.end());
        return std::make_shared<Step>(std::move(hits));
    }
};

// The button owns its spell, and GetSpell lends a pointer that is valid as long as the button is.
struct SpellButton : SpellSystem::SpellUI {
    std::unique_ptr<SpellSystem::SpellBase> spell;
    SpellSystem::Spell* GetSpell() const override { return spell.get(); }
};

/// A spell kind: how to make one, and its model.
struct SpellKind {
    // Must equal the Key() of the spell's balance, since MakeSpell finds the kind by comparing the
    // two.
    const char* name;
    std::function<std::unique_ptr<SpellSystem::SpellBase>()> make;
    std::function<void()> registerModel;
};

// The model is registered under QuietSpell<S> and not S, because that is the dynamic type of the
// spells made by the same entry; a registration under S would name a type this table never
// creates.
template <typename S, typename Model>
SpellKind Cast(const char* name) {
    return {name, [] { return std::make_unique<QuietSpell<S>>(); },
            [] {
                Scripts::AI::Controllers::RobotController::RegisterSpellModel(
                    typeid(QuietSpell<S>), [](SpellSystem::Spell& spell, Scripts::AI::Blackboards::Unit board) {
                        return std::unique_ptr<Scripts::AI::Models::IUnit>(
                            std::make_unique<Model>(spell, std::move(board)));
                    });
            }};
}

template <typename S, Logic::UnitType Healed>
SpellKind Heal(const char* name) {
    using Model = Scripts::AI::Models::HealSpell<typename S::ActionCommand, SpellSystem::HealExecuteResult, Healed>;
    return {name, [] { return std::make_unique<QuietSpell<S>>(); },
            [] {
                Scripts::AI::Controllers::RobotController::RegisterSpellModel(
                    typeid(QuietSpell<S>), [](SpellSystem::Spell& spell, Scripts::AI::Blackboards::Unit board) {
                        // The count is read each time the model asks, not when the model is made.
                        // The lambda holds a reference, so the spell must outlive the model. A
                        // spell whose kind is null or not a heal balance counts as 0.
                        auto count = [&spell] {
                            const auto* kind = dynamic_cast<const SpellSystem::HealSpell::Balance*>(
                                static_cast<SpellSystem::SpellBase&>(spell).kind);
                            return kind ? kind->HealCount : 0;
                        };
                        return std::unique_ptr<Scripts::AI::Models::IUnit>(
                            std::make_unique<Model>(spell, std::move(board), count));
                    });
            }};
}

inline const std::vector<SpellKind>& SpellKinds() {
    using namespace SpellSystem;
    namespace M = Scripts::AI::Models;
    // Built on the first call and shared afterwards. Shield makes a spell but registers no model,
    // which is why its pinned rows have score 0 and send nothing.
    static const std::vector<SpellKind> table{
        Cast<AtomicBomb, M::PointSpell<AtomicBomb::ActionCommand, AreaExecuteResult>>("AtomicBomb"),
        Cast<Grenade, M::PointSpell<Grenade::ActionCommand, AreaExecuteResult>>("Grenade"),
        Cast<FireCracker, M::PointSpell<FireCracker::ActionCommand, LandingExecuteResult, true>>("FireCracker"),
        Cast<Bomber, M::Bomber<Bomber::ActionCommand, LandingExecuteResult>>("Bomber"),
        Heal<Engineer, Logic::UnitType::Equipment>("Engineer"),
        Heal<Nurse, Logic::UnitType::Human>("Nurse"),
        {"Shield", [] { return std::make_unique<QuietSpell<Shield>>(); }, [] {}},
    };
    return table;
}

/// The fifteen kinds with the content's numbers at level 1, a body circle each and a head for people.
struct Content : IUnitCatalog {
    /// Makes the AI choose its models for these scene halves by logic kind.
    static void RegisterModels() {
        // Every unit gets the same scene half type here, so that type can't tell the kinds apart;
        // the factory looks at the logic unit's dynamic type instead.
        Scripts::AI::Controllers::RobotController::RegisterUnitModel(
            typeid(Half), [](GameplaySystem::Data::UniversalUnitData& unit, Scripts::AI::Blackboards::Unit board) {
                // The board is moved only in the branch that returns, so it is still intact for
                // the plain Unit model used when no kind matches.
                for (const auto& kind : KindModels())
                    if (kind.kind == std::type_index(typeid(*unit.LogicUnit))) return kind.make(unit, std::move(board));
                return std::unique_ptr<Scripts::AI::Models::IUnit>(
                    std::make_unique<Scripts::AI::Models::Unit>(unit, std::move(board)));
            });
        for (const auto& kind : SpellKinds())
            kind.registerModel();
    }

    struct Kind {
        std::unique_ptr<Logic::UnitKindBalance> balance;
        Logic::UnitBalance level;
    };
    // Map nodes don't move when others are inserted, so the balance pointers handed out below stay
    // valid.
    std::map<std::uint32_t, Kind> kinds;
    // The halves are held by pointer so that growth of the vector moves only the pointers; the
    // addresses MakeVisual has returned stay good.
    std::vector<std::unique_ptr<Half>> halves;
    struct Spell {
        std::unique_ptr<SpellSystem::SpellKindBalance> balance;
        int damage = 0;
    };
    std::map<std::uint32_t, Spell> spells; // by army id
    std::vector<std::unique_ptr<SpellButton>> buttons;

    /// The kinds' editor entries (circles, muzzles, constants) joined with the content's level-1 numbers.
    Content() {
        const auto armies = engine::Assets::LoadJson("server/armies.json");
        const auto entries = engine::Assets::LoadJson("Managers/UnitBalanceManager.json");
        for (const auto& army : (*armies)["units"]) {
            const auto name = army["name"].get<std::string>();
            Kind kind{Logic::MakeKindBalance(name), {}};
            // A name that MakeKindBalance doesn't know is left out of the catalog, and lookups of
            // its id then return null.
            if (!kind.balance) continue;
            // Without an entry of the same Key, the balance keeps the values it was made with.
            for (const auto& entry : (*entries)["data"])
                if (entry.value("Key", "") == name)
                    engine::Assets::ReadRecord("Managers/UnitBalanceManager.json", entry, *kind.balance);
            // Set after the entry is read, so the army list's id wins over anything the entry may
            // have written, and it is also the map key.
            kind.balance->ID = army["ID"].get<std::uint32_t>();
            kind.level = {army["damage"].get<int>(), army["ultimateDamage"].get<int>(), army["health"].get<int>(), {}};
            // std::move is only a cast, and the assignment runs after the index has been read, so
            // the id is still there for the lookup. A repeated id would replace the earlier kind.
            kinds[kind.balance->ID] = std::move(kind);
        }
        const auto spellEntries = engine::Assets::LoadJson("Managers/SpellBalanceManager.json");
        for (const auto& army : (*armies)["spells"]) {
            const auto name = army["name"].get<std::string>();
            Spell spell{SpellSystem::MakeSpellBalance(name), army["damage"].get<int>()};
            if (!spell.balance) continue;
            for (const auto& entry : (*spellEntries)["data"])
                if (entry.value("Key", "") == name)
                    engine::Assets::ReadRecord("Managers/SpellBalanceManager.json", entry, *spell.balance);
            spell.balance->SetID(army["ID"].get<std::uint32_t>());
            spells[spell.balance->ID()] = std::move(spell);
        }
    }
    const Logic::UnitKindBalance* GetBalance(std::uint32_t id) override {
        const auto it = kinds.find(id);
        return it == kinds.end() ? nullptr : it->second.balance.get();
    }
    // The level is ignored: a request for any level gets the level-1 numbers.
    const Logic::UnitBalance* GetServerBalance(std::uint32_t id, std::uint32_t) override {
        const auto it = kinds.find(id);
        return it == kinds.end() ? nullptr : &it->second.level;
    }
    // The same record serves here, because it holds the ultimate damage beside the normal one.
    const Logic::UnitBalance* GetUltimateServerBalance(std::uint32_t id, std::uint32_t level) override {
        return GetServerBalance(id, level);
    }
    Visual::Unit* MakeVisual(Logic::Unit&, glm::vec2) override {
        halves.push_back(std::make_unique<Half>());
        return halves.back().get();
    }
    // Returns null in two cases: the id is not among the loaded spells, or no entry of the table
    // has the balance's key.
    SpellSystem::SpellUI* MakeSpell(const GameplaySystem::Data::DeckData::SpellData& entry, Team team) override {
        const auto it = spells.find(static_cast<std::uint32_t>(entry.ID));
        if (it == spells.end()) return nullptr;
        for (const auto& kind : SpellKinds())
            if (it->second.balance->Key() == kind.name) {
                auto button = std::make_unique<SpellButton>();
                button->spell = kind.make();
                // The spell is set up before the button is handed out. The balance it is given
                // lives in this catalog's map.
                button->spell->Setup(*it->second.balance, entry.ID, entry.UUID, entry.Index, team, entry.Level,
                                     it->second.damage);
                buttons.push_back(std::move(button));
                // The local pointer was emptied by the move, so the address is taken from the
                // vector.
                return buttons.back().get();
            }
        return nullptr;
    }
};

} // namespace aitest
