/*
 * Discards each message; callers still pay for building the string.
 */
#include "ads/logging.h"

void Logging::Log(const std::string& /*message*/) {}
