/*
 * Asks the server for the season's standings and builds two lists of rows from them, with a clock
 * that counts down the time left. OnOpen() starts Opening(), which clears the old rows, has
 * Setup() fetch the lists if needed and build them, and only then shows the panel and scrolls to
 * the player's row. The fetched lists stay in the panel, so later openings rebuild from them. The
 * clock runs on its own once the answer has started it.
 */
#include "menu/leaderboard/Leaderboard.h"

#include "engine/assets/LoadContext.h"
#include "engine/assets/ObjectFiles.h"
#include "engine/rendering/Sprite.h"
#include "engine/scene/Object.h"
#include "foundation/ColorManager.h"
#include "foundation/Extensions.h"
#include "foundation/TimeManager.h"
#include "menu/shop/Widgets.h"
#include "server/RestfulManager.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

using ServerConnection::Restful::RestfulManager;

namespace {
constexpr const char* kSeasonTimer = "dd':'hh':'mm':'ss";
}

// ---- the clock ----

void SeasonTimeController::TimeRemaining(float seconds) {
    // Holds the rule that the time left is never negative: a tick at 0.5 seconds asks for -0.5 and
    // stores 0.
    timeRemaining = std::clamp(seconds, 0.0f, std::numeric_limits<float>::max());
}

void SeasonTimeController::Setup(float seasonTime) {
    // Setup() can be called again with a new time; a second subscription would take off two
    // seconds for every one that passes.
    if (!ticking) TimeManager::Instance().OnSecondPassed.Subscribe(Life(), [this] { OnSecondPassed(); });
    ticking = true;
    if (remainedTimeText) remainedTimeText->SetText(Extensions::ToTimer(seasonTime, kSeasonTimer));
    engine::log::Info("Season remaining Time:{}", seasonTime);
    TimeRemaining(seasonTime);
}

void SeasonTimeController::OnSecondPassed() {
    TimeRemaining(timeRemaining - 1);
    if (remainedTimeText) remainedTimeText->SetText(Extensions::ToTimer(timeRemaining, kSeasonTimer));
}

void SeasonTimeController::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    ctx.Ref(data, "clockImage", clockImage);
    ctx.Ref(data, "clockHand", clockHand);
    ctx.Ref(data, "remainedTimeText", remainedTimeText);
}

// ---- a row ----

void LeaderBoardUIObject::Setup(const ServerConnection::LeaderBoardObject& entry) {
    if (Flag) Flag->SetText(std::to_string(entry.Flag));
    if (Username) Username->SetText(entry.Name);
    if (Rank) Rank->SetText(std::to_string(entry.Rank));
    const auto& colors = ColorManager::Instance();
    // The background marks the player's own row, whatever its rank, while the text colour below
    // marks the first three places. Both can apply to one row.
    if (Bg) Bg->SetTint(entry.IsPlayer ? colors.leaderboardPlayerColor : colors.leaderboardDefaultColor);
    const engine::Color* place = entry.Rank == 1   ? &colors.goldColor
                                 : entry.Rank == 2 ? &colors.silverColor
                                 : entry.Rank == 3 ? &colors.bronzeColor
                                                   : nullptr;
    // From rank 4 on nothing is set, so the texts keep the template's colours.
    if (place)
        for (auto* text : {Flag.Get(), Username.Get(), Rank.Get()})
            if (text) text->SetColor(*place);
    if (medal) {
        // Ranks start at 1 and sprites at 0, so rank 2 takes sprite 1. Rank 0, or a rank beyond
        // the sprites supplied, hides the medal instead of reading outside the vector.
        const bool placed = entry.Rank >= 1 && entry.Rank <= medalSprites.size();
        medal->GetObject().SetActive(placed);
        if (placed) medal->SetSprite(engine::Sprites::Get(medalSprites[entry.Rank - 1]));
    }
}

void LeaderBoardUIObject::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    ctx.Ref(data, "Flag", Flag);
    ctx.Ref(data, "Username", Username);
    ctx.Ref(data, "Rank", Rank);
    ctx.Ref(data, "Bg", Bg);
    ctx.Ref(data, "medal", medal);
    medalSprites = ctx.Get(data, "medalSprites", medalSprites);
}

// ---- the panel ----

void LeaderboardPanel::OnOpen() {
    // Opening() waits for the server, so the panel can be closed and opened again meanwhile; a
    // second run would add every row twice.
    if (!building) StartTask(Opening());
}

engine::Task<> LeaderboardPanel::Opening() {
    building = true;
    // The hints are children of the same parents as the rows and have to survive the clearing, as
    // they are reused and not rebuilt.
    for (auto* list : {LeaderboardTotalParent.Get(), LeaderboardCloseParent.Get()})
        if (list)
            for (auto it = list->Children().rbegin(); it != list->Children().rend(); ++it)
                if (it->get() != totalHint.Get() && it->get() != closeHint.Get()) engine::Object::Destroy(it->get());
    co_await Setup(!firstTime);
    building = false;
    // Closed during the wait: the rows are built, but the panel must not come back into view.
    if (!IsOpen()) co_return;
    GetObject().SetActive(true);
    co_await RestScrollViews(GetObject().GetHandle());
    // Set after the scroll views have been put to rest, so this position is the one that remains.
    ShowPlayersRow(LeaderboardCloseParent.Get(), closeLeaderboard);
}

