/*
 * Runs the whole registration in one pass: component types go into the ComponentRegistry, and
 * between them the battle, online, menu, start-up and bot layers are joined through their own
 * connect functions and static hooks. Boot calls it after the atlas is loaded and before the scene
 * list and the first scene, because scene files refer to components by the names given here. The
 * hooks hold functions that ask the managers later, when the game needs an answer.
 */
#include "app/Registry.h"

#include "ai/BotHelper.h"
#include "app/Avatars.h"
#include "app/BattleCatalog.h"
#include "app/BotModels.h"
#include "app/MenuHooks.h"
#include "app/Online.h"
#include "app/SignInPanels.h"
#include "app/SplashScreenManager.h"
#include "app/StartupHooks.h"
#include "app/Units.h"
#include "battle/abilities/SpellButtons.h"
#include "battle/abilities/Spells.h"
#include "battle/abilities/UltimateUnits.h"
#include "battle/match/EndMatchPanelManager.h"
#include "battle/match/GamePlayScene.h"
#include "battle/match/PlayerInGameHUD.h"
#include "battle/match/PopupManager.h"
#include "battle/match/TurnClock.h"
#include "deck/TacticsManager.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/audio/AudioSource.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/SpriteRenderer.h"
#include "engine/rendering/SubtreeEffect.h"
#include "engine/rigs/Animator.h"
#include "engine/rigs/Rig.h"
#include "engine/text/Text.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/LayoutGroup.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/TextInput.h"
#include "foundation/GlobalUpdate.h"
#include "foundation/Icons.h"
#include "foundation/LoadScreen.h"
#include "foundation/Localization.h"
#include "foundation/Notifications.h"
#include "foundation/Panel.h"
#include "foundation/Sound.h"
#include "foundation/Tag.h"
#include "menu/MainMenuManager.h"
#include "menu/MenuParts.h"
#include "menu/adverts/AdManager.h"
#include "menu/chests/ChestDetailsPanel.h"
#include "menu/chests/ChestOpenController.h"
#include "menu/chests/ChestOpenPanel.h"
#include "menu/chests/RewardVisual.h"
#include "menu/chests/TimeChestHolder.h"
#include "menu/currency/CurrencyPanel.h"
#include "menu/feedback/Feedback.h"
#include "menu/inbox/Inbox.h"
#include "menu/leaderboard/Leaderboard.h"
#include "menu/lobby/MainMenuPanel.h"
#include "menu/settings/SettingsPanel.h"
#include "menu/shop/ShopManager.h"
#include "menu/shop/ShopPanel.h"
#include "menu/upgrade/UpgradePanel.h"
#include "menu/upgrade/UpgradeRows.h"
#include "server/ArmyBalance.h"
#include "tutorial/routes/Routes.h"
#include "tutorial/runner/TutorObject.h"
#include "tutorial/runner/TutorialManager.h"

