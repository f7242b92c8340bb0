/*
 * Sets the main menu up in one coroutine: the scene's parts are indexed by name, then started one
 * after another, each awaited before the next, with the header, the match listener and the chest
 * row done in between. Afterwards the menu reacts to events: passing seconds, XP and language
 * changes, locking requests, and the find-match answer, which opens the match scene. Scene objects
 * are held through handles and tested, since they can be missing or vanish during an await.
 * CurrentXp is static, so the next visit's XP bar starts from the progress reached in this one.
 */
#include "menu/MainMenuManager.h"

#include "battle/match/MatchMode.h"
#include "engine/assets/AssetLoader.h"
#include "engine/assets/LoadContext.h"
#include "engine/assets/ObjectFiles.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/tweens/Tweens.h"
#include "foundation/Extensions.h"
#include "foundation/GameDebug.h"
#include "foundation/Icons.h"
#include "foundation/LoadScreen.h"
#include "foundation/Localization.h"
#include "foundation/Preferences.h"
#include "foundation/Sound.h"
#include "foundation/TimeManager.h"
#include "foundation/Utility.h"
#include "menu/MenuParts.h"
#include "menu/Realtime.h"
#include "menu/chests/TimeChestHolder.h"
#include "server/ConfigManager.h"
#include "server/RestfulManager.h"
#include "server/UserManager.h"
#include "server/Wire.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

using ServerConnection::Restful::RestfulManager;

namespace {
/// The text the free chest's counter shows once it can be taken.
constexpr std::string_view kFreeChestReady = "free-chest-ready";
} // namespace

void MainMenuManager::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    startingNumberTweenDuration = ctx.Get(data, "startingNumberTweenDuration", startingNumberTweenDuration);
    ctx.Ref(data, "usernameText", usernameText);
    ctx.Ref(data, "levelText", levelText);
    ctx.Ref(data, "XpFillText", XpFillText);
    ctx.Ref(data, "XpFill", XpFill);
    ctx.Ref(data, "avatar", avatar);
    ctx.Ref(data, "flagImage", flagImage);
    timeChestHolderPrefab = ctx.Get(data, "timeChestHolderPrefab", timeChestHolderPrefab);
    chestMiddleLine = ctx.Get(data, "chestMiddleLine", chestMiddleLine);
    ctx.Ref(data, "chestHolderParent", chestHolderParent);
    ctx.Ref(data, "FreeChestTimeRemaining", FreeChestTimeRemaining);
    ctx.Ref(data, "graphicRaycaster", graphicRaycaster);
    openOnStart = ctx.Get(data, "openOnStart", openOnStart);
}

// Runs once, at Start, so a part created later isn't found by Part, RunPart or GetPanel.
void MainMenuManager::CollectParts() {
    parts.clear();
    std::vector<Menu::MenuPart*> found;
    for (auto& root : GetObject().GetScene()->Roots())
        root->GetComponentsInChildren(found, true);
    for (auto* p : found)
        parts.emplace_back(p->name, p->GetObject().GetHandle());
}

engine::Object* MainMenuManager::Part(std::string_view name) const {
    // With two parts of one name, the first whose object still exists wins; the handle of a
    // destroyed one tests false and is passed over.
    for (auto& [n, o] : parts)
        if (n == name && o) return o.Get();
    return nullptr;
}

bool MainMenuManager::OpenPanel(std::string_view name) {
    PanelSystem::Panel* panel = GetPanel(name);
    if (!panel) {
        engine::log::Error("the main menu has no panel '{}'", name);
        return false;
    }
    // Opening can be refused by the panel rules, so the answer is read from the panel's state
    // afterwards.
    panel->Open();
    return panel->IsOpen();
}

void MainMenuManager::Start() {
    CollectParts();
    StartTask(StartUp());
}

