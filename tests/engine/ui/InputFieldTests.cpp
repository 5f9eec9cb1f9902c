/*
 * Exercises a text field from focus to the end of editing. The fixture builds a field with its
 * text and placeholder children, and records each callback and each switch of the text input hook.
 * Tests focus the field by a tap or a direct call, feed text and keys through the event system,
 * and then compare the field's text with the recorded calls. Text and keys take effect only when a
 * frame runs, which the Type and Key helpers see to.
 */
#include "engine/ui/InputField.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UITestSupport.h"
#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIImage.h"

using namespace kestrix::engine;

namespace {

class InputFieldTest : public kestrix::test::UIFixture {
protected:
    void SetUp() override {
        // Must run first, because it provides the event system and canvas used below.
        UIFixture::SetUp();
        events->SetTextInputHook([this](bool on) { hook.push_back(on); });
        UIImage* bg = UI::CreateImage("Code", canvas->transform(), Color{0.2f, 0.2f, 0.2f, 1}, {0, 0}, {300, 50});
        field = bg->gameObject()->AddComponent<InputField>();
        Text* text = UI::CreateText("Text", bg->transform(), "", 24);
        text->rectTransform()->SetFullScreen();
        // Neither child takes pointer hits, so a tap lands on the background image, whose object
        // carries the field.
        text->raycastTarget = false;
        Text* hint = UI::CreateText("Placeholder", bg->transform(), "Enter code", 24);
        hint->rectTransform()->SetFullScreen();
        hint->raycastTarget = false;
        field->textComponent = text;
        field->placeholder = hint;
        field->onValueChanged.Add([this](const std::string& s) { changes.push_back(s); });
        field->onSubmit.Add([this](const std::string& s) { submitted.push_back(s); });
        field->onEndEdit.Add([this](const std::string& s) { ended.push_back(s); });
    }
    void Type(std::string_view s) {
        events->OnTextInput(s);
        Step();
    }
    void Key(UIKey k) {
        // Each key gets a frame of its own, so a test can check the field straight after it.
        events->OnKey(k);
        Step();
    }

