/*
 * Runs the shop screen as one sideways strip of sections, with tabs that scroll to a section and
 * light up for the one in view. Places are handled as distances along the reading direction:
 * ReadingStart measures them from the layout, StripX turns them into a strip position and
 * ReadingAt turns that back. The same code thus serves both directions. Measuring needs a finished
 * layout, so the strip is arranged before places are read.
 */
#include "menu/shop/ShopPanel.h"

#include "engine/assets/LoadContext.h"
#include "engine/assets/ObjectFiles.h"
#include "engine/scene/Object.h"
#include "engine/tweens/Tweens.h"
#include "engine/widgets/LayoutGroup.h"
#include "menu/shop/Purchase.h"
#include "menu/shop/ShopManager.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace {
/// How far a rectangle that a row's layout placed begins from the row's start, along the reading: its
/// left edge from the row's left, or, read from the right, its right edge from the row's right.
float ReadingStart(const engine::RectTransform& rect, bool fromRight) {
    // In a row 1000 wide, a rectangle 200 wide with pivot 0.5 at x 300 has its left edge at 300 -
    // 0.5 * 200 = 200. Read from the right it begins at 1000 - (200 + 200) = 600.
    const float width = rect.GetRect().width;
    const float left = rect.anchoredPosition.x - rect.pivot.x * width;
    if (!fromRight) return left;
    const engine::RectTransform* row = rect.ParentRect();
    return (row ? row->GetRect().width : 0) - (left + width);
}
} // namespace

engine::Task<> ShopPanel::Setup() {
    // The panel has to be active while the widgets are made and laid out; it is hidden again at
    // the end.
    GetObject().SetActive(true);
    for (auto& ui : staticShopUIs)
        if (ui) ui->Setup();

    dynamicShopUIs.clear();
    auto& shops = ShopManager::Instance();
    // Cleared together with dynamicShopUIs, because ReadLinks pairs the two lists by index.
    shops.dynamicShops.clear();
    if (shops.ShopPack && shops.ShopPack->DynamicShops && dynamicShopParent && !dynamicShopUIPrefab.Empty()) {
        for (const auto& offer : *shops.ShopPack->DynamicShops) {
            engine::Object* made = engine::ObjectFiles::Instantiate(dynamicShopUIPrefab.path, dynamicShopParent.Get());
            auto* ui = made ? made->GetComponent<DynamicShopUI>() : nullptr;
            // Skipped before either list grows, which keeps the indices in step.
            if (!ui) continue;
            if (offer.Shop) made->SetName(offer.Shop->Name); // found by name, as the fixed offers are
            ui->Setup(offer);
            dynamicShopUIs.push_back(ui->GetHandle<DynamicShopUI>());
            auto* rect = made->GetComponent<engine::RectTransform>();
            // The key is the ID of the Shop, or 0 without one, and not the UserShop's ID. The
            // position is provisional until ReadLinks has run.
            shops.dynamicShops.push_back({static_cast<std::int32_t>(offer.Shop ? offer.Shop->ID : 0),
                                          rect ? ReadingStart(*rect, FromRight()) : 0});
        }
    }
    // A layout places the widgets in its next pass; the links read their places once it has.
    auto bind = [this](engine::Handle<engine::Button>& tab, ShopSectionType type) {
        if (tab) tab->onClick.Subscribe(Life(), [this, type] { Open(type); });
    };
    bind(dynamicButton, ShopSectionType::DynamicShop);
    bind(chestButton, ShopSectionType::Chest);
    bind(starButton, ShopSectionType::Medal2Coin);
    if (closeButton) closeButton->onClick.Subscribe(Life(), [this] { Close(); });
    if (scrollRect) scrollRect->onValueChanged.Subscribe(Life(), [this](glm::vec2) { OnScrollRectValueChanged(); });
    // SectionInView walks these entries and stops at the first one past its limit, so their order
    // must match the order of the sections on the strip.
    _rectTransforms = {{ShopSectionType::DynamicShop, dynamicRectTransform},
                       {ShopSectionType::Chest, chestRectTransform},
                       {ShopSectionType::Medal2Coin, medal2CoinRectTransform}};
    // Gives the layout time to run while the panel is still active. Hiding it before this wait
    // would leave the places unread.
    co_await engine::WaitForSecondsRealtime(0.2f);
    ReadLinks();
    GetObject().SetActive(false);
}

engine::Task<> ShopPanel::MenuStart(MainMenuManager&) { co_await Setup(); }

void ShopPanel::OpenAtSection(const std::string& section) {
    // The names are compared exactly, and any other text opens the timed offers.
    if (section == "Chest")
        Open(ShopSectionType::Chest);
    else if (section == "Medal2Coin")
        Open(ShopSectionType::Medal2Coin);
    else
        Open(ShopSectionType::DynamicShop);
}

void ShopPanel::OnOpen() {
    GetObject().SetActive(true);
    ReadLinks();
    // Jumps to the start of the strip without a tween, so a following move to a section slides
    // from there.
    if (parent) parent->anchoredPosition.x = StripX(0);
}

void ShopPanel::ArrangeStrip() {
    // A hidden shop misses the layout passes, and a change of language meanwhile turns its rows round.
    for (engine::RectTransform* row : {dynamicRectTransform.Get(), parent.Get()})
        if (auto* layout = row ? row->GetObject().GetComponent<engine::LayoutGroup>() : nullptr) layout->Arrange();
}

void ShopPanel::ReadLinks() {
    ArrangeStrip();
    auto& links = ShopManager::Instance().dynamicShops;
    // Rewrites the positions in place. A widget that is gone keeps its old position, and the list
    // keeps its length.
    for (std::size_t i = 0; i < links.size() && i < dynamicShopUIs.size(); ++i)
        if (dynamicShopUIs[i])
            if (auto* rect = dynamicShopUIs[i]->GetObject().GetComponent<engine::RectTransform>())
                links[i].position = ReadingStart(*rect, FromRight());
}

