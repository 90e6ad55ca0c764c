#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

namespace engine {

// Far deeper than any of the game's files nest. Parsed values are later copied, compared,
// merged and printed by recursive code, so text nested deeper is refused before it is parsed.
inline constexpr int kMaxJsonDepth = 256;

// Parses JSON text whose arrays and objects nest at most `maxDepth` levels. Throws DataError
// for deeper text and nlohmann::json::parse_error for text that is not JSON.
nlohmann::json ParseJsonText(std::string_view text, int maxDepth = kMaxJsonDepth);

}  // namespace engine
