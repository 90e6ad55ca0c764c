#pragma once

#include <array>

// What the showroom shows for each car: its price (0 for the free first car) and the fill
// amounts of the four statistic bars.
struct VehicleStats {
    int price;
    float speed, acceleration, grip, brake;
};

inline constexpr int kShowroomCars = 12;

inline constexpr std::array<VehicleStats, kShowroomCars> kVehicleTable{{
    {0, 0.45f, 0.30f, 0.35f, 0.32f},
    {1500, 0.52f, 0.45f, 0.35f, 0.48f},
    {4000, 0.50f, 0.45f, 0.40f, 0.49f},
    {6000, 0.60f, 0.42f, 0.50f, 0.55f},
    {8000, 0.65f, 0.52f, 0.52f, 0.60f},
    {11000, 0.60f, 0.60f, 0.60f, 0.50f},
    {13000, 0.60f, 0.50f, 0.60f, 0.70f},
    {14000, 0.70f, 0.60f, 0.50f, 0.60f},
    {14500, 0.75f, 0.65f, 0.50f, 0.42f},
    {16000, 0.70f, 0.70f, 0.50f, 0.40f},
    {19000, 0.80f, 0.70f, 0.60f, 0.60f},
    {22000, 0.85f, 0.80f, 0.70f, 0.80f},
}};

// The first car's bars differ when the player steps back onto it.
inline constexpr VehicleStats kFirstCarFromPrevious{0, 0.48f, 0.40f, 0.35f, 0.42f};
