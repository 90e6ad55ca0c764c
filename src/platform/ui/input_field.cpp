#include "platform/ui/input_field.h"

#include <algorithm>
#include <cstddef>

#include "platform/assets/registry.h"

namespace engine {

namespace {

bool IsContinuationByte(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The byte length of the UTF-8 character starting at `at`: its lead byte and the continuation
// bytes after it (a stray continuation byte counts as a character of its own).
size_t CharacterLength(const std::string& s, size_t at) {
    size_t end = at + 1;
    while (end < s.size() && IsContinuationByte(static_cast<unsigned char>(s[end]))) ++end;
    return end - at;
}

// The first `limit` characters; a character is never split.
std::string TruncateCharacters(const std::string& s, size_t limit) {
    size_t at = 0;
    for (size_t count = 0; at < s.size() && count < limit; ++count) at += CharacterLength(s, at);
    return s.substr(0, at);
}

std::string KeepInteger(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c >= '0' && c <= '9')
            out += c;
        else if (c == '-' && out.empty())
            out += c;
    }
    return out;
}

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Letters outside ASCII are taken as letters: names come in every script, and their case is
// left as typed. A space that ends the text stays, as the player may be about to type the
// next word.
std::string KeepName(const std::string& s) {
    std::string out;
    for (size_t at = 0; at < s.size();) {
        const size_t length = CharacterLength(s, at);
        const char c = s[at];
        const char last = out.empty() ? ' ' : out.back();
        if (length > 1 || static_cast<unsigned char>(c) >= 0x80) {
            out.append(s, at, length);
        } else if (IsAsciiLetter(c)) {
            if (last == ' ')
                out += AsciiUpper(c);
            else if (last == '\'')
                out += c;  // O'Neil and d'Arc both stay as typed
            else
                out += AsciiLower(c);
        } else if (c == ' ') {
            if (last != ' ' && last != '\'') out += c;
        } else if (c == '\'') {
            if (last != ' ' && last != '\'') out += c;
        }
        at += length;
    }
    return out;
}

}  // namespace

STUNTDRIVE_REGISTER_COMPONENT(InputField, &InputField::Describe);

void InputField::Describe(TypeInfo<InputField>& t) {
    t.Base<Selectable>();
    AddProperty(t, "text", &InputField::text,
                [](InputField& f, std::string text) { f.text_ = std::move(text); });
    AddProperty(t, "characterLimit", &InputField::characterLimit, [](InputField& f, int limit) {
        if (limit < 0)
            throw DataError("expected a limit of 0 (none) or more, found " + std::to_string(limit));
        f.characterLimit_ = limit;
    });
    AddEnumField(t, "contentType", &InputField::contentType_, InputContentType::Name);
}

std::string InputField::Fit(const std::string& text) const {
    std::string fitted;
    switch (contentType_) {
        case InputContentType::IntegerNumber:
            fitted = KeepInteger(text);
            break;
        case InputContentType::Name:
            fitted = KeepName(text);
            break;
        default:
            fitted = text;
            break;
    }
    if (characterLimit_ > 0)
        fitted = TruncateCharacters(fitted, static_cast<size_t>(characterLimit_));
    return fitted;
}

void InputField::SetText(const std::string& text) {
    std::string fitted = Fit(text);
    if (fitted == text_) return;
    text_ = std::move(fitted);
    // A copy: a listener that sets the text again must not change what later listeners hear.
    const std::string heard = text_;
    onValueChanged_.Invoke(heard);
}

bool InputField::EndEdit() {
    if (!IsInteractable()) return false;
    const std::string heard = text_;
    onEndEdit_.Invoke(heard);
    return true;
}

void InputField::SetCharacterLimit(int limit) {
    characterLimit_ = std::max(limit, 0);
    text_ = Fit(text_);
}

void InputField::SetContentType(InputContentType type) {
    contentType_ = type;
    text_ = Fit(text_);
}

}  // namespace engine
