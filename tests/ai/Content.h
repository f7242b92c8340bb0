#pragma once
// The game's fifteen unit kinds for whole matches without a scene: their editor entries with the
// content's numbers at level 1, scene halves whose playback lasts a few frames, and the AI's models
// chosen by logic kind (ShotCommands.h).
#include "ShotCommands.h"
#include "ai/RobotController.h"
#include "battle/match/GamePlayManager.h"
#include "engine/assets/Assets.h"

#include <map>
#include <memory>
#include <vector>

namespace aitest {

struct Step : Visual::VisualCommandItem {
    int frames = 3;
    void OnExecute() override {}
    void Tick() override {
        if (--frames <= 0) SetDone(true);
    }
    void OnExit() override {}
};

/// A scene half whose playback lasts a few frames.
struct Half : Visual::Unit {
    std::shared_ptr<IVisualCommand> GetVisual(const CommandSystem::UnitExecuteResult&) override {
        return std::make_shared<Step>();
    }
    std::shared_ptr<IVisualCommand> GetVisual(const CommandSystem::UltimateExecuteResult&) override {
        return std::make_shared<Step>();
    }
};

/// The fifteen kinds with the content's numbers at level 1, a body circle each and a head for people.
struct Content : IUnitCatalog {
    /// Makes the AI choose its models for these scene halves by logic kind.
    static void RegisterModels() {
        Scripts::AI::Controllers::RobotController::RegisterUnitModel(
            typeid(Half), [](GameplaySystem::Data::UniversalUnitData& unit, Scripts::AI::Blackboards::Unit board) {
                for (const auto& kind : KindModels())
                    if (kind.kind == std::type_index(typeid(*unit.LogicUnit))) return kind.make(unit, std::move(board));
                return std::unique_ptr<Scripts::AI::Models::IUnit>(
                    std::make_unique<Scripts::AI::Models::Unit>(unit, std::move(board)));
            });
    }

    struct Kind {
        std::unique_ptr<Logic::UnitKindBalance> balance;
        Logic::UnitBalance level;
    };
    std::map<std::uint32_t, Kind> kinds;
    std::vector<std::unique_ptr<Half>> halves;

    /// The kinds' editor entries (circles, muzzles, constants) joined with the content's level-1 numbers.
    Content() {
        const auto armies = engine::Assets::LoadJson("server/armies.json");
        const auto entries = engine::Assets::LoadJson("Managers/UnitBalanceManager.json");
        for (const auto& army : (*armies)["units"]) {
            const auto name = army["name"].get<std::string>();
            Kind kind{Logic::MakeKindBalance(name), {}};
            if (!kind.balance) continue;
            for (const auto& entry : (*entries)["data"])
                if (entry.value("Key", "") == name)
                    engine::Assets::ReadRecord("Managers/UnitBalanceManager.json", entry, *kind.balance);
            kind.balance->ID = army["ID"].get<std::uint32_t>();
            kind.level = {army["damage"].get<int>(), army["ultimateDamage"].get<int>(), army["health"].get<int>(), {}};
            kinds[kind.balance->ID] = std::move(kind);
        }
    }
    const Logic::UnitKindBalance* GetBalance(std::uint32_t id) override {
        const auto it = kinds.find(id);
        return it == kinds.end() ? nullptr : it->second.balance.get();
    }
    const Logic::UnitBalance* GetServerBalance(std::uint32_t id, std::uint32_t) override {
        const auto it = kinds.find(id);
        return it == kinds.end() ? nullptr : &it->second.level;
    }
    const Logic::UnitBalance* GetUltimateServerBalance(std::uint32_t id, std::uint32_t level) override {
        return GetServerBalance(id, level);
    }
    Visual::Unit* MakeVisual(Logic::Unit&, glm::vec2) override {
        halves.push_back(std::make_unique<Half>());
        return halves.back().get();
    }
    SpellSystem::SpellUI* MakeSpell(const GameplaySystem::Data::DeckData::SpellData&, Team) override { return nullptr; }
};

} // namespace aitest