void LeaderboardPanel::ShowPlayersRow(engine::Object* rows,
                                      const std::vector<ServerConnection::LeaderBoardObject>& list) {
    // The list around the player opens with the player's own row in view, about where it stands in the list.
    engine::ScrollView* view = rows && rows->Parent() ? rows->Parent()->GetComponent<engine::ScrollView>() : nullptr;
    const auto mine = std::find_if(list.begin(), list.end(), [](const auto& e) { return e.IsPlayer; });
    // Needs two rows or more, since the division below is by the row count less one.
    if (!view || list.size() < 2 || mine == list.end()) return;
    // The first row gives 1 and the last 0: in a list of 11, the player at index 5 gives 5 / 10,
    // so the view goes to 0.5.
    const float at = static_cast<float>(mine - list.begin()) / static_cast<float>(list.size() - 1);
    view->SetNormalizedPosition({0, 1 - at});
}

void LeaderboardPanel::OnClose() { GetObject().SetActive(false); }

engine::Task<> LeaderboardPanel::Setup(bool reload) {
    engine::log::Info("Loading leaderboard");
    if (reload) {
        engine::log::Info("reloading leaderboard");
        // Raised before the answer comes, so Opening() passes `reload` as false from here on.
        firstTime = true;
        auto done = std::make_shared<bool>(false);
        auto self = GetHandle<LeaderboardPanel>();
        RestfulManager::Instance().GetSeasonalLeaderboard(
            [self, done](const RestfulManager::ResponseData<ServerConnection::LeaderBoard>& reply) {
                *done = true;
                // The flag above is raised first, so the wait ends even when the panel is already
                // gone.
                if (!self) return;
                engine::log::Info("Recieved leaderboard");
                if (self->seasonTimeController) self->seasonTimeController->Setup(reply.Data.RemainingTime);
                // A list missing from the answer becomes an empty one, replacing any rows kept
                // from before.
                self->totalLeaderboard = reply.Data.Total.value_or(std::vector<ServerConnection::LeaderBoardObject>{});
                self->closeLeaderboard = reply.Data.Close.value_or(std::vector<ServerConnection::LeaderBoardObject>{});
            },
            [done](const RestfulManager::ErrorCode&) { *done = true; }, true);
        co_await engine::WaitUntil([done] { return *done; });
    }
    engine::log::Info("total:{}", totalLeaderboard.size());
    engine::log::Info("close:{}", closeLeaderboard.size());
    if (exitButton) {
        // Setup() runs at every opening, so old handlers are cleared to leave just one.
        exitButton->onClick.Clear();
        exitButton->onClick.Subscribe(Life(), [this] { Close(); });
    }
    auto build = [this](const std::vector<ServerConnection::LeaderBoardObject>& list, engine::Object* parent) {
        if (!parent || leaderBoardObject.Empty()) return;
        for (const auto& entry : list)
            if (engine::Object* made = engine::ObjectFiles::Instantiate(leaderBoardObject.path, parent))
                if (auto* row = made->GetComponent<LeaderBoardUIObject>()) row->Setup(entry);
    };
    build(totalLeaderboard, LeaderboardTotalParent.Get());
    build(closeLeaderboard, LeaderboardCloseParent.Get());
    const auto hint = [this](engine::Object* shown, std::size_t rows) {
        if (!shown) return;
        // With the default of 6, five rows show the hint and six hide it. The floor at 0 keeps a
        // negative setting from turning into a huge unsigned number, which would show the hint at
        // any length.
        shown->SetActive(rows < static_cast<std::size_t>(std::max(hintBelowRows, 0)));
        // The hint outlived the clearing while the rows are new, so it is moved behind them.
        shown->SetAsLastSibling();
    };
    hint(totalHint.Get(), totalLeaderboard.size());
    hint(closeHint.Get(), closeLeaderboard.size());
}

void LeaderboardPanel::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    PanelSystem::Panel::Load(data, ctx);
    ctx.Ref(data, "LeaderboardTotalParent", LeaderboardTotalParent);
    ctx.Ref(data, "LeaderboardCloseParent", LeaderboardCloseParent);
    leaderBoardObject = ctx.Get(data, "leaderBoardObject", leaderBoardObject);
    ctx.Ref(data, "exitButton", exitButton);
    ctx.Ref(data, "seasonTimeController", seasonTimeController);
    ctx.Ref(data, "totalHint", totalHint);
    ctx.Ref(data, "closeHint", closeHint);
    hintBelowRows = ctx.Get(data, "hintBelowRows", hintBelowRows);
}
