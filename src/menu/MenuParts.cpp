/*
 * Reads a part's mandatory name and keeps the start hooks in a map created on first use, however
 * early that is.
 */
#include "menu/MenuParts.h"

#include "engine/assets/LoadContext.h"

namespace Menu {

void MenuPart::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    name = ctx.Require<std::string>(data, "name");
}

std::map<std::string, StartHook>& MenuStartHooks() {
    static std::map<std::string, StartHook> hooks;
    return hooks;
}

} // namespace Menu
