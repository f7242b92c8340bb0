#pragma once
// Connects the main menu to what it can't reach from its own layer: the tutorial, the avatars, the sign-in
// page, the shop's advert and the tactics panel's start at menu start.

namespace app {

void ConnectMenu();

} // namespace app
