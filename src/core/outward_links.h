#pragma once

#include <string_view>

// Opens one of the game's outward links ("rateUs", "moreApps", "privacyPolicy"), whose
// addresses are settings. The device opens only http and https, never through a shell; a
// missing or refused link is one engine-log error. True when the link went out.
bool OpenOutwardLink(std::string_view name);
