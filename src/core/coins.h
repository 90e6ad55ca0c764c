#pragma once

#include <climits>
#include <cstdint>

// Coin arithmetic that can never wrap: a balance near the top of the range stays at the top,
// and a deduction never takes it below the bottom.
inline int AddCoins(int balance, int delta) {
    const std::int64_t sum = std::int64_t{balance} + delta;
    if (sum > INT_MAX) return INT_MAX;
    if (sum < INT_MIN) return INT_MIN;
    return static_cast<int>(sum);
}
