/*
 * Keeps one line of UTF-8 text and a caret counted in characters, and turns both into byte offsets
 * only when the string is cut or edited. Typed and pasted text goes through Insert, while SetText
 * replaces the whole text; both strip control characters and respect maxLength. Focus and Blur
 * bracket SDL's text input, and Update does its editing only between them, gathering a frame's
 * edits into one onValueChanged. Show then brings the label, the placeholder and the caret bar in
 * line with the stored state, so state changes come before the call to it.
 */
#include "engine/widgets/TextInput.h"

#include "engine/assets/LoadContext.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/text/Text.h"
#include "engine/widgets/Image.h"

#include <SDL_clipboard.h>
#include <SDL_keyboard.h>
#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

namespace {
// True for the second and later bytes of a multi-byte UTF-8 character, which have the form
// 10xxxxxx.
bool Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Counts the bytes that start a character, so "aé" is three bytes but two characters.
int CharCount(std::string_view s) {
    int n = 0;
    for (char c : s)
        n += Continuation(c) ? 0 : 1;
    return n;
}

/// The byte offset of character `index` (the size for the end).
std::size_t ByteOffset(std::string_view s, int index) {
    std::size_t i = 0;
    for (int n = 0; i < s.size(); ++i) {
        // Only a starting byte can match, so a cut or an insertion at the result never splits a
        // character. An index past the end falls through to the size.
        if (!Continuation(s[i])) {
            if (n == index) return i;
            ++n;
        }
    }
    return s.size();
}

/// One line of printable text: line breaks and other control characters dropped.
std::string Clean(std::string_view s) {
    std::string out;
    // The cast matters where char is signed: bytes of multi-byte characters would be negative
    // there and fail the 0x20 test.
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
    return out;
}
} // namespace

void TextInput::Awake() {
    if (!caret) {
        Object& bar = Object::Create("Caret", &GetObject());
        auto& rect = bar.AddComponent<RectTransform>();
        rect.sizeDelta = {3, 32};
        auto& image = bar.AddComponent<Image>();
        image.raycastTarget = false;
        caret = image.GetHandle<Image>();
    }
    Show();
}

void TextInput::SetText(std::string_view value) {
    std::string clean = Clean(value);
    // The limit is in characters, so it has to become a byte offset before resize.
    if (maxLength > 0 && CharCount(clean) > maxLength) clean.resize(ByteOffset(clean, maxLength));
    caretIndex = CharCount(clean);
    // Setting an equal text fires no event, though the caret still moves to the end.
    if (clean != text) {
        text = std::move(clean);
        onValueChanged.Invoke(text);
    }
    Show();
}

bool TextInput::Insert(std::string_view utf8) {
    std::string clean = Clean(utf8);
    if (maxLength > 0) {
        // A text already longer than the limit gives zero room instead of a negative count. With
        // maxLength 5 and three characters present, a four-character paste keeps its first two.
        const int room = std::max(0, maxLength - CharCount(text));
        if (CharCount(clean) > room) clean.resize(ByteOffset(clean, room));
    }
    if (clean.empty()) return false;
    // The offset is taken with the old caret; only then does the caret move past the inserted
    // characters. No event is fired here, which leaves the caller to report the change.
    text.insert(ByteOffset(text, caretIndex), clean);
    caretIndex += CharCount(clean);
    return true;
}

void TextInput::Focus() {
    if (focused || !interactable) return;
    // focusedThisFrame makes the next Update skip its press-elsewhere test once, so the press that
    // gave focus can't end it again.
    focused = focusedThisFrame = true;
    caretIndex = CharCount(text);
    SDL_StartTextInput();
    Show();
}

void TextInput::Blur() {
    if (!focused) return;
    // Cleared before the callbacks, so an onEndEdit handler that calls Blur again returns at once.
    focused = false;
    SDL_StopTextInput();
    Show();
    onEndEdit.Invoke(text);
}

void TextInput::OnDisable() { Blur(); }

void TextInput::OnPointerClick(const PointerEvent& e) {
    Focus();
    if (Text* label = textComponent.Get(); label && focused) {
        const glm::vec2 local = label->GetTransform().InverseTransformPoint(PointerEvent::World(e.position));
        // Replaces the end position Focus has just set. The label may also be showing uncommitted
        // composition, so its index can lie beyond the stored text and is clamped.
        caretIndex = std::min(static_cast<int>(label->IndexAt(local)), CharCount(text));
        Show();
    }
}

