/*
 * Turns a stored value into one line of text whose form shows its type: bare digits, a number
 * ending in f, or a quoted string escaped as in JSON.
 */
#include "platform/store/store_value.h"

#include <charconv>

namespace engine {

std::string FormatStoreValue(const StoreValue& value) {
    if (const int* i = std::get_if<int>(&value)) return std::to_string(*i);
    if (const float* f = std::get_if<float>(&value)) {
        char text[64];
        // Without a precision to_chars writes the shortest text that reads back to the same float.
        auto result = std::to_chars(text, text + sizeof text, *f);
        // The suffix keeps the types apart: the float 2 becomes 2f, while the integer stays 2.
        return std::string(text, result.ptr) + "f";
    }
    const std::string& s = std::get<std::string>(value);
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    for (char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                // char may be signed, and then the bytes of a UTF-8 sequence are negative; without
                // the cast they would pass as control characters.
                if (static_cast<unsigned char>(c) < 0x20) {
                    static constexpr char kHex[] = "0123456789abcdef";
                    out += "\\u00";
                    out += kHex[(c >> 4) & 0xf];
                    out += kHex[c & 0xf];
                } else {
                    out += c;  // UTF-8 sequences pass through untouched
                }
        }
    }
    out += '"';
    return out;
}

}  // namespace engine
