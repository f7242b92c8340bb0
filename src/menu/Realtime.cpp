/*
 * Stores the current link as a bare pointer, without owning or deleting it.
 */
#include "menu/Realtime.h"

namespace Menu {

namespace {
RealtimeLink* current = nullptr;
}

RealtimeLink* RealtimeLink::Current() { return current; }
void RealtimeLink::SetCurrent(RealtimeLink* link) { current = link; }

} // namespace Menu