// Starts one part: first its MenuSetup components in component order, then the hook registered
// under the same name. The name is taken by value because the coroutine still needs it after its
// awaits, when a caller's temporary could be gone.
engine::Task<> MainMenuManager::RunPart(std::string name) {
    engine::Object* part = Part(name);
    if (!part) co_return;
    auto handle = part->GetHandle();
    std::vector<Menu::MenuSetup*> steps;
    for (auto& c : part->Components())
        if (auto* s = dynamic_cast<Menu::MenuSetup*>(c.get())) steps.push_back(s);
    for (auto* s : steps) {
        // The part may be destroyed while an earlier step is awaited, so its handle is tested
        // again before each step.
        if (!handle) co_return;
        co_await s->MenuStart(*this);
    }
    auto& hooks = Menu::MenuStartHooks();
    if (auto it = hooks.find(name); it != hooks.end() && handle) co_await it->second(*handle, *this);
}

engine::Task<> MainMenuManager::StartUp() {
    // Every object of the scene has started before the pieces are set up.
    co_await engine::NextFrame();
    auto& rest = RestfulManager::Instance();
    // Subscribed before the parts start, so locking requests made during their setup already block
    // input.
    lockSub = rest.OnLockGame.Subscribe(Life(), [this](bool locked) { OnLockGame(locked); });
    // The lobby, the currencies, the inbox (awaited: it fetches the mails), the chest opening and details,
    // the upgrade screen and the tactics panel, in this order.
    for (const char* name : {"lobby", "currency", "inbox", "chest-open", "chest-details", "upgrade", "tactics"})
        co_await RunPart(name);
    Repaint();
    AddSockets();
    MakeTimeChestHolders();
    co_await RunPart("shop");
    co_await RunPart("settings");
    auto& users = UserManager::Instance();
    freeChestTime = users.UserData ? users.UserData->FreeChestRemainingTime : 0;
    if (FreeChestTimeRemaining)
        FreeChestTimeRemaining->SetText(freeChestTime > 0
                                            ? Extensions::ToTimer(freeChestTime, "hh':'mm':'ss")
                                            : Localization::LocalizationManager::Instance().GetText(kFreeChestReady));
    secondSub = TimeManager::Instance().OnSecondPassed.Subscribe(Life(), [this] { OnSecondPassed(); });
    xpSub = users.OnXpChanged.Subscribe(Life(), [this](std::uint32_t a, std::uint32_t b) { ChangeXP(a, b); });
    // The XP pair changes its order with the language.
    languageSub = Localization::LocalizationManager::Instance().OnLanguageChanged.Subscribe(
        Life(),
        [this](Localization::Language) { PaintXp(XpFill ? XpFill->Value() : static_cast<float>(CurrentXp), xpSpan); });
    SFXSystem::SoundManager::Instance().ChangeBGM("main-menu", 0);
    co_await RunPart("feedback");
    LoadScreenManager::Disappear();
    // Set before the named panel opens and the tutorials are asked, so IsReady can be true while
    // this coroutine still waits below.
    ready = true;
    if (!openOnStart.empty()) OpenPanel(openOnStart);
    co_await engine::WaitForSeconds(0.3f);
    // A started route is never followed by the feedback prompt in the same start-up.
    if (HasTutorial && HasTutorial("gameplay-spell")) co_return;
    // Reached only when the first route didn't start. The call itself can start a route, so this
    // order gives gameplay-spell precedence.
    if (HasTutorial && HasTutorial("chest-basics")) co_return;
    const std::uint32_t wins = users.UserData ? users.UserData->TotalWin : 0;
    if (wins > 3 && !Preferences::ShowedFeedback())
        if (engine::Object* feedback = Part("feedback"))
            for (auto& c : feedback->Components())
                if (auto* prompt = dynamic_cast<Menu::MenuPrompt*>(c.get())) prompt->ShowPrompt();
}

void MainMenuManager::OnDestroy() {
    RestfulManager::Instance().OnLockGame.Unsubscribe(lockSub);
    TimeManager::Instance().OnSecondPassed.Unsubscribe(secondSub);
    UserManager::Instance().OnXpChanged.Unsubscribe(xpSub);
    Localization::LocalizationManager::Instance().OnLanguageChanged.Unsubscribe(languageSub);
    if (auto* link = Menu::RealtimeLink::Current()) link->On("find-match", {});
    SingletonBehaviour::OnDestroy();
}

