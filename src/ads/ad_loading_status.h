#pragma once

#include <cstdint>

// Where an ad format stands with the mediation SDK. The numbers are what data files and
// scenario scripts read and write.
enum class AdLoadingStatus : std::int32_t {
    NotLoaded = 0,
    Loading = 1,
    Loaded = 2,
    NoInventory = 3,
};
