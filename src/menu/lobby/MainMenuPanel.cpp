/*
 * Runs the main menu's buttons and the overlay shown while a match is being searched for.
 * MainMenuPanel binds each button to an action, and one shared lock, `isLocked`, lets a single
 * locking action run at a time. A play press opens the overlay and sends the request over the
 * realtime link; the overlay then stays until a cancel answer, a dropped connection or a timeout
 * ends the search. Setup() binds the buttons and prepares the overlay, so it comes before any
 * press. The free chest goes through a web request instead and leads to the chest opening.
 */
#include "menu/lobby/MainMenuPanel.h"

#include "battle/match/MatchMode.h"
#include "engine/assets/LoadContext.h"
#include "engine/tweens/Tweens.h"
#include "foundation/GameDebug.h"
#include "foundation/LoadScreen.h"
#include "foundation/Localization.h"
#include "foundation/Notifications.h"
#include "foundation/Utility.h"
#include "menu/MainMenuManager.h"
#include "menu/Realtime.h"
#include "menu/chests/ChestOpenController.h"
#include "server/ChestBalanceManager.h"
#include "server/RestfulManager.h"
#include "server/UserManager.h"

#include <nlohmann/json.hpp>

using ServerConnection::Restful::RestfulManager;

namespace {
constexpr float kPressTime = 0.3f, kPressFactor = 0.05f;
constexpr float kFreeChestSeconds = 43200; // twelve hours

nlohmann::json FindMatchPayload(const std::string& matchName) {
    auto& users = UserManager::Instance();
    // Without loaded user data the request goes out with user id 0.
    return {{"userID", users.UserData ? users.UserData->ID : 0}, {"matchName", matchName}};
}
} // namespace

// ---- FindingGamePanel ----

void FindingGamePanel::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    ctx.Ref(data, "cancelButton", cancelButton);
    ctx.Ref(data, "hourglass", hourglass);
    hourglassRotationTime = ctx.Get(data, "hourglassRotationTime", hourglassRotationTime);
    hourglassRotationDelay = ctx.Get(data, "hourglassRotationDelay", hourglassRotationDelay);
    cancelAnswerSeconds = ctx.Get(data, "cancelAnswerSeconds", cancelAnswerSeconds);
}

void FindingGamePanel::Setup() {
    // The resting angle, which HourglassMove() uses as the base of its turn.
    if (hourglass) curRotZ = hourglass->transform.LocalRotation();
    auto self = GetHandle<FindingGamePanel>();
    if (auto* link = Menu::RealtimeLink::Current()) {
        // The link holds this handler on its own, so it captures a handle and checks it, not a
        // bare `this`.
        link->On("cancel-match", [self](const nlohmann::json& args) {
            if (self) self->OnCancelMatch(args);
        });
        // Dropping the earlier subscription keeps it to one when Setup() runs again.
        link->OnDropped.Unsubscribe(dropSub);
        dropSub = link->OnDropped.Subscribe(Life(), [this] {
            // A dropped connection can't answer the search any more.
            if (isFindingMatch) StopFinding();
        });
    }
    if (cancelButton) {
        cancelButton->onClick.Unsubscribe(cancelSub);
        cancelSub = cancelButton->onClick.Subscribe(Life(), [this] { CancelFindingMatch(); });
    }
}

void FindingGamePanel::OnDestroy() {
    if (auto* link = Menu::RealtimeLink::Current()) {
        // An empty handler takes the place of this panel's, so the link no longer calls it.
        link->On("cancel-match", {});
        link->OnDropped.Unsubscribe(dropSub);
    }
}

// Shows the overlay at once but the cancel button only after a second. The search may be over, or
// the panel gone, by the time the wait ends, so both are checked before the button appears.
engine::Task<> FindingGamePanel::StartFinding() {
    if (cancelButton) {
        cancelButton->SetInteractable(true);
        cancelButton->GetObject().SetActive(false);
    }
    GetObject().SetActive(true);
    isFindingMatch = true;
    // Numbers the searches, so that a cancel timeout still waiting can tell an older search from
    // the one now running.
    ++search;
    HourglassMove();
    auto self = GetHandle<FindingGamePanel>();
    co_await engine::WaitForSeconds(1);
    if (self && self->isFindingMatch && self->cancelButton) self->cancelButton->GetObject().SetActive(true);
}

void FindingGamePanel::HourglassMove() {
    if (!hourglass) return;
    if (s) s->Kill();
    engine::Object& glass = *hourglass;
    glass.transform.SetLocalRotation(0);
    engine::Sequence seq = engine::Tweens::NewSequence(*this);
    seq.AppendInterval(hourglassRotationDelay);
    // From rotation 0 to the resting angle plus 180, with a pause on either side: a resting angle
    // of 0 makes it half a turn. The sequence goes on until End() kills it.
    seq.Append(engine::Tweens::LocalRotate(glass, curRotZ + 180, hourglassRotationTime, engine::RotateMode::Beyond360));
    seq.AppendInterval(hourglassRotationDelay);
    seq.SetLoops(-1, engine::LoopType::Yoyo);
    s = seq;
}

