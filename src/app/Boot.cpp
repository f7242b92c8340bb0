#include "app/Boot.h"

#include "app/Registry.h"
#include "battle/units/DeveloperTools.h"
#include "engine/assets/Assets.h"
#include "engine/assets/ObjectFiles.h"
#include "engine/audio/Mixer.h"
#include "engine/rendering/Sprite.h"
#include "engine/rendering/Texture.h"
#include "engine/rigs/RigData.h"
#include "engine/scene/Runtime.h"

#include <utility>

namespace app {

namespace {
bool atlasReadAhead = false;

bool LoadAtlas() {
    engine::Sprites::Clear();    // atlas pages belong to the renderer that loaded them
    engine::RigLibrary::Clear(); // and a loaded rig points at the sprites it was read with
    return engine::Sprites::Load(engine::Assets::PathOf("atlas/index.json").string());
}
} // namespace

bool ReadAtlasAhead() {
    if (!LoadAtlas()) return false;
    atlasReadAhead = true;
    if (const engine::Sprite* backdrop = engine::Sprites::Find("splash/loading/background");
        backdrop && backdrop->texture)
        backdrop->texture->Prefetch();
    return true;
}

bool Boot() {
    engine::audio::Mixer::Main().Open(); // without a device the game runs silent
    if (!std::exchange(atlasReadAhead, false) && !LoadAtlas()) return false;
    RegisterComponents();
    if (!engine::ObjectFiles::InstallSceneList()) return false;
    Visual::WatchUnitLabKey(); // a developer's way into the unit scene
    engine::Runtime::Main().LoadScene(0);
    return true;
}

} // namespace app
