#pragma once
// The base of every menu panel, and three small interface components.
//
// Panels keep two lists: every live panel (in creation order) and the open ones (in opening order). At
// most two ordinary panels are open at once; a panel that may stack opens over any number. A touch that
// begins with the panel's border (the area around its content) topmost closes the panel, if it allows
// that. A derived panel implements OnOpen and OnClose and opens and closes only through Open and Close.
#include "engine/scene/Component.h"
#include "engine/text/Text.h"
#include "engine/widgets/EventSystem.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"

#include <glm/vec2.hpp>
#include <string>
#include <typeinfo>
#include <vector>

namespace Localization {
class LocalizationTextController;
}

namespace PanelSystem {

class Panel : public engine::Component {
public:
    static inline std::vector<Panel*> Panels;
    static inline std::vector<Panel*> OpenPanel;
    static constexpr std::size_t MaxOrdinaryOpen = 2;

    engine::Handle<engine::Image> borderObject;
    std::vector<engine::UIHit> raycastResults;

    bool IsOpen() const { return isOpen; }
    void Open();
    void Close();

    /// The first live panel whose class is exactly T.
    template <typename T>
    static T* GetPanel() {
        for (Panel* p : Panels)
            if (typeid(*p) == typeid(T)) return static_cast<T*>(p);
        return nullptr;
    }

    virtual bool CanBeClosedByOutsideTouching() const { return false; }
    virtual bool CanBeOpenedOnTopOfOtherPanels() const { return false; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

protected:
    virtual void OnOpen() = 0;
    virtual void OnClose() = 0;

private:
    bool isOpen = false;
};

} // namespace PanelSystem

/// A text and its drop shadow, kept equal: every setter writes the shadow first, then the text.
class MainTextController : public engine::Named<"MainTextController"> {
public:
    engine::Handle<engine::Text> mainText;
    engine::Handle<engine::Text> shadowText;

    std::string Key() const;
    std::string text() const { return mainText ? mainText->GetText() : std::string(); }
    void SetText(const std::string& value);
    const engine::Font* Font() const { return mainText ? mainText->GetFont() : nullptr; }
    void SetFont(const engine::Font* font);
    float FontSize() const { return mainText ? mainText->FontSize() : 0; }
    void SetFontSize(float size);
    engine::Color Color() const { return mainText ? mainText->GetColor() : engine::Color(); }
    void SetColor(const engine::Color& color);

    void Start() override;
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

private:
    engine::Handle<Localization::LocalizationTextController> _textController;
};

namespace Scripts::Utilities {

/// A frame that grows every frame to enclose `_target` and everything under it, plus `_offset`.
class SizeFitter : public engine::Named<"SizeFitter"> {
public:
    enum class Side { Left = 0, Right = 1, Top = 2, Bottom = 3 };

    glm::vec2 _offset{0, 0};
    engine::Handle<engine::RectTransform> _target;

    void Initialize();
    engine::RectTransform* SelectRectTransform(Side side) const;
    glm::vec2 CalculateSize(engine::RectTransform& left, engine::RectTransform& right, engine::RectTransform& top,
                            engine::RectTransform& bottom) const;
    glm::vec2 Center(engine::RectTransform& left, engine::RectTransform& right, engine::RectTransform& top,
                     engine::RectTransform& bottom) const;

    void LateUpdate() override;
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

private:
    glm::vec2 Where(const engine::RectTransform& r) const;
    engine::RectTransform* _rectTransform = nullptr;
    std::vector<engine::RectTransform*> _childs;
};

} // namespace Scripts::Utilities

/// Destroys `target` (its own object when empty) `delay` seconds of game time after it starts, when the
/// delay is above zero, or when DestroyTarget is called.
class Destroyer : public engine::Named<"Destroyer"> {
public:
    engine::Handle<engine::Object> target;
    float delay = 0;

    void Start() override;
    void DestroyTarget();
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;
};
