/*
 * Fills and animates the panel shown when a match ends. Setup picks win, lose or draw from the
 * winner's ID, builds the reward lines and the rating change, and opens the panel last. The win
 * and lose branches each start their own tween sequence, tuned by values that Load reads from the
 * panel's data. Each reward line is an instantiated object whose EndMatchRewardVisual chooses its
 * picture by reward kind.
 */
#include "battle/match/EndMatchPanelManager.h"

#include "engine/assets/LoadContext.h"
#include "engine/assets/ObjectFiles.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/rendering/Sprite.h"
#include "engine/text/Text.h"
#include "engine/text/Unicode.h"
#include "engine/tweens/Tweens.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"
#include "foundation/GlobalData.h"
#include "foundation/Icons.h"
#include "foundation/LoadScreen.h"
#include "foundation/Localization.h"
#include "server/ChestBalanceManager.h"
#include "server/UserManager.h"

#include <string>

using ServerConnection::BundleTypes;

void EndMatchRewardVisual::Load(const nlohmann::json& json, engine::LoadContext& ctx) {
    ctx.Ref(json, "icon", icon);
    ctx.Ref(json, "text", text);
}

// Returns whether the reward kind has a picture here. The amount is written before the kind is
// looked at, so a line of an unknown kind still shows its "x5".
bool EndMatchRewardVisual::Setup(const ServerConnection::Reward& reward) {
    if (text) text->SetText("x" + std::to_string(reward.Amount));
    switch (reward.BundleType) {
    case BundleTypes::STAR:
    case BundleTypes::MEDAL:
    case BundleTypes::XP:
    case BundleTypes::HAT:
    case BundleTypes::AVATAR:
        IconSystem::IconManager::Instance().GetIcon(reward.BundleType, Painter());
        return true;
    case BundleTypes::CHEST:
    case BundleTypes::NEW_CHEST:
        // A chest without balance data leaves the icon's present sprite in place and still counts
        // as a known kind.
        if (auto* chest = ChestBalanceManager::Instance().GetData(reward.SourceID); chest && icon)
            icon->SetSprite(engine::Sprites::Find(chest->localData.closeChest));
        return true;
    default:
        engine::log::Error("the end panel has no picture for reward kind {}",
                           static_cast<std::uint32_t>(reward.BundleType));
        return false;
    }
}

// Changes the picture alone; the amount text stays as Setup wrote it.
void EndMatchRewardVisual::Repaint(int iconID) {
    IconSystem::IconManager::Instance().GetIcon(static_cast<IconSystem::IconID>(iconID), Painter());
}

// The callback captures a copy of the icon reference and not this, so it does not need this object
// when it runs. A null sprite leaves the present picture.
IconSystem::SpriteCallback EndMatchRewardVisual::Painter() const {
    return [image = icon](const engine::Sprite* sprite) {
        if (image && sprite) image->SetSprite(sprite);
    };
}

namespace {
// An ease named in the panel's data, or the one given when the name is absent or unknown.
engine::Ease ReadEase(const nlohmann::json& json, engine::LoadContext& ctx, const char* key, engine::Ease fallback) {
    // An absent name falls back silently, while a misspelt one is logged with its key before it
    // falls back.
    const std::string name = ctx.Get(json, key, std::string());
    if (name.empty()) return fallback;
    if (const auto ease = engine::ParseEase(name)) return *ease;
    engine::log::Error("end panel: unknown ease \"{}\" for {}", name, key);
    return fallback;
}
} // namespace

