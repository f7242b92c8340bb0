// "gameplay-basics", the first thing a new player sees: a scripted match in which the tutor teaches the
// gunner's drag-to-aim (steps 1 to 9), then the helicopter's volley, the rocket launcher's select-then-
// target and the battery's ultimate (10 to 20), and then opens the main menu.
//
// The match runs in the tutorial mode: both decks are empty, the route places every unit, playback never
// passes the turn, and every command the player sends meets the route's filter. Only the step that waits for
// a shot takes one; any other command is dropped and the lesson goes on. The route's own shots for the enemy
// pass untouched.
//
// A step that waits for a drag shows the hint again when a press lets go without a shot, so that no press
// or drag of an impatient player can leave the lesson waiting.
#include "battle/abilities/UltimateUnits.h"
#include "battle/logic/BulletStrategies.h"
#include "battle/logic/Unit.h"
#include "battle/match/GamePlayManager.h"
#include "battle/match/LocalModes.h"
#include "battle/units/UnitTypes.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/rendering/Camera.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/RectTransform.h"
#include "foundation/GameDebug.h"
#include "foundation/GamePlayBalance.h"
#include "foundation/LoadScreen.h"
#include "foundation/Tag.h"
#include "tutorial/routes/MatchMoves.h"
#include "tutorial/routes/Moves.h"
#include "tutorial/routes/Routes.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace tutorial_routes {

namespace {

using Step = TutorialManager::Step;
using Styles = TutorObject::TutorStyles;
using CommandPtr = std::shared_ptr<CommandSystem::Command>;
using Mode = GameplaySystem::Modes::TutorialMatchMode;

constexpr const char* kRoute = "gameplay-basics";
constexpr const char* kPlayerGunner = "player-gunner-unit";
constexpr const char* kEnemyGunner = "enemy-gunner-unit";
constexpr const char* kPlayerHelicopter = "player-helicopter-unit";
constexpr const char* kEnemyHelicopter = "enemy-helicopter-unit";
constexpr const char* kPlayerLauncher1 = "player-rocketlauncher1-unit";
constexpr const char* kPlayerLauncher2 = "player-rocketlauncher2-unit";
constexpr const char* kEnemyLauncher1 = "enemy-rocketlauncher1-unit";
constexpr const char* kEnemyLauncher2 = "enemy-rocketlauncher2-unit";
constexpr const char* kBatteryButton = "player-battery-button";
constexpr const char* kUnitNames[] = {kEnemyHelicopter,  kEnemyGunner,  kEnemyLauncher1,  kEnemyLauncher2,
                                      kPlayerHelicopter, kPlayerGunner, kPlayerLauncher1, kPlayerLauncher2};
constexpr int kGunnerID = 1, kLauncherID = 2, kHelicopterID = 3;
constexpr int kGunnerHitDegrees = 5;                  // the first shot that hits the enemy gunner
const std::vector<int> kHelicopterVolley{0, 10, -10}; // the left board's view, as every scripted angle
const std::vector<int> kEnemySecondVolley{-15, -10, -20};
constexpr float kTargetRadius = 0.5f; // world units around the rocket's target that a press must land in

GamePlayManager& Match() {
    if (!GamePlayManager::Instance) throw std::runtime_error("the lesson's match is gone");
    return *GamePlayManager::Instance;
}

bool MatchReady() {
    return GamePlayManager::Instance && GamePlayManager::Instance->IsPlaying() && !LoadScreenManager::IsLoading;
}

// Everything the route hangs on the match, so that its end, or an abort, can take it all away.
struct Lesson {
    /// What the step waiting for a shot does with the player's command; empty drops every command.
    std::function<CommandPtr(CommandPtr)> filter;
    bool sendingOwnShot = false;
    /// Hit and playback watches live as long as this token; a new step starts with none.
    engine::LifeToken watches = engine::MakeLifeToken();
    // The step in progress.
    int phase = 0;
    bool shotSent = false; // the player's shot reached the filter
    int verdict = 0;       // where the first shot leads: 3, 5 or 6; 0 until it is judged
    float clock = 0;       // seconds into the step's timed part
    glm::vec2 target{0, 0};
    engine::Handle<Visual::SceneUnit> pointedAt; // the unit whose drag hint shows
    engine::Handle<Visual::SelectableUnit> launcher;
    engine::Handle<engine::Button> battery;
    bool batteryClicked = false;
    GameplaySystem::Modes::MatchMode* previousMode = nullptr; // current before the lesson's match

