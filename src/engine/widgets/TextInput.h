#pragma once
// A single line the player types into. A click focuses it and starts the platform's text input (the
// on-screen keyboard or the input method); typing arrives as committed UTF-8 (Persian included), and the
// input method's uncommitted composition shows at the caret until it is committed. Backspace and Delete
// remove a character, arrows, Home and End move the caret, Ctrl+V pastes the clipboard's text, Enter
// submits and Escape or a press elsewhere ends editing. Line breaks and control characters never enter.
//
// Indices are characters (code points) of the UTF-8 text. The text is shown through a Text component;
// the placeholder object is shown while the text is empty.
#include "engine/tasks/Event.h"
#include "engine/widgets/EventSystem.h"

#include <string>

namespace engine {

class Text;
class Image;

class TextInput : public Named<"TextInput">, public PointerClickHandler {
public:
    Handle<Text> textComponent;
    Handle<Object> placeholder;
    /// A thin bar shown at the caret while focused; made on Awake when none is given.
    Handle<Image> caret;
    int maxLength = 0; // characters; 0 for no limit
    bool interactable = true;

    Event<const std::string&> onValueChanged;
    Event<const std::string&> onSubmit;
    Event<const std::string&> onEndEdit;

    const std::string& GetText() const { return text; }
    /// Replaces the text (cut to maxLength, line breaks removed) and puts the caret at its end.
    void SetText(std::string_view value);
    int CaretIndex() const { return caretIndex; }
    bool Focused() const { return focused; }
    void Focus();
    void Blur();

    void Awake() override;
    void OnDisable() override;
    void Update() override;
    void OnPointerClick(const PointerEvent& e) override;
    void Load(const nlohmann::json& data, LoadContext& ctx) override;

private:
    /// Inserts at the caret what fits under maxLength; returns whether anything changed.
    bool Insert(std::string_view utf8);
    void Show();

    std::string text;
    int caretIndex = 0;
    bool focused = false;
    bool focusedThisFrame = false;
};

} // namespace engine
