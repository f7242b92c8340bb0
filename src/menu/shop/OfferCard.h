#pragma once
// One card of what an offer, a chest or a mail holds: the kind's icon (or the named unit's or spell's
// own), the amount or range, and optionally the kind's name. A line the balance doesn't know shows the
// kind's icon alone; nothing here fails on an unknown id.
#include "engine/scene/Component.h"
#include "engine/text/Text.h"
#include "engine/widgets/Image.h"
#include "foundation/Localization.h"
#include "menu/shop/Widgets.h"
#include "server/Records.h"

#include <string>

class OfferCard : public engine::Named<"OfferCard"> {
public:
    engine::Handle<engine::Image> icon;
    engine::Handle<engine::Text> amountText;
    engine::Handle<Localization::LocalizationText> titleText;

    /// A chest line: "min–max" (or the one number), the kind's title when asked.
    void Setup(const ServerConnection::ChestContent& line, bool hasTitle);
    /// A granted or offered reward: "×amount".
    void Setup(const ServerConnection::Reward& reward, bool hasTitle);

    /// The key of a reward kind's name ("offer-kind-army").
    static std::string KindKey(ServerConnection::BundleTypes type);

    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

private:
    void Paint(ServerConnection::BundleTypes type, std::uint32_t id, const std::string& amount, bool hasTitle);
};