namespace app {

// A new component needs a line here before a scene or template file can use it. Keep every step
// repeatable, since this may run more than once: the hooks are plain assignments, the online
// objects are function statics, and the spell makers replace the entry under their name.
void RegisterComponents() {
    using engine::ComponentRegistry;
    // Engine
    ComponentRegistry::Register<engine::Canvas>();
    ComponentRegistry::Register<engine::Raycaster>();
    ComponentRegistry::Register<engine::RectMask>();
    ComponentRegistry::Register<engine::RectTransform>();
    ComponentRegistry::Register<engine::Image>();
    ComponentRegistry::Register<engine::Button>();
    ComponentRegistry::Register<engine::Slider>();
    ComponentRegistry::Register<engine::ScrollView>();
    ComponentRegistry::Register<engine::RowLayout>();
    ComponentRegistry::Register<engine::ColumnLayout>();
    ComponentRegistry::Register<engine::GridLayout>();
    ComponentRegistry::Register<engine::TextInput>();
    ComponentRegistry::Register<engine::Text>();
    ComponentRegistry::Register<engine::SpriteRenderer>();
    ComponentRegistry::Register<engine::Camera>();
    ComponentRegistry::Register<engine::ClipRegion>();
    ComponentRegistry::Register<engine::GroupAlpha>();
    ComponentRegistry::Register<engine::ParticleSystem>();
    ComponentRegistry::Register<engine::audio::AudioSource>();
    // Rig and Animator are registered by RegisterRigComponents as well, so a component that rigs
    // come to depend on may have to be added in both functions.
    ComponentRegistry::Register<engine::Rig>();
    ComponentRegistry::Register<engine::Animator>();

    // Foundation
    ComponentRegistry::Register<Localization::LocalizationText>();
    ComponentRegistry::Register<Localization::LocalizationTextController>();
    ComponentRegistry::Register<Localization::LocalizationFontController>();
    ComponentRegistry::Register<Localization::LocalizationMirror>();
    ComponentRegistry::Register<IconSystem::IconImage>();
    ComponentRegistry::Register<SFXSystem::core::SoundBehaviour>();
    ComponentRegistry::Register<GlobalUpdate>();
    ComponentRegistry::Register<MainTextController>();
    ComponentRegistry::Register<Scripts::Utilities::SizeFitter>();
    ComponentRegistry::Register<Destroyer>();
    ComponentRegistry::Register<QuickNotificationSystem::ToastObject>();
    ComponentRegistry::Register<DialogueBoxSystem::DialogueBoxController>();
    ComponentRegistry::Register<LoadScreenManager>();
    ComponentRegistry::Register<LoadingCircleController>();
    ComponentRegistry::Register<ConnectionLock>();
    ComponentRegistry::Register<Tag>();

    // Battle
    ComponentRegistry::Register<GamePlayScene>();
    ComponentRegistry::Register<PlayerInGameHUD>();
    ComponentRegistry::Register<TurnClock>();
    ComponentRegistry::Register<EndMatchPanelManager>();
    ComponentRegistry::Register<EndMatchRewardVisual>();
    ComponentRegistry::Register<PopupSystem::PopupObject>();
    // Besides giving the logic kinds their balance part, this hands the BattleCatalog to the match
    // scene. The catalog may still be empty of spells at this point: their makers are added
    // further down, and the catalog is searched only when a match asks.
    RegisterBattle();
    // Adds the quick play and bot modes to the match mode container, and sets the menu's realtime
    // link, so both are there before the first scene loads.
    ConnectOnline();

    // Menu: shop, upgrades, inbox, leaderboard, feedback
    ComponentRegistry::Register<StaticShopUI>();
    ComponentRegistry::Register<DynamicShopUI>();
    ComponentRegistry::Register<ShopPanel>();
    ComponentRegistry::Register<InboxPanel>();
    ComponentRegistry::Register<InboxObject>();
    ComponentRegistry::Register<MailContent>();
    ComponentRegistry::Register<LeaderboardPanel>();
    ComponentRegistry::Register<LeaderBoardUIObject>();
    ComponentRegistry::Register<SeasonTimeController>();
    ComponentRegistry::Register<FeedbackManager>();
    ComponentRegistry::Register<CriticismPanel>();
    // UpgradePanel asks its tutorial question through a static hook that ConnectMenu sets below;
    // registering the type alone doesn't set it.
    ComponentRegistry::Register<UpgradePanel>();
    ComponentRegistry::Register<UpgradeToggleButton>();
    ComponentRegistry::Register<UnitSelectionsManager>();
    ComponentRegistry::Register<SpellSelectionsManager>();
    ComponentRegistry::Register<UnitSelection>();
    ComponentRegistry::Register<SpellSelection>();
    ComponentRegistry::Register<DescriptionManager>();
    ComponentRegistry::Register<UnitDetail>();
    ComponentRegistry::Register<SpellDetail>();

    // Deck building
    ComponentRegistry::Register<TacticsSystem::TacticsManager>();
    // The TacticsManager registered above is also what the "tactics" menu start hook looks for on
    // its part. That hook does nothing when the component isn't there, so a missing registration
    // would show as a deck panel that is never set up.
    ComponentRegistry::Register<TacticsSystem::ActiveDeckManager>();
    ComponentRegistry::Register<TacticsSystem::InDeckUnitsManager>();
    ComponentRegistry::Register<TacticsSystem::StoredUnitsManager>();
    ComponentRegistry::Register<TacticsSystem::InDeckSpellsManager>();
    ComponentRegistry::Register<TacticsSystem::StoredSpellsManager>();
    ComponentRegistry::Register<TacticsSystem::InDeckUnit>();
    ComponentRegistry::Register<TacticsSystem::StoredUnit>();
    ComponentRegistry::Register<TacticsSystem::InDeckSpell>();
    ComponentRegistry::Register<TacticsSystem::StoredSpell>();
    ComponentRegistry::Register<TacticsSystem::ShowSpellButtonBehaviour>();
    ComponentRegistry::Register<TacticsSystem::TacticsInputManager>();
    ComponentRegistry::Register<TacticsSystem::CloneObject>();
    ComponentRegistry::Register<TacticsSystem::SpellCloneObject>();
    ComponentRegistry::Register<DeckToggleButton>();
    ComponentRegistry::Register<ChangeDeckButton>();
    // Tutorial
    ComponentRegistry::Register<TutorObject>();
    ComponentRegistry::Register<TutorialFinger>();
    // Start-up
    ComponentRegistry::Register<SplashScreenManager>();
    // The two sign-in panels refer to each other and are both filled from scene data, so they
    // belong together here: each one opens or closes the other.
    ComponentRegistry::Register<SplashSystem::SplashLoginPanel>();
    ComponentRegistry::Register<SplashSystem::SplashUsernamePanel>();
    // Two functions make up this hook, one that asks for the shop's data and one that tells
    // whether the asking failed. The manager is looked up inside them, so registration itself
    // requests nothing.
    StartupHooks::ShopData = {[] { return ShopManager::Instance().GetData(); },
                              [] { return ShopManager::Instance().failed; }};
    // Only the first of the two functions is given; the second is left empty, so this hook has no
    // failure test of its own as the shop's has.
    StartupHooks::TutorialState = {[] { return TutorialManager::Instance().GetTutorialState(); }, {}};
    // The same question that ConnectMenu hands to the main menu and the upgrade panel. All of them
    // go to the one TutorialManager, so start-up and menu get their answer from the same state.
    StartupHooks::HasTutorial = [](const std::string& route) { return TutorialManager::Instance().HasTutorial(route); };
    TutorialManager::SetRouteBuilders(tutorial_routes::Builders());
    ConnectAvatars();
    // Ultimates and spells: the components, the commands by their wire names, the spells' balance kinds.
    Visual::Ultimate::RegisterUltimateUnits();
    SpellSystem::RegisterSpellCommands();
    ComponentRegistry::Register<SpellSystem::SpellButton>();
    ComponentRegistry::Register<SpellSystem::SpellContainer>();
    // Each name serves as the key in two tables, the balance kinds and the catalog's button
    // makers. For "Grenade" the first makes the numbers and the second makes the spell and its
    // button. A new spell has to be added here under one spelling for both, or the catalog finds
    // no maker and the match gets no button.
    for (const char* name : {"AtomicBomb", "Grenade", "FireCracker", "Bomber", "Engineer", "Nurse", "Shield"}) {
        // The lambda copies the pointer, not the text. That holds because the names are string
        // literals, which live as long as the program; a name from a temporary string would dangle
        // by the time the kind is made.
        SpellBalanceManager::Kinds().Register(name, [name] { return SpellSystem::MakeSpellBalance(name); });
        // One maker serves all the names; it learns which spell to make from the SpellData passed
        // in at each call.
        BattleCatalog::Instance().RegisterSpell(name, SpellSystem::MakeSpellButton);
    }

    // Main menu
    ComponentRegistry::Register<MainMenuManager>();
    ComponentRegistry::Register<Menu::MenuPart>();
    ComponentRegistry::Register<MainMenuPanel>();
    ComponentRegistry::Register<FindingGamePanel>();
    ComponentRegistry::Register<CurrencyPanel>();
    ComponentRegistry::Register<TimeChestHolder>();
    ComponentRegistry::Register<ChestDetailsPanel>();
    ComponentRegistry::Register<ChestOpenController>();
    ComponentRegistry::Register<ChestOpenPanel>();
    ComponentRegistry::Register<AdRewardVisual>();
    ComponentRegistry::Register<RewardVisual>();
    ComponentRegistry::Register<ChestRewardVisual>();
    ComponentRegistry::Register<Menu::AdStandIn>();
    ComponentRegistry::Register<SettingsPanel>();
    // Sets the hooks of MainMenuManager, UpgradePanel, SettingsPanel and the shop, which would
    // otherwise stay as their own classes left them. It must come before a menu scene starts,
    // since the tactics panel's start hook is looked up by name.
    ConnectMenu();
    // Computer opponent
    ComponentRegistry::Register<Scripts::AI::Helpers::BotHelper>();
    // Covers the spells named above except "Shield", which gets a balance kind and a button but no
    // model of its own. A new spell that the bot should cast therefore needs a line there too.
    RegisterBotModels();

    // Units
    RegisterUnits();
}

} // namespace app