    void DropWatches() { watches = engine::MakeLifeToken(); }

    void Begin() {
        DropWatches();
        filter = nullptr;
        phase = 0;
        shotSent = false;
        clock = 0;
        Step::SetData("bool", false);
    }

    /// Every command of the match meets this while the lesson runs.
    CommandPtr Filter(CommandPtr command) {
        if (sendingOwnShot) return command;
        if (!filter) {
            engine::log::Info("tutorial {}: a command that no step waits for is dropped", kRoute);
            return nullptr;
        }
        auto current = filter; // a filter that takes its shot lets itself go
        return current(std::move(command));
    }

    /// Sends a shot of the route's own, past the filter.
    void Send(CommandPtr command) {
        sendingOwnShot = true;
        Match().SendCommand(std::move(command));
        sendingOwnShot = false;
    }

    /// Sets "bool" at the next hit shown on the unit.
    void HitWatch(Visual::SceneUnit& unit) {
        if (unit.IsDead()) throw std::runtime_error("the unit to be hit is gone");
        auto fired = std::make_shared<bool>(false);
        unit.OnGotHitAction.Subscribe(watches, [fired](const Logic::HitResult&) {
            if (*fired) return;
            *fired = true;
            Step::SetData("bool", true);
        });
    }

    /// Sets "bool" when the playback queue next runs empty.
    void PlaybackEndWatch() {
        OnPlaybackEnd([] { Step::SetData("bool", true); });
    }

    void OnPlaybackEnd(std::function<void()> then) {
        auto* playback = Match().VisualSimulation.get();
        if (!playback) throw std::runtime_error("the match has no playback");
        auto fired = std::make_shared<bool>(false);
        playback->OnSimulationEnded.Subscribe(watches, [fired, then = std::move(then)] {
            if (*fired) return;
            *fired = true;
            then();
        });
    }

    // ---- A drag that the player must make on one unit ----

    void ShowDragHint(Visual::SceneUnit& unit) {
        RemoveFinger();
        DragHint(unit);
        pointedAt = unit.GetHandle<Visual::SceneUnit>();
    }

    /// Once a frame while a drag is awaited: the hint goes at a press on the unit and comes back when the
    /// touch ends without a shot.
    void GuideDrag() {
        Visual::SceneUnit* unit = pointedAt.Get();
        if (!unit || shotSent) return;
        if (Tag::HasTag("finger")) {
            if (PressedOn(*unit)) RemoveFinger();
            return;
        }
        const InputManager& input = Match().InputManager;
        if (!engine::Input::GetMouseButton(0) && !input.selectedObject) ShowDragHint(*unit);
    }

    /// The player's shot of the unit's kind, or null when the command is another.
    template <typename C>
    static C* ShotOf(const CommandPtr& command, const Visual::SceneUnit& unit) {
        auto* shot = dynamic_cast<C*>(command.get());
        return shot && shot->ShooterID == unit.ID() ? shot : nullptr;
    }

    /// The player's shot that may be taken now: a filter that sees anything else drops it.
    template <typename C>
    void Expect(const char* unitName, std::function<void(C&)> take) {
        filter = [this, unitName, take = std::move(take)](CommandPtr command) -> CommandPtr {
            C* shot = ShotOf<C>(command, UnitNamed(unitName));
            if (!shot) {
                engine::log::Info("tutorial {}: a command the step doesn't wait for is dropped", kRoute);
                return nullptr;
            }
            filter = nullptr;
            shotSent = true;
            RemoveFinger();
            take(*shot);
            return command;
        };
    }

    void Selectable(const char* name, bool value) { UnitNamed(name).CanSelect(value); }

    void ThawLauncher() {
        if (launcher) launcher->SetEnabled(true);
        launcher = {};
    }

    void UnwatchBattery() {
        battery = {};
        batteryClicked = false;
    }

    static void BatteryButtonTakesPresses(bool value) {
        if (!Tag::HasTag(kBatteryButton)) return;
        if (auto* button = Tag::GetObject<engine::Button>(kBatteryButton)) button->SetInteractable(value);
    }

