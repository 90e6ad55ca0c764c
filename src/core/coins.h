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

// A coin amount times a factor, held at the ends of the range like AddCoins.
inline int MultiplyCoins(int amount, int factor) {
    const std::int64_t product = std::int64_t{amount} * factor;
    if (product > INT_MAX) return INT_MAX;
    if (product < INT_MIN) return INT_MIN;
    return static_cast<int>(product);
}
