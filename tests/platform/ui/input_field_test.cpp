/*
 * Pins down how a text field fits its text to a content type and a character limit, and when it
 * tells listeners. The content type filters first and the limit cuts what is left, counting whole
 * UTF-8 characters rather than bytes. Changing either rule refits the text already held. A
 * component filled from data before it wakes is fitted on waking, so the order of its fields does
 * not matter.
 */
#include "platform/ui/input_field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui_test_support.h"

namespace engine {
namespace {

using ui_test::UiTest;

class InputFieldTest : public UiTest {
  protected:
    GameObject& object = scene.CreateObject("NameField");
    InputField& field = object.AddComponent<InputField>();
};

TEST_F(InputFieldTest, LimitCountsCharactersAndNeverSplitsOne) {
    struct Case {
        int limit;
        std::string in, expected;
    } cases[] = {
        {0, "unlimited text", "unlimited text"},
        {3, "abcdef", "abc"},
        {3, "ab", "ab"},
        {3, "héllo", "hél"},    // é is two bytes
        {2, "日本語", "日本"},  // three bytes each
        {1, "😀x", "😀"},         // four bytes
        {4, "a😀é日b", "a😀é日"},
        {5, "a😀é日", "a😀é日"},
        {-3, "no limit", "no limit"},  // negative reads as none
    };
    for (const Case& c : cases) {
        // Lifting the limit and emptying the text first keeps one case from leaking into the next.
        // The new limit is in place before SetText, so the cut happens there: "héllo" at 3 keeps
        // "hél", which is four bytes.
        field.SetCharacterLimit(0);
        field.SetText("");
        field.SetCharacterLimit(c.limit);
        field.SetText(c.in);
        EXPECT_EQ(field.text(), c.expected) << c.limit << " '" << c.in << "'";
    }
}

TEST_F(InputFieldTest, ContentTypeFiltersTheText) {
    struct Case {
        InputContentType type;
        int limit;
        std::string in, expected;
    } cases[] = {
        {InputContentType::IntegerNumber, 0, "123", "123"},
        {InputContentType::IntegerNumber, 0, "-42", "-42"},
        {InputContentType::IntegerNumber, 0, "4-2", "42"},
        {InputContentType::IntegerNumber, 0, "--7", "-7"},
        {InputContentType::IntegerNumber, 0, "1.5e3", "153"},
        {InputContentType::IntegerNumber, 0, "x٣9", "9"},  // only ASCII digits
        {InputContentType::IntegerNumber, 3, "a-12345", "-12"},
        {InputContentType::Name, 0, "john  smith", "John Smith"},
        {InputContentType::Name, 0, " mcQUEEN", "Mcqueen"},
        {InputContentType::Name, 0, "o'neil 2nd", "O'neil Nd"},
        {InputContentType::Name, 0, "zoë", "Zoë"},
        {InputContentType::Name, 0, "ana ", "Ana "},
        {InputContentType::Standard, 0, "Any text, 123!", "Any text, 123!"},
    };
    for (const Case& c : cases) {
        field.SetContentType(InputContentType::Standard);
        field.SetCharacterLimit(c.limit);
        field.SetContentType(c.type);
        // Filtering before cutting decides "a-12345" at limit 3: the letter goes, the minus is now
        // in front and stays, and "-12345" is cut to "-12". Cutting first would leave "a-1" and so
        // "-1". For names a letter after a space turns upper case and others lower, digits are
        // dropped, and leading or doubled spaces go, but a single trailing space stays so that
        // typing can go on.
        field.SetText(c.in);
        EXPECT_EQ(field.text(), c.expected) << static_cast<int>(c.type) << " '" << c.in << "'";
    }
}

TEST_F(InputFieldTest, ListenersHearChangesAndTheEndOfEditing) {
    std::vector<std::string> changes, ends;
    field.onValueChanged().AddListener([&](const std::string& t) { changes.push_back(t); });
    field.onEndEdit().AddListener([&](const std::string& t) { ends.push_back(t); });
    field.SetContentType(InputContentType::IntegerNumber);
    field.SetText("12");
    field.SetText("12x");  // filters to the same text
    field.SetTextWithoutNotify("7");
    // EndEdit reports the text held now, "7", even though that text was set without a change
    // event.
    EXPECT_TRUE(field.EndEdit());
    EXPECT_EQ(changes, (std::vector<std::string>{"12"}));
    EXPECT_EQ(ends, (std::vector<std::string>{"7"}));

    field.interactable = false;
    EXPECT_FALSE(field.EndEdit());
    // Made interactable again so that only the inactive object can be the reason for the next
    // refusal.
    field.interactable = true;
    object.SetActive(false);
    EXPECT_FALSE(field.EndEdit());
    EXPECT_EQ(ends.size(), 1u);
}

TEST_F(InputFieldTest, ChangingTheRulesRefitsTheCurrentText) {
    field.SetText("Zoë Ünal");
    field.SetCharacterLimit(3);
    EXPECT_EQ(field.text(), "Zoë");
    // None of the characters in "Zoë" is allowed in an integer, so the refit leaves an empty text.
    field.SetContentType(InputContentType::IntegerNumber);
    EXPECT_EQ(field.text(), "");
}

TEST_F(InputFieldTest, TextFromDataFitsOnceTheFieldWakes) {
    GameObject& loadedObject = scene.CreateObject("Loaded");
    // Creates the component through the registry and attaches it without waking it, as the fields
    // must arrive first. The cast holds because the descriptor is looked up by the name of that
    // same type.
    auto& loaded = static_cast<InputField&>(
        loadedObject.AttachUnawakened(TypeRegistry::Global().Find("InputField")->Create()));
    // Text comes before its rules on purpose. Were the limit applied as soon as it is read,
    // "a-12345" would shrink to "a-1" and end as "-1"; the expected "-12" needs all three fields
    // before fitting.
    SetField(loaded, "InputField", "text", "a-12345");
    SetField(loaded, "InputField", "characterLimit", 3);
    SetField(loaded, "InputField", "contentType", 1);
    loadedObject.AwakeComponents();
    EXPECT_EQ(loaded.text(), "-12");
    EXPECT_EQ(loaded.contentType(), InputContentType::IntegerNumber);

    // Data is stricter than code here: SetCharacterLimit reads a negative number as no limit, but
    // the data field throws and keeps 3.
    EXPECT_THROW(SetField(loaded, "InputField", "characterLimit", -1), DataError);
    EXPECT_THROW(SetField(loaded, "InputField", "contentType", 3), DataError);
    EXPECT_THROW(SetField(loaded, "InputField", "text", 12), DataError);
    EXPECT_EQ(loaded.characterLimit(), 3);
    EXPECT_EQ(loaded.text(), "-12");
}

}  // namespace
}  // namespace engine
