// "gameplay-spell": from the main menu's play button into a match where both sides field the player's
// active deck. Two scripted enemy shots (the gunner's, then after the player's one shot the helicopter's)
// fill the player's fury; the tutor opens the spell drawer and has the Grenade thrown onto the enemy unit
// that shows the most health; then the computer plays the rest of the match. A win claims the tutorial
// chest and finishes the route; a loss, or a chest the server won't give, saves the first step again and
// goes back to the menu, so the route is offered at the next menu start.
//
// The scripted angles are those of a player on the left board; on the right board they are mirrored, and
// "player-spell-panel" names the drawer handle on the local player's side either way.
#include "ai/BotHelper.h"
#include "battle/abilities/SpellButtons.h"
#include "battle/abilities/Spells.h"
#include "battle/logic/BulletStrategies.h"
#include "battle/match/GamePlayManager.h"
#include "battle/match/GamePlayScene.h"
#include "battle/match/LocalModes.h"
#include "battle/match/VisualSimulation.h"
#include "battle/match/VisualUnit.h"
#include "battle/units/Unit.h"
#include "battle/units/UnitTypes.h"
#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "engine/tasks/Scheduler.h"
#include "engine/widgets/Button.h"
#include "foundation/LoadScreen.h"
#include "foundation/Tag.h"
#include "menu/MainMenuManager.h"
#include "server/RestfulManager.h"
#include "server/UserManager.h"
#include "tutorial/routes/MatchMoves.h"
#include "tutorial/routes/Moves.h"
#include "tutorial/routes/Routes.h"

#include <cstdint>
#include <memory>
#include <stdexcept>

namespace tutorial_routes {

namespace {

using Step = TutorialManager::Step;
using Styles = TutorObject::TutorStyles;
using GameplaySystem::Modes::TutorialMatchMode;

constexpr const char* kMainCanvas = "main-canvas";
constexpr const char* kPlayButton = "play-button";
constexpr const char* kGameplayCanvas = "gameplay-canvas";
constexpr const char* kSpellPanel = "player-spell-panel";
constexpr const char* kEnemyGunner = "enemy-gunner-unit";
constexpr const char* kEnemyHelicopter = "enemy-helicopter-unit";
constexpr const char* kZeroUuid = "00000000-0000-0000-0000-000000000000";
constexpr std::uint32_t kGunnerID = 1;
constexpr std::uint32_t kHelicopterID = 3;
/// How far from the target, in logic units, a thrown grenade is still moved onto it.
constexpr std::int64_t kGrenadeReach = 4000;
constexpr int kBotLevel = 2;

/// What one run of the route holds on to, so that its end, or an abort, can undo it.
struct Lesson {
    engine::LifeToken life = engine::MakeLifeToken(); // the run's flows end with it
    std::string failure;                              // set by a flow that found something missing

    // The menu.
    engine::Handle<engine::Button> playButton;
    engine::Event<> playListeners; // the play button's own listeners, while the route's stands in
    bool listenersTaken = false;

    // The match.
    engine::SubscriptionId sceneLoaded = 0;
    GamePlayManager* match = nullptr;
    engine::WeakLife matchLife;
    engine::SubscriptionId playbackEnded = 0;
    bool ownsPanelTag = false;
    engine::Handle<engine::Button> panel;
    engine::SubscriptionId panelClick = 0;
    engine::Handle<SpellSystem::SpellButton> spell;
    engine::Handle<engine::Button> spellPress; // the button added to the spell's object for the tap
    engine::Handle<engine::Object> target;
    bool isSelected = false;
    bool shotsStarted = false;