// Every way out of a search ends here. Clearing the flag also disarms the waits in StartFinding()
// and AwaitCancelAnswer(), which test it when they wake. Calling it twice does no harm.
void FindingGamePanel::End() {
    isFindingMatch = false;
    if (s) s->Kill();
    s.reset();
    GetObject().SetActive(false);
}

void FindingGamePanel::StopFinding() { End(); }

void FindingGamePanel::OnCancelMatch(const nlohmann::json& /*args*/) {
    GameDebug::Log("canceled match", GameDebug::Custom);
    End();
}

// Only asks for the cancel; the overlay stays until the answer or the timeout. The button is
// disabled so the request isn't sent twice, and StartFinding() enables it again.
void FindingGamePanel::CancelFindingMatch() {
    if (auto* menu = MainMenuManager::Instance()) menu->CancelMatch(matchName);
    if (cancelButton) cancelButton->SetInteractable(false);
    StartTask(AwaitCancelAnswer(search));
}

engine::Task<> FindingGamePanel::AwaitCancelAnswer(std::uint64_t which) {
    auto link = Menu::RealtimeLink::Current();
    // Without a connection no answer can come.
    if (!link || !link->Connected()) {
        End();
        co_return;
    }
    co_await engine::WaitForSeconds(cancelAnswerSeconds);
    // Both tests are needed. If search 4 is cancelled and answered, and search 5 begins before the
    // time is up, the flag is set again but 5 differs from 4, so the new search is left alone.
    if (isFindingMatch && search == which) {
        GameDebug::Log("cancel-match went unanswered", GameDebug::Custom);
        End();
    }
}

// ---- MainMenuPanel ----

void MainMenuPanel::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    Panel::Load(data, ctx);
    ctx.Ref(data, "findingGamePanel", findingGamePanel);
    ctx.Ref(data, "playButton", playButton);
    ctx.Ref(data, "tacticButton", tacticButton);
    ctx.Ref(data, "trainSceneButton", trainSceneButton);
    ctx.Ref(data, "inboxButton", inboxButton);
    ctx.Ref(data, "enemiesButton", enemiesButton);
    ctx.Ref(data, "upgradeButton", upgradeButton);
    ctx.Ref(data, "clanButton", clanButton);
    ctx.Ref(data, "leaderboardButton", leaderboardButton);
    ctx.Ref(data, "shopButton", shopButton);
    ctx.Ref(data, "settingButton", settingButton);
    ctx.Ref(data, "dailyRewardButton", dailyRewardButton);
    ctx.Ref(data, "freeChestButton", freeChestButton);
    quickPlayMatchName = ctx.Get(data, "quickPlayMatchName", quickPlayMatchName);
}

engine::Task<> MainMenuPanel::MenuStart(MainMenuManager& /*menu*/) {
    Setup();
    co_return;
}

void MainMenuPanel::Setup() {
    RepaintButtons();
    if (findingGamePanel) findingGamePanel->Setup();
}

// With `locking`, a press takes the shared lock and is ignored while another holds it. Nothing
// here gives the lock back: the action must set `isLocked` to false on every path, or all locking
// buttons stay dead. Each call adds a handler and removes none.
void MainMenuPanel::Bind(engine::Handle<engine::Button>& button, bool locking, std::function<void()> action) {
    if (!button) return;
    engine::Object* target = &button->GetObject();
    button->onClick.Subscribe(Life(), [this, locking, target, action = std::move(action)] {
        if (locking) {
            if (isLocked) return;
            isLocked = true;
        }
        Utility::DoActionButton(action, *target, kPressTime, kPressFactor);
    });
}

void MainMenuPanel::OpenPart(const char* name) {
    if (auto* menu = MainMenuManager::Instance()) menu->OpenPanel(name);
}

