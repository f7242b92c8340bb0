#pragma once
// What the tests that start the whole game share: the managers of the account and the start-up made anew, as after
// quitting the game, and the log capture of the foundation tests.
#include "foundation/FoundationFixture.h"
#include "foundation/LoadScreen.h"
#include "foundation/Localization.h"
#include "foundation/Preferences.h"
#include "server/AvatarManager.h"
#include "server/ConfigManager.h"
#include "server/RestfulManager.h"
#include "server/SocketConnectionManager.h"
#include "server/UserManager.h"

namespace game_start {

/// The connection, the account, its configuration and avatars, the loading screen, the preferences and the texts.
inline void ResetAccountManagers() {
    SocketConnectionManager::ResetForTests();
    ServerConnection::Restful::RestfulManager::ResetForTests();
    UserManager::ResetForTests();
    ConfigManager::ResetForTests();
    AvatarSystem::AvatarManager::ResetForTests();
    LoadScreenManager::ResetForTests();
    Preferences::ResetForTests();
    Localization::LocalizationManager::ResetForTests();
}

} // namespace game_start