// Every number passes its current value as the default, so a key missing from the data keeps the
// value set in the properties struct.
void EndMatchPanelManager::Load(const nlohmann::json& json, engine::LoadContext& ctx) {
    PanelSystem::Panel::Load(json, ctx);
    ctx.Ref(json, "exitButton", exitButton);
    ctx.Ref(json, "ResultText", ResultText);
    ctx.Ref(json, "resultLocalizationObject", resultLocalizationObject);
    Reward = ctx.Get(json, "Reward", Reward);
    ctx.Ref(json, "flagVisual", flagVisual);
    ctx.Ref(json, "RewardList", RewardList);
    ctx.Ref(json, "WinImageBackgroundParent", WinImageBackgroundParent);
    ctx.Ref(json, "LoseImageBackgroundParent", LoseImageBackgroundParent);
    auto& win = endPanelWinProperties;
    ctx.Ref(json, "medalRect", win.medalRect);
    ctx.Ref(json, "leftWingRect", win.leftWingRect);
    ctx.Ref(json, "rightWingRect", win.rightWingRect);
    win.medalScaleDuration = ctx.Get(json, "medalScaleDuration", win.medalScaleDuration);
    win.wingDuration = ctx.Get(json, "wingDuration", win.wingDuration);
    win.leftWingDelay = ctx.Get(json, "leftWingDelay", win.leftWingDelay);
    win.rightWingDelay = ctx.Get(json, "rightWingDelay", win.rightWingDelay);
    win.leftWingRotatePower = ctx.Get(json, "leftWingRotatePower", win.leftWingRotatePower);
    win.rightWingRotatePower = ctx.Get(json, "rightWingRotatePower", win.rightWingRotatePower);
    win.leftWingVibro = ctx.Get(json, "leftWingVibro", win.leftWingVibro);
    win.rightWingVibro = ctx.Get(json, "rightWingVibro", win.rightWingVibro);
    win.medalStartSize = ctx.Get(json, "medalStartSize", win.medalStartSize);
    win.medalScaleEase = ReadEase(json, ctx, "medalScaleEase", win.medalScaleEase);
    auto& lose = endPanelLoseProperties;
    ctx.Ref(json, "graveRect", lose.graveRect);
    ctx.Ref(json, "hatRect", lose.hatRect);
    lose.graveStartOffset = ctx.Get(json, "graveStartOffset", lose.graveStartOffset);
    lose.hatStartOffset = ctx.Get(json, "hatStartOffset", lose.hatStartOffset);
    lose.graveFallDuration = ctx.Get(json, "graveFallDuration", lose.graveFallDuration);
    lose.hatFallDuration = ctx.Get(json, "hatFallDuration", lose.hatFallDuration);
    lose.hatFallDelay = ctx.Get(json, "hatFallDelay", lose.hatFallDelay);
    lose.gravefallEase = ReadEase(json, ctx, "gravefallEase", lose.gravefallEase);
    lose.hatFallEase = ReadEase(json, ctx, "hatFallEase", lose.hatFallEase);
}

// A winnerID of 0 means a draw. Any other ID is a win only when it equals the local user's; with
// no user data loaded it is shown as a loss.
void EndMatchPanelManager::Setup(std::uint32_t winnerID, int flag,
                                 const std::optional<std::vector<ServerConnection::Reward>>& rewards) {
    // Setup may run more than once on the same panel; without this flag each run would add another
    // subscription, and one click would call ExitGame several times.
    if (!exitBound && exitButton) {
        exitButton->onClick.Subscribe(Life(), [this] { ExitGame(); });
        exitBound = true;
    }
    // Both backgrounds are hidden first because a draw shows neither, and a win or loss switches
    // on only its own.
    if (WinImageBackgroundParent) WinImageBackgroundParent->SetActive(false);
    if (LoseImageBackgroundParent) LoseImageBackgroundParent->SetActive(false);
    const auto& user = UserManager::Instance().UserData;
    if (winnerID != 0) {
        if (user && winnerID == user->ID)
            ShowWinPanel();
        else
            ShowLosePanel();
    } else {
        shown = State::Draw;
        SetResultKey("draw-match");
    }
    MakeRewards(rewards);
    MakeMMR(flag);
    Open();
}

// The localization object gets the key itself and is preferred; the plain text is a fallback that
// receives the text looked up at this moment.
void EndMatchPanelManager::SetResultKey(const std::string& key) {
    if (resultLocalizationObject)
        resultLocalizationObject->SetKey(key);
    else if (ResultText)
        ResultText->SetText(Localization::LocalizationManager::Instance().GetText(key));
}