void ShopPanel::OnClose() { GetObject().SetActive(false); }

void ShopPanel::Open(ShopSectionType type) {
    PanelSystem::Panel::Open();
    MoveToSection(type, 0);
    TurnSectionOn(type);
}

bool ShopPanel::FromRight() const {
    // Without a strip or a row layout on it, the reading runs from the left.
    auto* row = parent ? parent->GetObject().GetComponent<engine::RowLayout>() : nullptr;
    return row && row->reverseArrangement;
}

float ShopPanel::StripX(float start) const {
    if (!parent || !FromRight()) return -start;
    // Read from the right, the strip shows its right end at the view's right edge and moves right from there.
    const auto* view = parent->ParentRect();
    // With a view 800 wide and a strip 2000 wide, the start is at 800 - 2000 = -1200, and a
    // section 300 along is at -900. Read from the left, the same section is at -300.
    return (view ? view->GetRect().width : 0) - parent->GetRect().width + start;
}

// The distance from the start position, whichever way the strip moves: -900 against -1200 gives
// 300, and so does -300 against 0.
float ShopPanel::ReadingAt(float contentX) const { return std::fabs(contentX - StripX(0)); }

void ShopPanel::MoveStrip(float start, float delay) {
    if (!parent) return;
    // Stops any leftover scrolling first, which would otherwise pull against the tween.
    if (scrollRect) scrollRect->StopMovement();
    engine::Tweens::AnchorPosX(*parent, StripX(start), 0.5f).SetDelay(delay);
}

void ShopPanel::MoveToSection(ShopSectionType type, float delay) {
    ArrangeStrip();
    // A section without a rectangle is passed over, and the strip then stays where it is.
    for (auto& [kind, rect] : _rectTransforms)
        if (kind == type && rect) {
            openningRectTransform = rect;
            MoveStrip(ReadingStart(*rect, FromRight()), delay);
        }
}

// Lights one tab and darkens the others through the alpha of their images alone, so each tab keeps
// its colour and stays a working button.
void ShopPanel::TurnSectionOn(ShopSectionType type) {
    auto light = [](engine::Handle<engine::Button>& tab, bool on) {
        if (!tab) return;
        if (auto* image = tab->GetObject().GetComponent<engine::Image>()) {
            auto c = image->Tint();
            c.a = on ? 1.0f : 0.0f;
            image->SetTint(c);
        }
    };
    light(chestButton, type == ShopSectionType::Chest);
    light(starButton, type == ShopSectionType::Medal2Coin);
    light(dynamicButton, type == ShopSectionType::DynamicShop);
}

ShopPanel::ShopSectionType ShopPanel::SectionInView(float contentX) const {
    // The look-ahead lets a section count slightly before the strip reaches it. With sections at
    // 0, 900 and 1500 and a look-ahead of 100, a strip at 850 has the limit 950, so the second is
    // current.
    const float limit = ReadingAt(contentX) + lookAhead;
    ShopSectionType current = ShopSectionType::DynamicShop;
    for (const auto& [kind, rect] : _rectTransforms) {
        if (!rect) continue;
        if (ReadingStart(*rect, FromRight()) > limit) break;
        current = kind;
    }
    return current;
}

void ShopPanel::OnScrollRectValueChanged() {
    if (parent) TurnSectionOn(SectionInView(parent->anchoredPosition.x));
}

void ShopPanel::DynamicOpen(std::uint32_t offerID) {
    for (const auto& link : ShopManager::Instance().dynamicShops) {
        // The ID asked for is matched against the Shop's ID held in the links. DynamicShopUI's
        // field of the same name holds the UserShop's ID, which doesn't work here.
        if (static_cast<std::uint32_t>(link.key) != offerID) continue;
        const bool was = IsOpen();
        PanelSystem::Panel::Open();
        if (!IsOpen()) return; // another panel holds the screen
        if (was) OnOpen();     // refresh the links' places
        for (const auto& fresh : ShopManager::Instance().dynamicShops)
            if (fresh.key == link.key) {
                // Read after the opening, so that the refreshed place is used. It was measured
                // inside the timed-offer row and serves here as a place on the strip, which relies
                // on that row beginning at the strip's start.
                MoveStrip(fresh.position, 0);
                break;
            }
        return;
    }
    // Reached only when no link has the ID; the panel is then left as it was.
    ShopPurchase::Toast("No Dynamic Shop With provided ID {0}", {std::to_string(offerID)});
}

void ShopPanel::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    PanelSystem::Panel::Load(data, ctx);
    ctx.Ref(data, "parent", parent);
    ctx.RefList(data, "staticShopUIs", staticShopUIs);
    ctx.Ref(data, "chestRectTransform", chestRectTransform);
    ctx.Ref(data, "medal2CoinRectTransform", medal2CoinRectTransform);
    ctx.Ref(data, "dynamicRectTransform", dynamicRectTransform);
    ctx.Ref(data, "dynamicShopParent", dynamicShopParent);
    dynamicShopUIPrefab = ctx.Get(data, "dynamicShopUIPrefab", dynamicShopUIPrefab);
    ctx.Ref(data, "dynamicButton", dynamicButton);
    ctx.Ref(data, "chestButton", chestButton);
    ctx.Ref(data, "starButton", starButton);
    ctx.Ref(data, "closeButton", closeButton);
    ctx.Ref(data, "scrollRect", scrollRect);
    // The member's current value is passed as the default for a file that doesn't set it.
    lookAhead = ctx.Get(data, "lookAhead", lookAhead);
}
