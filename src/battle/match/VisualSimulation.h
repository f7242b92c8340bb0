#pragma once
// The playback queue. The logic resolves a command at once; what the player sees is played afterwards,
// one step at a time: every executed command appends one step, and the queue plays the steps strictly in
// order, each for as many frames as it needs, and reports when it has run empty. The end of playback is
// what lets the match pass the turn, so a turn on screen lasts as long as its playback.
//
// A step is ticked at least once, even when it is done at its start, and the next step starts in the
// frame in which the previous one reported done. The queue never calls a step's Exit. A step still playing
// after StepLimitSeconds of game time is given up, with an error in the log: no step, whatever it waits
// for, holds the match for ever.
#include "engine/tasks/Event.h"

#include <deque>
#include <functional>
#include <memory>
#include <string_view>

class IVisualCommand {
public:
    virtual ~IVisualCommand() = default;
    virtual bool IsDone() const = 0;
    virtual void Execute() = 0;
    virtual void Tick() = 0;
    /// The step's own clean-up; the queue never calls it.
    virtual void Exit() = 0;
};

namespace Visual {

/// The base of the unit and ultimate playbacks.
class VisualCommandItem : public IVisualCommand {
public:
    bool IsDone() const override { return isDone; }
    void SetDone(bool value) { isDone = value; }
    /// OnExecute, then OnExecuteAction.
    void Execute() override;
    /// OnExit, then OnExitAction.
    void Exit() override;

    std::function<void()> OnExecuteAction;
    std::function<void()> OnExitAction;

protected:
    virtual void OnExecute() = 0;
    virtual void OnExit() = 0;
    bool isDone = false;
};

class VisualSimulation {
public:
    /// The running match's queue; set by Setup, let go by the destructor.
    static inline VisualSimulation* Instance = nullptr;

    VisualSimulation() = default;
    ~VisualSimulation();
    VisualSimulation(const VisualSimulation&) = delete;
    VisualSimulation& operator=(const VisualSimulation&) = delete;

    bool IsExecuting = false;
    engine::Event<> OnSimulationStarted;
    /// The queue has run empty.
    engine::Event<> OnSimulationEnded;

    void Setup() { Instance = this; }
    /// A Visual line.
    static void Log(std::string_view text);

    /// Appends a step; steps added while a playback runs are played in the same run, in call order.
    void AddCommand(std::shared_ptr<IVisualCommand> command);
    /// Starts playing the queue; nothing when it runs already or is empty.
    void StartSimulate();
    /// The longest a step may play: far beyond any shot, spell or ultimate, whose longest lasts seconds.
    static constexpr float StepLimitSeconds = 30;

    /// Once a frame, `seconds` after the last: advances the running step and moves on when it is done or
    /// has played for StepLimitSeconds.
    void Tick(float seconds = 0);
    /// Drops the finished step and starts the next, or ends the run.
    void EndSimulateSimulate();

    std::size_t Count() const { return visualCommands.size(); }
    IVisualCommand* ActiveCommand() const { return activeCommand.get(); }

private:
    std::deque<std::shared_ptr<IVisualCommand>> visualCommands; // the running step stays at the head
    std::shared_ptr<IVisualCommand> activeCommand;
    float activeSeconds = 0; // how long the running step has played
};

} // namespace Visual
