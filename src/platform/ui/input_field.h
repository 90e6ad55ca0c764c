#pragma once

#include <string>

#include "platform/assets/registry.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"

namespace engine {

// What an input field accepts.
enum class InputContentType : int {
    Standard,       // anything
    IntegerNumber,  // digits, with a minus sign only in front
    Name,           // letters, apostrophes and single spaces between words; each word capitalised
};

// A one-line text entry (the player's name, a code). The text is UTF-8 and always fits the
// content type and the character limit, which counts characters, not bytes.
class InputField : public Selectable {
  public:
    InputField() : onValueChanged_(*this, "onValueChanged"), onEndEdit_(*this, "onEndEdit") {}

    const std::string& text() const { return text_; }
    // The text is filtered for the content type, then cut to the limit; listeners hear of a
    // change only.
    void SetText(const std::string& text);
    void SetTextWithoutNotify(const std::string& text) { text_ = Fit(text); }
    // The player finished typing (enter, or focus left the field): onEndEdit hears the text.
    // Nothing happens unless the field is interactable and active.
    bool EndEdit();

    int characterLimit() const { return characterLimit_; }
    // 0 means no limit; negative counts read as 0. The current text is cut to fit at once.
    void SetCharacterLimit(int limit);
    InputContentType contentType() const { return contentType_; }
    // The current text is filtered to fit at once.
    void SetContentType(InputContentType type);

    UiEvent<const std::string&>& onValueChanged() { return onValueChanged_; }
    UiEvent<const std::string&>& onEndEdit() { return onEndEdit_; }

    // The limit and the content type may be read after the text: fit it once the field wakes.
    void Awake() override { text_ = Fit(text_); }

    static void Describe(TypeInfo<InputField>& t);

  private:
    std::string Fit(const std::string& text) const;

    std::string text_;
    int characterLimit_ = 0;
    InputContentType contentType_ = InputContentType::Standard;
    UiEvent<const std::string&> onValueChanged_;
    UiEvent<const std::string&> onEndEdit_;
};

}  // namespace engine
