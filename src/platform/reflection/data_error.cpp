/*
 * Words errors about JSON values of the wrong kind: Expected has JsonKind describe the value, then
 * throws the sentence as a DataError.
 */
#include "platform/reflection/data_error.h"

namespace engine {

namespace detail {

std::string JsonKind(const nlohmann::json& v) {
    switch (v.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::boolean:
            return "a boolean";
        case nlohmann::json::value_t::string:
            return "a string";
        case nlohmann::json::value_t::array:
            return "a list";
        case nlohmann::json::value_t::object:
            return "an object";
        case nlohmann::json::value_t::number_float:
            return "the number " + v.dump();
        default:
            return "the number " + v.dump();
    }
}

// For "an integer" and 2.5 the message is "expected an integer, found the number 2.5".
// ConvertArgument ends several branches with this call and no return, so it must never come back.
void Expected(const char* what, const nlohmann::json& v) {
    throw DataError(std::string("expected ") + what + ", found " + JsonKind(v));
}

}  // namespace detail

}  // namespace engine
