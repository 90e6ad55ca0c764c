/*
 * Builds a car's store key from its index: 3 gives "ch3".
 */
#include "core/store_keys.h"

namespace keys {

std::string OwnedCar(int carIndex) {
    return "ch" + std::to_string(carIndex);
}

}  // namespace keys
