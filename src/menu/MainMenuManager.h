#pragma once
// The controller of the main menu scene: it sets every piece of the menu up in a fixed order, paints the
// header (name, level, XP bar, avatar, flag), counts the free chest down, builds the chest row, blocks
// the menu's input while a locking request runs, and hands panels to each other by name.
//
// The same menu serves the scenes that have no content of their own: `openOnStart` names the panel that
// such a scene opens once the menu is up ("tactics" for the deck scene, "upgrade" for the upgrade scene).
#include "engine/assets/AssetRef.h"
#include "engine/rendering/Sprite.h"
#include "engine/tasks/Task.h"
#include "engine/text/Text.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Slider.h"
#include "foundation/Panel.h"
#include "foundation/Singletons.h"

#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

class TimeChestHolder;

class MainMenuManager : public SingletonBehaviour<MainMenuManager, "MainMenuManager"> {
public:
    /// What the XP bar showed last, across scene changes.
    static inline std::uint32_t CurrentXp = 0;
    /// Set by the tutorial: starts the named route when it is unfinished and answers whether it did.
    static inline std::function<bool(const std::string& route)> HasTutorial;
    /// Set by app/: the sprite of an avatar id, or null.
    static inline std::function<engine::Task<const engine::Sprite*>(std::uint32_t avatarId)> GetAvatar;

    float startingNumberTweenDuration = 1; // seconds
    engine::Handle<engine::Text> usernameText, levelText, XpFillText;
    engine::Handle<engine::Slider> XpFill;
    engine::Handle<engine::Image> avatar, flagImage;
    engine::AssetRef timeChestHolderPrefab;
    engine::AssetRef chestMiddleLine;
    engine::Handle<engine::Object> chestHolderParent;
    engine::Handle<engine::Text> FreeChestTimeRemaining;
    engine::Handle<engine::Raycaster> graphicRaycaster;
    std::string openOnStart;

    int unreadMail = 0;
    float freeChestTime = 0; // seconds
    std::vector<engine::Handle<TimeChestHolder>> chestHolders;
    /// Set once the start-up sequence has run to its end.
    bool IsReady() const { return ready; }

    /// The object of a named piece of the menu, or null.
    engine::Object* Part(std::string_view name) const;
    template <typename T>
    T* PartAs(std::string_view name) const {
        engine::Object* o = Part(name);
        return o ? o->GetComponent<T>() : nullptr;
    }
    PanelSystem::Panel* GetPanel(std::string_view name) const { return PartAs<PanelSystem::Panel>(name); }
    /// Opens the named panel under the open-panel rules; whether it is open afterwards.
    bool OpenPanel(std::string_view name);

    /// One locked request started (true) or ended (false); the canvas takes input only while none runs.
    void OnLockGame(bool locked);
    void Repaint();
    void ChangeXP(std::uint32_t previous, std::uint32_t xp);
    void OnSecondPassed();
    void AddSockets();
    void MakeTimeChestHolders();
    void RepaintChestHolders();
    /// Asks the server to drop the search for the named match.
    void CancelMatch(const std::string& matchName);
    void OnMatchFound(const nlohmann::json& args);

    void Start() override;
    void OnDestroy() override;
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

private:
    engine::Task<> StartUp();
    engine::Task<> RunPart(std::string name);
    engine::Task<> PaintAvatar(std::uint32_t id);
    void CollectParts();
    void PaintXp(float value, std::uint32_t span);

    std::vector<std::pair<std::string, engine::Handle<engine::Object>>> parts;
    engine::SubscriptionId lockSub = 0, secondSub = 0, xpSub = 0, languageSub = 0;
    std::uint32_t xpSpan = 0; // the XP of the level shown
    bool ready = false;
    int lockCount = 0; // locked requests running
};
