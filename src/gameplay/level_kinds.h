#pragma once

// Every level belongs to one of four kinds, which decides its stage, where the car starts and
// which variant of the car drives it.
enum class LevelKind { MegaRamp, Jimma, Impossible, Deadly };

inline LevelKind KindOfLevel(int index) {
    switch (index) {
        case 4:
        case 5:
        case 16:
        case 17:
            return LevelKind::Jimma;
        case 6:
        case 7:
        case 18:
        case 19:
            return LevelKind::Impossible;
        case 9:
        case 10:
        case 11:
            return LevelKind::Deadly;
        default:
            return LevelKind::MegaRamp;  // 0-3, 8, 12-15
    }
}

inline bool IsPlayableLevel(int index) {
    return index >= 0 && index <= 19;
}