    bool MatchAlive() const { return match && !matchLife.expired() && GamePlayManager::Instance == match; }
    GamePlayManager& Match() const {
        if (!MatchAlive()) throw std::runtime_error("the tutorial match is gone");
        return *match;
    }
    void Fail(const std::string& why) {
        if (failure.empty()) failure = why;
    }
    /// A step's condition: throws what a flow reported missing, which ends the run unfinished.
    bool Check(bool done) const {
        if (!failure.empty()) throw std::runtime_error(failure);
        return done;
    }
};
using LessonPtr = std::shared_ptr<Lesson>;

void StopPlaybackHandler(Lesson& lesson) {
    if (lesson.playbackEnded && Visual::VisualSimulation::Instance && lesson.MatchAlive())
        Visual::VisualSimulation::Instance->OnSimulationEnded.Unsubscribe(lesson.playbackEnded);
    lesson.playbackEnded = 0;
}

void StopSceneFlow(Lesson& lesson) {
    if (lesson.sceneLoaded)
        if (auto* screen = LoadScreenManager::Instance()) screen->OnSceneLoaded.Unsubscribe(lesson.sceneLoaded);
    lesson.sceneLoaded = 0;
}

/// The local player's drawer handle, as "player-spell-panel": the scene names the drawer, and the lesson points at
/// its handle for as long as it runs.
engine::Button& SpellPanel(Lesson& lesson) {
    if (Tag::HasTag(kSpellPanel))
        if (auto* button = Tag::GetObject<engine::Button>(kSpellPanel)) return *button;
    auto* scene = GamePlayScene::Instance();
    engine::Object* drawer = scene ? scene->SpellDrawerOf(lesson.Match().PlayerData->Team) : nullptr;
    auto* container = drawer ? drawer->GetComponent<SpellSystem::SpellContainer>() : nullptr;
    if (!container || !container->button) throw std::runtime_error("the player's spell drawer has no handle");
    Tag::RemoveTag(kSpellPanel);
    Tag::AddTag(kSpellPanel, container->button->GetObject());
    lesson.ownsPanelTag = true;
    return *container->button;
}

void ShowSpellDrawers() {
    for (const char* tag : TutorialMatchMode::SpellContainerTags)
        Tag::GetObject(tag).SetActive(true);
}

/// The first unit of the side with that balance id, or null.
GameplaySystem::Data::UniversalUnitData* FirstOfKind(const GameplaySystem::Data::PlayerData& side, std::uint32_t id) {
    for (auto* unit : side.Deck())
        if (unit->UnitID() == id && unit->VisualUnit) return unit;
    return nullptr;
}

engine::Object& SceneObjectOf(const GameplaySystem::Data::UniversalUnitData& unit) {
    auto* scene = dynamic_cast<Visual::SceneUnit*>(unit.VisualUnit);
    if (!scene) throw std::runtime_error("a unit of the tutorial match has no scene object");
    return scene->GetObject();
}

/// The scripted tap that arms the player's spell: a press and a release on its button.
void ArmSpell(Lesson& lesson) {
    auto* button = lesson.spell.Get();
    if (!button) throw std::runtime_error("the player's first spell is gone");
    InputManager::StartTouchData down{button->Position(), 0};
    InputManager::EndTouchData up{button->Position(), 0};
    button->Select(down);
    button->Deselect(up);
}

// ---- The flows that run beside the runner; each ends with its run or its match ----

/// Step 24, once the match scene shows: both decks, the enemy gunner's shot, the player's, the enemy
/// helicopter's. "wait" is raised by every playback's end, which also passes the turn.
engine::Task<> ScriptedShots(LessonPtr lesson) {
    try {
        co_await engine::WaitUntil([] { return !LoadScreenManager::IsLoading; });
        co_await engine::WaitUntil([] {
            return GamePlayManager::Instance && GamePlayManager::Instance->IsPlaying() &&
                   Visual::VisualSimulation::Instance;
        });
        GamePlayManager& match = *GamePlayManager::Instance;
        lesson->match = &match;
        lesson->matchLife = match.Life();
        TutorialMatchMode::OnSendCommand = [](std::shared_ptr<CommandSystem::Command> command) { return command; };
        lesson->playbackEnded = Visual::VisualSimulation::Instance->OnSimulationEnded.Subscribe(match.Life(), [lesson] {
            Step::SetData("wait", true);
            if (lesson->MatchAlive()) lesson->match->TurnManager.ChangeCurrentTeam();
        });
        match.TurnManager.ChangeCurrentTeam(::Team::Opponent);

        // Both sides field the active deck, on the same cells of their own boards.
        const auto& user = UserManager::Instance().UserData;
        const ServerConnection::UserDeck* deck = nullptr;
        if (user && user->Decks)
            for (const auto& d : *user->Decks)
                if (d.IsActive) {
                    deck = &d;
                    break;
                }
        if (!deck || !deck->Armies) throw std::runtime_error("the account has no active deck");
        ShowSpellDrawers();
        int spellIndex = 0;
        for (const auto& cell : *deck->Armies) {
            if (!cell.ArmyData || !cell.ArmyData->Army) continue;
            const auto& owned = *cell.ArmyData;
            const auto type = owned.Army->UnitType();
            if (type == ServerConnection::UnitType::Spell) {
                const GameplaySystem::Data::DeckData::SpellData spell(static_cast<int>(owned.ID), kZeroUuid,
                                                                      static_cast<int>(owned.Level), spellIndex++);
                if (!match.MakeSpell(spell, ::Team::Player) || !match.MakeSpell(spell, ::Team::Opponent))
                    throw std::runtime_error("a spell of the deck could not be made");
            } else {
                const GameplaySystem::Data::DeckData::UnitData unit(owned.ID, kZeroUuid, owned.Level,
                                                                    static_cast<int>(cell.X), static_cast<int>(cell.Y));
                if (!match.MakeUnit(unit, ::Team::Player) || !match.MakeUnit(unit, ::Team::Opponent))
                    throw std::runtime_error("a unit of the deck could not be placed");
            }
        }
        auto* gunner = FirstOfKind(*match.OpponentData, kGunnerID);
        auto* helicopter = FirstOfKind(*match.OpponentData, kHelicopterID);
        if (!gunner || !helicopter) throw std::runtime_error("the deck has no gunner or no helicopter");
        const auto* grenade = match.PlayerData->Spells().contains(0) ? match.PlayerData->Spells().at(0) : nullptr;
        if (!grenade || !dynamic_cast<const SpellSystem::SpellButton*>(grenade) ||
            !dynamic_cast<SpellSystem::Grenade*>(grenade->GetSpell()))
            throw std::runtime_error("the deck's first spell is not the Grenade");
        Tag::RemoveTag(kEnemyGunner);
        Tag::RemoveTag(kEnemyHelicopter);
        Tag::AddTag(kEnemyGunner, SceneObjectOf(*gunner));
        Tag::AddTag(kEnemyHelicopter, SceneObjectOf(*helicopter));
        const int gunnerID = gunner->EntityID();
        const int helicopterID = helicopter->EntityID();

        co_await engine::WaitForSeconds(1);
        if (!lesson->MatchAlive()) co_return;
        ShowSpellDrawers();
        auto shot = std::make_shared<Visual::GunnerUnit::ShootCommand>(gunnerID);
        shot->Degree = PlayerOnLeft() ? 176 : 4; // a little below straight at the player's board
        match.SendCommand(shot);
        co_await engine::WaitForSeconds(0.3f);
        if (!lesson->MatchAlive()) co_return;
        SpellPanel(*lesson).SetInteractable(false);

        co_await engine::WaitUntil([] { return Step::GetData<bool>("wait"); });
        Step::SetData("wait", false);
        if (!lesson->MatchAlive()) co_return;
        // The player's one shot: the finger pulls back from their gunner, away from the enemy board.
        if (auto* mine = FirstOfKind(*match.PlayerData, kGunnerID); mine && !mine->IsDead())
            if (auto* unit = Visual::SceneUnit::Of(mine)) DragHint(*unit);
        co_await engine::WaitUntil([lesson] {
            return Step::GetData<bool>("wait") ||
                   (lesson->MatchAlive() && lesson->match->TurnManager.CurrentTeam != lesson->match->PlayerData->Team);
        });
        RemoveFinger();
        co_await engine::WaitUntil([] { return Step::GetData<bool>("wait"); });
        Step::SetData("wait", false);
        if (!lesson->MatchAlive()) co_return;

        auto strafe = std::make_shared<Visual::HelicopterUnit::ShootCommand>(helicopterID);
        strafe->Directions = {0, 10, -10};
        if (PlayerOnLeft()) strafe->ViseVersa(); // toward the left board
        match.SendCommand(strafe);
        co_await engine::WaitUntil([] { return Step::GetData<bool>("wait"); });
        Step::SetData("wait", false);
        TutorialMatchMode::OnSendCommand = nullptr;
        StopPlaybackHandler(*lesson);
        StopSceneFlow(*lesson);
        Step::SetData("bool", true);
    } catch (const std::exception& e) {
        lesson->Fail(e.what());
    }
}

void StartScriptedShots(const LessonPtr& lesson) {
    if (lesson->shotsStarted) return;
    lesson->shotsStarted = true;
    engine::Scheduler::Main().Start(ScriptedShots(lesson), lesson->life);
}

/// Step 27: the tap on the Grenade's button, then the throw onto the target.
engine::Task<> SpellCast(LessonPtr lesson) {
    try {
        co_await engine::WaitForSeconds(1);
        GamePlayManager& match = lesson->Match();
        auto* button = match.PlayerData->Spells().contains(0)
                           ? dynamic_cast<SpellSystem::SpellButton*>(match.PlayerData->Spells().at(0))
                           : nullptr;
        if (!button) throw std::runtime_error("the player's first spell is gone");
        lesson->spell = button->GetHandle<SpellSystem::SpellButton>();
        button->CanSelect(false); // the tap below arms it, not the player's own press
        // The two shots were scripted to fill the fury; should they not have, the lesson fills it.
        if (!match.PlayerData->IsFuryFull()) match.PlayerData->Fury(match.PlayerData->MaxFury);
        TapHintOnRect(button->GetObject(), !PlayerOnLeft());
        engine::Button& press = button->GetObject().AddComponent<engine::Button>();
        lesson->spellPress = press.GetHandle<engine::Button>();
        press.onClick.Subscribe([lesson] {
            lesson->isSelected = true;
            if (auto* added = lesson->spellPress.Get()) engine::Object::Destroy(added);
        });
        TutorialManager::MakeVisibleOutOfBlack(button->GetObject());

        co_await engine::WaitUntil([lesson] { return lesson->isSelected || !lesson->MatchAlive(); });
        if (!lesson->MatchAlive() || !lesson->spell) co_return;
        TutorialManager::RemoveVisibleOutOfBlack(lesson->spell->GetObject());
        RemoveFinger();
        ArmSpell(*lesson);

        // The target: the enemy unit showing the most health, the first of them in deck order.
        GameplaySystem::Data::UniversalUnitData* target = nullptr;
        for (auto* unit : match.OpponentData->Deck())
            if (unit->VisualUnit && !unit->IsDead() &&
                (!target || unit->VisualUnit->Health() > target->VisualUnit->Health()))
                target = unit;
        if (!target) throw std::runtime_error("there is no enemy unit to throw the grenade at");
        lesson->target = SceneObjectOf(*target).GetHandle();
        const glm::vec2 at = target->VisualUnit->Position();
        TapHintOnBoard(at);
        const glm::ivec2 aim = Logic::bulletLogics::BulletStrategies::RoundToGrid(at);
        lesson->isSelected = false;
        // Only a grenade near the target is let through, and it lands on it; anything else is dropped.
        TutorialMatchMode::OnSendCommand = [lesson, aim](std::shared_ptr<CommandSystem::Command> command) {
            auto* grenade = dynamic_cast<SpellSystem::Grenade::ActionCommand*>(command.get());
            if (!grenade) return std::shared_ptr<CommandSystem::Command>();
            const std::int64_t dx = grenade->Position.X - aim.x;
            const std::int64_t dy = grenade->Position.Y - aim.y;
            if (dx * dx + dy * dy > kGrenadeReach * kGrenadeReach) {
                engine::Scheduler::Main().Start(
                    [](LessonPtr lesson) -> engine::Task<> {
                        co_await engine::WaitForSeconds(0.05f);
                        if (!lesson->MatchAlive()) co_return;
                        try {
                            ArmSpell(*lesson);
                        } catch (const std::exception& e) {
                            lesson->Fail(e.what());
                        }
                    }(lesson),
                    lesson->life);
                return std::shared_ptr<CommandSystem::Command>();
            }
            grenade->Position = {aim.x, aim.y};
            lesson->isSelected = true;
            return command;
        };
        co_await engine::WaitUntil([lesson] { return lesson->isSelected || !lesson->MatchAlive(); });
        TutorialMatchMode::OnSendCommand = nullptr;
        if (!lesson->MatchAlive()) co_return;
        RemoveFinger();
        engine::Button& panel = SpellPanel(*lesson);
        panel.onClick.Invoke(); // the drawer slides shut again
        panel.SetInteractable(true);
        Step::SetData("bool", true);
    } catch (const std::exception& e) {
        lesson->Fail(e.what());
    }
}

/// Step 29 at the end of the match: a win claims the chest and finishes the route; a loss, or a chest
/// that can't be had, saves the first step again. Either way the main menu opens.
void MatchEnded(const LessonPtr& lesson, Step& step, const GameplaySystem::Data::EndMatchData& data) {
    if (lesson->MatchAlive()) lesson->match->InputManager.canTouch = false;
    Tag::RemoveTag(kEnemyGunner);
    Tag::RemoveTag(kEnemyHelicopter);
    if (lesson->ownsPanelTag) Tag::RemoveTag(kSpellPanel);
    lesson->ownsPanelTag = false;
    const bool won = lesson->MatchAlive() && data.Winner == lesson->match->PlayerData->Team;
    if (!won) {
        step.StepID = 23;
        Step::SetData("condition", true);
        LoadScreenManager::OpenScene(LoadScreenManager::SceneName::MainMenu);
        return;
    }
    using Rest = ServerConnection::Restful::RestfulManager;
    Step* claimed = &step;
    Rest::Instance().GetTutorialChest(
        [](const Rest::ResponseData<ServerConnection::UserChest>&) {
            Step::SetData("condition", true);
            engine::Scheduler::Main().Start([]() -> engine::Task<> {
                co_await engine::WaitForSecondsRealtime(0.1f);
                LoadScreenManager::OpenScene(LoadScreenManager::SceneName::MainMenu);
            }());
        },
        [claimed](Rest::ErrorCode error) {
            engine::log::Info("Failed TO Give Tutorial Chest Error Code {}",
                              static_cast<std::int64_t>(error.ResponseCode));
            claimed->StepID = 23;
            Step::SetData("condition", true);
            // Without a chest there is still a way out of the finished match.
            LoadScreenManager::OpenScene(LoadScreenManager::SceneName::MainMenu);
        },
        true);
}

/// Step 29: the computer takes the enemy's side for the rest of the match.
engine::Task<> FreeMatch(LessonPtr lesson, Step* step) {
    try {
        GamePlayManager& match = lesson->Match();
        UnblockCanvas(kGameplayCanvas);
        for (auto& [id, unit] : match.AllData)
            if (auto* scene = dynamic_cast<Visual::SceneUnit*>(unit->VisualUnit)) scene->CanSelect(true);
        co_await engine::WaitForSeconds(1);
        if (!lesson->MatchAlive()) co_return;
        auto* bot = Scripts::AI::Helpers::BotHelper::Instance();
        if (!bot) throw std::runtime_error("the match has no computer opponent");
        bot->Setup(kBotLevel);
        match.TurnManager.ChangeCurrentTeam(::Team::Opponent);
        match.TurnManager.HasTimer(true);
        Visual::VisualSimulation::Instance->OnSimulationEnded.Subscribe(match.Life(), [lesson] {
            if (lesson->MatchAlive()) lesson->match->TurnManager.ChangeCurrentTeam();
        });
        match.OnMatchEnded.Subscribe(match.Life(), [lesson, step](const GameplaySystem::Data::EndMatchData& data) {
            MatchEnded(lesson, *step, data);
        });
    } catch (const std::exception& e) {
        lesson->Fail(e.what());
    }
}

} // namespace

void MakeSpellBasicRoute(TutorialManager& manager) {
    auto lesson = std::make_shared<Lesson>();
    TutorialManager::Route route;
    route.routeName = TutorialManager::GAMEPLAY_SPELL_ROUTE_ID;

    Step menu(23);
    menu.OnSetup = [lesson](Step&) {
        // A new run forgets everything of the one before.
        engine::Scheduler::Main().StopOwnedBy(lesson->life);
        *lesson = Lesson{};
        TutorialMatchMode::OnSendCommand = nullptr;
        Step::SetData("bool", false);
        Step::SetData("wait", false);
        Step::SetData("condition", false);
        auto* button = Tag::GetObject<engine::Button>(kPlayButton);
        if (!button) throw std::runtime_error("play-button is no button");
        BlockCanvas(kMainCanvas);
        TutorialManager::MakeVisibleOutOfBlack(button->GetObject());
        lesson->playButton = button->GetHandle<engine::Button>();
        lesson->playListeners = button->onClick;
        lesson->listenersTaken = true;
        button->onClick.Clear();
        button->onClick.Subscribe([lesson] {
            GameplaySystem::Modes::MatchMode::CurrentGameMode = TutorialManager::Instance().tutorialMatchMode;
            LoadScreenManager::OpenScene(LoadScreenManager::SceneName::GamePlay);
            Step::SetData("bool", true);
        });
        Bubble("spell-tutor-step1", Styles::Idle).GetObject().SetAsFirstSibling();
        TapHintOnRect(button->GetObject());
    };
    menu.OnCondition = [lesson](Step&) { return lesson->Check(Step::GetData<bool>("bool")); };
    menu.OnDispose = [lesson](Step&) {
        RemoveBubble();
        RemoveFinger();
        lesson->listenersTaken = false; // the menu is going: its button goes with it
    };
    route.AddStep(std::move(menu));

    Step shots(24);
    shots.OnSetup = [lesson](Step&) {
        Step::SetData("bool", false);
        Step::SetData("wait", false);
        auto* screen = LoadScreenManager::Instance();
        if (!screen) throw std::runtime_error("there is no loading screen to follow the match scene by");
        lesson->sceneLoaded = screen->OnSceneLoaded.Subscribe([lesson](LoadScreenManager::SceneName scene) {
            if (scene == LoadScreenManager::SceneName::GamePlay) StartScriptedShots(lesson);
        });
        // A match scene that came up before this step did is followed at once.
        if (GamePlayScene::Instance() && !LoadScreenManager::IsLoading) StartScriptedShots(lesson);
    };
    shots.OnCondition = [lesson](Step&) { return lesson->Check(Step::GetData<bool>("bool")); };
    route.AddStep(std::move(shots));

    Step look(25);
    look.OnSetup = [lesson](Step&) {
        for (auto& [id, unit] : lesson->Match().AllData)
            if (auto* scene = dynamic_cast<Visual::SceneUnit*>(unit->VisualUnit)) scene->CanSelect(false);
        Bubble("spell-tutor-step2", Styles::Idle);
    };
    look.OnCondition = [](Step&) { return Pressed(); };
    look.OnDispose = [](Step&) { RemoveBubble(); };
    route.AddStep(std::move(look));

    Step open(26);
    open.OnSetup = [lesson](Step&) {
        BlockCanvas(kGameplayCanvas);
        engine::Button& panel = SpellPanel(*lesson);
        TutorialManager::MakeVisibleOutOfBlack(panel.GetObject());
        Step::SetData("wait", false);
        panel.SetInteractable(true);
        lesson->panel = panel.GetHandle<engine::Button>();
        lesson->panelClick = panel.onClick.Subscribe([lesson] {
            Step::SetData("wait", true);
            if (auto* button = lesson->panel.Get()) {
                TutorialManager::RemoveVisibleOutOfBlack(button->GetObject());
                button->onClick.Unsubscribe(lesson->panelClick);
            }
            lesson->panelClick = 0;
        });
        // Level with the handle, in the middle of the screen, the tutor turned toward it.
        const glm::vec2 level{0, OffsetOnCanvas(panel.GetObject().transform.Position()).y};
        TutorObject& tutor = Bubble("spell-tutor-step3", Styles::Idle, level);
        if (PlayerOnLeft()) tutor.Flip();
        // The hand reaches in from the middle of the screen, whichever edge the handle is on.
        TapHintOnRect(panel.GetObject(), !PlayerOnLeft());
    };
    open.OnCondition = [lesson](Step&) { return lesson->Check(Step::GetData<bool>("wait")); };
    open.OnDispose = [](Step&) {
        RemoveBubble();
        RemoveFinger();
    };
    route.AddStep(std::move(open));

    Step cast(27);
    cast.OnSetup = [lesson](Step&) {
        Step::SetData("bool", false);
        lesson->isSelected = false;
        engine::Scheduler::Main().Start(SpellCast(lesson), lesson->life);
    };
    cast.OnCondition = [lesson](Step&) { return lesson->Check(Step::GetData<bool>("bool")); };
    cast.OnDispose = [lesson](Step&) {
        RemoveFinger();
        if (auto* button = lesson->spell.Get()) button->CanSelect(true);
    };
    route.AddStep(std::move(cast));

    Step praise(28);
    praise.OnSetup = [](Step&) { Bubble("spell-tutor-step4", Styles::Idle); };
    praise.OnCondition = [](Step&) { return Pressed(); };
    praise.OnDispose = [](Step&) { RemoveBubble(); };
    route.AddStep(std::move(praise));

    Step free(29);
    free.OnSetup = [lesson](Step& s) {
        Step::SetData("condition", false);
        s.nextStep = -1;
        engine::Scheduler::Main().Start(FreeMatch(lesson, &s), lesson->life);
    };
    free.OnCondition = [lesson](Step&) { return lesson->Check(Step::GetData<bool>("condition")); };
    route.AddStep(std::move(free));

    route.OnAbort = [lesson] {
        engine::Scheduler::Main().StopOwnedBy(lesson->life);
        lesson->life = engine::MakeLifeToken();
        TutorialMatchMode::OnSendCommand = nullptr;
        StopSceneFlow(*lesson);
        StopPlaybackHandler(*lesson);
        RemoveBubble();
        RemoveFinger();
        Tag::RemoveTag(kEnemyGunner);
        Tag::RemoveTag(kEnemyHelicopter);
        if (lesson->ownsPanelTag) Tag::RemoveTag(kSpellPanel);
        if (auto* button = lesson->playButton.Get(); button && lesson->listenersTaken) {
            button->onClick = lesson->playListeners;
            TutorialManager::RemoveVisibleOutOfBlack(button->GetObject());
        }
        if (auto* panel = lesson->panel.Get(); panel && lesson->panelClick) {
            panel->onClick.Unsubscribe(lesson->panelClick);
            TutorialManager::RemoveVisibleOutOfBlack(panel->GetObject());
        }
        if (auto* button = lesson->spell.Get()) {
            TutorialManager::RemoveVisibleOutOfBlack(button->GetObject());
            button->CanSelect(true);
        }
        if (auto* press = lesson->spellPress.Get()) engine::Object::Destroy(press);
        const bool inMatch = lesson->MatchAlive() || GamePlayScene::Instance() ||
                             LoadScreenManager::loadingScene == LoadScreenManager::SceneName::GamePlay;
        if (inMatch) {
            if (lesson->MatchAlive()) lesson->match->InputManager.canTouch = false;
            LoadScreenManager::OpenScene(LoadScreenManager::SceneName::MainMenu);
        } else if (Tag::HasTag(kMainCanvas)) {
            engine::Raycaster* raycaster = UnblockCanvas(kMainCanvas);
            if (auto* menu = MainMenuManager::Instance())
                menu->graphicRaycaster = raycaster->GetHandle<engine::Raycaster>();
        }
        lesson->listenersTaken = false;
        lesson->match = nullptr;
    };
    manager.AddRoute(std::move(route));
}

} // namespace tutorial_routes