void MainMenuManager::OnLockGame(bool locked) {
    // Locked requests may overlap: the menu is given back only when the last of them has ended. A release
    // with no lock held (a request that began before the menu listened) leaves the count at nothing.
    if (locked)
        ++lockCount;
    else if (lockCount > 0)
        --lockCount;
    // Two overlapping requests take the count through 1, 2, 1, 0, and input returns at the final
    // 0.
    if (graphicRaycaster) graphicRaycaster->SetEnabled(lockCount == 0);
}

// Fills the header from the user data, or leaves it untouched when there is none. The avatar comes
// through its own task, so the rest doesn't wait for its picture.
void MainMenuManager::Repaint() {
    auto& users = UserManager::Instance();
    if (!users.UserData) return;
    const auto& user = *users.UserData;
    if (usernameText) usernameText->SetText(user.Username);
    ChangeXP(0, user.XP);
    if (user.Avatars)
        for (const auto& a : *user.Avatars)
            if (a.IsSelected) {
                StartTask(PaintAvatar(a.ID));
                break;
            }
    if (!user.Country.empty() && flagImage) {
        const auto& icons = IconSystem::IconManager::Instance();
        const engine::Sprite* flag = icons.GetCountryFlag(user.Country);
        // By name from the atlas in use: the catalogue keeps the pointers of the renderer it first met.
        for (const auto& entry : icons.countryDatas)
            if (entry.sprite == flag && !entry.spriteName.empty()) flag = engine::Sprites::Get(entry.spriteName);
        flagImage->SetSprite(flag);
    }
}

engine::Task<> MainMenuManager::PaintAvatar(std::uint32_t id) {
    if (!GetAvatar) co_return;
    // The image is tested after the await, as it may be gone by the time the sprite arrives.
    const engine::Sprite* sprite = co_await GetAvatar(id);
    // Without an answer the avatar keeps the picture it has.
    if (sprite && avatar) avatar->SetSprite(sprite);
}

void MainMenuManager::PaintXp(float value, std::uint32_t span) {
    if (!XpFillText) return;
    // The fraction is cut off, so a bar at 14.9 of 60 still reads 14, and 15 appears once the
    // tween gets there.
    const auto progress = static_cast<std::uint32_t>(value);
    // Persian reads the pair from the right, so the numbers trade places to keep "progress of span".
    const bool fa = Localization::LocalizationManager::Instance().CurrentLanguage == Localization::Language::FA;
    XpFillText->SetText(fa ? fmt::format("{}/{}", span, progress) : fmt::format("{}/{}", progress, span));
}

// Splits the total into a level and the progress inside it: 75 XP is level 2, which runs from 60
// to 120, so the bar goes to 15 of 60. The animation starts from CurrentXp, not from the unused
// first argument.
void MainMenuManager::ChangeXP(std::uint32_t /*previous*/, std::uint32_t xp) {
    const std::uint32_t level = Utility::ConvertXpToLevel(xp);
    const std::uint32_t start = Utility::ConvertLevelToXp(level);
    const std::uint32_t span = Utility::ConvertLevelToXp(level + 1) - start;
    // Can't wrap below zero, because the level found is the largest whose XP is no more than xp.
    const std::uint32_t progress = xp - start;
    xpSpan = span;
    if (XpFill) {
        engine::Slider& bar = *XpFill;
        bar.maxValue = static_cast<float>(span);
        // A tween still running is finished before the start value is set; otherwise its later
        // steps would overwrite the bar with values of the earlier change.
        engine::Tweens::Complete(bar);
        bar.SetValue(static_cast<float>(CurrentXp));
        engine::Tweens::To(
            bar, [b = &bar] { return b->Value(); },
            [this, b = &bar, span](float v) {
                b->SetValue(v);
                PaintXp(v, span);
            },
            static_cast<float>(progress), startingNumberTweenDuration);
    }
    PaintXp(static_cast<float>(CurrentXp), span);
    // Updated after the bar and the text, since both start from the old progress.
    CurrentXp = progress;
    if (levelText) levelText->SetText(std::to_string(level));
}

