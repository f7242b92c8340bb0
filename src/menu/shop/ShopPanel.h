#pragma once
// The shop screen: one horizontal strip of sections (timed offers, chests, star packs, left to right) in a
// scroll view, with a tab per section lit for the section in view. Every offer widget is built once per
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
    /// How far past the view's left edge a section may begin and still count as the one in view.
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
    void MoveStrip(float x, float delay);
    /// Where the layout has put each timed offer.
    void ReadLinks();
};
