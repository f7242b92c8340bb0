/*
 * Drives the two on-screen helpers of a lesson by changing widgets that Load bound by reference.
 * The bubble's setters skip a widget that isn't set, so a template may leave out its button or
 * blob. Setting a key or a style replaces what was there, while flipping and offsetting build on
 * the current state. Sprite names are checked at load and looked up again at each picture change.
 */
#include "tutorial/runner/TutorObject.h"

#include "engine/assets/Choice.h"
#include "engine/assets/LoadContext.h"
#include "engine/rendering/Sprite.h"
#include "engine/scene/Object.h"
#include "engine/widgets/RectTransform.h"
#include "foundation/Localization.h"

namespace {
// Negates x and keeps y, so (1, 1) becomes (-1, 1) and a second call restores it.
void FlipX(engine::Object& o) {
    auto scale = o.transform.LocalScale();
    o.transform.SetLocalScale({-scale.x, scale.y});
}
} // namespace

TutorObject& TutorObject::SetKey(const std::string& key) {
    if (text) {
        text->SetKey(key);
        if (textBlobImage)
            if (auto* blob = textBlobImage->GetObject().GetComponent<engine::RectTransform>()) {
                auto* textRect = text->GetObject().GetComponent<engine::RectTransform>();
                // The height depends on where the text wraps, so it is measured at the text's own
                // width; the blob's width stands in when the text has no rectangle. A preferred
                // height of 90 gives a blob of 120.
                const float width = textRect ? textRect->GetRect().width : blob->sizeDelta.x;
                blob->sizeDelta.y = text->PreferredSize(width).y + 30;
            }
    }
    return *this;
}

TutorObject& TutorObject::SetZ(float z) {
    Z = z;
    return *this;
}

TutorObject& TutorObject::Flip() {
    FlipX(GetObject());
    // The texts sit under the mirrored object, so a second negation cancels the first for them: -1
    // times -1 is 1.
    if (text) FlipX(text->GetObject());
    if (buttonText) FlipX(buttonText->GetObject());
    return *this;
}

TutorObject& TutorObject::SetStyle(TutorStyles style) {
    if (!tutorImage) return *this;
    const engine::Sprite* sprite = nullptr;
    for (const auto& d : datas)
        if (d.Style == style) {
            // The first entry for a style wins. With no entry the sprite stays null, and the image
            // is handed that null instead of keeping its previous picture.
            sprite = engine::Sprites::Find(d.sprite);
            break;
        }
    tutorImage->SetSprite(sprite);
    return *this;
}

TutorObject& TutorObject::SetButtonKey(const std::string& key) {
    if (button) button->GetObject().SetActive(true);
    if (buttonText) buttonText->SetKey(key);
    return *this;
}

void TutorObject::SetTextOffset(float x, float y) {
    if (!textBlobImage) return;
    auto& blob = textBlobImage->GetObject().transform;
    // Added to the current position, so two calls with (10, 0) move the blob by 20.
    blob.SetLocalPosition(blob.LocalPosition() + glm::vec2{x, y});
}

void TutorObject::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    if (const auto* it = ctx.Find(data, "datas"); it && it->is_array())
        for (std::size_t i = 0; i < it->size(); ++i) {
            const auto& entry = (*it)[i];
            ImagePerData d;
            static constexpr engine::Choices<TutorStyles, 2> styles{
                {{"Idle", TutorStyles::Idle}, {"Pointing", TutorStyles::Pointing}}};
            d.Style = engine::GetChoice(ctx, entry, "Style", styles, TutorStyles::Idle,
                                        "datas[" + std::to_string(i) + "].Style");
            d.sprite = ctx.Get<std::string>(entry, "sprite", "");
            if (!engine::Sprites::Find(d.sprite))
                ctx.Error("datas[" + std::to_string(i) + "].sprite", "no sprite '" + d.sprite + "'");
            datas.push_back(std::move(d));
        }
    ctx.Ref(data, "tutorImage", tutorImage);
    ctx.Ref(data, "textBlobImage", textBlobImage);
    ctx.Ref(data, "text", text);
    ctx.Ref(data, "buttonText", buttonText);
    ctx.Ref(data, "button", button);
}

void TutorialFinger::ShowDown(bool down) {
    if (!fingerImage) return;
    const engine::Sprite* sprite = engine::Sprites::Find(down ? pointDownFinger : pointUpFinger);
    fingerImage->SetSprite(sprite);
    // The two pictures are cut to what each draws; sized and pivoted by the sprite, the fingertip stays put.
    if (auto* rect = fingerImage->GetObject().GetComponent<engine::RectTransform>(); rect && sprite) {
        // A 100 by 80 sprite at scale 0.5 gives a 50 by 40 rectangle. If the sprite isn't found,
        // size and pivot stay as they were.
        rect->sizeDelta = sprite->size * scale;
        rect->pivot = sprite->pivot;
    }
}

void TutorialFinger::Flip() { FlipX(GetObject()); }

void TutorialFinger::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    pointDownFinger = ctx.Get<std::string>(data, "pointDownFinger", "");
    pointUpFinger = ctx.Get<std::string>(data, "pointUpFinger", "");
    scale = ctx.Get(data, "scale", scale);
    for (const auto* name : {&pointDownFinger, &pointUpFinger})
        if (!engine::Sprites::Find(*name)) ctx.Error("pointDownFinger", "no sprite '" + *name + "'");
    ctx.Ref(data, "fingerImage", fingerImage);
}
