#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>

namespace engine {

// Numbers from data files, taken only when the target type holds them: casting an
// out-of-range number to an integer is undefined, and 1e300 is valid JSON.

namespace detail {
// As std::in_range, which refuses the character types.
template <class T>
bool HoldsInteger(std::uint64_t u) {
    return u <= static_cast<std::uint64_t>(std::numeric_limits<T>::max());
}
template <class T>
bool HoldsInteger(std::int64_t i) {
    if constexpr (std::is_signed_v<T>)
        return i >= static_cast<std::int64_t>(std::numeric_limits<T>::min()) &&
               i <= static_cast<std::int64_t>(std::numeric_limits<T>::max());
    else
        return i >= 0 && HoldsInteger<T>(static_cast<std::uint64_t>(i));
}
}  // namespace detail

// The integer `v` stands for when T holds it exactly (2 and 2.0, not 2.5, 1e300 or -1 for an
// unsigned T); nothing for any other value.
template <class T>
std::optional<T> JsonInteger(const nlohmann::json& v) {
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>);
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (detail::HoldsInteger<T>(u)) return static_cast<T>(u);
    } else if (v.is_number_integer()) {
        const auto i = v.get<std::int64_t>();
        if (detail::HoldsInteger<T>(i)) return static_cast<T>(i);
    } else if (v.is_number_float()) {
        const double d = v.get<double>();
        // Both bounds are powers of two, so exact as doubles; the top one is just past the range.
        const double top = std::ldexp(1.0, std::numeric_limits<T>::digits);
        const double bottom = std::is_signed_v<T> ? -top : 0.0;
        if (std::isfinite(d) && d == std::trunc(d) && d >= bottom && d < top)
            return static_cast<T>(d);
    }
    return std::nullopt;
}

// "an integer from -128 to 127", for messages.
template <class T>
std::string IntegerRangeText() {
    using Wide = std::conditional_t<std::is_signed_v<T>, long long, unsigned long long>;
    return "an integer from " + std::to_string(static_cast<Wide>(std::numeric_limits<T>::min())) +
           " to " + std::to_string(static_cast<Wide>(std::numeric_limits<T>::max()));
}

// Any number `v` is whose size T holds (1e300 does not fit a float).
template <class T>
std::optional<T> JsonReal(const nlohmann::json& v) {
    static_assert(std::is_floating_point_v<T>);
    if (!v.is_number()) return std::nullopt;
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max()))
        return std::nullopt;
    return static_cast<T>(d);
}

// "a number from -3.40282e+38 to 3.40282e+38", for messages.
template <class T>
std::string RealRangeText() {
    std::ostringstream text;
    text << "a number from " << -std::numeric_limits<T>::max() << " to "
         << std::numeric_limits<T>::max();
    return text.str();
}

}  // namespace engine