void EndMatchPanelManager::ShowWinPanel() {
    shown = State::Winner;
    SetResultKey("win-match");
    if (WinImageBackgroundParent) WinImageBackgroundParent->SetActive(true);
    // A sequence still running is finished first, so that the medal is back at its own scale
    // before that scale is read below. Read halfway through, a partly grown size would become the
    // new target.
    winSeq.Complete();
    const auto& p = endPanelWinProperties;
    winSeq = engine::Tweens::NewSequence(*this);
    if (engine::Object* medal = p.medalRect.Get()) {
        // The scale set in the scene is the end of the tween, so it must be read before the start
        // size overwrites it.
        const glm::vec2 own = medal->transform.LocalScale();
        medal->transform.SetLocalScale(p.medalStartSize);
        winSeq.Append(engine::Tweens::Scale(*medal, own, p.medalScaleDuration).SetEase(p.medalScaleEase));
    }
    // Joined and not appended, so the wings punch alongside the medal's growth, each after its own
    // delay, instead of waiting for it to end.
    if (engine::Object* wing = p.leftWingRect.Get())
        winSeq.Join(engine::Tweens::PunchRotation(*wing, p.leftWingRotatePower, p.wingDuration, p.leftWingVibro, 1)
                        .SetDelay(p.leftWingDelay));
    if (engine::Object* wing = p.rightWingRect.Get())
        winSeq.Join(engine::Tweens::PunchRotation(*wing, p.rightWingRotatePower, p.wingDuration, p.rightWingVibro, 1)
                        .SetDelay(p.rightWingDelay));
}

void EndMatchPanelManager::ShowLosePanel() {
    shown = State::Loser;
    SetResultKey("lose-match");
    if (LoseImageBackgroundParent) LoseImageBackgroundParent->SetActive(true);
    // Finished first for the same reason as in the win panel: fall takes the present position as
    // the resting place.
    loseSeq.Complete();
    const auto& p = endPanelLoseProperties;
    loseSeq = engine::Tweens::NewSequence(*this);
    // Moves the object to its start at once and returns the tween that brings it back. With a rest
    // of (0, 40) and an offset of (0, 300) it jumps to (0, 340) and falls to (0, 40). An object
    // without a RectTransform yields an empty tween and stays put.
    const auto fall = [](engine::Object& object, glm::vec2 offset, float duration, engine::Ease ease) {
        auto* rect = object.GetComponent<engine::RectTransform>();
        if (!rect) return engine::Tween{};
        const glm::vec2 rest = rect->anchoredPosition;
        rect->anchoredPosition = rest + offset;
        return engine::Tweens::AnchorPos(*rect, rest, duration).SetEase(ease);
    };
    if (engine::Object* grave = p.graveRect.Get())
        loseSeq.Append(fall(*grave, p.graveStartOffset, p.graveFallDuration, p.gravefallEase));
    if (engine::Object* hat = p.hatRect.Get()) {
        // The delay counts from the end of the grave's fall: with a fall of 0.5 and a delay of 0.2
        // the hat starts at 0.7. The call to fall below runs while the sequence is being built, so
        // the hat already waits at its offset during that time.
        loseSeq.AppendInterval(p.hatFallDelay);
        loseSeq.Append(fall(*hat, p.hatStartOffset, p.hatFallDuration, p.hatFallEase));
    }
}

void EndMatchPanelManager::MakeRewards(const std::optional<std::vector<ServerConnection::Reward>>& rewards) {
    if (!RewardList) return;
    // An empty row would hold the rating away from the middle of its tray.
    RewardList->SetActive(rewards && !rewards->empty());
    // No rewards and an empty list look alike, since the row was hidden for both; this return only
    // guards the dereference in the loop.
    if (!rewards) return;
    for (const auto& reward : *rewards) {
        engine::Object* line = engine::ObjectFiles::Instantiate(Reward, RewardList.Get());
        // The prefab may fail to load or lack the component, in which case that reward is passed
        // over and the loop goes on.
        if (auto* visual = line ? line->GetComponent<EndMatchRewardVisual>() : nullptr) visual->Setup(reward);
    }
}

// The number carries its sign: 12 is shown as "+12", -7 as "-7" and 0 as plain "0".
void EndMatchPanelManager::MakeMMR(int flag) {
    if (!flagVisual || !flagVisual->text) return;
    // Isolated, so that a Persian panel keeps the sign in front.
    flagVisual->text->SetText(engine::IsolateLtr(flag > 0 ? "+" + std::to_string(flag) : std::to_string(flag)));
}

void EndMatchPanelManager::ExitGame() { LoadScreenManager::OpenScene(LoadScreenManager::SceneName::MainMenu); }

void EndMatchPanelManager::Update() {
    PanelSystem::Panel::Update();
    // Developer aid: B shows the victory.
    if (GlobalData::Instance().BuildConfig.IsDebug && engine::Input::GetKeyDown(SDLK_b)) ShowWinPanel();
}
