#pragma once

#include <string>
#include <variant>

namespace engine {

// One stored value: the store keeps integers, floats and strings under case-sensitive keys.
using StoreValue = std::variant<int, float, std::string>;

std::string FormatStoreValue(const StoreValue& value);  // 42, 1.5f, "text"

}  // namespace engine
