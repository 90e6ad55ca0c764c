/*
 * Turns ad formats and errors into text, marks and recognises non-personalised requests, and works
 * out a banner's pixel size for a given screen.
 */
#include "platform/sdk/mobile_ads_types.h"

#include <algorithm>

namespace engine {

const char* ToString(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return "banner";
        case AdFormat::MediumRectangle:
            return "mediumRectangle";
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
        case AdFormat::AppOpen:
            return "appOpen";
    }
    // Reached only by a value outside the enum, such as a cast integer.
    return "banner";
}

std::string AdError::ToString() const {
    return "Code " + std::to_string(static_cast<int>(code)) + ": " + message;
}

AdRequest AdRequest::NonPersonalised() {
    AdRequest request;
    request.extras[kNonPersonalisedExtra] = "1";
    return request;
}

bool AdRequest::nonPersonalised() const {
    auto it = extras.find(kNonPersonalisedExtra);
    return it != extras.end() && it->second == "1";
}

AdSize AdSize::On(ScreenSize screen) const {
    if (!adaptive) return *this;
    const int w = width == kFullWidth ? screen.width : width;
    const int scaled = w * 50 / 320;
    // On a 1280 × 400 screen a full-width banner scales to 200, is clamped to 90, then capped at
    // 60. The cap is at least 50, so the height is too.
    const int cap = std::max(50, screen.height * 15 / 100);
    return {w, std::min({std::clamp(scaled, 50, 90), cap}), true};
}

}  // namespace engine