    InputField* field = nullptr;
    // One entry per change of text input: true when it is switched on, false when it is switched
    // off.
    std::vector<bool> hook;
    std::vector<std::string> changes, submitted, ended;
};

TEST_F(InputFieldTest, ClickFocusesAndTypingEdits) {
    Type("ignored");  // not focused yet
    EXPECT_EQ(field->text(), "");
    Tap({640, 360});
    EXPECT_TRUE(field->isFocused());
    EXPECT_EQ(hook, (std::vector<bool>{true}));
    Type("abc");
    EXPECT_EQ(field->text(), "abc");
    Key(UIKey::Backspace);
    EXPECT_EQ(field->text(), "ab");
    // From here the caret matters. X goes in at 0 and leaves the caret at 1, Delete then removes
    // the 'a' after it, and End followed by Left puts the caret between X and b for the dash.
    Key(UIKey::Home);
    Type("X");
    EXPECT_EQ(field->text(), "Xab");
    EXPECT_EQ(field->caretPosition(), 1u);
    Key(UIKey::Delete);
    EXPECT_EQ(field->text(), "Xb");
    Key(UIKey::End);
    Key(UIKey::Left);
    Type("-");
    EXPECT_EQ(field->text(), "X-b");
    // Only real edits are reported. The text typed before focus and the caret keys Home, End and
    // Left add no entry.
    EXPECT_EQ(changes, (std::vector<std::string>{"abc", "ab", "Xab", "Xb", "X-b"}));
    // The text is shown and the placeholder hidden.
    Step();
    EXPECT_EQ(field->textComponent->text(), "X-b");
    EXPECT_FALSE(field->placeholder->enabled());
}

TEST_F(InputFieldTest, LimitCountsCharactersNotBytes) {
    field->characterLimit = 5;
    field->ActivateInputField();
    // The accented letter takes two bytes, so the five characters kept are six bytes long. Input
    // that is too long is cut at the limit, not refused as a whole.
    Type("h\xC3\xA9llo!!");  // "héllo!!"
    EXPECT_EQ(field->text(), "h\xC3\xA9llo");
    EXPECT_EQ(field->caretPosition(), 5u);
    Key(UIKey::Home);
    Key(UIKey::Right);
    Key(UIKey::Right);
    Key(UIKey::Backspace);  // the two-byte character goes as one
    EXPECT_EQ(field->text(), "hllo");
    // The caret is at 1 after the backspace and four characters remain, so there is room for the
    // 'o' only.
    Type("\n\t\x01ok");  // control characters never get in; then the limit stops the 'k'
    EXPECT_EQ(field->text(), "hollo");
    // Zero means no limit, so 'z' goes in at the caret, at position 2.
    field->characterLimit = 0;
    Type("\xFF\xFEz");  // malformed bytes are dropped
    EXPECT_EQ(field->text(), "hozllo");
}

TEST_F(InputFieldTest, EnterSubmitsAndEscapeRestores) {
    field->SetText("OLD");
    field->ActivateInputField();
    // Lands after "OLD", so focusing the field puts the caret at the end of the existing text.
    Type("X");
    Key(UIKey::Enter);
    EXPECT_EQ(submitted, (std::vector<std::string>{"OLDX"}));
    EXPECT_EQ(ended, (std::vector<std::string>{"OLDX"}));
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(hook, (std::vector<bool>{true, false}));

    field->ActivateInputField();
    Key(UIKey::Backspace);
    Key(UIKey::Backspace);
    EXPECT_EQ(field->text(), "OL");
    // Goes back to the text as it was when this edit began, "OLDX", not to the earlier "OLD".
    // Editing ends with that text, but nothing is submitted.
    Key(UIKey::Escape);
    EXPECT_EQ(field->text(), "OLDX");
    EXPECT_EQ(submitted.size(), 1u);
    EXPECT_EQ(ended.back(), "OLDX");
}

TEST_F(InputFieldTest, ClickingElsewhereEndsEditing) {
    Tap({640, 360});
    Type("a");
    Tap({10, 10});
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"a"}));
    // The field lost focus with the tap, so this text must go nowhere.
    Type("b");
    EXPECT_EQ(field->text(), "a");
}

TEST_F(InputFieldTest, ArrowsEditInsteadOfNavigating) {
    // Gives the Right signal somewhere to go. Without a second button, the selection would stay
    // put even if arrows did navigate.
    Button* other = UI::CreateButton("Other", canvas->transform(), "", {400, 0});
    (void)other;
    field->ActivateInputField();
    Type("ab");
    events->OnMenuSignal(MenuSignal::Right);
    events->OnMenuSignal(MenuSignal::Confirm);
    Step();
    EXPECT_EQ(events->selected(), field->gameObject());
    EXPECT_TRUE(field->isFocused());
}

TEST_F(InputFieldTest, TypedMarkupStaysText) {
    field->ActivateInputField();
    Type("<size=90>x");
    Step();
    // With rich text off the tag is shown letter by letter. Otherwise a player could change the
    // size of the text by typing.
    EXPECT_FALSE(field->textComponent->richText());
    EXPECT_EQ(field->textComponent->text(), "<size=90>x");
}

TEST_F(InputFieldTest, CaretIsDrawnWhileFocused) {
    DrawList list{DrawSpace::Screen};
    auto build = [&] {
        list.Clear();
        UISystem::Current()->BuildDrawList(list, world->Service<TextureStore>());
        return list.items().size();
    };
    // The background and the placeholder, before any focus.
    size_t idle = build();
    field->ActivateInputField();
    EXPECT_EQ(build(), idle + 1);  // the caret after the children
    Type("abc");
    build();
    // The list is not sorted here, so the last item is the last one added, which is the caret.
    const Vertex* caret = &list.vertices()[list.items().back().firstVertex];
    // The field is 300 wide, so its left edge is at 640 - 150 = 490.
    EXPECT_GT(caret[0].position.x, 490.0f + 20.0f);  // past the typed text, from the field's left edge
    field->DeactivateInputField();
    EXPECT_EQ(build(), idle);  // text shown, placeholder hidden, no caret
}

}  // namespace
