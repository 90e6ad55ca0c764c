#pragma once

#include <string>

namespace engine {

class Engine;

// The bytes of a file under the game's assets folder, read the way the rest of the engine reads
// it: through the asset streaming service when there is one (so tests can hand in their own
// files), otherwise from the engine's assets folder or the one the game would find.
// Throws std::runtime_error naming the file and the reason.
std::string ReadSceneAsset(Engine& engine, const std::string& path);

}  // namespace engine
