/*
 * Puts a match on screen: it creates the GamePlayManager, feeds it the pointer and frame time, and
 * answers its events with HUDs, popups and the end panel. Start subscribes to the match, sets it
 * up and, after a delay, Begin lifts the loading screen and starts play. The local player's side
 * preference decides which HUD and spell drawer belong to whom. The match pointer is null before
 * Start, after a failed set-up and after OnDestroy, so code that can run at those times checks it.
 */
#include "battle/match/GamePlayScene.h"

#include "battle/logic/Unit.h"
#include "battle/match/EndMatchPanelManager.h"
#include "battle/match/PlayerInGameHUD.h"
#include "battle/match/PopupManager.h"
#include "battle/match/TurnClock.h"
#include "engine/assets/LoadContext.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/rendering/Camera.h"
#include "engine/tasks/Task.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/EventSystem.h"
#include "foundation/GlobalData.h"
#include "foundation/LoadScreen.h"
#include "foundation/Localization.h"
#include "foundation/Notifications.h"
#include "foundation/Preferences.h"
#include "foundation/Tag.h"
#include "server/UserManager.h"

namespace {

/// The catalog of a program that registered no units: every deck entry is refused.
struct NoUnits : IUnitCatalog {
    // A null balance makes GamePlayManager::MakeUnit log an error and return before it spawns
    // anything.
    const Logic::UnitKindBalance* GetBalance(std::uint32_t) override { return nullptr; }
    const Logic::UnitBalance* GetServerBalance(std::uint32_t, std::uint32_t) override { return nullptr; }
    const Logic::UnitBalance* GetUltimateServerBalance(std::uint32_t, std::uint32_t) override { return nullptr; }
    Visual::Unit* MakeVisual(Logic::Unit&, glm::vec2) override { return nullptr; }
    SpellSystem::SpellUI* MakeSpell(const GameplaySystem::Data::DeckData::SpellData&, ::Team) override {
        return nullptr;
    }
};

// Holds a handle instead of a pointer because the scene may be destroyed during the wait. Both the
// scene and its match are checked again afterwards, and the task ends quietly if either is gone.
engine::Task<> Begin(engine::Handle<GamePlayScene> self, float delay) {
    co_await engine::WaitForSeconds(delay);
    if (!self || !self->Match()) co_return;
    LoadScreenManager::Disappear();
    self->Match()->StartMatch();
}

} // namespace

void GamePlayScene::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    ctx.Ref(data, "quitButton", quitButton);
    ctx.Ref(data, "unitParent", unitParent);
    ctx.Ref(data, "playerHUD", playerHUD);
    ctx.Ref(data, "opponentHUD", opponentHUD);
    ctx.Ref(data, "turnClock", turnClock);
    ctx.Ref(data, "playerSpellContainer", playerSpellContainer);
    ctx.Ref(data, "opponentSpellContainer", opponentSpellContainer);
    ctx.Ref(data, "endMatchPanelManager", endMatchPanelManager);
    ctx.Ref(data, "EndGamePanelParent", EndGamePanelParent);
    // The current value is passed as the fallback, so scene data without the key keeps the
    // member's default.
    startDelay = ctx.Get(data, "startDelay", startDelay);
}

void GamePlayScene::Start() {
    instance = GetHandle<GamePlayScene>();
    IUnitCatalog* units = catalog;
    if (!units) {
        // Kept in a member, not a local, because the catalog has to outlive the match that refers
        // to it.
        emptyCatalog = std::make_unique<NoUnits>();
        units = emptyCatalog.get();
    }
    match = std::make_unique<GamePlayManager>(*units);
    // All subscriptions come before Setup, which raises OnSetupFailed and OnDecksBuilt while it
    // runs; made afterwards, they would miss both.
    match->OnSetupFailed.Subscribe(Life(), [this](const std::string& reason) { SetupFailed(reason); });
    match->OnDecksBuilt.Subscribe(Life(), [this] { BindScreen(); });
    match->OnMatchEnded.Subscribe(Life(),
                                  [this](const GameplaySystem::Data::EndMatchData& data) { ShowEndPanel(data); });
    match->OnPerfectShot.Subscribe(Life(), [this](Logic::Unit& unit) { ShowPerfectShot(unit); });
    if (quitButton) quitButton->onClick.Subscribe(Life(), [this] { ExitGame(); });
    PopupManager::Instance();
    if (!match->Setup()) {
        // SetupFailed has already told the player and asked for the menu. The match is dropped
        // only here, because that handler runs inside match->Setup, and destroying the match there
        // would pull it from under its own call.
        match.reset();
        return;
    }
    if (quitButton) quitButton->GetObject().SetActive(match->CurrentGameMode->MatchLocalConfig.HasExitButton);
    StartTask(Begin(GetHandle<GamePlayScene>(), startDelay));
}

void GamePlayScene::Update() {
    if (!match) return;
    // Input goes first, so a touch is handled before this frame's playback and clock advance.
    match->InputManager.Update(ReadPointer());
    match->Tick(engine::Time::DeltaTime());
    // Developer aid: releasing Space ends the match as the local player's win.
    if (GlobalData::Instance().BuildConfig.IsDebug && match->IsPlaying() && engine::Input::GetKeyUp(SDLK_SPACE))
        match->EndMatch({false, ::Team::Player, ::Team::Opponent});
}

