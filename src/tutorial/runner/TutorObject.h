#pragma once
// The tutor's speech bubble and the pointing finger: the two things every lesson shows. Both are templates
// (templates/tutorial/) built on the persistent canvas, above every scene, by the lesson that shows them.
//
// The bubble's setters chain: `SetKey(k).SetZ(0).SetStyle(Pointing)`. Its blob grows to the text's preferred
// height plus 30 px and keeps its width. A mirrored bubble (`Flip`) mirrors the tutor and blob but not the
// texts, which still read the right way.
#include "engine/scene/Component.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"

#include <string>
#include <vector>

namespace Localization {
class LocalizationText;
}

class TutorObject : public engine::Named<"TutorObject"> {
public:
    enum class TutorStyles { Idle = 0, Pointing = 1 };
    struct ImagePerData {
        TutorStyles Style = TutorStyles::Idle;
        std::string sprite;
    };

    std::vector<ImagePerData> datas;
    engine::Handle<engine::Image> tutorImage;
    engine::Handle<engine::Image> textBlobImage;
    engine::Handle<Localization::LocalizationText> text;
    engine::Handle<Localization::LocalizationText> buttonText;
    engine::Handle<engine::Button> button;
    /// The bubble's depth. The canvas is flat and draws in hierarchy order, so every bubble stands on the
    /// same plane above the scene whatever its depth; the value is kept for what reads it.
    float Z = 0;

    TutorObject& SetKey(const std::string& key);
    TutorObject& SetZ(float z);
    TutorObject& Flip();
    TutorObject& SetStyle(TutorStyles style);
    TutorObject& SetButtonKey(const std::string& key);
    void SetTextOffset(float x, float y);

    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;
};

class TutorialFinger : public engine::Named<"TutorialFinger"> {
public:
    std::string pointDownFinger;
    std::string pointUpFinger;
    engine::Handle<engine::Image> fingerImage;
    /// Reference pixels of the finger's rectangle per reference pixel of its pictures.
    float scale = 1;

    /// Shows the pressing (true) or the lifted finger.
    void ShowDown(bool down);
    void Flip();

    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;
};
