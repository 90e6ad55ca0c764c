#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace engine {

class GameObject;

// A data file that does not say what its reader needs. The loaders add the file, the object
// and the field to the message before it reaches the log.
struct DataError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Turns a reference written in a data file into an object: {"ref": "path"} inside the file
// being read, {"scene": "path"} in the running scene. null is an empty reference.
class ReferenceResolver {
  public:
    virtual ~ReferenceResolver() = default;
    virtual GameObject* ResolveObject(const nlohmann::json& reference) = 0;
};

namespace detail {
// "a list", "the number 3", for messages about a value of the wrong kind.
std::string JsonKind(const nlohmann::json& v);
// Throws DataError("expected <what>, found <kind of v>").
[[noreturn]] void Expected(const char* what, const nlohmann::json& v);
}  // namespace detail

}  // namespace engine