// Writes the time first and counts down after. From 2, the ticks show 2, then 1; the third writes
// 0, falls below zero, is set back to 0 and puts the ready text in place of the timer.
void MainMenuManager::OnSecondPassed() {
    if (!FreeChestTimeRemaining) return;
    FreeChestTimeRemaining->SetText(Extensions::ToTimer(freeChestTime, "hh':'mm':'ss"));
    freeChestTime -= 1;
    if (freeChestTime < 0) {
        freeChestTime = 0;
        FreeChestTimeRemaining->SetText(Localization::LocalizationManager::Instance().GetText(kFreeChestReady));
    }
}

void MainMenuManager::AddSockets() {
    auto* link = Menu::RealtimeLink::Current();
    if (!link) return;
    // The handler keeps a handle instead of this, so an answer that comes after the menu's end
    // does nothing. As On replaces the handler, calling this again doesn't make answers arrive
    // twice.
    auto self = GetHandle<MainMenuManager>();
    link->On("find-match", [self](const nlohmann::json& args) {
        if (self) self->OnMatchFound(args);
    });
}

void MainMenuManager::CancelMatch(const std::string& matchName) {
    auto* link = Menu::RealtimeLink::Current();
    auto& users = UserManager::Instance();
    if (!link || !users.UserData) return;
    link->Emit("cancel-match", {{"userID", users.UserData->ID}, {"matchName", matchName}});
}

// Reads the first element of a filled array, or the value itself otherwise. An answer that doesn't
// decode leaves the menu as it is; a good one selects the mode and hands the match over before the
// scene opens.
void MainMenuManager::OnMatchFound(const nlohmann::json& args) {
    const nlohmann::json first = args.is_array() && !args.empty() ? args[0] : args;
    auto start = ServerConnection::Wire::FromJson<ServerConnection::StartMatchResponde>(first);
    if (!start) {
        engine::log::Error("a find-match answer that doesn't decode");
        return;
    }
    const bool isBot = start->UserMatch && start->UserMatch->IsBot;
    GameDebug::LogFormat("Quick Match Found Data: {0} IsBot {1}", GameDebug::Socket, first.dump(), isBot);
    auto& modes = GameplaySystem::Modes::MatchModeContainer::Instance();
    GameplaySystem::Modes::MatchMode* mode = isBot ? modes.BotMatchMode : modes.quickPlayeMatchMode;
    if (mode) GameplaySystem::Modes::MatchMode::CurrentGameMode = mode;
    if (Menu::HandOverMatch) Menu::HandOverMatch(*start, isBot);
    LoadScreenManager::OpenScene(LoadScreenManager::SceneName::GamePlay);
}

void MainMenuManager::MakeTimeChestHolders() {
    chestHolders.clear();
    if (!chestHolderParent) return;
    const auto config = ConfigManager::Instance().GetChestConfig();
    const std::uint32_t n = config ? config->Slots : 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        engine::Object* slot = engine::ObjectFiles::Instantiate(timeChestHolderPrefab.path, chestHolderParent.Get());
        if (auto* holder = slot ? slot->GetComponent<TimeChestHolder>() : nullptr)
            chestHolders.push_back(holder->GetHandle<TimeChestHolder>());
        // A line goes between slots but not after the last, so 4 slots get 3 lines.
        if (i + 1 < n)
            if (engine::Object* line = engine::ObjectFiles::Instantiate(chestMiddleLine.path, chestHolderParent.Get()))
                line->SetActive(true);
    }
    RepaintChestHolders();
}

// Slot i shows chest i: with 4 slots and 2 chests the last two get null. Chests beyond the number
// of slots aren't shown, and without user data each slot gets null.
void MainMenuManager::RepaintChestHolders() {
    auto& users = UserManager::Instance();
    auto* chests = users.UserData ? &users.UserData->Chests : nullptr;
    const std::size_t held = chests ? chests->size() : 0;
    for (std::size_t i = 0; i < chestHolders.size(); ++i) {
        if (!chestHolders[i]) continue;
        chestHolders[i]->Repaint(i < held ? &(*chests)[i] : nullptr);
    }
}
