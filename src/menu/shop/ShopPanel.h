#pragma once
// The shop screen: one horizontal strip of sections (timed offers, chests, star packs, in reading order:
// left to right, or right to left in Persian) in a scroll view, with a tab per section lit for the section
// in view. Places along the strip are measured from its reading start. Every offer widget is built once per
// menu visit; other screens open the shop at a section or scrolled to one timed offer.
#include "engine/assets/AssetRef.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/ScrollView.h"
#include "foundation/Panel.h"
#include "menu/MenuParts.h"
#include "menu/shop/ShopOffers.h"

#include <cstdint>
#include <utility>
#include <vector>

class ShopPanel : public engine::Named<"ShopPanel", PanelSystem::Panel>,
                  public Menu::MenuSetup,
                  public Menu::MenuSections {
public:
    enum class ShopSectionType : std::int32_t { Chest = 0, Medal2Coin = 1, DynamicShop = 3 };

    engine::Handle<engine::RectTransform> parent; // the strip
    std::vector<engine::Handle<StaticShopUI>> staticShopUIs;
    engine::Handle<engine::RectTransform> chestRectTransform, medal2CoinRectTransform, dynamicRectTransform;
    engine::Handle<engine::Object> dynamicShopParent;
    engine::AssetRef dynamicShopUIPrefab;
    engine::Handle<engine::Button> dynamicButton, chestButton, starButton, closeButton;
    engine::Handle<engine::ScrollView> scrollRect;
    /// How far past the view's leading edge a section may begin and still count as the one in view.
    float lookAhead = 800;

    std::vector<engine::Handle<DynamicShopUI>> dynamicShopUIs;
    std::vector<std::pair<ShopSectionType, engine::Handle<engine::RectTransform>>> _rectTransforms;
    engine::Handle<engine::RectTransform> openningRectTransform;

    /// Builds every offer once, lets the layout place them (0.2 s), then hides the panel.
    engine::Task<> Setup();
    void Open(ShopSectionType type);
    void MoveToSection(ShopSectionType type, float delay);
    void TurnSectionOn(ShopSectionType type);
    /// Opens the shop scrolled to the timed offer with that Shop.ID; a toast when it isn't on sale.
    void DynamicOpen(std::uint32_t offerID);
    void OnScrollRectValueChanged();
    /// The section lit for a strip scrolled to `contentX`.
    ShopSectionType SectionInView(float contentX) const;

    bool CanBeClosedByOutsideTouching() const override { return true; }
    engine::Task<> MenuStart(MainMenuManager& menu) override;
    /// "DynamicShop", "Chest" or "Medal2Coin".
    void OpenAtSection(const std::string& section) override;
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

protected:
    void OnOpen() override;
    void OnClose() override;

private:
    /// The strip is laid out from its right end (its row reversed, as a Persian screen has it).
    bool FromRight() const;
    /// The strip's x that puts its place `start` (from its reading start) at the view's leading edge.
    float StripX(float start) const;
    /// How far along the reading the view's leading edge is, with the strip at `contentX`.
    float ReadingAt(float contentX) const;
    /// Scrolls so that the strip's place `start` (from its reading start) is at the view's leading edge.
    void MoveStrip(float start, float delay);
    /// Places the timed offers and the sections now, in the order the language reads.
    void ArrangeStrip();
    /// Where the layout has put each timed offer.
    void ReadLinks();
};
