#include "battle/match/VisualSimulation.h"

#include "foundation/GameDebug.h"

namespace Visual {

void VisualCommandItem::Execute() {
    OnExecute();
    if (OnExecuteAction) OnExecuteAction();
}

void VisualCommandItem::Exit() {
    OnExit();
    if (OnExitAction) OnExitAction();
}

VisualSimulation::~VisualSimulation() {
    if (Instance == this) Instance = nullptr;
}

void VisualSimulation::Log(std::string_view text) { GameDebug::Log(text, GameDebug::Visual); }

void VisualSimulation::AddCommand(std::shared_ptr<IVisualCommand> command) {
    if (command) visualCommands.push_back(std::move(command));
}

void VisualSimulation::StartSimulate() {
    Log("Started");
    if (IsExecuting || visualCommands.empty()) return;
    IsExecuting = true;
    activeCommand = visualCommands.front();
    activeCommand->Execute();
    OnSimulationStarted.Invoke();
}

void VisualSimulation::Tick() {
    if (!IsExecuting || !activeCommand) return;
    // The step may queue further steps or end the match from its Tick; hold it until it is judged.
    const auto running = activeCommand;
    running->Tick();
    if (running->IsDone()) EndSimulateSimulate();
}

void VisualSimulation::EndSimulateSimulate() {
    Log("Ended");
    if (!visualCommands.empty() && visualCommands.front() == activeCommand) visualCommands.pop_front();
    if (!visualCommands.empty()) {
        activeCommand = visualCommands.front();
        activeCommand->Execute();
        return;
    }
    activeCommand.reset();
    IsExecuting = false;
    OnSimulationEnded.Invoke();
}

} // namespace Visual