    /// The lesson is over: later matches run in the mode that was current before it.
    void End() {
        Clear();
        auto*& mode = GameplaySystem::Modes::MatchMode::CurrentGameMode;
        if (mode == TutorialManager::Instance().tutorialMatchMode) mode = previousMode;
        for (const char* name : kUnitNames)
            Tag::RemoveTag(name);
    }

    /// Takes away what the route put into the match; the units' names stay until the last step.
    void Clear() {
        DropWatches();
        filter = nullptr;
        Mode::OnSendCommand = nullptr;
        Mode::HoldEndCheck = false;
        RemoveBubble();
        RemoveFinger();
        ThawLauncher();
        UnwatchBattery();
        BatteryButtonTakesPresses(true);
        Step::ClearData();
    }
};

void PassTurn() { Match().TurnManager.ChangeCurrentTeam(); }
void GiveTurn(::Team team) { Match().TurnManager.ChangeCurrentTeam(team); }

/// A bubble above the board, at the canvas centre.
TutorObject& Say(const std::string& key, Styles style = Styles::Idle) { return Bubble(key, style); }

/// A bubble above the board that covers none of the units it speaks of, and as few of the rest as it can.
TutorObject& SayAbout(const std::string& key, std::initializer_list<std::string_view> about) {
    TutorObject& tutor = Say(key);
    std::vector<const Visual::SceneUnit*> spoken, rest;
    for (const char* name : kUnitNames) {
        if (!Tag::HasTag(name)) continue;
        const auto* unit = Tag::GetObject<Visual::SceneUnit>(name);
        (std::find(about.begin(), about.end(), name) != about.end() ? spoken : rest).push_back(unit);
    }
    KeepClear(tutor, spoken, rest);
    return tutor;
}

/// The first shot's verdict: a wide shot is aimed again, one near the enemy gunner is made to hit, the rest
/// miss. `degrees` is in the left board's view.
int JudgeFirstShot(int degrees) {
    if (degrees < -6 || degrees > 6) return 3;
    if (degrees >= kGunnerHitDegrees - 2) return 5;
    return 6;
}

void WithoutUnitNames() {
    for (const char* name : kUnitNames)
        Tag::RemoveTag(name);
}

} // namespace

