#pragma once
// How the pieces of the main menu find each other.
//
// Each piece (a panel, the feedback prompt) sits on an object that carries a `MenuPart` with its name:
// "lobby", "currency", "inbox", "chest-open", "chest-details", "upgrade", "tactics", "shop", "settings",
// "leaderboard", "feedback". The menu's controller sets the pieces up in its fixed order, calling
// `MenuSetup::MenuStart` on every component of the named object that implements it, and opens panels by
// name. A piece of a layer below the menu, which cannot implement `MenuSetup`, registers a start hook by
// name instead (`MenuStartHooks`, filled from app/). A name with no object is skipped, so the menu runs
// with whichever pieces the scene has.
#include "engine/scene/Component.h"
#include "engine/tasks/Task.h"

#include <functional>
#include <map>
#include <string>

class MainMenuManager;

namespace Menu {

class MenuPart : public engine::Named<"MenuPart"> {
public:
    std::string name;
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;
};

class MenuSetup {
public:
    virtual ~MenuSetup() = default;
    /// The piece's own start, run once per visit of the menu at its place in the order.
    virtual engine::Task<> MenuStart(MainMenuManager& menu) = 0;
};

using StartHook = std::function<engine::Task<>(engine::Object& part, MainMenuManager& menu)>;
/// Start hooks by piece name, for pieces that cannot implement MenuSetup.
std::map<std::string, StartHook>& MenuStartHooks();

} // namespace Menu

namespace Menu {

/// A prompt the menu may offer after its start-up (the feedback prompt).
class MenuPrompt {
public:
    virtual ~MenuPrompt() = default;
    virtual void ShowPrompt() = 0;
};

} // namespace Menu

namespace Menu {

/// A panel with sections (the shop) that others open at one of them ("DynamicShop", "Medal2Coin").
class MenuSections {
public:
    virtual ~MenuSections() = default;
    virtual void OpenAtSection(const std::string& section) = 0;
};

} // namespace Menu
