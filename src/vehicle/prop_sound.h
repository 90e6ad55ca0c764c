#pragma once

#include <string>

// Where the track props ask for their one-shot sounds (coins, crates, switches): the clip is an
// asset path ("sounds/coin.wav"), played once over whatever else sounds. An empty path, or a run
// without sound (headless, tests), stays silent.
void PlayPropSoundOnce(const std::string& clip);
