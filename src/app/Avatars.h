#pragma once
// Hands the avatar pictures to the screens of other layers that show one by id.

namespace app {

/// Fills the match HUD's avatar look-up with the avatar manager's pictures.
void ConnectAvatars();

} // namespace app
