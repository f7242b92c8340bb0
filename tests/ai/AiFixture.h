#pragma once
// The computer opponent against the real rules (ShotCommands.h), and a sink that keeps what the models
// send instead of running it.
#include "ShotCommands.h"
#include "ai/Models.h"
#include "ai/UnitModels.h"
#include "battle/BattleFixture.h"

#include <memory>
#include <vector>

namespace aitest {

/// Keeps every command a model sends.
struct Sent {
    std::vector<std::shared_ptr<CommandSystem::Command>> commands;
    Sent() {
        Scripts::AI::Models::CommandSink = [this](std::shared_ptr<CommandSystem::Command> c) {
            commands.push_back(std::move(c));
        };
    }
    ~Sent() { Scripts::AI::Models::CommandSink = nullptr; }
    Sent(const Sent&) = delete;
    Sent& operator=(const Sent&) = delete;
    template <typename T>
    T& Last() {
        return dynamic_cast<T&>(*commands.at(commands.size() - 1));
    }
};

inline Scripts::AI::Blackboards::Unit Board(std::string name = "Test") {
    Scripts::AI::Blackboards::Unit b;
    b.Name = std::move(name);
    return b;
}

} // namespace aitest
