/*
 * Plays queued steps one after another. AddCommand just stores a step; StartSimulate executes the
 * head, Tick drives it frame by frame, and EndSimulateSimulate puts the next in its place until
 * the deque is empty. The running step is held both at the head and in activeCommand, and
 * comparing the two guards against removing a different step.
 */
#include "battle/match/VisualSimulation.h"

#include "foundation/GameDebug.h"

#include <string>
#include <typeinfo>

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
    // Null is dropped here, so the head can be called without a check.
    if (command) visualCommands.push_back(std::move(command));
}

void VisualSimulation::StartSimulate() {
    Log("Started");
    if (IsExecuting || visualCommands.empty()) return;
    IsExecuting = true;
    activeCommand = visualCommands.front();
    activeSeconds = 0;
    activeCommand->Execute();
    OnSimulationStarted.Invoke();
}

void VisualSimulation::Tick(float seconds) {
    if (!IsExecuting || !activeCommand) return;
    // The step may queue further steps or end the match from its Tick; hold it until it is judged.
    const auto running = activeCommand;
    running->Tick();
    if (running->IsDone()) return EndSimulateSimulate();
    activeSeconds += seconds;
    // If the step's own Tick moved the queue on, another step is running now and mustn't be given
    // up for this one's time.
    if (activeSeconds < StepLimitSeconds || running != activeCommand) return;
    // IVisualCommand is polymorphic, so typeid through this reference names the concrete step.
    const IVisualCommand& step = *running;
    GameDebug::LogError(std::string("A playback step (") + typeid(step).name() + ") still playing after " +
                            std::to_string(static_cast<int>(StepLimitSeconds)) + " s is given up",
                        GameDebug::Visual);
    EndSimulateSimulate();
}

void VisualSimulation::EndSimulateSimulate() {
    Log("Ended");
    if (!visualCommands.empty() && visualCommands.front() == activeCommand) visualCommands.pop_front();
    if (!visualCommands.empty()) {
        activeCommand = visualCommands.front();
        activeSeconds = 0;
        activeCommand->Execute();
        return;
    }
    activeCommand.reset();
    // Cleared before the event, so a listener can queue steps and start a new run from it.
    IsExecuting = false;
    OnSimulationEnded.Invoke();
}

} // namespace Visual