void TextInput::Update() {
    if (!focused) return;
    // A press anywhere but on this field ends editing.
    if (!std::exchange(focusedThisFrame, false) && Input::GetMouseButtonDown(0)) {
        std::vector<UIHit> hits;
        EventSystem::RaycastAll(Input::MousePosition(), hits);
        // Only the first hit counts: the field keeps its focus when the handler found for that
        // object is this one.
        if (hits.empty() || EventSystem::FindHandler<TextInput>(hits.front().object) != &GetObject()) return Blur();
    }
    // Typed text goes in before the frame's key presses are handled, so a Backspace in the same
    // frame acts on the text with it included.
    bool changed = Insert(Input::TypedText());
    const bool command = (Input::Modifiers() & (KMOD_CTRL | KMOD_GUI)) != 0;
    for (SDL_Keycode key : Input::KeyPresses()) {
        switch (key) {
        case SDLK_BACKSPACE:
            if (caretIndex > 0) {
                // Erases the whole character before the caret: in "aé" with the caret at 2, the
                // offsets are 1 and 3, so two bytes go.
                const std::size_t from = ByteOffset(text, caretIndex - 1);
                text.erase(from, ByteOffset(text, caretIndex) - from);
                --caretIndex;
                changed = true;
            }
            break;
        case SDLK_DELETE:
            if (caretIndex < CharCount(text)) {
                const std::size_t from = ByteOffset(text, caretIndex);
                text.erase(from, ByteOffset(text, caretIndex + 1) - from);
                changed = true;
            }
            break;
        case SDLK_LEFT:
            caretIndex = std::max(0, caretIndex - 1);
            break;
        case SDLK_RIGHT:
            caretIndex = std::min(CharCount(text), caretIndex + 1);
            break;
        case SDLK_HOME:
            caretIndex = 0;
            break;
        case SDLK_END:
            caretIndex = CharCount(text);
            break;
        case SDLK_v:
            if (command && SDL_HasClipboardText()) {
                char* pasted = SDL_GetClipboardText();
                changed |= Insert(pasted ? pasted : "");
                // SDL hands over the clipboard text as an allocation the caller must free; Insert
                // has already copied what it needs.
                SDL_free(pasted);
            }
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            // Listeners hear of the new value first, then the submit, then the end of editing from
            // Blur. Key presses left in this frame are dropped.
            if (changed) onValueChanged.Invoke(text);
            onSubmit.Invoke(text);
            return Blur();
        case SDLK_ESCAPE:
            if (changed) onValueChanged.Invoke(text);
            return Blur();
        default:
            break;
        }
    }
    if (changed) onValueChanged.Invoke(text);
    Show();
}

void TextInput::Show() {
    // The conditional yields a temporary string, which the const reference keeps alive to the end
    // of the method.
    const std::string& composing = focused ? Input::CompositionText() : std::string();
    std::string shown = text;
    // The composition goes only into the displayed copy, so GetText never returns uncommitted
    // input.
    if (!composing.empty()) shown.insert(ByteOffset(shown, caretIndex), composing);
    if (Object* p = placeholder.Get()) p->SetActive(shown.empty());
    Text* label = textComponent.Get();
    if (label && label->GetText() != shown) label->SetText(shown);
    Image* bar = caret.Get();
    if (!bar) return;
    // Blinks twice a second while focused.
    const bool on = focused && label && std::fmod(Time::UnscaledNow(), 1.0) < 0.5;
    bar->GetObject().SetActive(on);
    if (!on) return;
    // Places the bar after the composition: caret 2 with three composing characters asks for
    // position 5.
    const Caret at = label->CaretAt(static_cast<std::uint32_t>(caretIndex + CharCount(composing)));
    auto* rect = bar->GetObject().GetComponent<RectTransform>();
    const auto* parent = rect ? rect->ParentRect() : nullptr;
    if (!parent) return;
    // Text-local to the bar's parent, then relative to the bar's anchors.
    const glm::vec2 world = label->GetTransform().TransformPoint(at.bottom + glm::vec2(0, at.height / 2));
    const glm::vec2 local = parent->GetTransform().InverseTransformPoint(world);
    const Rect r = parent->GetRect();
    // With both anchors at the parent's middle, anchoredPosition is an offset from the centre,
    // hence the subtraction below.
    rect->anchorMin = rect->anchorMax = {0.5f, 0.5f};
    rect->anchoredPosition = local - r.Center();
    rect->sizeDelta.y = at.height;
    rect->Apply();
    bar->SetColor(label->GetColor());
}

void TextInput::Load(const nlohmann::json& data, LoadContext& ctx) {
    ctx.Ref(data, "textComponent", textComponent);
    ctx.Ref(data, "placeholder", placeholder);
    ctx.Ref(data, "caret", caret);
    maxLength = ctx.Get(data, "maxLength", maxLength);
    if (maxLength < 0) ctx.Error("maxLength", "must be 0 (no limit) or more");
    interactable = ctx.Get(data, "interactable", interactable);
    // Stored directly, without SetText, so loading fires no onValueChanged.
    text = Clean(ctx.Get<std::string>(data, "text", ""));
    caretIndex = CharCount(text);
}

} // namespace engine
