// Typing into a field through the real App: Persian text, editing keys, the clipboard, the length limit
// and submitting, all by the field's name as a player's fingers would.
#include "engine/widgets/TextInput.h"

#include "engine/rendering/Camera.h"
#include "engine/testing/Harness.h"
#include "engine/text/Font.h"
#include "engine/text/Text.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Image.h"

#include <SDL_clipboard.h>
#include <gtest/gtest.h>

using namespace engine;

namespace {

// Points straight into components of the live scene, so a Field is usable only while the runtime
// keeps those objects.
struct Field {
    TextInput* input;
    Text* label;
    Object* placeholder;
};

// Builds the field as the input expects it: one object holding the background and the TextInput,
// with the label and the hint as children that the input reaches through handles. The label starts
// empty, so the hint is what shows first.
Field MakeField(Object& canvas) {
    Object& o = Object::Create("name-field", &canvas);
    auto& rect = o.AddComponent<RectTransform>();
    rect.sizeDelta = {480, 72};
    o.AddComponent<Image>().SetColor(*Color::FromHex("#fff3d6"));
    Object& text = Object::Create("label", &o);
    auto& textRect = text.AddComponent<RectTransform>();
    textRect.anchorMin = {0, 0};
    textRect.anchorMax = {1, 1};
    textRect.sizeDelta = {-32, 0};
    auto& label = text.AddComponent<Text>();
    label.SetFont(Fonts::Default());
    label.SetFontSize(36);
    label.SetWrap(false);
    label.SetAlignment(HorizontalAlign::Auto, VerticalAlign::Middle);
    label.SetColor(*Color::FromHex("#1d2b53"));
    Object& hint = Object::Create("hint", &o);
    auto& hintRect = hint.AddComponent<RectTransform>();
    hintRect.anchorMin = {0, 0};
    hintRect.anchorMax = {1, 1};
    auto& hintText = hint.AddComponent<Text>();
    hintText.SetFont(Fonts::Default());
    hintText.SetFontSize(36);
    hintText.SetText("Your name");
    hintText.SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
    hintText.SetColor(*Color::FromHex("#8d99ae"));
    auto& input = o.AddComponent<TextInput>();
    input.textComponent = label.GetHandle<Text>();
    input.placeholder = hint.GetHandle();
    // Counted in characters, not bytes. The paste below relies on this number.
    input.maxLength = 12;
    return {&input, &label, &hint};
}

} // namespace

TEST(TextInputTest, TakesPersianTypingEditingKeysAndAPasteUpToItsLimit) {
    Harness h;
    ASSERT_TRUE(h.Ready());
    Object::Create("camera").AddComponent<Camera>();
    Object& canvas = Object::Create("canvas");
    canvas.AddComponent<Canvas>();
    canvas.AddComponent<Raycaster>();
    Field f = MakeField(canvas);
    std::vector<std::string> submitted;
    f.input->onSubmit.Subscribe([&](const std::string& s) { submitted.push_back(s); });
    h.Step();
    EXPECT_TRUE(f.placeholder->ActiveSelf());

    h.Type("ignored"); // not focused yet
    EXPECT_EQ(f.input->GetText(), "");
    ASSERT_TRUE(h.Tap("name-field"));
    ASSERT_TRUE(f.input->Focused());
    h.Type("سلام");
    EXPECT_EQ(f.label->GetText(), "سلام");
    EXPECT_FALSE(f.placeholder->ActiveSelf());
    h.Key(SDLK_BACKSPACE);
    EXPECT_EQ(f.input->GetText(), "سلا"); // one character, two bytes
    // Home puts the caret at 0, so the letter lands in front of the others. The caret then reads
    // 1, although that letter takes two bytes.
    h.Key(SDLK_HOME);
    h.Type("و");
    EXPECT_EQ(f.input->GetText(), "وسلا");
    EXPECT_EQ(f.input->CaretIndex(), 1);

    SDL_SetClipboardText("دنیا\nی خوب و بزرگ");
    // The caret still stands after the first letter; without End the paste would go into the
    // middle of the word. Four characters are in the field, so eight of the pasted ones fit.
    h.Key(SDLK_END);
    h.Key(SDLK_v, KMOD_LCTRL);
    EXPECT_EQ(f.input->GetText(), "وسلادنیای خو"); // the line break dropped, cut at twelve characters
    h.Type("x");
    EXPECT_EQ(f.input->GetText(), "وسلادنیای خو");
    ASSERT_TRUE(h.Screenshot(::testing::TempDir() + "text-input.png"));

    // Comparing the whole vector also proves that the handler ran exactly once and that Return
    // gave up the focus only after handing over the text.
    h.Key(SDLK_RETURN);
    EXPECT_EQ(submitted, std::vector<std::string>{"وسلادنیای خو"});
    EXPECT_FALSE(f.input->Focused());

    // A press elsewhere ends editing too.
    h.Tap("name-field");
    ASSERT_TRUE(f.input->Focused());
    // This point has to stay off the field's rectangle, or the tap would keep the focus.
    h.TapAt({20, 20});
    EXPECT_FALSE(f.input->Focused());
}
