#pragma once

namespace app {

/// The online and bot modes on the game's realtime connection, the menu's link to that connection, and
/// the hand-over of a found match to the mode it names.
void ConnectOnline();

} // namespace app
