#pragma once
// The match scene's own component. When the scene starts it builds the match (GamePlayManager) from the
// chosen mode with the program's unit and spell catalog, binds the HUDs and the end panel, hides the
// loading screen and starts the match; every frame it drives the playback and the clock. A match whose
// decks can't be built tells the player with a toast and goes back to the main menu. The match and
// everything it made end with the scene.
#include "battle/match/GamePlayManager.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/widgets/EventSystem.h"

#include <memory>
#include <vector>

namespace engine {
class Button;
}
class EndMatchPanelManager;
class PlayerInGameHUD;
class TurnClock;

class GamePlayScene : public engine::Named<"GamePlayScene"> {
public:
    /// Where every match finds its units and spells; the program sets it once at start.
    static inline IUnitCatalog* catalog = nullptr;
    /// The scene that runs now, or null.
    static GamePlayScene* Instance() { return instance.Get(); }

    /// Leaves the match for the main menu; shown when the mode has an exit button.
    engine::Handle<engine::Button> quitButton;
    /// Where the scene halves of units are placed.
    engine::Handle<engine::Object> unitParent;
    /// The HUD on the left and on the right of the screen; the local player's is on their side.
    engine::Handle<PlayerInGameHUD> playerHUD, opponentHUD;
    engine::Handle<TurnClock> turnClock;
    /// The spell drawer on the left and on the right of the screen; a side's spell buttons go into the
    /// drawer on the side its units stand on.
    engine::Handle<engine::Object> playerSpellContainer, opponentSpellContainer;
    /// The default end panel, and where the online modes put their own.
    engine::Handle<EndMatchPanelManager> endMatchPanelManager;
    engine::Handle<engine::Object> EndGamePanelParent;
    /// Seconds between the set-up and the start, so the first frame of the board is drawn.
    float startDelay = 0.2f;

    /// The running match; null before the set-up and after it failed.
    GamePlayManager* Match() const { return match.get(); }
    /// The drawer that a team's spell buttons go into, or null.
    engine::Object* SpellDrawerOf(::Team team) const;
    /// Ends the match and opens the main menu.
    void ExitGame();

    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    static inline engine::Handle<GamePlayScene> instance;
    std::unique_ptr<IUnitCatalog> emptyCatalog;
    std::unique_ptr<GamePlayManager> match;
    std::vector<engine::UIHit> uiHits;

    InputManager::PointerFrame ReadPointer();

    void SetupFailed(const std::string& reason);
    void BindScreen();
    void ShowEndPanel(const GameplaySystem::Data::EndMatchData& data);
    void ShowPerfectShot(Logic::Unit& unit);
};
