#include "platform/reflection/json_text.h"

#include <string>

#include "platform/reflection/data_error.h"

namespace engine {

nlohmann::json ParseJsonText(std::string_view text, int maxDepth) {
    // Brackets inside strings do not count. On text that is not JSON the count may be off, but
    // the parser then stops at the first stray bracket, before it builds anything deeper.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                throw DataError("arrays and objects nest deeper than " + std::to_string(maxDepth) +
                                " levels");
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return nlohmann::json::parse(text);
}

}  // namespace engine
