#pragma once
// The scripted first-run lessons. A lesson is a route: steps written in code, each with a set-up, a condition
// polled once a frame and a clean-up, run in turn by `ShowRoute`, which saves the last finished step on the
// account server after each one. The manager builds every route once (the builders are the lessons' own,
// handed in by the program before first use), loads the player's progress per route, and on request
// decides whether a route is still to be shown and starts it.
//
// A route is never resumed: it always starts at its first step, and every run starts with each step's
// `StepID` and `nextStep` as built (a branch that renumbered a step in an earlier run is forgotten). The saved
// step only decides whether the route is finished. A route that is running is not started again.
//
// A step that throws (a tag that isn't there, a unit that is gone) ends its run unfinished: the route's
// `OnAbort` takes its bubble, finger, filters and tags away and gives input back, and the route isn't offered
// again until the next start of the program.
//
// Beside the runner: the scratch store the steps share (`Step::AddData`...), the finger (`MakeFinger`), and
// the pair of operations that let one object alone take touches while a screen's input is blocked.
#include "battle/match/LocalModes.h"
#include "engine/assets/AssetRef.h"
#include "engine/scene/Object.h"
#include "engine/tasks/Task.h"
#include "foundation/Singletons.h"

#include <any>
#include <functional>
#include <glm/vec2.hpp>
#include <map>
#include <string>
#include <vector>

class TutorialFinger;

class TutorialManager : public SingletonScriptableObject<TutorialManager, ICreationMethodLocated> {
public:
    static constexpr const char* FullName = "TutorialManager";
    static constexpr const char* GAMEPLAY_BASIC_ROUTE_ID = "gameplay-basics";
    static constexpr const char* GAMEPLAY_SPELL_ROUTE_ID = "gameplay-spell";
    static constexpr const char* CHEST_BASIC_ROUTE_ID = "chest-basics";
    static constexpr const char* TACTICS_BASIC_ROUTE_ID = "tactics-basics";
    static constexpr const char* UPGRADE_BASIC_ROUTE_ID = "upgrade-basics";

    class Step {
    public:
        explicit Step(int stepID);
        int StepID;
        std::function<void(Step&)> OnSetup;
        std::function<bool(Step&)> OnCondition;
        std::function<void(Step&)> OnDispose;
        int nextStep;

        /// Puts back the numbers the step was built with.
        void Rewind() {
            StepID = builtStepID;
            nextStep = builtNextStep;
        }

        // The scratch store every step of every route shares. A key is read with the type it was stored as;
        // an absent key (or one of another type) reads as the type's default.
        template <typename T>
        static void AddData(const std::string& key, T value) {
            tempData.try_emplace(key, std::move(value));
        }
        template <typename T>
        static void SetData(const std::string& key, T value) {
            tempData[key] = std::move(value);
        }
        template <typename T>
        static T GetData(const std::string& key) {
            auto it = tempData.find(key);
            if (it == tempData.end()) return T{};
            if (const T* value = std::any_cast<T>(&it->second)) return *value;
            return T{};
        }
        static void ClearData() { tempData.clear(); }

    private:
        friend class TutorialManager;
        int builtStepID;
        int builtNextStep = 0;
        static inline std::map<std::string, std::any> tempData;
    };

    class Route {
    public:
        std::string routeName;
        int MaxStep = 0;
        int PlayerReachedStep = 0;
        std::vector<Step> steps;
        /// What a run that ends unfinished must undo; set by the route's builder.
        std::function<void()> OnAbort;

        bool IsFinished() const { return PlayerReachedStep >= MaxStep; }
        Step* FirstStep() { return steps.empty() ? nullptr : &steps.front(); }
        Step* GetStepByID(int id);
        void AddStep(Step step);
        bool IsRunning() const { return running; }

    private:
        friend class TutorialManager;
        bool running = false;
        bool abandoned = false; // ended unfinished in this process
    };

    using RouteBuilder = std::function<void(TutorialManager&)>;
    /// The routes' builders, in order; the program hands them in before the manager is first used.
    static void SetRouteBuilders(std::vector<RouteBuilder> builders) { routeBuilders = std::move(builders); }

    engine::AssetRef tutorObject;
    engine::AssetRef TutorialFinger;
    GameplaySystem::Modes::TutorialMatchMode tutorialMode;
    GameplaySystem::Modes::MatchMode* tutorialMatchMode = &tutorialMode;
    std::map<std::string, Route> Routes;
    bool IsFullUnlocked = false;
    bool IsTesting = false;
    std::string testRoute;

    /// Adds a built route under its name.
    Route& AddRoute(Route route);
    /// Copies the signed-in account's saved progress into the routes.
    engine::Task<> GetTutorialState();
    /// True when it has just started that route; false when the route isn't to be shown now.
    bool HasTutorial(const std::string& routeID);
    /// Runs the route from its first step (fire and forget).
    void ShowRoute(Route& route);
    /// Records the route's progress and sends it to the account server.
    void SetStep(const std::string& routeID, int step);
    /// A finger on the persistent canvas at `start`, pressing toward `end` and back, each way in `duration`
    /// seconds, for as long as it lives. It is registered as "finger".
    ::TutorialFinger* MakeFinger(glm::vec2 start, glm::vec2 end, float duration);
    /// Lets `object` (and what is under it) take touches with the rest of its screen blocked.
    static void MakeVisibleOutOfBlack(engine::Object& object);
    static void RemoveVisibleOutOfBlack(engine::Object& object);

    void Load(const nlohmann::json& json, engine::LoadContext& ctx) override;
    const engine::LifeToken& Life() const { return life; }

protected:
    void OnSetup() override;

private:
    static engine::Task<> Run(TutorialManager* self, Route* route, engine::WeakLife alive);
    static inline std::vector<RouteBuilder> routeBuilders;
    engine::LifeToken life = engine::MakeLifeToken();
};