// Runs inside match->Setup, once both players exist and before OnSetupDone, so the HUDs are bound
// when the set-up listeners act. With the side set to right, the widget named opponentHUD shows
// the local player's data and playerHUD the opponent's.
void GamePlayScene::BindScreen() {
    // The local player's HUD is on the side their units stand on.
    const bool left = Preferences::Side() == ::Side::Left;
    PlayerInGameHUD* local = left ? playerHUD.Get() : opponentHUD.Get();
    PlayerInGameHUD* other = left ? opponentHUD.Get() : playerHUD.Get();
    if (local) local->Setup(*match->PlayerData, match->TurnManager);
    if (other) other->Setup(*match->OpponentData, match->TurnManager);
    if (turnClock) turnClock->Setup(*match);
    // The lessons point at the local player's own buttons, on whichever side they stand.
    const auto name = [](const char* tag, engine::Object* object) {
        // The tag is taken off first, even when there is no new object, so it can't stay on a
        // button from an earlier binding.
        Tag::RemoveTag(tag);
        if (object) Tag::AddTag(tag, *object);
    };
    name("player-battery-button", local && local->ultimateButton ? &local->ultimateButton->GetObject() : nullptr);
    name("player-spell-panel", SpellDrawerOf(match->PlayerData->Team));
}

// The containers are fixed by side, not by owner. With the side left, the local team gets
// playerSpellContainer and the other team opponentSpellContainer; with the side right, the two
// swap. Without a match, every team counts as the other one.
engine::Object* GamePlayScene::SpellDrawerOf(::Team team) const {
    const bool local = match && match->PlayerData && team == match->PlayerData->Team;
    const bool left = (Preferences::Side() == ::Side::Left) == local;
    return (left ? playerSpellContainer : opponentSpellContainer).Get();
}

// Modes that turn ShowDefaultEndPanel off get no panel from here. The panel is given no rewards
// and a flag change of 0. For a signed-in user with id 42, a win passes 42 and a loss 43.
void GamePlayScene::ShowEndPanel(const GameplaySystem::Data::EndMatchData& data) {
    if (!match || !match->CurrentGameMode->MatchLocalConfig.ShowDefaultEndPanel || !endMatchPanelManager) return;
    const auto& user = UserManager::Instance().UserData;
    const std::uint32_t id = user ? user->ID : 0;
    // Any other id than the user's own reads as a defeat.
    endMatchPanelManager->Setup(data.Winner == match->PlayerData->Team ? id : id + 1, 0, std::nullopt);
}

void GamePlayScene::ShowPerfectShot(Logic::Unit& unit) {
    if (Logic::LogicSimulation::DryRun()) return;
    // The lookup goes by entity id to reach the pair, whose Position also works for a unit without
    // a scene half.
    auto* pair = match ? match->GetUnitData(unit.EntityID) : nullptr;
    auto* popup = PopupManager::Instance().MakeHealPopup();
    if (!pair || !popup) return;
    popup->SetText(Localization::LocalizationManager::Instance().GetText("perfect-text"))
        .SetPosition(pair->Position())
        .SetScale(2.0f)
        .SetDestroyTime(1);
    popup->ShowPerfectShot();
}

InputManager::PointerFrame GamePlayScene::ReadPointer() {
    InputManager::PointerFrame frame;
    frame.down = engine::Input::GetMouseButtonDown(0);
    frame.held = engine::Input::GetMouseButton(0);
    frame.up = engine::Input::GetMouseButtonUp(0);
    const glm::vec2 screen = engine::Input::MousePosition();
    // Without a main camera, frame.world keeps its default value.
    if (const auto* camera = engine::Camera::Main()) frame.world = camera->ScreenToWorld(screen);
    // The widgets are searched only in the frame of the press, so held and release frames carry no
    // uiTouchable.
    if (frame.down && engine::EventSystem::IsPointerOverUI(0)) {
        engine::EventSystem::RaycastAll(screen, uiHits);
        // Only the front hit is examined, so a touchable widget covered by another one is not
        // picked up. Its first component that implements ITouchable wins.
        if (!uiHits.empty())
            for (const auto& component : uiHits.front().object->Components())
                if (auto* touchable = dynamic_cast<InputSystem::ITouchable*>(component.get())) {
                    frame.uiTouchable = touchable;
                    break;
                }
    }
    return frame;
}

void GamePlayScene::OnDestroy() {
    // Ends the match while the scene and its fallback catalog still exist, as the match's
    // destructor calls the mode's Dispose.
    match.reset();
    // Cleared only if it still names this scene, since the next scene's Start may already have set
    // it.
    if (instance.Get() == this) instance = {};
}

// Does not end the match itself; that goes when the scene is destroyed.
void GamePlayScene::ExitGame() {
    // A second press while the menu loads is dropped by the loading screen.
    LoadScreenManager::OpenScene(LoadScreenManager::SceneName::MainMenu);
}

// The detailed reason goes to the log only; the player sees a general, localized message.
void GamePlayScene::SetupFailed(const std::string& reason) {
    engine::log::Error("the match could not start: {}", reason);
    if (auto* toast = ToastNotificationManager::Instance().MakeToast())
        toast->SetText(Localization::LocalizationManager::Instance().GetText("match-setup-failed")).Show();
    LoadScreenManager::Disappear(); // the opening of this scene is over; the menu's opening begins
    ExitGame();
}