void MainMenuPanel::RepaintButtons() {
    Bind(playButton, true, [this] { PlayButton_Clicked(); });
    Bind(trainSceneButton, true, [this] { TrainSceneButton_Clicked(); });
    Bind(tacticButton, true, [this] {
        OpenPart("tactics");
        isLocked = false;
    });
    Bind(upgradeButton, true, [this] {
        OpenPart("upgrade");
        isLocked = false;
    });
    Bind(leaderboardButton, true, [this] {
        OpenPart("leaderboard");
        isLocked = false;
    });
    Bind(settingButton, true, [this] {
        OpenPart("settings");
        isLocked = false;
    });
    Bind(inboxButton, true, [this] {
        GameDebug::Log("inbox button clicked", GameDebug::Custom);
        OpenPart("inbox");
        isLocked = false;
    });
    Bind(shopButton, true, [this] {
        auto* menu = MainMenuManager::Instance();
        engine::Object* shop = menu ? menu->Part("shop") : nullptr;
        Menu::MenuSections* sections = nullptr;
        // Looks through the shop's components for one that can open at a named section; if the
        // part or such a component is missing, the shop opens in the ordinary way.
        if (shop)
            for (auto& c : shop->Components()) {
                sections = dynamic_cast<Menu::MenuSections*>(c.get());
                if (sections) break;
            }
        if (sections)
            sections->OpenAtSection("DynamicShop");
        else
            OpenPart("shop");
        isLocked = false;
    });
    Bind(freeChestButton, true, [this] { FreeChestSceneButton_Clicked(); });
    // Not built yet: they only release the lock.
    Bind(clanButton, false, [this] { isLocked = false; });
    Bind(enemiesButton, false, [this] { isLocked = false; });
    Bind(dailyRewardButton, false, [] {});
}

void MainMenuPanel::PlayButton_Clicked() {
    if (findingGamePanel) {
        // Kept on the overlay because its cancel request has to name the same match.
        findingGamePanel->matchName = quickPlayMatchName;
        findingGamePanel->StartTask(findingGamePanel->StartFinding());
    }
    // Comes after the overlay is started: without a connection this call ends the search, and in
    // the other order the overlay would be left up with nothing to wait for.
    FindQuickPlay();
    isLocked = false;
}

void MainMenuPanel::FindQuickPlay() {
    if (auto* link = Menu::RealtimeLink::Current())
        link->Emit("find-match", FindMatchPayload(quickPlayMatchName));
    else if (findingGamePanel)
        findingGamePanel->StopFinding(); // no connection: nothing to wait for
}

void MainMenuPanel::FindBot() {
    if (auto* link = Menu::RealtimeLink::Current()) link->Emit("find-bot", FindMatchPayload(quickPlayMatchName));
}

void MainMenuPanel::TrainSceneButton_Clicked() {
    auto& modes = GameplaySystem::Modes::MatchModeContainer::Instance();
    // Chosen before the scene is opened. If no training mode is configured, the current mode stays
    // as it is.
    if (modes.trainMatchMode) GameplaySystem::Modes::MatchMode::CurrentGameMode = modes.trainMatchMode;
    LoadScreenManager::OpenScene(LoadScreenManager::SceneName::GamePlay);
    isLocked = false;
}

void MainMenuPanel::FreeChestSceneButton_Clicked() {
    auto& users = UserManager::Instance();
    // Less than a full second counts as ready: 0.5 goes on to the claim, 1 shows the toast.
    // Without user data the claim is sent and the server decides.
    if (users.UserData && users.UserData->FreeChestRemainingTime >= 1) {
        if (auto* toast = ToastNotificationManager::Instance().MakeToast())
            toast->SetText(Localization::LocalizationManager::Instance().GetText("free-chest-time")).Show();
        isLocked = false;
        return;
    }
    ClaimFreeChest();
    isLocked = false;
}

void MainMenuPanel::ClaimFreeChest() {
    RestfulManager::Instance().ClaimFreeChest(
        [](const RestfulManager::ResponseData<std::vector<ServerConnection::Reward>>& r) {
            auto& users = UserManager::Instance();
            // The menu and the user record each hold the waiting time, so both are restarted, and
            // only on success.
            if (auto* menu = MainMenuManager::Instance()) menu->freeChestTime = kFreeChestSeconds;
            if (users.UserData) users.UserData->FreeChestRemainingTime = kFreeChestSeconds;
            // Granted before the opening is prepared, so missing chest data or a missing
            // controller costs the player the show but not the rewards.
            users.AddReward(r.Data);
            auto* balance = ChestBalanceManager::Instance().GetData(std::string("Free_Chest"));
            auto* opening = ChestOpenController::Instance();
            if (!balance || !opening) return;
            ChestOpenController::ShowConfig config;
            config.chestName = balance->ChestID;
            config.chestID = balance->ID();
            config.userChestID = 0;
            config.rewards = r.Data;
            // False as well when the chest has no server data, which is tested before it is read.
            config.HasAd = balance->serverData && balance->serverData->ContainsAd;
            opening->Show(config);
        },
        [](const RestfulManager::ErrorCode& e) {
            // A failed claim leaves the waiting time untouched and names the response code, so the
            // player can try again.
            if (auto* toast = ToastNotificationManager::Instance().MakeToast())
                toast->SetText(ResponseCodeName(e.ResponseCode)).Show();
        },
        true);
}
