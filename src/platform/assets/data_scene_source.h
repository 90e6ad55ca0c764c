#pragma once

#include <string>
#include <vector>

#include "platform/assets/prefab_parser.h"
#include "platform/engine/engine.h"

namespace engine {

// Scenes from JSON files under assets/, read and checked completely before the running scene
// is replaced.
class DataSceneSource final : public SceneSource {
  public:
    DataSceneSource(PrefabParser& parser, Log& log) : parser_(parser), log_(log) {}
    std::unique_ptr<PreparedScene> Prepare(const SceneEntry& entry, std::string& error) override;

  private:
    PrefabParser& parser_;
    Log& log_;
};

// The game's scenes in build order, from assets/scenes/build.json:
//   {"scenes": [{"name": "StartScreen", "file": "scenes/start_screen.json"}, ...]}
// Throws DataError naming the file and the entry when it is malformed.
std::vector<SceneEntry> ReadBuildScenes(AssetSource& source);

}  // namespace engine
