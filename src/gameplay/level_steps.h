#pragma once

#include <algorithm>

#include "core/store_keys.h"

// The level after, and the level before, the stored "level_number". A stored value outside the
// levels (edited by hand, or left by another build) is first taken to the nearest level, so a
// step never runs past the ends of the integers and always lands on a level or just past the
// last one, as completing the last level does.
inline int NextLevel(int stored) {
    return std::clamp(stored, 0, keys::kLevelCount - 1) + 1;
}
inline int PreviousLevel(int stored) {
    return std::clamp(stored, 1, keys::kLevelCount) - 1;
}