void MakeBasicGamePlayRoute(TutorialManager& manager) {
    auto lesson = std::make_shared<Lesson>();
    TutorialManager::Route route;
    route.routeName = TutorialManager::GAMEPLAY_BASIC_ROUTE_ID;

    // ---- 1 to 9: the gunner ----

    Step one(1);
    one.OnSetup = [lesson](Step&) {
        lesson->Clear();
        auto*& mode = GameplaySystem::Modes::MatchMode::CurrentGameMode;
        if (mode != TutorialManager::Instance().tutorialMatchMode) lesson->previousMode = mode;
        mode = TutorialManager::Instance().tutorialMatchMode;
        Mode::OnSendCommand = [lesson](CommandPtr command) { return lesson->Filter(std::move(command)); };
        // The enemy's gunner falls in step 9 and the next units come in step 10: the match must not end
        // between the two, should the fall's playback be over first.
        Mode::HoldEndCheck = true;
        WithoutUnitNames();
        LoadScreenManager::OpenScene(LoadScreenManager::SceneName::GamePlay);
        // First on the canvas: the loading panel covers it until the match shows.
        Say("tutor-step1").GetObject().SetAsFirstSibling();
    };
    // A press made while the match still loads doesn't count.
    one.OnCondition = [](Step&) { return MatchReady() && Pressed(); };
    one.OnDispose = [](Step&) { RemoveBubble(); };
    route.AddStep(std::move(one));

    Step two(2);
    two.OnSetup = [lesson](Step&) {
        lesson->Begin();
        auto& tutor = Say("tutor-step2", Styles::Pointing);
        auto& player = PlaceUnit(kPlayerGunner, kGunnerID, {5, 5}, ::Team::Player);
        PlaceUnit(kEnemyGunner, kGunnerID, {5, 5}, ::Team::Opponent, 60);
        Visual::SceneUnit::Of(&player)->CanSelect(false);
        // The tutor stands below the gunner, pointing up at it, with the blob below the gunner too.
        if (auto* rect = tutor.GetObject().GetComponent<engine::RectTransform>()) {
            const glm::vec2 screen = engine::Camera::ScreenSize(), at = BoardToScreen(player.Position());
            const glm::vec2 perPixel = engine::Canvas::SizeFor(screen) / screen; // reference pixels, y up
            const glm::vec2 fromCentre{(at.x - screen.x / 2) * perPixel.x, (screen.y / 2 - at.y) * perPixel.y};
            rect->anchoredPosition = fromCentre + glm::vec2(PlayerOnLeft() ? 85 : -85, -120);
            if (!PlayerOnLeft()) tutor.Flip();
        }
    };
    two.OnCondition = [](Step&) { return Pressed(); };
    two.OnDispose = [](Step&) { RemoveBubble(); };
    route.AddStep(std::move(two));

    Step three(3);
    three.OnSetup = [lesson](Step&) {
        lesson->Begin();
        auto& gunner = UnitNamed(kPlayerGunner);
        lesson->ShowDragHint(gunner);
        Match().InputManager.canTouch = true;
        gunner.CanSelect(true);
    };
    three.OnCondition = [](Step&) { return PressedOn(UnitNamed(kPlayerGunner)); };
    three.OnDispose = [lesson](Step&) {
        RemoveFinger();
        // The press goes on as the aim; its release may come before the next step starts, and is judged all
        // the same.
        lesson->verdict = 0;
        lesson->PlaybackEndWatch();
        lesson->Expect<Visual::GunnerUnit::ShootCommand>(
            kPlayerGunner, [lesson](Visual::GunnerUnit::ShootCommand& shot) {
                // A shot aimed left of straight back reads as negative: -174 on the right board is 354 seen from
                // the left, which is -6.
                const int aimed = (FromLeftView(shot.Degree) % 360 + 540) % 360 - 180;
                lesson->verdict = JudgeFirstShot(aimed);
                engine::log::Info("tutorial {}: the first shot, aimed at {} degrees, leads to step {}", kRoute, aimed,
                                  lesson->verdict);
                if (lesson->verdict == 5) shot.Degree = FromLeftView(kGunnerHitDegrees);
            });
    };
    route.AddStep(std::move(three));

    Step four(4);
    four.OnSetup = [](Step&) { GameDebug::Log("Step 4", GameDebug::Custom); };
    four.OnCondition = [lesson](Step& s) {
        if (lesson->shotSent) {
            if (!Step::GetData<bool>("bool")) return false;
            s.nextStep = lesson->verdict;
            return true;
        }
        // Let go without a shot (too short a pull, or a command the step doesn't take): aim again.
        const InputManager& input = Match().InputManager;
        if (engine::Input::GetMouseButton(0) || input.selectedObject) return false;
        s.nextStep = 3;
        return true;
    };
    four.OnDispose = [lesson](Step&) { lesson->filter = nullptr; };
    route.AddStep(std::move(four));

    for (int id : {5, 6}) {
        Step bubble(id);
        bubble.OnSetup = [id](Step& s) {
            Step::SetData("bool", true);
            SayAbout(id == 5 ? "tutor-step5" : "tutor-step6", {kPlayerGunner, kEnemyGunner});
            s.nextStep = 7;
        };
        bubble.OnCondition = [](Step&) { return Step::GetData<bool>("bool") && Pressed(); };
        bubble.OnDispose = [](Step&) {
            RemoveBubble();
            Step::ClearData();
        };
        route.AddStep(std::move(bubble));
    }

    Step seven(7);
    seven.OnSetup = [lesson](Step&) {
        lesson->Begin();
        PassTurn();
        auto shot = std::make_shared<Visual::GunnerUnit::ShootCommand>(UnitNamed(kEnemyGunner).ID());
        shot->Degree = FromLeftView(180);
        lesson->HitWatch(UnitNamed(kPlayerGunner));
        lesson->Send(std::move(shot));
    };
    seven.OnCondition = [](Step&) { return Step::GetData<bool>("bool"); };
    route.AddStep(std::move(seven));

    Step eight(8);
    eight.OnSetup = [lesson](Step&) {
        lesson->Begin();
        PassTurn();
        SayAbout("tutor-step8", {kPlayerGunner, kEnemyGunner}).GetObject().SetAsFirstSibling();
    };
    eight.OnCondition = [](Step&) { return Pressed(); };
    eight.OnDispose = [](Step&) { RemoveBubble(); };
    route.AddStep(std::move(eight));

    Step nine(9);
    nine.OnSetup = [lesson](Step&) {
        Step::ClearData();
        lesson->Begin();
        GiveTurn(::Team::Player);
        lesson->HitWatch(UnitNamed(kEnemyGunner));
        lesson->Expect<Visual::GunnerUnit::ShootCommand>(kPlayerGunner, [](Visual::GunnerUnit::ShootCommand& shot) {
            shot.Degree = FromLeftView(kGunnerHitDegrees);
        });
        auto& gunner = UnitNamed(kPlayerGunner);
        gunner.CanSelect(true);
        lesson->ShowDragHint(gunner);
    };
    nine.OnCondition = [lesson](Step&) {
        lesson->GuideDrag();
        return Step::GetData<bool>("bool");
    };
    nine.OnDispose = [lesson](Step&) {
        lesson->filter = nullptr;
        RemoveFinger();
        Step::ClearData();
    };
    route.AddStep(std::move(nine));

    // ---- 10 to 20: the helicopter, the rocket launcher and the battery ----

    Step ten(10);
    ten.OnSetup = [lesson](Step&) {
        lesson->Begin();
        GiveTurn(::Team::Opponent);
        Lesson::BatteryButtonTakesPresses(false);
        PlaceUnit(kPlayerHelicopter, kHelicopterID, {2, 3}, ::Team::Player);
        PlaceUnit(kEnemyHelicopter, kHelicopterID, {2, 3}, ::Team::Opponent, 60);
        PlaceUnit(kPlayerLauncher1, kLauncherID, {1, 1}, ::Team::Player);
        PlaceUnit(kPlayerLauncher2, kLauncherID, {1, 5}, ::Team::Player);
        PlaceUnit(kEnemyLauncher1, kLauncherID, {1, 1}, ::Team::Opponent, 40);
        PlaceUnit(kEnemyLauncher2, kLauncherID, {1, 5}, ::Team::Opponent, 40);
        Step::SetData("bool", true);
    };
    ten.OnCondition = [](Step&) { return Step::GetData<bool>("bool"); };
    ten.OnDispose = [](Step&) { Step::ClearData(); };
    route.AddStep(std::move(ten));

    Step eleven(11);
    eleven.OnSetup = [lesson](Step&) {
        lesson->Begin();
        auto volley = std::make_shared<Visual::HelicopterUnit::ShootCommand>(UnitNamed(kEnemyHelicopter).ID());
        volley->Directions = kHelicopterVolley;
        volley->ViseVersa(); // the enemy's view of the same volley
        volley->Directions = FromLeftView(volley->Directions);
        auto& target = UnitNamed(kPlayerHelicopter);
        if (target.IsDead()) throw std::runtime_error("the player's helicopter is gone");
        auto fired = std::make_shared<bool>(false);
        target.OnGotHitAction.Subscribe(lesson->watches, [fired](const Logic::HitResult&) {
            if (*fired) return;
            *fired = true;
            SayAbout("tutor-step11", {kEnemyHelicopter, kPlayerHelicopter});
            Step::SetData("bool", true);
        });
        // After the playback of the player's last shot, or at once when none is running.
        if (Match().VisualSimulation && Match().VisualSimulation->IsExecuting) {
            lesson->OnPlaybackEnd([lesson, volley] { lesson->Send(volley); });
        } else {
            engine::log::Info("tutorial {}: nothing plays, so the enemy helicopter fires at once", kRoute);
            lesson->Send(volley);
        }
    };
    eleven.OnCondition = [](Step&) { return Step::GetData<bool>("bool") && Pressed(); };
    eleven.OnDispose = [](Step&) { RemoveBubble(); };
    route.AddStep(std::move(eleven));

    Step twelve(12);
    twelve.OnSetup = [lesson](Step&) {
        lesson->Begin();
        PassTurn();
        for (const char* name : {kPlayerGunner, kPlayerLauncher1, kPlayerLauncher2})
            lesson->Selectable(name, false);
        auto& helicopter = UnitNamed(kPlayerHelicopter);
        helicopter.CanSelect(true);
        lesson->HitWatch(UnitNamed(kEnemyHelicopter));
        lesson->Expect<Visual::HelicopterUnit::ShootCommand>(
            kPlayerHelicopter,
            [](Visual::HelicopterUnit::ShootCommand& volley) { volley.Directions = FromLeftView(kHelicopterVolley); });
        lesson->ShowDragHint(helicopter);
    };
    twelve.OnCondition = [lesson](Step&) {
        lesson->GuideDrag();
        return Step::GetData<bool>("bool");
    };
    twelve.OnDispose = [lesson](Step&) {
        lesson->filter = nullptr;
        RemoveFinger();
    };
    route.AddStep(std::move(twelve));

    Step thirteen(13);
    thirteen.OnSetup = [](Step&) { SayAbout("tutor-step13", {kPlayerHelicopter, kEnemyHelicopter}); };
    thirteen.OnCondition = [](Step&) { return Pressed(); };
    thirteen.OnDispose = [](Step&) { RemoveBubble(); };
    route.AddStep(std::move(thirteen));

    Step fourteen(14);
    fourteen.OnSetup = [lesson](Step&) {
        lesson->Begin();
        PassTurn();
        auto shot = std::make_shared<Visual::RocketLauncherUnit::ShootCommand>(UnitNamed(kEnemyLauncher1).ID());
        auto& target = UnitNamed(kPlayerHelicopter);
        shot->Location = SerializeVector2Int(Logic::bulletLogics::BulletStrategies::RoundToGrid(target.Position()));
        lesson->HitWatch(target);
        lesson->Send(std::move(shot));
    };
    fourteen.OnCondition = [](Step&) { return Step::GetData<bool>("bool"); };
    route.AddStep(std::move(fourteen));

    Step fifteen(15);
    fifteen.OnSetup = [](Step&) {
        SayAbout("tutor-step15", {kEnemyLauncher1, kPlayerLauncher1, kPlayerLauncher2, kPlayerHelicopter});
    };
    fifteen.OnCondition = [](Step&) { return Pressed(); };
    fifteen.OnDispose = [](Step&) { RemoveBubble(); };
    route.AddStep(std::move(fifteen));

    Step sixteen(16);
    sixteen.OnSetup = [lesson](Step&) {
        lesson->Begin();
        PassTurn();
        lesson->Selectable(kPlayerLauncher1, true);
        lesson->Selectable(kPlayerHelicopter, false);
        auto* launcher = dynamic_cast<Visual::SelectableUnit*>(&UnitNamed(kPlayerLauncher1));
        if (!launcher) throw std::runtime_error("the player's rocket launcher takes no target");
        if (UnitNamed(kEnemyHelicopter).IsDead()) throw std::runtime_error("the enemy helicopter is gone");
        TapHintOnBoard(launcher->Position());
    };
    sixteen.OnCondition = [lesson](Step&) {
        auto* launcher = dynamic_cast<Visual::SelectableUnit*>(&UnitNamed(kPlayerLauncher1));
        if (!launcher) throw std::runtime_error("the player's rocket launcher takes no target");
        if (lesson->phase == 0) {
            if (!launcher->IsSelected()) return false;
            // Armed: the route picks up its target press from here on.
            RemoveFinger();
            launcher->SetEnabled(false);
            lesson->launcher = launcher->GetHandle<Visual::SelectableUnit>();
            lesson->target = UnitNamed(kEnemyHelicopter).Position();
            TapHintOnBoard(lesson->target);
            lesson->phase = 1;
            return false;
        }
        if (lesson->phase == 1 && Pressed() && glm::distance(PointerOnBoard(), lesson->target) < kTargetRadius) {
            RemoveFinger();
            launcher->IsSelected(false);
            auto shot = std::make_shared<Visual::RocketLauncherUnit::ShootCommand>(launcher->ID());
            shot->Location = SerializeVector2Int(Logic::bulletLogics::BulletStrategies::RoundToGrid(lesson->target));
            lesson->HitWatch(UnitNamed(kEnemyHelicopter));
            lesson->Send(std::move(shot));
            lesson->phase = 2;
        }
        return Step::GetData<bool>("bool");
    };
    route.AddStep(std::move(sixteen));

    Step seventeen(17);
    seventeen.OnSetup = [lesson](Step&) {
        lesson->Begin();
        GiveTurn(::Team::Opponent);
        auto volley = std::make_shared<Visual::HelicopterUnit::ShootCommand>(UnitNamed(kEnemyHelicopter).ID());
        volley->Directions = kEnemySecondVolley;
        volley->ViseVersa();
        volley->Directions = FromLeftView(volley->Directions);
        lesson->PlaybackEndWatch();
        lesson->Send(std::move(volley));
    };
    seventeen.OnCondition = [](Step&) { return Step::GetData<bool>("bool"); };
    route.AddStep(std::move(seventeen));

    Step eighteen(18);
    eighteen.OnSetup = [lesson](Step&) {
        lesson->Begin();
        SayAbout("tutor-step18", {kPlayerGunner});
        auto& player = Match().GetPlayerData(::Team::Player);
        player.Battery(player.Battery() + 1);
    };
    eighteen.OnCondition = [lesson](Step&) {
        if (lesson->phase < 2) {
            lesson->clock += engine::Time::DeltaTime();
            if (lesson->clock < 0.5f) return false;
            lesson->clock = 0;
            auto& player = Match().GetPlayerData(::Team::Player);
            if (lesson->phase == 0) {
                player.Battery(player.Battery() + 1);
            } else {
                // Two points don't fill every battery: the button the next step points at shows only on a
                // full one.
                if (!player.IsBatteryFull()) player.Battery(GamePlayBalance::Instance().maxBattery);
                Step::SetData("bool", true);
            }
            ++lesson->phase;
            return false;
        }
        return Step::GetData<bool>("bool") && Pressed();
    };
    eighteen.OnDispose = [](Step&) { RemoveBubble(); };
    route.AddStep(std::move(eighteen));

    Step nineteen(19);
    nineteen.OnSetup = [lesson](Step&) {
        lesson->Begin();
        GiveTurn(::Team::Player);
        lesson->Selectable(kPlayerLauncher1, false);
        lesson->Selectable(kPlayerGunner, false);
        auto* button = Tag::GetObject<engine::Button>(kBatteryButton);
        if (!button) throw std::runtime_error("the battery button is no button");
        button->SetInteractable(true);
        lesson->battery = button->GetHandle<engine::Button>();
        lesson->batteryClicked = false;
        button->onClick.Subscribe(lesson->watches, [lesson] {
            if (lesson->batteryClicked) return;
            lesson->batteryClicked = true;
            RemoveFinger();
        });
    };
    nineteen.OnCondition = [lesson](Step&) {
        switch (lesson->phase) {
        case 0: // the button shows once the turn has come, with the battery full
            if (lesson->battery && lesson->battery->GetObject().ActiveInHierarchy()) lesson->phase = -1;
            return false;
        case -1: // and stands in its place after a layout pass
            if (!lesson->battery) throw std::runtime_error("the battery button is gone");
            TapHintOnRect(lesson->battery->GetObject());
            lesson->phase = 1;
            return false;
        case 1:
            if (!lesson->batteryClicked) return false;
            RemoveFinger();
            TapHintOnBoard(UnitNamed(kPlayerGunner).Position());
            lesson->phase = 2;
            return false;
        case 2: {
            if (!Pressed()) return false;
            RemoveFinger();
            auto ultimate =
                std::make_shared<Visual::Ultimate::GunnerUltimateUnit::UltimateCommand>(UnitNamed(kPlayerGunner).ID());
            for (const char* name : {kEnemyHelicopter, kEnemyLauncher1, kEnemyLauncher2})
                ultimate->ultIDs.push_back(UnitNamed(name).ID());
            lesson->PlaybackEndWatch();
            lesson->Send(std::move(ultimate));
            lesson->phase = 3;
            return false;
        }
        default:
            return Step::GetData<bool>("bool");
        }
    };
    nineteen.OnDispose = [lesson](Step&) { lesson->UnwatchBattery(); };
    route.AddStep(std::move(nineteen));

    Step twenty(20);
    twenty.OnSetup = [lesson](Step& s) {
        lesson->Begin();
        s.nextStep = -1;
        SayAbout("tutor-step20", {kPlayerGunner, kPlayerHelicopter, kPlayerLauncher1, kPlayerLauncher2});
    };
    twenty.OnCondition = [](Step&) { return Pressed(); };
    twenty.OnDispose = [lesson](Step&) {
        lesson->End();
        LoadScreenManager::OpenScene(LoadScreenManager::SceneName::MainMenu);
    };
    route.AddStep(std::move(twenty));

    route.OnAbort = [lesson] {
        const bool inMatch = GamePlayManager::Instance != nullptr ||
                             LoadScreenManager::loadingScene == LoadScreenManager::SceneName::GamePlay;
        lesson->End();
        if (inMatch) LoadScreenManager::OpenScene(LoadScreenManager::SceneName::MainMenu);
    };
    manager.AddRoute(std::move(route));
}

} // namespace tutorial_routes
