#pragma once
// The store adapter's start-up step; the store's name and page live in the build's settings (GlobalData).
#include "engine/tasks/Task.h"

#include <memory>

namespace MarketSystem {

/// "loading-market": asks the account server for the shop with the account token and ends when the
/// answer has arrived (it is not kept: the shop loads its own copy). A failure sets `failed` and the wait
/// goes on.
engine::Task<> Initialize(std::shared_ptr<bool> failed);

} // namespace MarketSystem
