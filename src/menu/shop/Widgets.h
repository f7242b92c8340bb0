#pragma once
// Small helpers shared by the menu's screens.
#include "engine/scene/Object.h"
#include "engine/tasks/Task.h"
#include "engine/widgets/ScrollView.h"
#include "foundation/Localization.h"

#include <string>
#include <vector>

/// Makes the text follow `key` in the current language from now on.
inline void ShowKey(Localization::LocalizationText& text, std::string key) {
    text.isKeyText = true;
    text.SetKey(std::move(key));
}

/// Brings every scroll view under `root` to rest at its start (top, left) over the next frames, once the
/// screen that was hidden has laid its lists out: a list opens at its first row.
inline engine::Task<> RestScrollViews(engine::Handle<engine::Object> root) {
    for (int frame = 0; frame < 3; ++frame) {
        co_await engine::NextFrame{};
        if (!root) co_return;
        std::vector<engine::ScrollView*> views;
        root->GetComponentsInChildren(views, true);
        for (auto* view : views) {
            view->StopMovement();
            view->SetNormalizedPosition({0, 1});
        }
    }
}
